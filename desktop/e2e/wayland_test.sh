#!/usr/bin/env bash
# The native Wayland show under a headless compositor (E2E_COMPOSITOR: sway,
# the default, or kwin), at the size and output scale E2E_SIZE and E2E_SCALE
# say: the backend chosen by itself, over an ordinary window; screenshots of
# the start window and of one tick of the trace (the bar, the paddles and
# the puck at their places); "About" with the rally going on and Enter
# closing the box, a drag of the bar that stays (the "Close" that follows is
# clicked where it was put), then "Close"; and the close box and SIGTERM,
# each ending with status 0; at 1920x1080 also two outputs, the show on the
# one the user is on (focused on sway, under the pointer on KWin).
# Usage: wayland_test.sh ZOPZAP POINTER_TOOL KWIN_SHOT_TOOL
# sway refuses to run as root: as root, sway and the program run as nobody,
# from a scratch copy that user can read. KWin runs as it is, its
# screenshots through its D-Bus call (grim needs a protocol KWin lacks).
# Ends only the processes it started.
set -euo pipefail
. "$(dirname "$0")/ticks.sh"
bin=$1 pointer=$2 kwin_shot=${3:-}
compositor=${E2E_COMPOSITOR:-sway}
size=${E2E_SIZE:-1024x768} scale=${E2E_SCALE:-1}
w=${size%x*} h=${size#*x}
# The court: the output in logical pixels (the scale may be a fraction).
cw=$(echo "$w / $scale" | bc) ch=$(echo "$h / $scale" | bc)

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  # A program stopped for a screenshot takes its SIGTERM once continued.
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "wayland_test ($compositor, $size at $scale): $*" >&2
  [ -f "$work/shot.png" ] && cp "$work/shot.png" "${TMPDIR:-/tmp}/wayland_test_failed.png"
  [ -f "$work/run/trace" ] && grep -v '^tick\|^frame' "$work/run/trace" >&2
  cat "$work/compositor.log" >&2 2>/dev/null | tail -n 5
  exit 1
}

mkdir -p "$work/run"
# shellcheck source-path=SCRIPTDIR source=as_nobody.sh
. "$(dirname "$0")/as_nobody.sh"
session=(env -i PATH="$PATH" HOME="$work/run" XDG_RUNTIME_DIR="$work/run")
if [ "$compositor" = sway ]; then
  as_nobody "$work/run" "$work" bin pointer
  chmod 700 "$work/run"
  cat >"$work/config" <<EOF
output HEADLESS-1 mode ${w}x${h} scale $scale
default_border none
xwayland disable
EOF
  printf 'default_border none\nxwayland disable\n' >"$work/config-nested"
  chmod 644 "$work/config" "$work/config-nested"
  session+=(WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1)
  "${as[@]}" "${session[@]}" sway -c "$work/config" >"$work/compositor.log" 2>&1 &
  server=$!
  pids+=("$server")
else
  chmod 700 "$work/run"
  # A private session bus, and KWin from a copy: the installed binary
  # carries a file capability, which a container without it in its bounding
  # set refuses to run. Its trusted-client checks are off, so that the fake
  # input of the tests' pointer is offered.
  dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid"
  pids+=("$(cat "$work/bus.pid")")
  cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
  session+=(DBUS_SESSION_BUS_ADDRESS="$(cat "$work/bus")")
  # kwin SOCKET ARG...: KWin on its own socket, the court's size an output,
  # with ARGs besides.
  kwin() {
    "${session[@]}" QT_QPA_PLATFORM=offscreen KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
      KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 "$work/kwin_wayland" --virtual --socket "$1" \
      --width "$cw" --height "$ch" "${@:2}" >"$work/compositor.log" 2>&1 &
    server=$!
    pids+=("$server")
  }
  kwin wayland-1 --scale "$scale"
fi
for _ in {1..200}; do [ -S "$work/run/wayland-1" ] && break; sleep 0.05; done
[ -S "$work/run/wayland-1" ] || fail "$compositor did not start"
client=("${as[@]}" "${session[@]}" WAYLAND_DISPLAY=wayland-1)
trace=$work/run/trace
# ipc_at SOCKET ARG...: swaymsg to the sway listening at SOCKET; ipc: to the
# headless one, whose socket headless_socket finds (the only one there is
# until a nested sway starts) and keeps in headless_sock.
ipc_at() {
  local socket=$1
  shift
  "${as[@]}" env -i PATH="$PATH" SWAYSOCK="$socket" swaymsg "$@" >/dev/null
}
headless_socket() {
  [ -n "${headless_sock:-}" ] || headless_sock=$(echo "$work"/run/sway-ipc.*.sock)
}
ipc() {
  headless_socket
  ipc_at "$headless_sock" "$@"
}

