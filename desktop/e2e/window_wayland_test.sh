#!/usr/bin/env bash
# `zopzap --window` as an ordinary Wayland window (xdg-shell), under a
# headless compositor (E2E_COMPOSITOR):
# - sway: the window tiled over the 1280 x 720 output (no borders, so that
#   the court is the output); the show plays (two screenshots a second
#   apart differ); "About" opens the box inside the window with the rally
#   going on, Enter closes it; floated and resized, the court follows;
#   "Close" ends it; so does sway's kill (the close box's request) and
#   SIGTERM, each with status 0 and the windows closed in order.
# - cage: the window fills the output (1280 x 720) and plays; SIGTERM ends
#   it, status 0. cage 0.1.4's headless output shows only parts of what a
#   client draws after its first picture, so only that picture's colours
#   are looked at.
# wlroots refuses root: as root, the compositor and the program run as
# nobody. Every process started here is ended by its PID.
# Usage: window_wayland_test.sh ZOPZAP POINTER_TOOL
set -euo pipefail
. "$(dirname "$0")/ticks.sh"
bin=$1 pointer=$2
compositor=${E2E_COMPOSITOR:-sway}
work=$(mktemp -d)
chmod 755 "$work"
mkdir -m 700 "$work/run"
# shellcheck source-path=SCRIPTDIR source=as_nobody.sh
. "$(dirname "$0")/as_nobody.sh"
as_nobody "$work/run" "$work" bin pointer
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trace=$work/run/trace
fail() {
  echo "FAIL [window on $compositor]: $*" >&2
  [ -f "$work/run/shot.png" ] && cp "$work/run/shot.png" "${TMPDIR:-/tmp}/window_wayland_failed.png"
  [ -f "$trace" ] && grep -v '^tick \|^frame ' "$trace" | sed 's/^/  trace: /' >&2
  [ -f "$work/run/stderr" ] && sed 's/^/  zopzap: /' "$work/run/stderr" >&2
  tail -n 5 "$work/compositor.log" | sed 's/^/  compositor: /' >&2
  exit 1
}
session=(env -i PATH="$PATH" HOME="$work/run" XDG_RUNTIME_DIR="$work/run" WLR_BACKENDS=headless
  WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1)
close_order_wanted="rightPaddleWindow leftPaddleWindow puckWindow mainWindow "
close_order() { grep '^close ' "$trace" | cut -d' ' -f2 | tr '\n' ' '; }
ticks() { grep -c '^tick ' "$trace"; }
# court_is W H: the trace's last court, within 10 s.
court_is() {
  for _ in {1..100}; do
    [ "$(grep '^court' "$trace" | tail -n 1 | cut -d' ' -f2,3)" = "$1 $2" ] && return 0
    sleep 0.1
  done
  return 1
}

if [ "$compositor" = cage ]; then
  # cage runs one program: a script that starts the show, looks at it and
  # ends it, writing down its status.
  cat >"$work/inside" <<INSIDE
#!/bin/sh
ZOPZAP_TRACE=$trace "$bin" --window 2>$work/run/stderr &
show=\$!
for i in \$(seq 300); do [ "\$(grep -c '^tick ' $trace 2>/dev/null)" -ge 20 ] && break; sleep 0.05; done
grim $work/run/shot.png
kill -TERM \$show
wait \$show
echo \$? >$work/run/status
INSIDE
  chmod 755 "$work/inside"
  "${as[@]}" "${session[@]}" cage -- "$work/inside" >"$work/compositor.log" 2>&1 &
  pids+=($!)
  for _ in {1..600}; do [ -s "$work/run/status" ] && break; sleep 0.1; done
  [ -s "$work/run/status" ] || fail "cage ended without the program's status"
  [ "$(cat "$work/run/status")" = 0 ] || fail "SIGTERM ended it with status $(cat "$work/run/status")"
  grep -q '^toplevel wayland' "$trace" || fail "not a Wayland window"
  court_is 1280 720 || fail "the window does not fill cage's output"
  [ "$(ticks)" -ge 20 ] || fail "fewer than 20 ticks"
  colours=$(convert "$work/run/shot.png" -format '%k' info:)
  [ "$colours" -ge 8 ] || fail "the screen shows $colours colours"
  [ "$(close_order)" = "$close_order_wanted" ] || fail "not closed in order: $(close_order)"
  echo "ok [window on cage]: court 1280 x 720, $colours colours"
  exit 0
fi

