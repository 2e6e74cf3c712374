# The trace's tick lines, for the end-to-end scripts that source this.
# A tick line: "tick MS puck L T green L T red L T requests N".

# last_tick TRACE: the last tick's line into `last`, its places into pl pt
# (the puck's window), gl gt (the white paddle's), rl rt (the red one's).
last_tick() {
  last=$(grep '^tick' "$1" | tail -n 1 || true)
  read -r _ _ _ pl pt _ gl gt _ rl rt _ <<<"$last"
}

# within X Y LEFT TOP [MARGIN]: (X, Y) lies in a puck window's bounds
# (125 x 121) at LEFT, TOP, grown by MARGIN on every side.
within() {
  local m=${5:-0}
  [ "$1" -ge $(($3 - m)) ] && [ "$1" -lt $(($3 + 125 + m)) ] && [ "$2" -ge $(($4 - m)) ] &&
    [ "$2" -lt $(($4 + 121 + m)) ]
}