# An ordinary window, which has the keyboard.
"${client[@]}" weston-flower >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

# start [first] [ARG...]: the show started with ARGs, up to its bar; with `first`, the start
# window is looked at before the bar comes: black over the whole output, the
# "About" button at its place in it. The bar follows the start window by
# 200 ms, less than a busy machine may take to notice anything, so the
# program stops itself once it has shown its windows (ZOPZAP_TRACE_STOP at
# the trace's `shown` line) and is continued after the look.
start() {
  rm -f "$trace"
  local stop=() first=""
  [ "${1:-}" = first ] && { first=1; stop=(ZOPZAP_TRACE_STOP=shown); shift; }
  "${client[@]}" ZOPZAP_TRACE="$trace" "${stop[@]}" "$bin" "$@" 2>"$work/stderr" &
  show=$!
  pids+=("$show")
  if [ -n "$first" ]; then
    # Stopped within 10 s (a start on a busy machine).
    local _
    for _ in {1..200}; do
      stopped "$show" && break
      kill -0 "$show" 2>/dev/null || fail "the program ended at start: $(cat "$work/stderr")"
      sleep 0.05
    done
    stopped "$show" || fail "the program did not show its windows within 10 s"
    grep -q '^bar' "$trace" && fail "the bar came before the program stopped at its shown windows"
    # A busy compositor may take a while to show what came before the stop
    # (KWin, drawing with llvmpipe beside the matrix on 2 busy cores: more
    # than 0.9 s): looked at until it shows the "About" button, for 6 s.
    for _ in {1..20}; do
      sleep 0.3
      screenshot
      [ "$(colour 14 16)" != 000000 ] && break
    done
    kill -CONT "$show"
    for at in "5 $((ch - 5))" "$((cw - 5)) 5" "$((cw - 5)) $((ch - 5))" "$((cw / 2)) 3"; do
      # shellcheck disable=SC2086
      [ "$(colour $at)" = 000000 ] || fail "the start window is not black at ($at): $(colour $at)"
    done
    [ "$(colour 14 16)" != 000000 ] || fail "no About button on the start window"
  fi
  # 15 s: KWin at 3840x2160 scale 2 beside the matrix on 2 busy cores let
  # a start come to its bar after 5.3 s.
  for _ in {1..300}; do traced bar "$trace" && break; sleep 0.05; done
  grep -q '^bar' "$trace" 2>/dev/null || fail "no bar within 15 s: $(cat "$work/stderr")"
}
# Waits up to 3 s for the show to end with status 0.
ended_with_0() {
  for _ in {1..60}; do kill -0 "$show" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$show" 2>/dev/null && fail "$1: the program still runs"
  local status=0
  wait "$show" || status=$?
  [ "$status" -eq 0 ] || fail "$1: status $status"
}
# pointer STEP...: the virtual pointer, in logical pixels; a click is
# "X,Y press release" (the first move twice, so that the surface hears it).
pointer() { "${client[@]}" "$pointer" "$cw" "$ch" "$@"; }
click() { pointer "$1,$(($2 + 1))" wait "$1,$2" wait press release; }
# wait_clear X Y: until no follower is near (X, Y), up to 5 s. The
# followers share the bar's layer, in no order, so a click on the bar may
# reach one passing over it, and KWin gives a clicked surface the keyboard,
# a follower's too. clear_click X Y: a click there once it is clear.
wait_clear() {
  local _ last pl pt gl gt rl rt
  for _ in {1..100}; do
    last_tick "$trace"
    within "$1" "$2" "$pl" "$pt" 100 || within "$1" "$2" "$gl" "$gt" 100 ||
      within "$1" "$2" "$rl" "$rt" 100 || return 0
    sleep 0.05
  done
}
clear_click() {
  wait_clear "$1" "$2"
  click "$1" "$2"
}
# key NAME CODE: a key pressed and released (wtype on sway; the pointer
# tool's evdev CODE on KWin, which offers no virtual keyboard).
key() {
  if [ "$compositor" = sway ]; then "${client[@]}" wtype -s 200 -k "$1"; else pointer wait "key:$2"; fi
}
ticks() { grep -c '^tick' "$trace"; }
# screenshot: the output's picture in $work/shot.png, in the output's pixels.
screenshot() {
  if [ "$compositor" = sway ]; then
    "${client[@]}" grim ${shot_output:+-o "$shot_output"} "$work/run/shot.png" || fail "grim failed"
    cp "$work/run/shot.png" "$work/shot.png"
  else
    # shellcheck disable=SC2086
    "${session[@]}" "$kwin_shot" "$work/shot.png" "$cw" "$ch" ${shot_at:-} || fail "no screenshot from KWin"
    local logical
    logical=$(identify -format '%w' "$work/shot.png")
    # KWin gives it in logical pixels: enlarged to the output's.
    [ "$logical" -eq "$w" ] || convert "$work/shot.png" -filter point -resize "${w}x${h}!" "$work/shot.png"
  fi
}
# colour X Y: the screenshot's pixel at logical X, Y, as rrggbb.
colour() {
  local px py
  px=$(awk -v a="$1" -v s="$scale" 'BEGIN { printf "%d", a * s }')
  py=$(awk -v a="$2" -v s="$scale" 'BEGIN { printf "%d", a * s }')
  convert "$work/shot.png" -crop "1x1+$px+$py" -depth 8 txt:- |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr A-F a-f
}

