#!/usr/bin/env bash
# End-to-end tests of zopzap on a private Xvfb with the openbox window
# manager, checked from outside with xprop, xwininfo and xdotool. Each
# scenario runs on an X server of its own; with SCENARIO arguments only those
# run (the names are in the table at the end; @openbox: those under openbox
# and without a window manager; checks: the checks without a display), else
# all of them and the checks. Processes are ended by the PIDs we started.
# Usage: e2e_test.sh ZOPZAP SOURCE-DIR [SCENARIO | @WINDOW-MANAGER | checks ...]
# E2E_WMS: the window managers besides openbox (default: all of them);
# E2E_SIZE: only the scenarios on a screen of this size (e.g. 1920x1080);
# E2E_EXCEPT: scenarios not to run (names, separated by spaces);
# E2E_TIME_FACTOR: the program's time to end allowed this many times over
# (the sanitizers' build).
set -u
# shellcheck source-path=SCRIPTDIR source=ticks.sh
. "$(dirname "$0")/ticks.sh"
bin=$1 src=$2
shift 2
# The checks' questions of the X server (the program's windows, their outer
# rectangles), answered many at a time: built beside the program.
xwin=${E2E_XWIN:-$(dirname "$bin")/x11/zopzap-test-xwin}
[ -x "$xwin" ] || { echo "e2e_test.sh: no $xwin (build the tests)" >&2; exit 1; }
export LSAN_OPTIONS="suppressions=$src/desktop/e2e/lsan.supp:print_suppressions=0"