printf 'output HEADLESS-1 mode 1280x720\ndefault_border none\nxwayland disable\n' >"$work/config"
chmod 644 "$work/config"
"${as[@]}" "${session[@]}" sway -c "$work/config" >"$work/compositor.log" 2>&1 &
pids+=($!)
for _ in {1..200}; do [ -S "$work/run/wayland-1" ] && break; sleep 0.05; done
[ -S "$work/run/wayland-1" ] || fail "sway did not start"
client=("${as[@]}" "${session[@]}" WAYLAND_DISPLAY=wayland-1)
ipc() { "${as[@]}" env -i PATH="$PATH" SWAYSOCK="$(echo "$work"/run/sway-ipc.*.sock)" swaymsg "$@" >/dev/null; }
screenshot() { "${client[@]}" grim "$work/run/shot.png" || fail "grim failed"; }
# colour X Y: the last screenshot's pixel there, as rrggbb.
colour() { convert "$work/run/shot.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6 | tr 'A-F' 'a-f'; }
pointer() { "${client[@]}" "$pointer" 1280 720 "$@"; }
click() { pointer "$1,$(($2 + 1))" wait "$1,$2" wait press release; }
# show: the program started, up to its bar, within 15 s.
show() {
  rm -f "$trace"
  "${client[@]}" ZOPZAP_TRACE="$trace" "$bin" --window 2>"$work/run/stderr" &
  show_pid=$!
  pids+=("$show_pid")
  for _ in {1..300}; do traced bar "$trace" && break; sleep 0.05; done
  traced bar "$trace" || fail "no bar within 15 s"
}
# ended_with_0 WHAT: the program ended within 3 s, status 0, closed in order.
ended_with_0() {
  for _ in {1..60}; do kill -0 "$show_pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$show_pid" 2>/dev/null && fail "$1: the program still runs"
  local status=0
  wait "$show_pid" || status=$?
  [ "$status" -eq 0 ] || fail "$1: status $status"
  [ "$(close_order)" = "$close_order_wanted" ] || fail "$1: closed in the order $(close_order)"
}

show
grep -q '^backend window' "$trace" && grep -q '^toplevel wayland' "$trace" ||
  fail "not the window mode on Wayland: $(grep '^backend\|^toplevel' "$trace" | tr '\n' ' ')"
court_is 1280 720 || fail "the court is not sway's tile of the whole output"
screenshot
cp "$work/run/shot.png" "$work/one.png"
sleep 1
screenshot
cmp -s "$work/one.png" "$work/run/shot.png" && fail "the window did not change in a second"
colours=$(convert "$work/run/shot.png" -format '%k' info:)
[ "$colours" -ge 8 ] || fail "the window shows $colours colours"
[ -n "${SCREENSHOT:-}" ] && cp "$work/run/shot.png" "$SCREENSHOT"

# "About", in the bar at the top centre (its client area 21 pixels below
# the frame's top, 1 in from its left): the box drawn in the middle of the
# window, the rally going on; Enter closes it.
bar_x=$((1280 / 2 - 100 + 1)) bar_y=$((10 + 21))
click $((bar_x + 11 + 41)) $((bar_y + 4 + 12))
for _ in {1..60}; do traced about-open "$trace" && break; sleep 0.05; done
traced about-open "$trace" || fail "About did not open the box"
before=$(ticks)
sleep 1
[ $(($(ticks) - before)) -ge 10 ] || fail "the rally slowed under the box"
screenshot
# Its face, the same at its middle and near its bottom left, over all else;
# not the court's blue.
[ "$(colour 640 360)" = "$(colour 460 395)" ] && [ "$(colour 640 360)" != 3a6ea5 ] ||
  fail "no box in the middle of the window: $(colour 640 360), $(colour 460 395)"
"${client[@]}" wtype -s 200 -k Return
for _ in {1..60}; do traced about-closed "$trace" && break; sleep 0.05; done
traced about-closed "$trace" || fail "Enter did not close the box"

# Floated and resized, the court follows. One command, so one configure:
# sway takes a floating window's size from its next picture of a new size,
# and the picture answering a floating configure of its own, come after a
# resize was asked (a busy client), would put back the floating size.
ipc 'floating enable, resize set 800 500'
court_is 800 500 || fail "resized to 800 x 500: $(grep '^court' "$trace" | tr '\n' ';')"
ipc floating disable
court_is 1280 720 || fail "tiled again: $(grep '^court' "$trace" | tail -n 1)"

click $((bar_x + 104 + 41)) $((bar_y + 4 + 12))
ended_with_0 "Close"

# The close box's request (sway's kill), and SIGTERM.
show
ipc kill
ended_with_0 "the close box"
show
kill -TERM "$show_pid"
ended_with_0 "SIGTERM"
echo "ok [window on sway]: court 1280 x 720, $colours colours, About, resize, Close, close box, SIGTERM"