start first
grep -q '^backend wayland' "$trace" || fail "not the native backend: $(head -n 3 "$trace")"
grep -q "^scale $scale " "$trace" || fail "the trace says $(grep '^scale' "$trace")"
grep -q "^court $cw $ch " "$trace" || fail "court: $(grep '^court' "$trace")"
[ -s "$work/stderr" ] && fail "it said: $(cat "$work/stderr")"
# One show a display: a second start says so and ends, status 0, the first
# untouched.
status=0
out=$(timeout 10 "${client[@]}" "$bin" 2>&1) || status=$?
[ $status -eq 0 ] && [ "$out" = "zopzap: a show is already running on this display" ] ||
  fail "a second start: status $status, said: $out"
kill -0 "$show" 2>/dev/null || fail "the first show ended at a second start"

# over_bar LEFT TOP WIDTH HEIGHT: whether a follower there covers part of
# the bar or the points just beside it that the checks look at.
over_bar() {
  [ "$1" -lt $((bar_left + 204)) ] && [ $(($1 + $3)) -gt $((bar_left - 3)) ] && [ "$2" -lt 71 ] &&
    [ $(($2 + $4)) -gt 10 ]
}
# at_last_tick: whether the screenshot shows the followers at the last
# tick's places: the paddles' client areas below their title bars, the
# puck's panel inside its bevel; a point the puck covers is not looked at.
at_last_tick() {
  within $((gl + 15)) $((gt + 90)) "$pl" "$pt" || [ "$(colour $((gl + 15)) $((gt + 90)))" = ffffff ] || return 1
  within $((rl + 15)) $((rt + 90)) "$pl" "$pt" || [ "$(colour $((rl + 15)) $((rt + 90)))" = ff0000 ] || return 1
  [ "$(colour $((pl + 4)) $((pt + 4)))" = fefefe ] && [ "$(colour $((pl - 1)) $((pt + 4)))" != fefefe ]
}
# tick_on_screen: the program stopped after a clear tick (stop_at_clear_tick,
# the bar's place kept clear), whether the screen shows that tick's places
# once the compositor has drawn its commits (looked at for up to 6 s: KWin
# on busy cores). The program stays stopped.
tick_on_screen() {
  local _ court_w court_h
  read -r _ court_w _ <<<"$(grep '^court' "$trace" | tail -n 1)"
  stop_at_clear_tick "$show" "$trace" "$((court_w / 2 - 100)) 10 200 60"
  for _ in {1..20}; do
    screenshot
    at_last_tick && return 0
    sleep 0.3
  done
  return 1
}
# one_tick_on_screen: the same, the program continued after.
one_tick_on_screen() {
  local status=0
  tick_on_screen || status=1
  kill -CONT "$show"
  return $status
}
# ticks_after N: waits, up to 5 s, until the trace holds N more ticks than now.
ticks_after() {
  local want=$(($(ticks) + $1))
  for _ in {1..100}; do [ "$(ticks)" -ge "$want" ] && return 0; sleep 0.05; done
  return 1
}

bar_left=$((cw / 2 - 100))
one_tick_on_screen || fail "the windows are not at one tick's places: $last"
# see_bar [WHEN]: the bar at bar_left, looked at where no follower is over
# it (the followers pass it within a few seconds: up to 20 stops): its
# black client area, its title bar from its left edge to its right one and
# not beyond; the title bar's colour into `title`. WHEN says in a failure
# after what.
see_bar() {
  local _ seen="" when=${1:+ $1}
  for _ in {1..20}; do
    tick_on_screen || fail "the windows are not at one tick's places$when: $last"
    if ! over_bar "$pl" "$pt" 125 121 && ! over_bar "$gl" "$gt" 30 100 && ! over_bar "$rl" "$rt" 30 100; then
      [ "$(colour $((bar_left + 5)) 65)" = 000000 ] || fail "no black bar client area at ($bar_left, 10)$when"
      title=$(colour $((bar_left + 3)) 30)
      [ "$(colour $((bar_left + 197)) 30)" = "$title" ] || fail "no title bar across the bar$when"
      [ "$(colour $((bar_left - 3)) 30)" != "$title" ] || fail "the bar reaches left of $bar_left$when"
      [ "$(colour $((bar_left + 203)) 30)" != "$title" ] || fail "the bar reaches right of $((bar_left + 200))$when"
      seen=1
    fi
    kill -CONT "$show"
    [ -n "$seen" ] && return 0
    sleep 0.2
  done
  fail "a follower over the bar at 20 stops$when: $last"
}
see_bar