# --- run inside the X session -------------------------------------------------
if [ "${E2E_INSIDE:-}" = 1 ]; then
  work=$(mktemp -d)
  pid="" started=""  # the program, and the window managers a scenario starts
  trap 'for p in $started; do kill "$p" 2>/dev/null; done; stop_program; rm -rf "$work"' EXIT
  # A failure says what, then the trace's event lines (its ticks and
  # frames left out) and its last five ticks, for the cause.
  # xwininfo without a window asks for one to be clicked, and waits: a
  # window the checks did not find is a failure, not a hang.
  xwininfo() {
    [ "${1:-}" = -id ] && [ -z "${2:-}" ] && fail "xwininfo asked about no window"
    command xwininfo "$@"
  }
  fail() {
    echo "FAIL [${label:-$scenario}]: $*" >&2
    if [ -f "$trace" ]; then
      grep -v '^tick \|^frame ' "$trace" | sed 's/^/  trace: /' >&2
      grep '^tick ' "$trace" | tail -n 5 | sed 's/^/  trace, the last ticks: /' >&2
    fi
    exit 1
  }
  # The scenario's bound (timeout, below) ends it with SIGTERM: it says
  # where it was, which a check that waits unbounded would not.
  trap 'fail "ended by its time bound while running: $BASH_COMMAND"' TERM
  trace=$work/trace

  # start [ARG...]: the program started with ARGs besides, up to its bar.
  start() {
    # A desktop that asks for a scale factor says so in Xft.dpi.
    [ -n "${E2E_XFT_DPI:-}" ] && echo "Xft.dpi: $E2E_XFT_DPI" | xrdb -merge
    XDG_RUNTIME_DIR=$work ZOPZAP_TRACE=$trace "$bin" "$@" 2>"$work/stderr" &
    pid=$!
    for _ in {1..100}; do traced bar "$trace" && break; sleep 0.05; done
    grep -q '^bar' "$trace" 2>/dev/null || fail "no bar within 5 s: $(cat "$work/stderr")"
    sleep 0.3  # the window manager settles the bar's frame
    # A window manager that keeps the bar maximized has it mapped again
    # two seconds later (awesome, and xmonad, where only Qt wrote the state).
    local b
    # A window manager that is still starting up (enlightenment) may map
    # the windows seconds later.
    for _ in {1..100}; do
      b=$(bar)
      [ -n "$b" ] && break
      sleep 0.1
    done
    for _ in {1..40}; do
      [[ $(xprop -id "$b" _NET_WM_STATE 2>/dev/null) == *MAXIMIZED* ]] || break
      sleep 0.1
    done
    grep -q '^remanage' "$trace" && sleep 0.5
    return 0
  }
  # outer WINDOW: "left top width height", frame included: from
  # _NET_FRAME_EXTENTS, or else the window's ancestor among the root
  # window's children, border and all (twm, i3).
  # The checks ask these many times a second in twenty-odd sessions at
  # once: each process started costs a share of the cores the window
  # managers need.
  outer() { "$xwin" outer "$1"; }
  # info_field NAME XWININFO-OUTPUT: the number after "NAME:".
  info_field() { [[ $2 =~ $1:\ *(-?[0-9]+) ]] && echo "${BASH_REMATCH[1]}"; }
  # frame_extents WINDOW: "left,right,top,bottom", or nothing where the
  # window manager publishes none.
  frame_extents() {
    local ext
    ext=$(xprop -id "$1" _NET_FRAME_EXTENTS)
    [[ $ext == *"= "* ]] || return 0
    ext=${ext#*= }
    echo "${ext// /}"
  }
  # ours: the program's viewable windows; ours = NAME: those captioned
  # NAME; ours != PART: those whose caption does not hold PART.
  ours() {
    local id name
    while IFS=$'\t' read -r id name; do
      case ${1:-} in
        =) [ "$name" = "$2" ] || continue ;;
        !=) [[ $name != *"$2"* ]] || continue ;;
      esac
      echo "$id"
    done < <("$xwin" windows "$pid" 2>/dev/null)
  }
  named() { ours '=' "$1"; }
  bar() { named "Quarrix Zop-Zap Moxel"; }
  # Ours but the bar and the About box: the paddles (" ") and the puck (no caption).
  followers() { ours '!=' Quarrix; }
  # shown N: whether the program shows N windows.
  shown() {
    local windows
    mapfile -t windows < <("$xwin" windows "$pid" 2>/dev/null)
    [ ${#windows[@]} -eq "$1" ]
  }
  ticks() { grep -c '^tick' "$trace"; }
  # all_traced WORD NAME...: whether the trace holds "WORD NAME" for each NAME.
  all_traced() {
    local name
    for name in "${@:2}"; do traced "$1 $name " "$trace" || return 1; done
  }
  # found_window SECONDS ARGS...: the first window `xdotool search ARGS`
  # finds, asked every 0.1 s for up to SECONDS. A window that goes while
  # xdotool walks the tree ends it with an X error (fvwm's, under load),
  # which its --sync would not outlive.
  found_window() {
    local i found
    for ((i = 0; i < $1 * 10; i++)); do
      found=$(xdotool search "${@:2}" 2>/dev/null)
      [ -n "$found" ] && { echo "${found%%$'\n'*}"; return 0; }
      sleep 0.1
    done
    return 1
  }
  # carried_out_stop: the program stopped after a tick, whose places are
  # read into wants (wanted_places); whether the window manager has carried
  # out what it was asked (the program left stopped either way). Under twm
  # a click waits for it for 2 s: behind on a busy machine, twm brought a
  # follower's title bar under a click after the followers were read, and a
  # press there starts its move, which holds the server until a release the
  # click could then not send (the scenario hung in `xdotool click` until
  # its bound). Elsewhere at once: waiting so made the clicks under compiz
  # on 2 busy cores so slow that the watcher of the close order ran out
  # before "Close" was clicked.
  carried_out_stop() {
    local look windows seen missing
    windows=$(followers)
    stop_after_tick "$pid" "$trace" || fail "the program did not stop after a tick within 5 s"
    wanted_places
    [ -n "${WM_GRABS_MOVES:-}" ] || return 0
    for ((look = 0; look < 20; look++)); do
      # shellcheck disable=SC2086
      at_tick $windows && return 0
      sleep 0.1
    done
    return 1
  }
  # stopped_clear X Y: returns, the program stopped (carried_out_stop), once
  # no follower covers X, Y (they stay above every window and pass over
  # the bar; stopped, none moves in), for up to 50 stops or 20 s (under twm
  # a stop may take 7 s, and a scenario clicks so up to three times within
  # its 90 s). Nor may the puck be on its way there: a window manager
  # behind on a busy machine carries out the moves asked before the stop
  # after the followers were read, and a click that lands on the puck is
  # lost ("Close" clicked, and nothing). Its way is taken as the rectangle
  # from where it is to where the tick wants it, grown by two ticks at its
  # top speed (50 pixels a tick) for a bounce in between; the paddles keep
  # to the court's sides. click_clear X Y: a click there then.
  stopped_clear() {
    local _ x y w h covered way until=$((SECONDS + 20))
    for _ in {1..50}; do
      [ $SECONDS -lt $until ] || break
      if carried_out_stop; then
        covered=""
        way=$(puck_way "$(px 100)")
        # shellcheck disable=SC2046
        while read -r x y w h; do
          [ "$1" -ge "$x" ] && [ "$1" -lt $((x + w)) ] && [ "$2" -ge "$y" ] && [ "$2" -lt $((y + h)) ] && covered=1
        done < <("$xwin" outer $(followers); echo "$way")
        [ -z "$covered" ] && return 0
      fi
      kill -CONT "$pid"
      sleep 0.1
    done
    fail "no tick carried out with no follower over $1 $2 in 50 stops or 20 s"
  }
  # puck_way MARGIN: "x y w h", the rectangle holding the puck's window
  # where it is and where the last tick read (wants) puts it, grown by
  # MARGIN on every side.
  puck_way() {
    local x y w h wx wy ww wh
    read -r x y w h <<<"$(outer "$(named "")")"
    read -r wx wy ww wh <<<"${wants[2]}"
    local left=$((x < wx ? x : wx)) top=$((y < wy ? y : wy))
    local right=$((x + w > wx + ww ? x + w : wx + ww)) bottom=$((y + h > wy + wh ? y + h : wy + wh))
    echo "$((left - $1)) $((top - $1)) $((right - left + 2 * $1)) $((bottom - top + 2 * $1))"
  }
  click_clear() {
    stopped_clear "$1" "$2"
    point_to "$1" "$2"
    xdotool click 1
    kill -CONT "$pid"
  }
  # point_to X Y: the pointer moved to X, Y on the screen, back once it is
  # there (5 s, a busy machine). xdotool's own --sync waits for the pointer
  # to move, for ever where it is there already. Moved again while it is
  # elsewhere: enlightenment warps it into a window it gives the focus (the
  # About box), in steps over some 0.4 s, and on a busy machine that came
  # after the move and left the pointer in the box.
  point_to() {
    local _
    for _ in {1..50}; do
      [[ $(xdotool getmouselocation) == "x:$1 y:$2 "* ]] && return 0
      xdotool mousemove "$1" "$2"
      sleep 0.1
    done
    fail "the pointer was not at $1 $2 within 5 s: $(xdotool getmouselocation)"
  }
  # point_into WINDOW: the pointer 10, 10 into WINDOW's client area.
  point_into() {
    local info
    info=$(xwininfo -id "$1") || fail "no window $1 to point into"
    point_to $(($(info_field "Absolute upper-left X" "$info") + 10)) $(($(info_field "Absolute upper-left Y" "$info") + 10))
  }
  # shown_names: the viewable windows that have a name, "ID NAME" each,
  # separated by commas: what else is on the screen, for a failure's cause.
  shown_names() {
    local id
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      printf '%s %s, ' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)"
    done
  }
  # settled_bar: the bar, once the program has had its last look at its
  # place (2 s after placing it; 10 s, a busy machine) and, where that look
  # had it managed anew, the second look after its new map (1 s after it;
  # 5 s), by when the window manager has framed it. Read before, its place
  # can be one the window manager leaves: enlightenment on a busy machine
  # showed the bar unframed where its frame goes for half a second, then
  # framed it there, its client area 23 lower, and a click on "About" read
  # from the first landed on the title bar.
  settled_bar() {
    local _ looks='^looked mainWindow .* last '
    for _ in {1..100}; do grep -q "$looks" "$trace" && break; sleep 0.1; done
    grep -q "$looks" "$trace" || fail "the bar had no last look within 10 s"
    if grep -q '^remanage mainWindow ' "$trace"; then
      for _ in {1..50}; do looks_after_remanage 2 && break; sleep 0.1; done
      looks_after_remanage 2 || fail "the bar managed anew had no second look within 5 s"
    fi
    mapped_bar
  }
  # looks_after_remanage N: whether the trace holds N looks at the bar after
  # its last "remanage".
  looks_after_remanage() {
    awk -v n="$1" '/^remanage mainWindow /{looks = 0} /^looked mainWindow /{looks++} END{exit !(looks >= n)}' "$trace"
  }
  # mapped_bar: the bar, once it is listed (5 s): a bar managed anew is
  # missing between its withdrawal and its new map (openbox with picom did
  # it 2.5 s after the bar came, xfwm4 2 s after).
  mapped_bar() {
    local b _
    for _ in {1..50}; do
      b=$(bar)
      [ -n "$b" ] && { echo "$b"; return 0; }
      sleep 0.1
    done
    fail "no window captioned 'Quarrix Zop-Zap Moxel' for 5 s"
  }
  # Making a window active; where the window manager has no
  # _NET_ACTIVE_WINDOW (twm), giving it the keyboard focus.
  activate() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }
  # ends_within MS: waits up to MS for the program to end (E2E_TIME_FACTOR
  # times as long: the sanitizers' leak check at the exit took 0.3 s on an
  # idle machine and more than 2 s on a loaded one); sets status and took
  # (milliseconds), fails if it is still running.
  ends_within() {
    local t0=${EPOCHREALTIME/./} t1 i limit=$(($1 * ${E2E_TIME_FACTOR:-1}))
    for ((i = 0; i < limit / 10; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.01; done
    kill -0 "$pid" 2>/dev/null && fail "still running $limit ms later"
    t1=${EPOCHREALTIME/./}
    wait "$pid"
    status=$?
    pid=""
    took=$(((t1 - t0) / 1000))
  }
  # stop_program: a program that a failed check left running is asked to
  # end, and killed if it has not 5 s later (a hung one ignores SIGTERM).
  stop_program() {
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null
    for _ in {1..50}; do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
  }
  close_order() { sed -n 's/^close \([A-Za-z]*\).*/\1/p' "$trace" | tr '\n' ' '; }
  # "Close": the red, the white and the puck window hidden, then the main one.
  close_order_wanted="rightPaddleWindow leftPaddleWindow puckWindow mainWindow "
  # watch_close: watches, through the X server, the order in which the four
  # windows are unmapped, for up to 5 s: the red paddle (the right one),
  # the white, the puck, the bar, as "Close" hides them. Returns once the
  # watcher listens. closed_in_order: whether they went in that order.
  watch_close() {
    local paddle one two x1 x2
    read -r one two <<<"$(named " " | tr '\n' ' ')"
    read -r x1 _ <<<"$(outer "$one")"
    read -r x2 _ <<<"$(outer "$two")"
    [ "$x1" -gt "$x2" ] || { paddle=$one one=$two two=$paddle; }
    close_ids="$one $two $(named "") $(bar)"
    [ "$(wc -w <<<"$close_ids")" -eq 4 ] || fail "not four windows to watch close: $close_ids"
    # shellcheck disable=SC2086
    "$xwin" unmaps 5000 $close_ids >"$work/unmaps" &
    watcher=$!
    for _ in {1..100}; do grep -q '^ready' "$work/unmaps" 2>/dev/null && break; sleep 0.05; done
    grep -q '^ready' "$work/unmaps" || fail "the unmap watcher did not start"
  }
  closed_in_order() {
    wait "$watcher" || true
    [ "$(tail -n +2 "$work/unmaps" | tr '\n' ' ')" = "$close_ids " ]
  }
  still_following() {
    local a b=""
    a=$(check_places) || exit 1
    sleep 0.5
    b=$(check_places) || exit 1
    [ "$a" != "$b" ] || fail "the followers stopped"
  }
  # px V: V court pixels in X pixels, at the scale factor SCALE (1 unless
  # set), rounded to the nearest, halves away from zero.
  px() {
    if [[ ${SCALE:-1} =~ ^[0-9]+$ ]]; then
      echo $(($1 * ${SCALE:-1}))
    else
      awk -v v="$1" -v s="$SCALE" 'BEGIN { r = v * s; printf "%d", r < 0 ? -int(-r + 0.5) : int(r + 0.5) }'
    fi
  }
  # shellcheck disable=SC2046
  follower_places() { "$xwin" outer $(followers) | sort | tr '\n' '|'; }
  # wanted_bar BAR LEFT: "LEFT 10 200 H" in X pixels, H 60 unless the frame
  # leaves the client area less than the buttons need (33, or the window
  # manager's least client height), then as much more as that takes.
  wanted_bar() {
    local ext t b h ch min=${WM_MIN_CLIENT:-$(px 33)}
    ext=$(frame_extents "$1")
    if [ -n "$ext" ]; then
      IFS=, read -r _ _ t b <<<"$ext"
      h=$((t + b + min))
    else
      # The frame's height less the client's is what the frame takes.
      read -r _ _ _ h <<<"$(outer "$1")"
      ch=$(info_field "  Height" "$(xwininfo -id "$1")")
      h=$((h - ch + min))
    fi
    [ $h -ge "$(px 60)" ] || h=$(px 60)
    echo "$2 $(px 10) $(px 200) $h"
  }
  # held_inside "X Y W H" "SEEN...": whether one of the seen rectangles is
  # this one held inside the work area (the screen, less panels, or below
  # WM_WORK_TOP where the window manager publishes none): of the same size
  # (or any, a frame larger than asked: WM_MIN_FRAME), and moved inwards
  # by no more than the rectangle reaches out. With WM_HELD_SLACK, a frame
  # held in an axis may stand that many pixels further out, and be held
  # within that many pixels of an edge (windowlab holds the frame inside
  # its 2-pixel border: the border stands out of the screen).
  held_inside() {
    local area
    area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= //p' | cut -d, -f1-4 | tr -d ,)
    [ -n "$area" ] || area=$(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) .*/\1 \2/p' |
      awk -v top="${WM_WORK_TOP:-0}" '{ print 0, top, $1, $2 - top }')
    tr '|' '\n' <<<"$2" | awk -v want="$1" -v area="$area" -v any="${WM_MIN_FRAME:-}" \
      -v give="${WM_HELD_SLACK:-0}" '
      function inward(w, s, size, lo, hi) {
        if (s == w) return 1
        if (give > 0) return loose(w, s, size, lo, hi)
        if (s < w) return w + size > hi && w - s <= w + size - hi
        return w < lo && s - w <= lo - w
      }
      function loose(w, s, size, lo, hi,   at) {
        if (w < lo + give) at = lo
        else if (w + size > hi - give) at = hi - size
        else return 0
        return s >= (w < at ? w : at) - give && s <= (w > at ? w : at) + give
      }
      BEGIN { split(want, a, " "); split(area, r, " ") }
      NF == 4 && (any || ($3 == a[3] && $4 == a[4])) &&
        inward(a[1], $1, any ? $3 : a[3], r[1], r[1] + r[3]) &&
        inward(a[2], $2, any ? $4 : a[4], r[2], r[2] + r[4]) { found = 1 }
      END { exit !found }'
  }
  # client_sizes WINDOW...: each window's client size, "W H" a line.
  client_sizes() {
    local w info
    for w in "$@"; do
      info=$(xwininfo -id "$w")
      echo "$(info_field Width "$info") $(info_field Height "$info")"
    done
  }
  # frame_of WINDOW: its ancestor among the root window's children (hex).
  frame_of() {
    local w parent
    w=$(printf '0x%x' "$1")
    while parent=$(xwininfo -id "$w" -tree | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p') &&
      ! xwininfo -id "$parent" | grep -q '(the root window)'; do
      w=$parent
    done
    echo "$w"
  }
  # puck_picture WINDOW SIZE: stops the program at a moment when no paddle
  # window overlaps WINDOW and enough of WINDOW's middle SIZE x SIZE square
  # is on the screen (zopzap-test-xwin picture), and prints that picture;
  # for up to 20 s: the puck hangs over the bottom edge for seconds at a
  # time, moving level (over 8 hours of the rally, 0.3 % of its stays low
  # lasted 10 s or more).
  puck_picture() {
    local x y w h px py pw ph covered paddles picture until=$((SECONDS + 20))
    paddles=$(named ' ')
    while [ $SECONDS -lt $until ]; do
      kill -STOP "$pid"
      covered=""
      # WINDOW's rectangle first, then the paddles'.
      # shellcheck disable=SC2086
      {
        read -r x y w h
        while read -r px py pw ph; do
          [ $px -lt $((x + w)) ] && [ $x -lt $((px + pw)) ] && [ $py -lt $((y + h)) ] && [ $y -lt $((py + ph)) ] && covered=1
        done
      } < <("$xwin" outer "$1" $paddles)
      if [ -z "$covered" ]; then
        picture=$("$xwin" picture "$1" "$2") || fail "no picture of the puck"
        [ "$picture" != off ] && { echo "$picture"; return 0; }
      fi
      kill -CONT "$pid"
      sleep 0.1
    done
    fail "no stop in 20 s with the puck uncovered and its picture box on the screen"
  }
  no_attention() {
    for w in $(ours); do
      [[ $(xprop -id "$w" _NET_WM_STATE) == *DEMANDS_ATTENTION* ]] && fail "$w demands attention"
    done
    return 0
  }
  # The stay-on-top bar at the top centre, and stay-on-top followers.
  still_in_place() {
    local b
    b=$(bar)
    [ "$(outer "$b")" = "412 10 200 60" ] || fail "bar at $(outer "$b")"
    for w in $(ours); do
      [[ $(xprop -id "$w" _NET_WM_STATE) == *_NET_WM_STATE_ABOVE* ]] || fail "$w no longer above"
    done
  }

  # With the program stopped after a tick, every follower's outer
  # rectangle is its sprite's place in that tick with the follower's size.
  # wanted_places: the followers' outer rectangles the last tick wants
  # (red paddle, white paddle, puck), in X pixels, into the array wants.
  wanted_places() {
    local ox=${origin_x:-0} s=${SCALE:-1}
    if [[ $s =~ ^[0-9]+$ ]]; then
      wants=("$((rl * s + ox)) $((rt * s)) $((30 * s)) $((100 * s))"
        "$((gl * s + ox)) $((gt * s)) $((30 * s)) $((100 * s))"
        "$((pl * s + ox)) $((pt * s)) $((125 * s)) $((121 * s))")
    else
      mapfile -t wants < <(awk -v s="$s" -v ox="$ox" -v places="$rl $rt 30 100 $gl $gt 30 100 $pl $pt 125 121" '
        function px(v, r) { r = v * s; return r < 0 ? -int(-r + 0.5) : int(r + 0.5) }
        BEGIN {
          n = split(places, v, " ")
          for (i = 1; i <= n; i += 4) printf "%d %d %d %d\n", px(v[i]) + ox, px(v[i + 1]), px(v[i + 2]), px(v[i + 3])
        }')
    fi
  }
  # at_tick WINDOW...: whether each place the last tick wants
  # (wanted_places) is one window's outer rectangle, or held inside the
  # screen from it; the rectangles into seen ("|"-separated), the first
  # place not found into missing.
  at_tick() {
    local want
    seen="|$("$xwin" outer "$@" | tr '\n' '|')"
    seen=${seen%|}
    missing=""
    for want in "${wants[@]}"; do
      [[ "$seen|" == *"|$want|"* ]] && continue
      # A frame larger than asked: its corner where asked.
      [ -n "${WM_MIN_FRAME:-}" ] && [[ "$seen|" == *"|${want% * *} "* ]] && continue
      # metacity, marco, mutter and kwin hold every window wholly on the
      # screen, icewm its client area inside the work area, xfwm4 29
      # pixels of it on the screen.
      [ -n "${WM_ONSCREEN:-}" ] && held_inside "$want" "$seen" && continue
      missing=$want
    done
    [ -z "$missing" ]
  }
  check_places() {
    local _ seen first="" missing windows wants stop look stops=1 looks=100
    windows=$(followers)
    # The window manager carries out the tick's moves in its own time: looked
    # at until the followers are there, for up to 10 s; a failure gives the
    # first look beside the last. fvwm, behind on a busy machine, carries out
    # the oldest of the moves of a window it has queued and drops the later
    # ones (seen in xtrace's log: three ticks' requests come in one read, the
    # frame goes to the first; the next request is carried out again), so the
    # tick stopped at may never be shown: there the program goes on to its
    # next tick and stops again, up to 3 stops of 3 s each.
    [ -n "${WM_DROPS_MOVES:-}" ] && stops=3 looks=30
    for ((stop = 1; stop <= stops; stop++)); do
      [ $stop -gt 1 ] && kill -CONT "$pid"
      stop_after_tick "$pid" "$trace" || fail "the program did not stop after a tick within 5 s"
      wanted_places
      for ((look = 0; look < looks; look++)); do
        # shellcheck disable=SC2086
        at_tick $windows && break 2
        first=${first:-$seen}
        sleep 0.1
      done
    done
    kill -CONT "$pid"
    [ -z "$missing" ] && { echo "$last"; return 0; }
    local extents="" w
    for w in $windows; do extents="$extents $w:$(frame_extents "$w")"; done
    fail "no follower at '$missing' (sprites: $last; windows:$seen, at the first look:$first; frame extents:$extents; the program's frames and shifts: $(grep -E '^(sides|shift) ' "$trace" | tail -n 12 | tr '\n' ';'))"
  }

  case $scenario in
    sigterm | sigint)
      start
      watch_close
      kill -"${scenario#sig}" "$pid"
      ends_within 2000
      [ $status -eq 0 ] || fail "ended with status $status"
      [ "$(close_order)" = "$close_order_wanted" ] || fail "close order: $(close_order)"
      closed_in_order || fail "unmapped in the order $(tail -n +2 "$work/unmaps" | tr '\n' ' '), not $close_ids"
      echo "  $scenario: ended in $took ms"
      ;;
    xserver_dies)
      start
      kill "$XVFB_PID"
      ends_within 3000
      [ $status -ne 0 ] && [ $status -lt 128 ] || fail "ended with status $status"
      [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "expected one line, got: $(cat "$work/stderr")"
      grep -q '^zopzap: ' "$work/stderr" || fail "message: $(cat "$work/stderr")"
      echo "  xserver_dies: ended in $took ms, status $status: $(cat "$work/stderr")"
      : >"$work/stderr"
      ;;
    second_show)
      # One show a display: a second start says so and ends, status 0, the
      # first untouched; once the first is killed, a new one starts.
      start
      before=$(ticks)
      status=0
      out=$(timeout 10 "$bin" 2>&1) || status=$?
      [ $status -eq 0 ] && [ "$out" = "zopzap: a show is already running on this display" ] ||
        fail "a second start: status $status, said: $out"
      kill -0 "$pid" 2>/dev/null || fail "the first show ended"
      for _ in {1..100}; do [ "$(ticks)" -ge $((before + 10)) ] && break; sleep 0.05; done
      [ "$(ticks)" -ge $((before + 10)) ] || fail "the first show stopped ticking"
      [ "$(ours | wc -l)" -eq 4 ] || fail "$(ours | wc -l) windows of ours after the second start"
      kill -KILL "$pid"
      wait "$pid" 2>/dev/null || true
      pid=""
      rm -f "$trace"
      start
      ;;
    wm_replaced)
      start
      openbox --replace --sm-disable >/dev/null 2>&1 &
      replacement=$!
      started="$started $replacement"
      sleep 1.5
      still_in_place
      still_following
      kill "$replacement"
      wait "$replacement" 2>/dev/null
      sleep 0.5
      openbox --sm-disable >/dev/null 2>&1 &
      started="$started $!"
      sleep 1.5
      still_in_place
      still_following
      ;;
    no_wm)
      start
      b=$(bar)
      [ "$(outer "$b")" = "412 10 200 60" ] || fail "bar at $(outer "$b") without a window manager"
      still_following
      click_clear $((412 + 143)) $((10 + 16))
      ends_within 2000
      [ $status -eq 0 ] || fail "Close ended with status $status"
      ;;
    screen_resized)
      start
      b=$(mapped_bar) || exit 1
      # The monitor's mode changed, as a user's xrandr --output --mode does
      # (Xvfb takes a mode added to its one output); then the screen made
      # smaller than the monitor (xrandr --fb: Xvfb takes the new size though
      # it cannot fit its output to it), where only the part on the screen
      # shows. Each time the court follows, the bar goes to the new top
      # centre and the rally brings every sprite into the court within 5 s.
      xrandr --newmode 800x600_e2e 40 800 840 968 1056 600 601 605 628 &&
        xrandr --addmode screen 800x600_e2e || fail "xrandr could not add a mode"
      for change in "--output screen --mode 800x600_e2e:800 600" "--fb 640x480:640 480"; do
        read -r cw ch <<<"${change#*:}"
        xrandr ${change%:*} >/dev/null 2>&1
        xdpyinfo | grep -q "dimensions: *${cw}x${ch}" || fail "xrandr ${change%:*} did not make the screen ${cw}x${ch}"
        for _ in {1..50}; do grep -q "^court $cw $ch " "$trace" && break; sleep 0.1; done
        grep -q "^court $cw $ch " "$trace" || fail "no court $cw $ch within 5 s: $(grep '^court' "$trace" | tr '\n' ';')"
        for _ in {1..50}; do
          want=$(wanted_bar "$b" $((cw / 2 - 100))) got=$(outer "$b")
          [ "$got" = "$want" ] && break
          sleep 0.1
        done
        [ "$got" = "$want" ] || fail "on the ${cw}x${ch} screen the bar is at $got, wanted $want"
        for _ in {1..50}; do sprites_in "$cw" "$ch" && break; sleep 0.1; done
        sprites_in "$cw" "$ch" || fail "a sprite outside the ${cw}x${ch} court 5 s after: $last"
      done
      # Unchanged, the court stays.
      sleep 0.5
      [ "$(grep -c '^court' "$trace")" -eq 3 ] || fail "courts: $(grep '^court' "$trace" | tr '\n' ';')"
      kill -0 "$pid" 2>/dev/null || fail "the program died when the screen changed"
      ;;
    windows)
      start
      # The court is the screen in court pixels.
      read -r sw sh <<<"$(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) .*/\1 \2/p')"
      read -r _ cw ch _ <<<"$(grep '^court' "$trace")"
      [ "$cw $ch" = "$(awk -v w="$sw" -v h="$sh" -v s="${SCALE:-1}" 'BEGIN { printf "%d %d", w / s + 1e-9, h / s + 1e-9 }')" ] ||
        fail "court $cw x $ch on a $sw x $sh screen at scale ${SCALE:-1}"
      grep -q "^scale ${SCALE:-1} " "$trace" || fail "the trace says $(grep '^scale' "$trace")"
      want_left=$(px $((cw / 2 - 100)))
      b=$(mapped_bar) || exit 1
      # Counted with the bar listed; a bar managed anew is gone again a
      # moment at most.
      for _ in {1..50}; do shown 4 && break; sleep 0.1; done
      [ "$(ours | wc -l)" -eq 4 ] || fail "expected 4 windows, found $(ours | wc -l)"
      [ "$(named ' ' | wc -l)" -eq 2 ] || fail "two paddle windows captioned ' '"
      # A window manager that maximizes late (mutter) makes the bar settle
      # a little later, and one that keeps it maximized or tiled has it
      # mapped again after two seconds (awesome, xmonad): it has four.
      for _ in {1..40}; do
        want=$(wanted_bar "$b" "$want_left") got=$(outer "$b")
        [ "$got" = "$want" ] && break
        [ -n "${WM_MIN_FRAME:-}" ] && held_inside "$want" "$got" && break
        sleep 0.1
      done
      [ "$got" = "$want" ] || { [ -n "${WM_MIN_FRAME:-}" ] && held_inside "$want" "$got"; } ||
        fail "bar at $got, wanted $want ($(xprop -id "$b" _NET_WM_STATE); the program's: $(grep -E '^(sides|shift|remanage) mainWindow' "$trace" | tr '\n' ';'))"
      [[ $(xprop -id "$b" WM_CLASS) == *'"QuarrixZopZapMoxel"'* ]] || fail "WM_CLASS $(xprop -id "$b" WM_CLASS)"
      # In a frame larger than asked, each follower's client area is its
      # sprite's size, the bar's as wide as asked.
      if [ -n "${WM_MIN_FRAME:-}" ]; then
        sizes=$(client_sizes $(followers) | sort | tr '\n' ' ')
        [ "$sizes" = "$(px 125) $(px 121) $(px 30) $(px 100) $(px 30) $(px 100) " ] ||
          fail "followers' client areas $sizes"
        read -r bw _ <<<"$(client_sizes "$b")"
        [ "$bw" = "$(px 200)" ] || fail "the bar's client area $bw wide"
        # And the frames have stopped changing (the program shrank its
        # windows to fit them, look after look).
        sides=$(grep -c '^sides' "$trace")
        sleep 1
        [ "$(grep -c '^sides' "$trace")" = "$sides" ] ||
          fail "frames still changing: $(grep '^sides' "$trace" | tail -n 4 | tr '\n' ';')"
      fi
      # The states are checked where the window manager supports them
      # (twm supports none, herbstluftwm no stay-on-top and no task bar).
      # With no window manager to edit it, Qt's own state stays.
      supported=$(xprop -root _NET_SUPPORTED 2>/dev/null)
      [ "$supported" = "_NET_SUPPORTED:  not found." ] && supported=_NET_WM_STATE_ABOVE,_NET_WM_DESKTOP
      wants() { [[ $supported =~ $1([^A-Z_]|$) ]]; }
      # wrong_state: what is wrong with the windows' states, or nothing.
      wrong_state() {
        local w props
        for w in $(ours); do
          props=$(xprop -id "$w" _NET_WM_STATE _NET_WM_DESKTOP WM_HINTS)
          # fvwm and fvwm3 refuse the state; enlightenment keeps the
          # followers above without listing it.
          if wants _NET_WM_STATE_ABOVE && [[ $WM_NAME != fvwm && $WM_NAME != fvwm3 ]] && { [ -z "${WM_UNLISTED_ABOVE:-}" ] || [ "$w" = "$b" ]; }; then
            [[ $props == *_NET_WM_STATE_ABOVE* ]] || { echo "$w not above"; return; }
          fi
          # openbox makes a window sticky by its desktop alone (it does not
          # list _NET_WM_STATE_STICKY as supported and drops the state);
          # bspwm by the state alone. herbstluftwm keeps every window on one
          # of its tags.
          if { wants _NET_WM_DESKTOP || wants _NET_WM_STATE_STICKY; } && [ "$WM_NAME" != herbstluftwm ]; then
            [[ $props == *"= 4294967295"* || $props == *_NET_WM_STATE_STICKY* ]] ||
              { echo "$w not on all desktops"; return; }
          fi
          [[ $props == *"input or input focus: False"* ]] && [ "$w" = "$b" ] && { echo "bar refuses focus"; return; }
          [ "$w" = "$b" ] && continue
          ! wants _NET_WM_STATE_SKIP_TASKBAR || [[ $props == *SKIP_TASKBAR* ]] ||
            { echo "follower $w on the task bar"; return; }
          ! wants _NET_WM_STATE_SKIP_PAGER || [[ $props == *SKIP_PAGER* ]] || { echo "follower $w on the pager"; return; }
          [[ $props == *"input or input focus: False"* ]] || { echo "follower $w takes focus"; return; }
        done
      }
      # A window manager sets the states of a window it manages in its own
      # time (openbox gives one mapped again its desktop a moment later):
      # a wrong one is looked at again for up to a second and a half.
      for _ in 1 2 3 4; do
        wrong=$(wrong_state)
        [ -z "$wrong" ] && break
        sleep 0.5
      done
      [ -z "$wrong" ] || fail "$wrong"
      first=$(check_places) || exit 1
      sleep 1
      second=$(check_places) || exit 1
      [ "$first" != "$second" ] || fail "the followers did not move in a second"
      # The dancer is drawn and dances: the picture box (its middle, past
      # the bevels) holds many colours, and changes within a second. Not
      # where other windows may cover it (twm keeps nothing above).
      puck=$(named "")
      if [ -z "${WM_NO_ABOVE:-}" ]; then
        boxes=""
        for i in 1 2 3 4; do
          # A window's picture is what the screen shows there: taken while
          # no paddle window covers the puck's. A stop that falls just after
          # a paddle has left it, before the program has drawn the part it
          # uncovered, shows what the paddle left: looked at again, up to
          # three stops.
          for _ in 1 2 3; do
            box=$(puck_picture "$puck" "$(px 100)") || exit 1
            kill -CONT "$pid"
            [ "${box%% *}" -ge 8 ] && break
            sleep 0.1
          done
          [ "${box%% *}" -ge 8 ] || fail "the puck's picture holds ${box%% *} colours, 3 times"
          boxes="$boxes${box#* }"$'\n'
          sleep 0.3
        done
        [ "$(sort -u <<<"$boxes" | grep -c .)" -ge 2 ] || fail "the dancer stood still for a second"
      fi
      if [ "${SCALE:-1}" = 2 ]; then
        # Drawn twice as large pixel for pixel: every 2 x 2 block of the puck
        # window is of one colour.
        import -window "$puck" "$work/puck.png"
        blocks=$(convert "$work/puck.png" -sample 50% -sample 200% "$work/puck.png" -compose difference \
          -composite -format '%[fx:maxima]' info:)
        [ "$blocks" = 0 ] || fail "the puck window is not drawn in 2 x 2 blocks (largest difference $blocks)"
        [ -n "${SCREENSHOT:-}" ] && import -window root "$SCREENSHOT"
      fi
      no_attention
      # A click on a follower leaves the focus where it was: 12 into it from
      # the left and 60 down, or less where that is past the screen's
      # bottom (5 short of the edge: the puck and the paddles hang over it,
      # the puck for seconds at a time), but into a paddle 40 down at
      # least, past any title bar, where a press starts the window
      # manager's move; at a stop (carried_out_stop) where that point is on
      # the screen (off it, the pointer stops at the edge, where fvwm turns
      # to the next page of its desktop); up to 50 stops.
      for w in $(followers); do
        at="" rect="" least=40
        [ "$w" = "$puck" ] && least=0
        for _ in {1..50}; do
          if carried_out_stop; then
            rect=$(outer "$w")
            read -r fx fy _ _ <<<"$rect"
            top=$fy fx=$((fx + 12)) fy=$((fy + 60 < sh - 5 ? fy + 60 : sh - 5))
            [ $fx -ge 0 ] && [ $fx -lt "$sw" ] && [ $fy -ge 0 ] && [ $fy -ge $((top + least)) ] && { at="$fx $fy"; break; }
          fi
          kill -CONT "$pid"
          sleep 0.1
        done
        [ -n "$at" ] || fail "no tick carried out with follower $w's point on the screen at 50 stops (last at '$rect')"
        point_to "$fx" "$fy"
        xdotool click 1
        kill -CONT "$pid"
        sleep 0.2
        # The keyboard focus never goes to a follower. (metacity and marco
        # name a clicked follower the active window all the same.)
        focus=$(xdotool getwindowfocus -f 2>/dev/null)
        for f in $(followers); do
          [ -n "${WM_FOCUSES_NO_INPUT:-}" ] || [ "$focus" != "$f" ] || fail "a click gave follower $f the keyboard focus"
        done
      done
      no_attention
      # After the first tick, which sizes the windows, only moves: one
      # request per window at most.
      awk '$1 == "tick" && seen++ && $NF > 3 { bad = 1 } END { exit bad }' "$trace" ||
        fail "a tick sent more than 3 requests"
      ;;
    monitors)
      # Two monitors side by side, the primary one on the right: court
      # coordinates are the primary monitor's own.
      xrandr --setmonitor left 1024/270x768/203+0+0 none >/dev/null
      xrandr --setmonitor '*right' 1024/270x768/203+1024+0 none >/dev/null
      start
      [ "$(outer "$(bar)")" = "1436 10 200 60" ] || fail "bar at $(outer "$(bar)"), wanted 1436 10 200 60"
      origin_x=1024
      check_places >/dev/null || exit 1
      # The other monitor, asked for by its name: its own coordinates.
      stop_program
      wait "$pid" 2>/dev/null || true
      rm -f "$trace"
      start --monitor left
      [ "$(outer "$(bar)")" = "412 10 200 60" ] || fail "on the left monitor the bar is at $(outer "$(bar)")"
      origin_x=0
      check_places >/dev/null || exit 1
      # A name no monitor has: one line naming those there are, status 2.
      status=0
      out=$("$bin" --monitor HDMI-A-9 2>&1) || status=$?
      [ $status -eq 2 ] && [ "$(wc -l <<<"$out")" -eq 1 ] &&
        grep -q 'no monitor is named HDMI-A-9; the monitors are .*left' <<<"$out" ||
        fail "--monitor HDMI-A-9: status $status, said: $out"
      ;;
    focus)
      start
      # The other window is activated once the bar has settled, after the
      # new map its last look may ask for: bspwm gives every window it maps
      # the focus, whatever its _NET_WM_USER_TIME, and so took it from the
      # other window once. It handles the activation after that map.
      settled_bar >/dev/null || exit 1
      xsetroot -solid '#3a6ea5'
      xmessage -name zopzap-e2e-other -geometry 320x90+60+460 "An ordinary window of another program" \
        >/dev/null 2>&1 &
      started="$started $!"
      other=$(found_window 10 --onlyvisible --classname zopzap-e2e-other)
      [ -n "$other" ] || fail "the other program's window did not show"
      # The pointer on it too, for a window manager whose focus follows the
      # pointer (twm).
      point_into "$other"
      activate "$other"
      before=$(ticks)
      # Watched every 10 ms for 3 s (the helper reads the active window
      # as xdotool does: the keyboard focus where the window manager has no
      # _NET_ACTIVE_WINDOW, twm).
      changed=$("$xwin" active-stays "$other" 3000) || fail "the active window changed to $changed"
      [ $(( $(ticks) - before )) -ge 40 ] || fail "too few ticks while watching the focus"
      # The real stacking: the order of the top-level frames among the root
      # window's children, top first (a window manager's
      # _NET_CLIENT_LIST_STACKING may lag behind: fluxbox).
      stacking=$(xwininfo -root -children | grep -o '^ *0x[0-9a-f]*' | tr -d ' ')
      other_at=$(grep -n "^$(frame_of "$other")$" <<<"$stacking" | cut -d: -f1)
      for w in $(ours); do
        at=$(grep -n "^$(frame_of "$w")$" <<<"$stacking" | cut -d: -f1)
        [ -n "${WM_NO_ABOVE:-}" ] || [ "$at" -lt "$other_at" ] || fail "window $w stacked below the ordinary window"
      done
      [ -n "${SCREENSHOT:-}" ] && import -window root "$SCREENSHOT"
      ;;
    about)
      start
      b=$(settled_bar) || exit 1
      # Clicked once the bar's frame is at its place, for up to 4 s: fvwm on
      # a busy machine put its client area there first, then the frame.
      read -r _ cw _ _ <<<"$(grep '^court' "$trace")"
      for _ in {1..40}; do
        [[ $(outer "$b") == "$(px $((cw / 2 - 100))) $(px 10) "* ]] && break
        sleep 0.1
      done
      read -r bx by _ _ <<<"$(xwininfo -id "$b" | sed -n 's/.*Absolute upper-left [XY]: *//p' | tr '\n' ' ')"
      click_clear $((bx + $(px 50))) $((by + $(px 16)))
      box=$(found_window 5 --onlyvisible --name '^QuarrixZopZapMoxel$')
      [ -n "$box" ] || fail "no box captioned QuarrixZopZapMoxel (About clicked at $((bx + $(px 50))) $((by + $(px 16))), the bar at $(outer "$b"); the pointer $(xdotool getmouselocation); shown: $(shown_names))"
      grep -q '^about-open' "$trace" || fail "About did not open the box"
      if [ "$WM_NAME" = openbox ]; then
        # Above the followers, which stay on top themselves: in the real
        # stacking (the root window's children, top first), the box's frame
        # before each of theirs. Other managers' policies are their own.
        stacking=$(xwininfo -root -children | grep -o '^ *0x[0-9a-f]*' | tr -d ' ')
        box_at=$(grep -n "^$(frame_of "$box")$" <<<"$stacking" | cut -d: -f1)
        [ "$(followers | wc -l)" -eq 3 ] || fail "$(followers | wc -l) followers beside the box"
        for w in $(followers); do
          at=$(grep -n "^$(frame_of "$w")$" <<<"$stacking" | cut -d: -f1)
          [ "$box_at" -lt "$at" ] || fail "the box opened below the follower $w"
        done
      fi
      first=$(check_places) || exit 1
      before=$(ticks)
      click_clear $((bx + $(px 143))) $((by + $(px 16)))  # Close, while the box is open
      sleep 10  # a long while
      second=$(check_places) || exit 1
      [ $(( $(ticks) - before )) -ge 150 ] || fail "the rally slowed under the box: $(( $(ticks) - before )) ticks in 10 s"
      [ "$first" != "$second" ] || fail "the followers stood still under the box"
      kill -0 "$pid" 2>/dev/null || fail "Close worked while the box was open"
      grep -q '^close' "$trace" && fail "Close reacted while the box was open"
      # The pointer on the box as a user's would be: xmonad's focus follows
      # the pointer. While it is on the bar, which the box blocks, xmonad
      # gives the bar the keyboard at every move of a window it handles and
      # Qt hands it on to the box, some 17 times a second: a key may reach
      # the bar, and the program passes it on to the box. Return closes the
      # box at once.
      # A box that cannot be made active must not hang the test: the check
      # below then fails.
      point_into "$box"
      timeout 5 bash -c "$(declare -f activate); activate $box" || true
      for _ in {1..40}; do [ "$(xdotool getwindowfocus)" = "$box" ] && break; sleep 0.05; done
      xdotool key Return
      # Once the box has the key (2 s, a busy machine).
      for _ in {1..40}; do traced about-closed "$trace" && break; sleep 0.05; done
      grep -q '^about-closed' "$trace" || fail "the box did not close (the keyboard at $(xdotool getwindowfocus), the box $box)"
      [ "$(grep -c '^about-closed' "$trace")" -eq 1 ] || fail "the box closed $(grep -c '^about-closed' "$trace") times"
      watch_close
      click_clear $((bx + $(px 143))) $((by + $(px 16)))
      ends_within 2000
      [ $status -eq 0 ] || fail "Close ended with status $status"
      [ "$(close_order)" = "$close_order_wanted" ] || fail "close order: $(close_order)"
      closed_in_order || fail "unmapped in the order $(tail -n +2 "$work/unmaps" | tr '\n' ' '), not $close_ids"
      ;;
    window_mode)
      # zopzap --window: one ordinary window, decorated, not on top, the
      # show inside it; resized, the court follows; "About" opens the box
      # as on the desktop, "Close" ends it, and so does its close box.
      window_show() {
        XDG_RUNTIME_DIR=$work ZOPZAP_TRACE=$trace "$bin" --window 2>"$work/stderr" &
        pid=$!
        for _ in {1..100}; do traced bar "$trace" && break; sleep 0.05; done
        traced bar "$trace" || fail "no bar within 5 s: $(cat "$work/stderr")"
        for _ in {1..50}; do
          w=$("$xwin" windows "$pid" | cut -f1)
          [ -n "$w" ] && break
          sleep 0.1
        done
        [ "$(wc -w <<<"$w")" -eq 1 ] || fail "windows shown: '$w', not one"
      }
      window_show
      grep -q '^backend window' "$trace" || fail "the trace says $(grep '^backend' "$trace")"
      props=$(xprop -id "$w" _NET_WM_STATE WM_NAME _NET_FRAME_EXTENTS)
      [[ $props == *'WM_NAME(STRING) = "QuarrixZopZapMoxel"'* ]] || fail "titled: $props"
      [[ $props == *_NET_WM_STATE_ABOVE* ]] && fail "the window stays on top: $props"
      [[ $props == *"_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, "* ]] || fail "not framed by openbox: $props"
      [[ $(xwininfo -id "$w") == *"Override Redirect State: no"* ]] || fail "override-redirect"
      # The court is its client area; resized, the court follows.
      read -r _ cw ch _ <<<"$(grep '^court' "$trace" | tail -n 1)"
      info=$(xwininfo -id "$w")
      [ "$cw $ch" = "$(info_field Width "$info") $(info_field Height "$info")" ] ||
        fail "court $cw x $ch in a client area of $(info_field Width "$info") x $(info_field Height "$info")"
      xdotool windowsize "$w" 800 500
      for _ in {1..50}; do grep -q '^court 800 500' "$trace" && break; sleep 0.1; done
      grep -q '^court 800 500' "$trace" || fail "resized to 800 x 500: $(grep '^court' "$trace" | tr '\n' ';')"
      for _ in {1..50}; do sprites_in 800 500 && break; sleep 0.1; done
      sprites_in 800 500 || fail "a sprite outside the 800 x 500 court: $last"
      # looked_at WHEN: the window as drawn, at a stop after a tick.
      looked_at() {
        local when=$1
        stop_after_tick "$pid" "$trace" || fail "$1: the program did not stop after a tick"
        import -window "$w" "$work/window.png"
        kill -CONT "$pid"
        colours=$(convert "$work/window.png" -format '%k' info:)
        [ "$colours" -ge 8 ] || fail "$1: the window shows $colours colours"
        [ -n "${SCREENSHOT:-}" ] && cp "$work/window.png" "$SCREENSHOT"
        # Nothing but the backdrop outside the bar and the sprites where the
        # tick put them: no trail of a place left, nothing drawn off its own.
        backdrop=$(convert "$work/window.png" -alpha off -fill 'rgb(58,110,165)' \
          -draw "rectangle 300,10 499,69" -draw "rectangle $pl,$pt $((pl + 124)),$((pt + 120))" \
          -draw "rectangle $gl,$gt $((gl + 29)),$((gt + 99))" -draw "rectangle $rl,$rt $((rl + 29)),$((rt + 99))" \
          -format '%k %[hex:p{0,0}]' info:)
        [[ $backdrop == "1 3A6EA5"* ]] ||
          fail "$1: besides the bar and the sprites of $last: $backdrop colours"
        # The sprites drawn whole at their places, looked at where they are in
        # the court and not under the bar (nor a paddle under the puck): the
        # puck's corners (the panel's white bevel at the top and the left, the
        # panel at the bottom right), the paddles' frames and client areas.
        drawn_at() {
          [ "$1" -ge 0 ] && [ "$1" -lt 800 ] && [ "$2" -ge 0 ] && [ "$2" -lt 500 ] || return 0
          [ "$1" -ge 300 ] && [ "$1" -le 499 ] && [ "$2" -ge 10 ] && [ "$2" -le 69 ] && return 0
          [ -n "${4:-}" ] && [ "$1" -ge "$pl" ] && [ "$1" -lt $((pl + 125)) ] &&
            [ "$2" -ge "$pt" ] && [ "$2" -lt $((pt + 121)) ] && return 0
          local got
          got=$(convert "$work/window.png" -alpha off -format "%[hex:p{$1,$2}]" info:)
          [[ $got == "$3"* ]] || fail "$when: the sprites of $last: $got at $1,$2, not $3"
        }
        drawn_at "$pl" "$pt" FFFFFF
        drawn_at $((pl + 124)) "$pt" FFFFFF
        drawn_at "$pl" $((pt + 120)) FFFFFF
        drawn_at $((pl + 124)) $((pt + 120)) DEDBFD
        for paddle in "$gl $gt FFFFFF" "$rl $rt FF0000"; do
          read -r x y client <<<"$paddle"
          drawn_at "$x" "$y" 404048 under
          drawn_at $((x + 29)) $((y + 99)) 404048 under
          drawn_at $((x + 15)) $((y + 60)) "$client" under
        done
      }
      looked_at "at a stop"
      # The bar's buttons, at the top centre of the court: "About" then
      # Enter, "Close".
      info=$(xwininfo -id "$w")
      cx=$(info_field "Absolute upper-left X" "$info") cy=$(info_field "Absolute upper-left Y" "$info")
      bar_x=$((cx + 800 / 2 - 100 + 1)) bar_y=$((cy + 10 + 21))
      # (The bar is drawn over the sprites: a click on it always reaches it.)
      point_to $((bar_x + 11 + 41)) $((bar_y + 4 + 12))
      xdotool click 1
      for _ in {1..40}; do traced about-open "$trace" && break; sleep 0.05; done
      traced about-open "$trace" || fail "About did not open the box"
      exposed=$(grep -c '^exposed' "$trace")
      box=""
      for _ in {1..50}; do
        box=$(xdotool search --onlyvisible --name '^QuarrixZopZapMoxel$' 2>/dev/null | grep -vx "$w" | head -n1)
        [ -n "$box" ] && break
        sleep 0.1
      done
      [ -n "$box" ] || fail "no box"
      before=$(ticks)
      sleep 1
      [ $(($(ticks) - before)) -ge 10 ] || fail "the rally slowed under the box"
      point_into "$box"
      timeout 5 bash -c "$(declare -f activate); activate $box" || true
      xdotool key Return
      for _ in {1..40}; do traced about-closed "$trace" && break; sleep 0.05; done
      traced about-closed "$trace" || fail "the box did not close"
      # Where the box was, drawn again from the program's picture.
      for _ in {1..50}; do [ "$(grep -c '^exposed' "$trace")" -gt "$exposed" ] && break; sleep 0.1; done
      [ "$(grep -c '^exposed' "$trace")" -gt "$exposed" ] || fail "the box's place was not drawn again"
      looked_at "the box closed"
      point_to $((bar_x + 104 + 41)) $((bar_y + 4 + 12))
      xdotool click 1
      ends_within 2000
      [ $status -eq 0 ] || fail "Close ended with status $status"
      [ "$(close_order)" = "$close_order_wanted" ] || fail "close order: $(close_order)"
      # Its close box (the window manager's close) ends it as "Close" does.
      : >"$trace"
      window_show
      wmctrl -i -c "$w"
      ends_within 2000
      [ $status -eq 0 ] || fail "the close box ended it with status $status"
      [ "$(close_order)" = "$close_order_wanted" ] || fail "close order at the close box: $(close_order)"
      ;;
    screensaver)
      # As xscreensaver runs it: into a window it is given (--window-id,
      # the preview: smaller than 1024 x 768, the whole show scaled down),
      # or the root window (--root); SIGTERM ends it at once, status 0; a
      # window that is not there, or goes away, one line and status 1.
      # host_window: a window to draw into (xmessage's), its process `host`
      # and its id `target`.
      host_window() {
        xmessage -geometry 512x384+10+10 "a window to draw into" 2>/dev/null &
        host=$!
        started="$started $host"
        target=""
        for _ in {1..50}; do
          target=$(xdotool search --pid "$host" --class Xmessage 2>/dev/null | head -n1)
          [ -n "$target" ] && break
          sleep 0.1
        done
        [ -n "$target" ] || fail "no xmessage window"
      }
      host_window
      # The window xscreensaver names, for --root.
      XSCREENSAVER_WINDOW=$(printf '0x%x' "$target") ZOPZAP_TRACE=$trace "$bin" --root 2>"$work/stderr" &
      pid=$!
      for _ in {1..100}; do grep -q '^court' "$trace" 2>/dev/null && break; sleep 0.05; done
      read -r _ cw ch _ <<<"$(grep '^court' "$trace" | tail -n 1)"
      # (The root window's court would be the same: the scale tells them apart.)
      [ "$cw $ch" = "1024 768" ] && grep -q '^scale 0.5 ' "$trace" ||
        fail "XSCREENSAVER_WINDOW's court $cw x $ch, $(grep '^scale' "$trace"): $(cat "$work/stderr")"
      kill -TERM "$pid"
      ends_within 1000
      [ $status -eq 0 ] || fail "SIGTERM ended it with status $status"
      : >"$trace"
      ZOPZAP_TRACE=$trace "$bin" -window-id "$target" 2>"$work/stderr" &
      pid=$!
      for _ in {1..100}; do [ "$(cat "$trace" 2>/dev/null | grep -c '^tick ')" -ge 10 ] && break; sleep 0.05; done
      [ "$(grep -c '^tick ' "$trace")" -ge 10 ] || fail "not ticking: $(cat "$work/stderr")"
      grep -q '^backend screensaver' "$trace" || fail "the trace says $(grep '^backend' "$trace")"
      read -r _ cw ch _ <<<"$(grep '^court' "$trace" | tail -n 1)"
      [ "$cw" -ge 1024 ] && [ "$ch" -ge 768 ] || fail "a preview's court of $cw x $ch"
      grep -q '^bar' "$trace" && sleep 0.5
      import -window "$target" "$work/preview.png"
      colours=$(convert "$work/preview.png" -format '%k' info:)
      [ "$colours" -ge 8 ] || fail "the preview shows $colours colours"
      kill "$host"
      ends_within 2000
      [ $status -eq 1 ] || fail "its window gone, status $status"
      grep -q '^zopzap: the window 0x[0-9a-f]* it drew into went away$' "$work/stderr" ||
        fail "its window gone: $(cat "$work/stderr")"
      : >"$work/stderr"
      "$bin" --window-id 0x7fffff0 2>"$work/stderr"
      status=$?
      [ $status -eq 1 ] && [ "$(cat "$work/stderr")" = "zopzap: there is no window 0x7fffff0 to draw into" ] ||
        fail "no such window: status $status, $(cat "$work/stderr")"
      # As xscreensaver ends a hack: SIGTERM, and its window taken away at
      # once; the end asked for first, status 0, its windows closed in order.
      host_window
      : >"$work/stderr"
      : >"$trace"
      ZOPZAP_TRACE=$trace "$bin" -window-id "$target" 2>"$work/stderr" &
      pid=$!
      for _ in {1..100}; do [ "$(grep -c '^tick ' "$trace" 2>/dev/null)" -ge 5 ] && break; sleep 0.05; done
      [ "$(grep -c '^tick ' "$trace")" -ge 5 ] || fail "not ticking in the second window: $(cat "$work/stderr")"
      # Both come while it is stopped: which it hears first is its own choice.
      kill -STOP "$pid"
      kill -TERM "$pid"
      kill "$host"
      for _ in {1..50}; do xwininfo -id "$target" >/dev/null 2>&1 || break; sleep 0.1; done
      kill -CONT "$pid"
      ends_within 1000
      if [ $status -ne 0 ] || [ -s "$work/stderr" ]; then
        fail "SIGTERM, then its window gone: status $status, $(cat "$work/stderr")"
      fi
      [ "$(close_order)" = "$close_order_wanted" ] || fail "SIGTERM, then its window gone: close order $(close_order)"
      : >"$work/stderr"
      : >"$trace"
      ZOPZAP_TRACE=$trace "$bin" --root 2>"$work/stderr" &
      pid=$!
      for _ in {1..100}; do [ "$(cat "$trace" 2>/dev/null | grep -c '^tick ')" -ge 5 ] && break; sleep 0.05; done
      [ "$(grep -c '^tick ' "$trace")" -ge 5 ] || fail "not ticking on the root window: $(cat "$work/stderr")"
      read -r _ cw ch _ <<<"$(grep '^court' "$trace" | tail -n 1)"
      [ "$cw $ch" = "1024 768" ] || fail "the root window's court $cw x $ch"
      kill -TERM "$pid"
      ends_within 1000
      [ $status -eq 0 ] || fail "SIGTERM ended it with status $status"
      ;;
    user_actions)
      # Nothing the user does to a follower lasts; a dragged bar stays.
      start
      # Dragged once the program has looked at where the window manager put
      # it, for two seconds after placing it: a bar still out of place then
      # is asked to its place again.
      sleep 2
      b=$(bar)
      read -r bx by _ _ <<<"$(xwininfo -id "$b" | sed -n 's/.*Absolute upper-left [XY]: *//p' | tr '\n' ' ')"
      before=$(outer "$b")
      # By its title bar, in steps a window manager can follow, where no
      # follower covers it (the program stopped meanwhile).
      stopped_clear $((bx + 70)) $((by - 8))
      xdotool mousemove $((bx + 70)) $((by - 8))
      sleep 0.2
      xdotool mousedown 1
      for step in 1 2 3 4; do
        sleep 0.15
        xdotool mousemove $((bx + 70 + 25 * step)) $((by - 8 + 50 * step))
      done
      # The button held until the frame has followed, for up to 3 s, the
      # pointer nudged meanwhile: a window manager behind on a busy machine
      # that reads the press after the release gives up the move (pekwm,
      # once beside the matrix).
      if [ -z "${WM_NO_TITLE_DRAG:-}" ]; then
        for nudge in {1..30}; do
          [ "$(outer "$b")" != "$before" ] && break
          xdotool mousemove $((bx + 170 + nudge % 2)) $((by + 192))
          sleep 0.1
        done
      fi
      sleep 0.2
      xdotool mouseup 1
      kill -CONT "$pid"
      # Where the window manager has put it once it has moved and stays for
      # half a second, within three (mutter on a busy machine followed the
      # drag more than a second late).
      moved=$(outer "$b")
      for _ in {1..6}; do
        sleep 0.5
        now=$(outer "$b")
        [ "$now" = "$moved" ] && [ "$now" != "$before" ] && break
        moved=$now
      done
      [ "$moved" != "$before" ] || [ -n "${WM_NO_TITLE_DRAG:-}" ] ||
        fail "the bar was not dragged: still at $before, pressed at $((bx + 70)) $((by - 8))"
      sleep 1
      [ "$(outer "$b")" = "$moved" ] || fail "the dragged bar moved on to $(outer "$b") from $moved"
      for w in $(followers); do xdotool windowminimize "$w"; done
      # shown_within_5s N: whether N of the program's windows are shown within
      # 5 s; `count` the number last seen.
      shown_within_5s() {
        count=0
        for _ in {1..50}; do
          count=$(ours | wc -l)
          [ "$count" -eq "$1" ] && return 0
          sleep 0.1
        done
        return 1
      }
      # Those the window manager minimizes (WM_MINIMIZES): once the program
      # has seen each minimized and then shown again by the window manager
      # (its states, within 5 s on a busy machine each; between them the
      # program maps it at the next tick, or, where the window manager
      # keeps it mapped inside a hidden frame, withdraws it and maps it
      # again at most a second after the window manager has let it go).
      # A window manager that keeps them hidden whatever is mapped
      # (WM_KEEPS_MINIMIZED): the program tries three times, within 6 s,
      # then makes each anew, a window the manager takes for a new one.
      # The rest is for shown followers.
      steps=(minimized unminimized)
      [ -n "${WM_KEEPS_MINIMIZED:-}" ] && steps=(minimized renew)
      # shellcheck disable=SC2086 # the names, a word each
      if [ -n "$WM_MINIMIZES" ]; then
        for word in "${steps[@]}"; do
          for _ in {1..200}; do all_traced $word $WM_MINIMIZES && break; sleep 0.05; done
          all_traced $word $WM_MINIMIZES ||
            fail "followers not $word: $(grep -E '^(un|left-)?minimized|^remanage|^renew' "$trace" | tr '\n' ';')"
        done
      fi
      if [ -n "${WM_KEEPS_MINIMIZED:-}" ]; then
        # All four shown, within 5 s, the followers made anew following the
        # rally; two withdrawn and mapped anew each before, and nothing more.
        shown_within_5s 4 || fail "the followers made anew not shown: $count windows shown"
        remanaged=$(grep -c '^remanage [a-z]*PaddleWindow\|^remanage puckWindow' "$trace")
        [ "$remanaged" -eq 6 ] || fail "remanaged $remanaged times, not 6"
        still_following
      else
        # Its frame mapped as it is managed again: within 5 s, as each state
        # above on a busy machine (2 s were too few once on 2 busy cores, the
        # program writing no tick in them, and all four shown just after).
        shown_within_5s 4 || fail "minimized followers stayed hidden: $count windows shown"
        for w in $(followers); do wmctrl -i -c "$w"; done
        # Once the program has heard each the window manager closes
        # (WM_CLOSES) asked to close (5 s, as above).
        # shellcheck disable=SC2086 # the names, a word each
        if [ -n "$WM_CLOSES" ]; then
          for _ in {1..100}; do all_traced asked-to-close $WM_CLOSES && break; sleep 0.05; done
          all_traced asked-to-close $WM_CLOSES ||
            fail "followers not asked to close: $(grep '^asked-to-close' "$trace" | tr '\n' ';')"
        fi
        [ "$(ours | wc -l)" -eq 4 ] || fail "followers closed by the window manager stayed closed"
        kill -0 "$pid" 2>/dev/null || fail "closing a follower ended the program"
        grep -q '^close' "$trace" && fail "closing a follower went the way of Close"
        still_following
      fi
      ;;
    scale_refused)
      # Factors the show cannot be drawn at: one line, status 1, at once,
      # whether Qt is told them directly or the desktop asks by Xft.dpi.
      for factor in -1 0 nan inf 1e-300 0.0001 100 1000 dpi:10000; do
        if [ "$factor" = dpi:10000 ]; then
          echo "Xft.dpi: 10000" | xrdb -merge
          set -- env
        else
          set -- env QT_SCALE_FACTOR="$factor"
        fi
        t0=$(date +%s%N)
        XDG_RUNTIME_DIR=$work timeout 10 "$@" "$bin" 2>"$work/refused"
        status=$?
        took=$((($(date +%s%N) - t0) / 1000000))
        [ "$factor" = dpi:10000 ] && xrdb -remove
        [ $status -eq 1 ] || fail "scale factor $factor: status $status: $(head -c 300 "$work/refused")"
        [ "$(wc -l <"$work/refused")" -eq 1 ] && grep -q '^zopzap: the scale factor' "$work/refused" ||
          fail "scale factor $factor said: $(head -c 300 "$work/refused")"
        [ $took -lt 5000 ] || fail "scale factor $factor took $took ms to be refused"
      done
      ;;
    depth_refused)
      # An 8-bit (PseudoColor) display, which Qt cannot paint on: one line,
      # status 1, before any window.
      XDG_RUNTIME_DIR=$work timeout 10 "$bin" 2>"$work/refused"
      status=$?
      [ $status -eq 1 ] || fail "on 8 bits a pixel: status $status: $(head -c 300 "$work/refused")"
      [ "$(wc -l <"$work/refused")" -eq 1 ] &&
        grep -q '^zopzap: the X display has 8 bits per pixel; at least 15 are needed$' "$work/refused" ||
        fail "on 8 bits a pixel it said: $(head -c 300 "$work/refused")"
      ;;
    trace_fifo)
      # A trace no one reads is refused, and the show goes on without it.
      mkfifo "$work/fifo"
      XDG_RUNTIME_DIR=$work ZOPZAP_TRACE=$work/fifo "$bin" 2>"$work/stderr" &
      pid=$!
      for _ in {1..100}; do shown 4 && break; sleep 0.05; done
      [ "$(ours | wc -l)" -eq 4 ] || fail "no show within 5 s with a trace no one reads"
      [ "$(wc -l <"$work/stderr")" -eq 1 ] && grep -q 'cannot write the trace' "$work/stderr" ||
        fail "the unread trace: $(cat "$work/stderr")"
      : >"$work/stderr"
      kill "$pid"
      ends_within 2000
      [ $status -eq 0 ] || fail "SIGTERM ended it with status $status"
      ;;
    closebox)
      start
      # The window manager's close, as its close box does it; enlightenment
      # ignores _NET_CLOSE_WINDOW from any program: its close box, at the
      # title bar's right end, is clicked.
      if [ "$WM_NAME" = enlightenment ]; then
        b=$(settled_bar) || exit 1
        read -r x y w _ <<<"$(outer "$b")"
        click_clear $((x + w - 12)) $((y + 11))
      else
        wmctrl -i -c "$(bar)"
      fi
      # Once the program has been asked to close the bar (5 s on a busy
      # machine), it ends within 2 s.
      for _ in {1..100}; do traced "asked-to-close mainWindow " "$trace" && break; sleep 0.05; done
      traced "asked-to-close mainWindow " "$trace" ||
        fail "the window manager did not ask the bar to close within 5 s"
      ends_within 2000
      [ $status -eq 0 ] || fail "the close box ended it with status $status"
      ;;
  esac
  [ -s "$work/stderr" ] && fail "stderr: $(cat "$work/stderr")"
  echo "ok [${label:-$scenario}]"
  exit 0
