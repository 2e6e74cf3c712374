# The trace's lines, for the end-to-end scripts that source this.
# A tick line: "tick MS puck L T green L T red L T requests N".
#
# The checks poll the trace and the X server many times a second in
# twenty-odd sessions at once, and on a virtual machine each process
# started costs milliseconds of a core, ten times more when the cores are
# busy: what polls is bash's own (sleep is bash's loadable builtin where
# bash-builtins is installed, as scripts/install-deps does).
enable -f /usr/lib/bash/sleep sleep 2>/dev/null || true

# last_tick TRACE: the last tick's line into `last`, its places into pl pt
# (the puck's window), gl gt (the white paddle's), rl rt (the red one's).
last_tick() {
  local lines i
  mapfile -t lines <"$1"
  last=""
  for ((i = ${#lines[@]} - 1; i >= 0; i--)); do
    [[ ${lines[i]} == "tick "* ]] && { last=${lines[i]}; break; }
  done
  read -r _ _ _ pl pt _ gl gt _ rl rt _ <<<"$last"
}

# stopped PID: whether the process is stopped (state T).
stopped() {
  local _ state
  read -r _ _ state _ <"/proc/$1/stat" 2>/dev/null && [ "$state" = T ]
}

# stop_after_tick PID TRACE: the program, traced to TRACE, stopped at the end
# of its next tick's line (SIGUSR1 asks it, and it stops itself once the
# tick's moves are sent and the line written), that tick read by last_tick.
# False unless stopped within 5 s (a tick is due every 50 ms; a busy machine).
stop_after_tick() {
  kill -USR1 "$1" || return 1
  local _
  for _ in {1..100}; do
    stopped "$1" && { last_tick "$2"; return 0; }
    sleep 0.05
  done
  return 1
}

# sent: whether the last tick (last_tick) sent its requests (its line's
# `requests`): on Wayland none where the compositor had not read the last
# ones yet (one catching up after a pause), and the screen will not show it.
sent() { [[ $last == *" requests "[1-9]* ]]; }

# stop_at_clear_tick PID TRACE [L T W H]: the program stopped after a tick
# that sent its requests, whose followers lie apart (from each other and
# from the rectangle given) with the points the screenshot checks look at
# on the court, as the trace last gave it (read into court_w, court_h):
# within a few ticks, so up to 40
# stops; that tick read by last_tick. Fails (the sourcing script's fail)
# where none came.
stop_at_clear_tick() {
  local _
  read -r _ court_w court_h _ < <(grep '^court' "$2" | tail -n 1)
  for _ in {1..40}; do
    stop_after_tick "$1" "$2" || fail "the program did not stop after a tick within 5 s"
    sent && apart "${@:3}" && probes_on_screen "$court_w" "$court_h" && return 0
    kill -CONT "$1"
    sleep 0.05
  done
  fail "no tick at 40 stops that sent its requests, its followers apart and on the screen: $last"
}

# apart ["L T W H"...]: whether the last tick's followers (last_tick) lie
# apart, from each other and from the rectangles given, each at least 2
# pixels from the others: a point looked at inside one is then its own,
# whatever the stacking.
apart() {
  local a b
  local -a r=("$pl $pt 125 121" "$gl $gt 30 100" "$rl $rt 30 100" "$@")
  for a in 0 1 2; do
    for ((b = a + 1; b < ${#r[@]}; b++)); do
      # shellcheck disable=SC2086
      overlap ${r[a]} ${r[b]} && return 1
    done
  done
  return 0
}
# probes_on_screen W H: whether the points the screenshot checks look at
# in the last tick's followers (a paddle's at 15 across, 8 and 90 down; the
# puck's from 1 left of it to 4 in, 4 down) lie on a W x H court: a paddle
# reaches past the bottom edge, the puck past the left one.
probes_on_screen() {
  local x y
  for x in "$((gl + 15)) $((gt + 8))" "$((gl + 15)) $((gt + 90))" "$((rl + 15)) $((rt + 8))" \
    "$((rl + 15)) $((rt + 90))" "$((pl - 1)) $((pt + 4))" "$((pl + 4)) $((pt + 4))"; do
    read -r x y <<<"$x"
    [ "$x" -ge 0 ] && [ "$x" -lt "$1" ] && [ "$y" -ge 0 ] && [ "$y" -lt "$2" ] || return 1
  done
}
# overlap L T W H L2 T2 W2 H2: whether two rectangles, grown by 2, meet.
overlap() {
  [ "$1" -lt $(($5 + $7 + 2)) ] && [ "$5" -lt $(($1 + $3 + 2)) ] && [ "$2" -lt $(($6 + $8 + 2)) ] &&
    [ "$6" -lt $(($2 + $4 + 2)) ]
}

# traced PREFIX TRACE: whether a line of TRACE (a file that may not be there
# yet) starts with PREFIX.
traced() {
  local lines IFS=$'\n'
  [ -f "$2" ] || return 1
  # Read whole and matched at once: a read per line costs syscalls by the
  # thousand on a long trace.
  mapfile -t lines <"$2"
  [[ $'\n'"${lines[*]}" == *$'\n'"$1"* ]]
}

# within X Y LEFT TOP [MARGIN]: (X, Y) lies in a puck window's bounds
# (125 x 121) at LEFT, TOP, grown by MARGIN on every side.
# sprites_in W H: whether the last tick's sprites (last_tick; the puck
# 20 x 20, the paddles 10 x 60) lie in a court of W x H.
sprites_in() {
  last_tick "$trace"
  local sprite l t w h
  for sprite in "$pl $pt 20 20" "$gl $gt 10 60" "$rl $rt 10 60"; do
    read -r l t w h <<<"$sprite"
    [ "$l" -ge 0 ] && [ "$t" -ge 0 ] && [ $((l + w)) -le "$1" ] && [ $((t + h)) -le "$2" ] || return 1
  done
}

within() {
  local m=${5:-0}
  [ "$1" -ge $(($3 - m)) ] && [ "$1" -lt $(($3 + 125 + m)) ] && [ "$2" -ge $(($4 - m)) ] &&
    [ "$2" -lt $(($4 + 121 + m)) ]
}