# The dancer is drawn and dances: the middle of the puck's picture box,
# looked at at stops where it lies on the screen and no paddle covers the
# puck, holds the figure's colours and changes from stop to stop. Four
# such stops are looked for among up to 60: a rally may keep the puck at
# an edge or by a paddle for seconds (3 of 20 stops once, at 2048x1536 on
# 2 busy cores).
# puck_box: "COLOURS HASH" of that middle, 80 court pixels square.
puck_box() {
  local geometry
  geometry=$(awk -v l="$pl" -v t="$pt" -v s="$scale" \
    'BEGIN { printf "%dx%d+%d+%d", 80 * s, 80 * s, (l + 20) * s, (t + 20) * s }')
  echo "$(convert "$work/shot.png" -crop "$geometry" +repage -format %k info:)" \
    "$(convert "$work/shot.png" -crop "$geometry" +repage -depth 8 rgb:- | md5sum | cut -c1-32)"
}
# puck_clear: whether the puck lies wholly on the screen with no paddle
# over it (a paddle's outer size is 30 x 100, the puck's 125 x 121).
puck_clear() {
  [ "$pl" -ge 0 ] && [ "$pt" -ge 0 ] && [ $((pl + 125)) -le "$cw" ] && [ $((pt + 121)) -le "$ch" ] || return 1
  local l t
  for l in "$gl $gt" "$rl $rt"; do
    read -r l t <<<"$l"
    [ "$l" -lt $((pl + 125)) ] && [ $((l + 30)) -gt "$pl" ] && [ "$t" -lt $((pt + 121)) ] &&
      [ $((t + 100)) -gt "$pt" ] && return 1
  done
  return 0
}
boxes="" clear_stops=0
for _ in {1..60}; do
  tick_on_screen || fail "the windows are not at one tick's places: $last"
  if puck_clear; then
    box=$(puck_box)
    [ "${box%% *}" -ge 8 ] || { kill -CONT "$show"; fail "the puck's picture holds ${box%% *} colours at $last"; }
    boxes="$boxes${box#* }"$'\n'
    clear_stops=$((clear_stops + 1))
  fi
  kill -CONT "$show"
  [ "$clear_stops" -ge 4 ] && break
  sleep 0.3
done
[ "$clear_stops" -ge 4 ] || fail "the puck was clear and on the screen at $clear_stops of 60 stops"
[ "$(sort -u <<<"$boxes" | grep -c .)" -ge 2 ] || fail "the dancer stood still at 4 stops"

# "About": the box opens, the rally goes on, Enter closes it.
# (KWin under load has been seen to lose the first click of a new fake
# input device, twice in some thirty runs, before clicks waited for the
# followers to pass: then it is clicked once more, and said.)
for _ in 1 2; do
  clear_click $((bar_left + 50)) 45
  for _ in {1..40}; do traced about-open "$trace" && break; sleep 0.05; done
  grep -q '^about-open' "$trace" && break
  echo "wayland_test ($compositor, $size at $scale): About clicked again" >&2
done
grep -q '^about-open' "$trace" || fail "About did not open the box"
before=$(ticks)
sleep 1
[ $(($(ticks) - before)) -ge 15 ] || fail "the rally stopped while the box was open"
key Return 28
for _ in {1..40}; do traced about-closed "$trace" && break; sleep 0.05; done
grep -q '^about-closed' "$trace" || fail "Enter did not close the box"
# The box had the keyboard; no follower ever has it (KWin gives it to the
# bar when its buttons are clicked, as X11 window managers do).
grep -q '^keyboard aboutBox' "$trace" || fail "the box did not get the keyboard"
grep -q '^keyboard [a-zA-Z]*PaddleWindow\|^keyboard puckWindow' "$trace" &&
  fail "a follower took the keyboard: $(grep '^keyboard' "$trace" | tr '\n' ' ')"