fi

# --- the scenarios, each on its own X server ----------------------------------
# name:size[:window manager]; size "no-wm" for 1024x768 without one, "8-bit"
# for that with 8 bits a pixel. Under
# openbox everything; under the others the scenarios that their policies
# touch, each window manager in several cold starts (the windows scenario at
# both sizes, twice: a race at start-up shows in about one start of three).
scenarios="windows:1024x768 windows-1920:1920x1080 monitors:2048x768 focus:1024x768
about:1024x768 closebox:1024x768 sigterm:1024x768 sigint:1024x768 xserver_dies:1024x768
wm_replaced:1024x768 screen_resized:1024x768 user_actions:1024x768 no_wm:no-wm second_show:1024x768
scale_refused:1024x768 trace_fifo:1024x768 depth_refused:8-bit window_mode:1024x768
screensaver:1024x768
windows-2x:3840x2160 windows-1.5x:2880x1620 about-2x:3840x2160"
for wm in ${E2E_WMS-xfwm4 icewm fluxbox metacity marco mutter kwin twm i3 muffin budgie enlightenment
  awesome jwm pekwm wmaker fvwm fvwm3 cwm windowlab herbstluftwm bspwm xmonad compiz openbox-picom}; do
  case $wm in
    # twm, xmonad and windowlab have no EWMH, by which closebox and
    # user_actions ask them to close.
    twm) names="windows windows-1920 windows windows-1920 focus about" ;;
    xmonad | windowlab) names="windows windows-1920 focus about" ;;
    xfwm4 | icewm | fluxbox | metacity | marco | mutter | kwin | i3)
      names="windows windows-1920 windows windows-1920 focus about closebox user_actions" ;;
    *) names="windows windows-1920 focus about closebox user_actions" ;;
  esac
  for name in $names; do
    case $name in windows-1920) size=1920x1080 ;; *) size=1024x768 ;; esac
    scenarios="$scenarios $name@$wm:$size:$wm"
  done