# Again, and Escape closes it.
clear_click $((bar_left + 50)) 45
for _ in {1..40}; do [ "$(grep -c '^about-open' "$trace")" -eq 2 ] && break; sleep 0.05; done
[ "$(grep -c '^about-open' "$trace")" -eq 2 ] || fail "About did not open the box again"
key Escape 1
for _ in {1..40}; do [ "$(grep -c '^about-closed' "$trace")" -eq 2 ] && break; sleep 0.05; done
[ "$(grep -c '^about-closed' "$trace")" -eq 2 ] || fail "Escape did not close the box"
# Once more, and a click on OK (at the box's bottom right, the box centred
# on the output at the size the trace tells) closes it.
clear_click $((bar_left + 50)) 45
for _ in {1..40}; do [ "$(grep -c '^about-box' "$trace")" -eq 3 ] && break; sleep 0.05; done
read -r _ bw bh _ <<<"$(grep '^about-box' "$trace" | tail -n 1)"
[ -n "${bh:-}" ] || fail "About did not open the box a third time"
click $(((cw - bw) / 2 + bw - 45)) $(((ch - bh) / 2 + bh - 22))
for _ in {1..40}; do [ "$(grep -c '^about-closed' "$trace")" -eq 3 ] && break; sleep 0.05; done
[ "$(grep -c '^about-closed' "$trace")" -eq 3 ] || fail "a click on OK did not close the box"

# With the box closed, a key goes elsewhere than to a follower (the
# compositor tells whose surface has the keyboard).
key Shift_L 42
sleep 0.3
grep -q '^keyboard [a-zA-Z]*PaddleWindow\|^keyboard puckWindow' "$trace" &&
  fail "a follower took the keyboard: $(grep '^keyboard' "$trace" | tr '\n' ' ')"

# A click on each follower goes to the window below it: the followers take
# no pointer input, so no compositor gives one the keyboard for a click
# (KWin did, every time). The program is stopped meanwhile, so that they
# stay at the last tick's places; one over the bar is not clicked.
kill -STOP "$show"
sleep 0.3
last_tick "$trace"
for follower in "$gl $gt 30 100" "$rl $rt 30 100" "$pl $pt 125 121"; do
  read -r fl ft fw fh <<<"$follower"
  over_bar "$fl" "$ft" "$fw" "$fh" || click $((fl + fw / 2)) $((ft + fh / 2))
done
kill -CONT "$show"
ticks_after 4 || fail "no ticks after the clicks on the followers"
grep -q '^keyboard [a-zA-Z]*PaddleWindow\|^keyboard puckWindow' "$trace" &&
  fail "a clicked follower took the keyboard: $(grep '^keyboard' "$trace" | tr '\n' ' ')"

# The bar dragged by its title bar 150 left and 200 down, where it stays.
wait_clear "$((cw / 2))" 21
pointer "$((cw / 2)),21" wait "$((cw / 2)),20" wait press "$((cw / 2 - 50)),100" \
  "$((cw / 2 - 150)),220" wait release
sleep 1.5
grep -q "^dragged $((bar_left - 150)) 210 " "$trace" ||
  fail "the bar was dragged to $(grep '^dragged' "$trace"), not to ($((bar_left - 150)), 210)"
screenshot
[ "$(colour $((bar_left - 147)) 230)" = "$title" ] && [ "$(colour $((bar_left - 145)) 255)" = 000000 ] ||
  fail "the dragged bar is not at ($((bar_left - 150)), 210)"


# "Close" on the bar where it was put.
clear_click $((bar_left - 150 + 145)) 245
ended_with_0 Close

# The bar's close box, then SIGTERM.
start
clear_click $((bar_left + 190)) 21
ended_with_0 "the close box"
start
kill -TERM "$show"
ended_with_0 SIGTERM