done
# GNOME on Wayland: the program on mutter's XWayland, at 1920x1080. The
# pointer of XTest reaches X clients only there, not mutter's frames, so the
# bar is not dragged.
if [ -n "${E2E_WAYLAND-1}" ]; then
  for name in windows-1920 windows-1920 about closebox user_actions; do
    scenarios="$scenarios $name@gnome-wayland:1920x1080:gnome-wayland"
  done
fi
wanted=" $* "
failures=0
for entry in $scenarios; do
  IFS=: read -r name size wm <<<"$entry"
  # Chosen by name (windows, windows@mutter) or by window manager (@mutter,
  # @openbox for the scenarios that name none), and by screen size.
  [ $# -eq 0 ] || [[ $wanted == *" $name "* ]] || [[ $wanted == *" @${wm:-openbox} "* ]] || continue
  [ -z "${E2E_SIZE:-}" ] || [ "$size" = "$E2E_SIZE" ] || continue
  [[ " ${E2E_EXCEPT:-} " != *" $name "* ]] || continue
  case $size in
    no-wm) xvfb=(--no-wm) ;;
    8-bit) xvfb=(--no-wm --depth 8) ;;
    *) xvfb=(--size "$size" --wm "${wm:-openbox}") ;;
  esac
  # KWin keeps every client area at least 41 high; metacity, marco, mutter,
  # kwin and icewm keep windows on the screen.
  # twm knows no stay-on-top state, and i3 gives a clicked "no input"
  # window the keyboard focus all the same, cwm one under the pointer.
  min_client="" onscreen="" no_above="" focuses_no_input=""
  [ "$wm" = kwin ] && min_client=41
  case $wm in metacity | marco | mutter | muffin | budgie | gnome-wayland | kwin | icewm | xfwm4 | herbstluftwm | compiz) onscreen=1 ;; esac
  # Nor do herbstluftwm, fvwm and fvwm3 (they refuse the state), xmonad and
  # windowlab;
  # enlightenment keeps the followers above without listing the state.
  # bspwm and cwm list the state but stack an activated window over it.
  case $wm in twm | herbstluftwm | fvwm | fvwm3 | xmonad | windowlab | bspwm | cwm) no_above=1 ;; esac
  # fvwm drops the later of the moves it has queued for a window
  # (check_places); twm's moves hold the server (carried_out_stop). fvwm3
  # too, and on a busy machine it goes over from the client area where
  # asked to the frame as late as a second and a half after the start: a
  # program stopped then cannot follow until it goes on (the paddles stood
  # 5, 23 off for the ten seconds of one stop).
  drops_moves="" grabs_moves=""
  case $wm in fvwm | fvwm3) drops_moves=1 ;; esac
  [ "$wm" = twm ] && grabs_moves=1
  unlisted_above=""
  [ "$wm" = enlightenment ] && unlisted_above=1
  # cwm's focus follows the pointer, into a follower too; windowlab gives
  # it to a clicked one.
  case $wm in i3 | cwm | windowlab) focuses_no_input=1 ;; esac
  # herbstluftwm, bspwm and cwm draw no title bar to drag a window by (they
  # move one with a modifier held); compiz draws no frames on Xvfb; XTest's
  # pointer does not reach mutter's frames under GNOME on Wayland.
  no_title_drag=""
  case $wm in herbstluftwm | bspwm | cwm | compiz | gnome-wayland) no_title_drag=1 ;; esac
  # The followers each window manager minimizes and closes when asked:
  # those that honour the paddles' Motif functions (move and resize only)
  # the puck alone; mutter, budgie and GNOME minimize no window kept off the
  # task bar, and kwin, bspwm and i3 none of them; enlightenment ignores
  # _NET_CLOSE_WINDOW from any program. cwm shows a minimized window again
  # only when it is activated, which warps the pointer into it.
  minimizes="rightPaddleWindow leftPaddleWindow puckWindow" closes=$minimizes
  case $wm in
    icewm | compiz) minimizes=puckWindow ;;
    mutter | budgie | gnome-wayland | kwin | bspwm | i3) minimizes="" ;;
  esac
  keeps_minimized=""
  [ "$wm" = cwm ] && keeps_minimized=1
  # windowlab keeps its frames at least 100 x 125, wholly on the screen
  # and below its task bar, 25 high, but for their 2-pixel border.
  min_frame="" work_top="" held_slack=""
  [ "$wm" = windowlab ] && min_frame=1 work_top=25 onscreen=1 held_slack=2
  case $wm in
    pekwm | wmaker | kwin) closes=puckWindow ;;
    enlightenment) closes="" ;;
  esac
  # A scaled desktop: 2x as GNOME and KDE ask for it on X11 (Xft.dpi 192),
  # 1.5x as a user asks Qt for it.
  scale=1 xft_dpi="" qt_scale=""
  case $name in
    *-2x*) scale=2 xft_dpi=192 ;;
    *-1.5x*) scale=1.5 qt_scale=1.5 ;;
  esac
  scenario=${name%@*}
  env ${qt_scale:+QT_SCALE_FACTOR=$qt_scale} SCALE=$scale E2E_XFT_DPI=$xft_dpi \
    WM_MIN_CLIENT=$min_client WM_ONSCREEN=$onscreen WM_NO_ABOVE=$no_above WM_DROPS_MOVES=$drops_moves \
    WM_GRABS_MOVES=$grabs_moves WM_UNLISTED_ABOVE=$unlisted_above \
    WM_FOCUSES_NO_INPUT=$focuses_no_input WM_NO_TITLE_DRAG=$no_title_drag WM_MINIMIZES="$minimizes" WM_CLOSES="$closes" \
    WM_KEEPS_MINIMIZED=$keeps_minimized WM_MIN_FRAME=$min_frame WM_WORK_TOP=$work_top WM_HELD_SLACK=$held_slack \
    E2E_INSIDE=1 scenario=${scenario%%-*} label=$name \
    timeout 90 "$src/scripts/with-xvfb" "${xvfb[@]}" "$0" "$bin" "$src" || failures=$((failures + 1))