# The output's scale changed while the show runs (1 to 2): the trace tells
# the buffers' new scale, and they are drawn at it. sway enlarges a buffer
# of the old scale by nearest neighbour, every pixel a block of 2 x 2 screen
# pixels; the bar's caption drawn anew at 2 has finer detail than that. The
# court follows the output's new logical size, 512x384, and the bar goes to
# its top centre.
if [ "$compositor" = sway ] && [ "$size" = 1024x768 ] && [ "$scale" = 1 ]; then
  start
  ipc output HEADLESS-1 scale 2 || fail "swaymsg could not scale the output"
  for _ in {1..100}; do traced "buffer-scale 2" "$trace" && break; sleep 0.05; done
  traced "buffer-scale 2" "$trace" || fail "no buffer-scale line after the output's scale became 2"
  for _ in {1..100}; do traced "court 512 384" "$trace" && break; sleep 0.05; done
  traced "court 512 384" "$trace" || fail "no court 512 384 after the scale became 2: $(grep '^court' "$trace" | tr '\n' ';')"
  cw=512 ch=384 bar_left=156
  ticks_after 4 || fail "no ticks after the scale changed"
  # blocks: of the screen pixels from logical (LEFT, TOP) on, WIDTH x HEIGHT
  # logical pixels, how many 2 x 2 blocks are not of one colour.
  blocks() {
    convert "$work/shot.png" -crop "$((2 * $3))x$((2 * $4))+$((2 * $1))+$((2 * $2))" -depth 8 txt:- |
      awk -F'[,: ]+' '/^[0-9]/ { c[$1, $2] = $NF }
        END { for (k in c) { split(k, p, SUBSEP); x = p[1]; y = p[2]
          if (x % 2 == 0 && y % 2 == 0 && (c[x + 1, y] != c[x, y] || c[x, y + 1] != c[x, y] || c[x + 1, y + 1] != c[x, y])) n++ }
          print n + 0 }'
  }
  fine=""
  for _ in {1..20}; do
    kill -STOP "$show"
    sleep 0.3
    screenshot
    last_tick "$trace"
    kill -CONT "$show"
    if ! over_bar "$pl" "$pt" 125 121 && ! over_bar "$gl" "$gt" 30 100 && ! over_bar "$rl" "$rt" 30 100; then
      fine=$(blocks $((bar_left + 20)) 12 $((cw / 2 - bar_left - 24)) 16)
      break
    fi
    sleep 0.2
  done
  [ -n "$fine" ] || fail "a follower over the bar at twenty stops"
  [ "$fine" -gt 0 ] || fail "the bar's caption is not drawn at scale 2: no detail finer than 2 x 2"
  [ -z "${E2E_KEEP_SHOT:-}" ] || cp "$work/shot.png" "$E2E_KEEP_SHOT"  # to look at
  kill -TERM "$show"
  ended_with_0 "SIGTERM after the scale changed"
  cw=$(echo "$w / $scale" | bc) ch=$(echo "$h / $scale" | bc) bar_left=$((cw / 2 - 100))
fi

# The compositor stopped for 30 s (a debugger, a suspended session): the
# program lives through it, the rally going on, sends it nothing it cannot
# take, and says nothing; once the compositor reads again, the screen shows
# the current tick. At 1920x1080 and 3840x2160 (scale 2) alone, for its half
# a minute; the outputs below, too.
whole=""
case $size in 1920x1080 | 3840x2160) whole=1 ;; esac
if [ -n "$whole" ]; then
  start
  kill -STOP "$server"
  before=$(ticks)
  sleep 30
  kill -CONT "$server"
  kill -0 "$show" 2>/dev/null || fail "the program ended while its compositor was stopped: $(cat "$work/stderr")"
  [ $(($(ticks) - before)) -ge 400 ] || fail "the rally stopped with the compositor: $(($(ticks) - before)) ticks in 30 s"
  ticks_after 10 || fail "no ticks after the compositor went on"
  one_tick_on_screen || fail "after the pause the windows are not at one tick's places: $last"
  [ -s "$work/stderr" ] && fail "through the pause it said: $(cat "$work/stderr")"
  kill -TERM "$show"
  ended_with_0 "SIGTERM after the pause"
fi

# The output's mode changed under the show (1920x1080 to 1280x720): the
# court follows, traced, the bar goes to the new top centre, and within 5 s
# every sprite (the puck 20 x 20, the paddles 10 x 60) lies in the new court.
if [ "$compositor" = sway ] && [ "$size" = 1920x1080 ] && [ "$scale" = 1 ]; then
  start
  ipc output HEADLESS-1 mode 1280x720 || fail "swaymsg could not set the mode"
  for _ in {1..100}; do traced "court 1280 720" "$trace" && break; sleep 0.05; done
  traced "court 1280 720" "$trace" || fail "no court 1280 720 within 5 s: $(grep '^court' "$trace" | tr '\n' ';')"
  for _ in {1..100}; do sprites_in 1280 720 && break; sleep 0.05; done
  sprites_in 1280 720 || fail "a sprite outside the 1280x720 court 5 s after the mode changed: $last"
  # The bar at the new top centre.
  w=1280 h=720 cw=1280 ch=720 bar_left=540
  see_bar "after the mode change"
  [ -s "$work/stderr" ] && fail "through the mode change it said: $(cat "$work/stderr")"
  kill -TERM "$show"
  ended_with_0 "SIGTERM after the mode change"
  ipc output HEADLESS-1 mode 1920x1080 || fail "swaymsg could not set the mode back"
  w=1920 h=1080 cw=1920 ch=1080 bar_left=$((cw / 2 - 100))
fi