done
[ $# -eq 0 ] || [[ $wanted == *" checks "* ]] ||
  { [ $failures -eq 0 ] && echo "the chosen end-to-end scenarios passed"; exit $((failures > 0)); }

# No display at all, one that cannot be opened, or an X server that
# refuses the connection (it asks for a cookie the program lacks): one line
# that says which, and status 1.
cookie=$(mktemp)
# An Xauthority entry for any display: MIT-MAGIC-COOKIE-1 and 16 bytes.
{ printf '\377\377\000\000\000\000\000\022MIT-MAGIC-COOKIE-1\000\020'; head -c 16 /dev/urandom; } >"$cookie"
exec {number}> >(cat >"$cookie.display")
Xvfb -displayfd "$number" -auth "$cookie" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
refusing=$!
exec {number}>&-
for _ in {1..100}; do [ -s "$cookie.display" ] && break; sleep 0.05; done
for case in "-:neither WAYLAND_DISPLAY nor DISPLAY is set" ":97:an X11 display is needed, and :97 cannot be opened" \
  ":$(cat "$cookie.display"):refused the connection: Authorization required"; do
  display=${case%%:[a-z]*} said=${case#"$display":}
  [ "$display" = - ] && display=""
  out=$(env -u WAYLAND_DISPLAY DISPLAY="$display" XAUTHORITY=/nonexistent "$bin" 2>&1)
  status=$?
  if [ $status -ne 1 ] || [ "$(wc -l <<<"$out")" -ne 1 ] || ! grep -q "$said" <<<"$out"; then
    echo "FAIL [display '$display']: status $status, said: $out"
    failures=$((failures + 1))
  fi
done
kill "$refusing"
wait "$refusing" 2>/dev/null || true
rm -f "$cookie" "$cookie.display"
# An option neither the program nor Qt knows: one line naming --help,
# status 2, no show. Qt's own options pass (here before --help).
for option in --versoin -v --no-such-option; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" $option 2>&1)
  status=$?
  if [ $status -ne 2 ] || [ "$(wc -l <<<"$out")" -ne 1 ] || ! grep -q "unknown option $option (see zopzap --help)" <<<"$out"; then
    echo "FAIL [$option]: status $status, said: $out"
    failures=$((failures + 1))
  fi
done
# The show in one window, or into one, without a display: one line, status
# 1; a window id that is none, or two ways at once: one line, status 2.
for case in "1:--window:the show in one window needs an X11 display, and DISPLAY is not set" \
  "1:--root:the show in one window needs an X11 display" \
  "2:--window-id nonsense:--window-id needs a window's id" "2:--window-id:--window-id needs a window's id" \
  "2:--window --root:go one at a time" "2:--monitor left --window:go one at a time"; do
  IFS=: read -r want option said <<<"$case"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" $option 2>&1)
  status=$?
  if [ $status -ne "$want" ] || [ "$(wc -l <<<"$out")" -ne 1 ] || ! grep -q -- "$said" <<<"$out"; then
    echo "FAIL [$option]: status $status, said: $out"
    failures=$((failures + 1))
  fi
done
# --help (-h) and --version answer without a display, so without a window.
for option in --help -h "-display :97 --help" "-style=Fusion -h" --version; do
  out=$(env -u DISPLAY "$bin" $option 2>&1)
  status=$?
  if [ $status -ne 0 ] || ! grep -q 'zopzap' <<<"$out"; then
    echo "FAIL [$option]: status $status, said: $out"
    failures=$((failures + 1))
  fi
done
# Output that cannot be written: status 1 and the reason.
for option in --help --version; do
  out=$(env -u DISPLAY "$bin" $option 2>&1 >/dev/full)
  status=$?
  if [ $status -ne 1 ] || ! grep -q 'No space left' <<<"$out"; then
    echo "FAIL [$option into /dev/full]: status $status, said: $out"
    failures=$((failures + 1))
  fi
done
# A server without the screen the name asks for: the same line and status as
# for a display that cannot be opened.
out=$("$src/scripts/with-xvfb" --no-wm bash -c 'DISPLAY=$DISPLAY.5 "$1" 2>&1; echo "status $?"' - "$bin")
if [ "$(wc -l <<<"$out")" -ne 2 ] || ! grep -q 'cannot be opened' <<<"$out" || ! grep -q '^status 1$' <<<"$out"; then
  echo "FAIL [a screen that does not exist]: $out"
  failures=$((failures + 1))
fi
# Without XDG_RUNTIME_DIR (a root shell), a refusal is still one line: Qt's
# own about that folder is not the user's business.
out=$("$src/scripts/with-xvfb" --no-wm bash -c 'env -u XDG_RUNTIME_DIR QT_SCALE_FACTOR=100 "$1" 2>&1; echo "status $?"' - "$bin")
if [ "$(wc -l <<<"$out")" -ne 2 ] || ! grep -q 'scale factor 100' <<<"$out"; then
  echo "FAIL [no XDG_RUNTIME_DIR]: $out"
  failures=$((failures + 1))
fi
# A Wayland compositor that cannot be used, and no X11 display: one line
# that names both (libwayland's own line kept from stderr).
wl_run=$(mktemp -d)
chmod 700 "$wl_run"
touch "$wl_run/not-a-socket"
for case in "unset:wayland-0:XDG_RUNTIME_DIR" "$wl_run:not-a-socket:Connection refused"; do
  IFS=: read -r runtime name said <<<"$case"
  if [ "$runtime" = unset ]; then
    out=$(env -u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY="$name" "$bin" 2>&1)
  else
    out=$(env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$name" "$bin" 2>&1)
  fi
  status=$?
  if [ $status -ne 1 ] || [ "$(wc -l <<<"$out")" -ne 1 ] || ! grep -q "Wayland: .*$said.*; X11: DISPLAY is not set" <<<"$out"; then
    echo "FAIL [no usable display, WAYLAND_DISPLAY=$name]: status $status, said: $out"
    failures=$((failures + 1))
  fi
done
# A socket that accepts and never answers: the compositor is awaited 5 s,
# then one line and status 1; SIGINT ends the wait; with an X server
# offered, the show runs there. nc listens, its input held open and empty.
mkfifo "$wl_run/quiet"
nc -lkU "$wl_run/mute" <"$wl_run/quiet" >"$wl_run/heard" &
nc_pid=$!
exec {quiet}>"$wl_run/quiet"
for _ in {1..100}; do [ -S "$wl_run/mute" ] && break; sleep 0.05; done
mute=(env XDG_RUNTIME_DIR="$wl_run" WAYLAND_DISPLAY=mute)
started=$SECONDS
out=$(timeout 30 "${mute[@]}" env -u DISPLAY "$bin" 2>&1)
status=$?
if [ $status -ne 1 ] || [ "$(wc -l <<<"$out")" -ne 1 ] || ! grep -q 'did not answer within 5 s' <<<"$out" ||
  [ $((SECONDS - started)) -gt 20 ]; then
  echo "FAIL [a compositor that never answers]: status $status after $((SECONDS - started)) s, said: $out"
  failures=$((failures + 1))
fi
: >"$wl_run/heard"
"${mute[@]}" env -u DISPLAY "$bin" >"$wl_run/out" 2>&1 &
waiting=$!
# Once its first requests have reached the socket, the program waits for
# the answer (a SIGINT before its handler is there is the shell's: ignored
# for a command started with &).
for _ in {1..200}; do [ -s "$wl_run/heard" ] && break; sleep 0.05; done
kill -INT "$waiting"
status=0
timeout 10 tail --pid="$waiting" -f /dev/null || kill -KILL "$waiting"
wait "$waiting" || status=$?
if [ $status -ne 0 ] || [ -s "$wl_run/out" ]; then
  echo "FAIL [SIGINT while the compositor is awaited]: status $status, said: $(cat "$wl_run/out")"
  failures=$((failures + 1))
fi
out=$("$src/scripts/with-xvfb" --no-wm bash -c '
  . "$1/desktop/e2e/ticks.sh"
  ZOPZAP_TRACE="$2/trace" "${@:4}" "$3" 2>"$2/err" &
  show=$!
  for _ in {1..400}; do traced shown "$2/trace" && break; sleep 0.05; done
  kill -TERM "$show"; wait "$show"; echo "status $? $(grep "^backend" "$2/trace") $(cat "$2/err")"' \
  - "$src" "$wl_run" "$bin" "${mute[@]}")
if ! [[ $out =~ ^status\ 0\ backend\ x11\ [0-9]+\ $ ]]; then
  echo "FAIL [a compositor that never answers, an X server offered]: $out"
  failures=$((failures + 1))
fi
kill "$nc_pid" 2>/dev/null || true
exec {quiet}>&-
rm -rf "$wl_run"
[ $failures -eq 0 ] && echo "all end-to-end scenarios passed"
exit $((failures > 0))