# A second output beside the first, and focused: the show goes there, where
# the user is. Its court is that output's, every window is on it (a
# screenshot of it alone holds one tick), and the trace names it.
if [ "$compositor" = sway ] && [ -n "$whole" ]; then
  # The new output at the layout's origin, the first beside it: sway 1.7
  # leaves the old pictures of layer surfaces that move on an output
  # elsewhere in the layout (its damage, not the program's commits).
  ipc create_output || fail "swaymsg could not make a second output"
  ipc output HEADLESS-2 mode 1280x1024 scale 1 position 0 0 || fail "swaymsg could not size HEADLESS-2"
  ipc output HEADLESS-1 position 1280 0 || fail "swaymsg could not move HEADLESS-1"
  ipc focus output HEADLESS-2 || fail "swaymsg could not focus HEADLESS-2"
  start
  grep -q '^output HEADLESS-2 ' "$trace" || fail "not on the focused output: $(grep '^output' "$trace")"
  grep -q '^court 1280 1024 ' "$trace" || fail "court on HEADLESS-2: $(grep '^court' "$trace")"
  shot_output=HEADLESS-2
  # At its own scale, 1, whatever the first output's.
  scale=1 one_tick_on_screen || fail "HEADLESS-2 does not show the windows at one tick's places: $last"
  [ -z "${E2E_KEEP_SHOT:-}" ] || cp "$work/shot.png" "$E2E_KEEP_SHOT"  # to look at
  shot_output=""
  kill -TERM "$show"
  ended_with_0 "SIGTERM on the second output"
  # The output asked for by its name, not the focused one; at the layout's
  # origin, where sway 1.7 leaves no trails of moving layer surfaces.
  ipc output HEADLESS-1 position 0 0 || fail "swaymsg could not move HEADLESS-1"
  ipc output HEADLESS-2 position "$cw" 0 || fail "swaymsg could not move HEADLESS-2"
  start --monitor HEADLESS-1
  grep -q '^output HEADLESS-1 ' "$trace" || fail "--monitor HEADLESS-1: $(grep '^output' "$trace")"
  grep -q "^court $cw $ch " "$trace" || fail "court on HEADLESS-1: $(grep '^court' "$trace")"
  shot_output=HEADLESS-1
  one_tick_on_screen || fail "HEADLESS-1 does not show the windows at one tick's places: $last"
  shot_output=""
  kill -TERM "$show"
  ended_with_0 "SIGTERM on the output asked for"
  # A name no output has: one line naming those there are, status 2.
  status=0
  out=$("${client[@]}" "$bin" --monitor HDMI-A-9 2>&1) || status=$?
  [ $status -eq 2 ] && [ "$(wc -l <<<"$out")" -eq 1 ] &&
    grep -q 'no monitor is named HDMI-A-9; the monitors are HEADLESS-1, HEADLESS-2' <<<"$out" ||
    fail "--monitor HDMI-A-9: status $status, said: $out"
fi

# Outputs that go away: a sway nested in this one, whose outputs are
# windows here that can be closed. The show's output closed, the show is
# made anew on the one that remains and seen there within 5 s; with none
# left it waits, asleep, and shows itself on the next output that comes.
if [ "$compositor" = sway ] && [ "$size" = 1920x1080 ] && [ "$scale" = 1 ]; then
  headless_socket
  "${as[@]}" "${session[@]}" WAYLAND_DISPLAY=wayland-1 WLR_BACKENDS=wayland WLR_RENDERER=pixman \
    WLR_LIBINPUT_NO_DEVICES=1 sway -c "$work/config-nested" >"$work/nested.log" 2>&1 &
  pids+=($!)
  for _ in {1..200}; do [ -S "$work/run/wayland-2" ] && break; sleep 0.05; done
  [ -S "$work/run/wayland-2" ] || fail "the nested sway did not start: $(tail -n 3 "$work/nested.log")"
  for _ in {1..100}; do
    nested_sock=$(ls "$work"/run/sway-ipc.*.sock | grep -vFx "$headless_sock" || true)
    [ -n "$nested_sock" ] && break
    sleep 0.05
  done
  nested() { ipc_at "$nested_sock" "$@"; }
  nested create_output || fail "the nested sway could not make a second output"
  client=("${as[@]}" "${session[@]}" WAYLAND_DISPLAY=wayland-2)
  start
  read -r _ gone _ <<<"$(grep '^output' "$trace" | tail -n 1)"
  case $gone in WL-1) stays=WL-2 ;; *) stays=WL-1 ;; esac
  ipc "[title=\"wlroots - $gone\"] kill" || fail "the window of $gone could not be closed"
  for _ in {1..100}; do traced "output $stays" "$trace" && break; sleep 0.05; done
  traced "output $stays" "$trace" && grep -q '^output-gone' "$trace" ||
    fail "the show did not move from $gone to $stays: $(grep '^output' "$trace" | tr '\n' ';')"
  # At the nested layout's origin, where sway 1.7 leaves no trails; the
  # remaining window takes the whole of the outer output: its court.
  nested output "$stays" position 0 0 || fail "the nested sway could not move $stays"
  shot_output=$stays
  sleep 0.5
  read -r _ cw ch _ <<<"$(grep '^court' "$trace" | tail -n 1)"
  w=$cw h=$ch
  one_tick_on_screen || fail "after $gone went, $stays does not show the windows at one tick's places: $last"
  ipc "[title=\"wlroots - $stays\"] kill" || fail "the window of $stays could not be closed"
  for _ in {1..100}; do [ "$(grep -c '^output-gone' "$trace")" -ge 2 ] && break; sleep 0.05; done
  [ "$(grep -c '^output-gone' "$trace")" -ge 2 ] || fail "no output-gone line for $stays"
  cpu() { awk '{ print $14 + $15 }' "/proc/$show/stat"; }
  before=$(cpu)
  sleep 2
  kill -0 "$show" 2>/dev/null || fail "the program ended with no output: $(cat "$work/stderr")"
  [ $(($(cpu) - before)) -le 20 ] || fail "with no output it took $(($(cpu) - before)) ticks of CPU in 2 s"
  nested create_output || fail "the nested sway could not make a new output"
  for _ in {1..100}; do traced "output WL-3" "$trace" && break; sleep 0.05; done
  traced "output WL-3" "$trace" || fail "the show did not come to WL-3: $(grep '^output' "$trace" | tr '\n' ';')"
  nested output WL-3 position 0 0 || fail "the nested sway could not move WL-3"
  sleep 0.5
  read -r _ cw ch _ <<<"$(grep '^court' "$trace" | tail -n 1)"
  w=$cw h=$ch shot_output=WL-3
  one_tick_on_screen || fail "the new output WL-3 does not show the windows at one tick's places: $last"
  [ -z "${E2E_KEEP_SHOT:-}" ] || cp "$work/shot.png" "$E2E_KEEP_SHOT"  # to look at
  shot_output=""
  [ -s "$work/stderr" ] && fail "as its outputs went and came it said: $(cat "$work/stderr")"
  kill -TERM "$show"
  ended_with_0 "SIGTERM after the outputs went and came"
  client=("${as[@]}" "${session[@]}" WAYLAND_DISPLAY=wayland-1)
  w=${size%x*} h=${size#*x} cw=$w ch=$h
fi

# The compositor goes away: one line, status 1.
start
kill -KILL "$server"
{ wait "$server"; } 2>/dev/null || true  # no "Killed" line from the shell
for _ in {1..60}; do kill -0 "$show" 2>/dev/null || break; sleep 0.05; done
kill -0 "$show" 2>/dev/null && fail "the program outlived its compositor by 3 s"
status=0
wait "$show" || status=$?
[ "$status" -eq 1 ] || fail "without its compositor the program ended with status $status"
[ "$(wc -l <"$work/stderr")" -eq 1 ] && grep -q 'connection to the Wayland compositor is lost' \
  "$work/stderr" || fail "without its compositor it said: $(cat "$work/stderr")"
# Two outputs side by side, the pointer on the second: KWin puts a new
# surface on the output under the pointer, and tells it only once the
# surface shows (the outputs are of one size, which the first configure
# cannot tell apart). The show is there, and the trace names it.
if [ "$compositor" = kwin ] && [ -n "$whole" ]; then
  kwin wayland-2 --output-count 2
  for _ in {1..200}; do [ -S "$work/run/wayland-2" ] && break; sleep 0.05; done
  [ -S "$work/run/wayland-2" ] || fail "KWin with two outputs did not start"
  client=("${as[@]}" "${session[@]}" WAYLAND_DISPLAY=wayland-2)
  "${client[@]}" "$pointer" $((2 * cw)) "$ch" "$((cw + cw / 2)),$((ch / 2))" ||
    fail "the pointer could not go to the second output"
  start
  # KWin tells the output once it shows the start window (5 s, busy).
  for _ in {1..100}; do traced "output Virtual-1 " "$trace" && break; sleep 0.05; done
  traced "output Virtual-1 " "$trace" ||
    fail "not on the output under the pointer: $(grep '^output' "$trace" | tr '\n' ';')"
  shot_at="$cw 0"
  one_tick_on_screen || fail "the second output does not show the windows at one tick's places: $last"
  [ -z "${E2E_KEEP_SHOT:-}" ] || cp "$work/shot.png" "$E2E_KEEP_SHOT"  # to look at
  shot_at=""
  kill -TERM "$show"
  ended_with_0 "SIGTERM on the second output"
fi
echo "wayland_test ($compositor, $size at $scale): passed"
