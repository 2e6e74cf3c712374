#!/usr/bin/env bash
# The show on weston's XWayland for a minute, beside an ordinary X client,
# with both cores kept busy (at the lowest priority): XWayland lives on, and
# hands weston few file descriptors. weston's window manager draws a
# window's frame anew at every request to move it, with new pixmaps that
# XWayland passes to weston a descriptor each, and XWayland ends where
# weston falls behind with reading them; so the followers bypass the window
# manager there. Checked: the trace's word for it, the followers
# override-redirect at their outer sizes (the paddles with title bars of
# their own), a screenshot against one tick of the trace, the rally going
# on, the descriptors counted in XWayland's Wayland log, SIGTERM -> 0.
# Usage: weston_test.sh ZOPZAP SOURCE-DIR. E2E_SIZE (default 1024x768);
# E2E_SECONDS (default 60).
set -u
. "$(dirname "$0")/ticks.sh"
bin=$1 src=$2
seconds=${E2E_SECONDS:-60}

if [ "${E2E_INSIDE:-}" != 1 ]; then
  # XWayland inherits weston's environment: its Wayland messages are logged.
  exec env WAYLAND_DEBUG=client E2E_INSIDE=1 timeout $((seconds + 90)) \
    "$src/scripts/with-xvfb" --wm weston --size "${E2E_SIZE:-1024x768}" "$0" "$bin" "$src"
fi

work=$(mktemp -d)
started=()
stop_all() {
  for p in "${started[@]}"; do kill -CONT "$p" 2>/dev/null; kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap stop_all EXIT
fail() {
  echo "FAIL [weston]: $*" >&2
  [ -f "$work/shot.png" ] && cp "$work/shot.png" "${TMPDIR:-/tmp}/weston_test_failed.png"
  exit 1
}
trace=$work/trace

for _ in 1 2; do
  nice -n 19 sh -c 'while :; do :; done' &
  started+=($!)
done
xmessage -name zopzap-e2e-other -geometry 320x90+60+460 "An ordinary window of another program" &
started+=($!)
ZOPZAP_TRACE=$trace "$bin" 2>"$work/stderr" &
show=$!
started+=("$show")
for _ in {1..200}; do traced bar "$trace" && break; sleep 0.05; done
grep -q '^bar' "$trace" 2>/dev/null || fail "no bar within 10 s: $(cat "$work/stderr")"
grep -q '^followers unmanaged' "$trace" || fail "the trace does not say the followers bypass weston"
pools() { grep -a -c 'wl_shm@[0-9]*\.create_pool' "$WESTON_LOG"; }
sleep 1
pools_before=$(pools)

# The followers: override-redirect, at their outer sizes.
followers=$(xdotool search --pid "$show" '' 2>/dev/null | while read -r w; do
  info=$(xwininfo -id "$w")
  grep -q 'Override Redirect State: yes' <<<"$info" && grep -q 'Map State: IsViewable' <<<"$info" &&
    echo "$w"
done)
sizes=$(for w in $followers; do
  xwininfo -id "$w" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
done | sort | tr '\n' ' ')
[ "$sizes" = "125x121 30x100 30x100 " ] || fail "the override-redirect windows are $sizes"

# One tick on screen: the program stopped after a tick, the screen shows
# that tick's places once weston has drawn them (looked at for up to 6 s).
colour() {
  convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr A-F a-f
}
socket=$(ls "$XDG_RUNTIME_DIR" | grep -m1 '^zopzap-[0-9]*$')
# Each point looked at is its own follower's.
stop_at_clear_tick "$show" "$trace"
matched=""
for _ in {1..20}; do
  rm -f "$work"/*.png
  (cd "$work" && WAYLAND_DISPLAY=$socket WAYLAND_DEBUG=0 timeout 10 weston-screenshooter) ||
    fail "no screenshot from weston"
  mv "$work"/wayland-screenshot-*.png "$work/shot.png"
  ok=1
  # The paddles' colours below their own title bars, which differ from them.
  for paddle in "$gl $gt ffffff" "$rl $rt ff0000"; do
    read -r l t c <<<"$paddle"
    within $((l + 15)) $((t + 90)) "$pl" "$pt" || [ "$(colour $((l + 15)) $((t + 90)))" = "$c" ] || ok=""
    within $((l + 15)) $((t + 8)) "$pl" "$pt" || [ "$(colour $((l + 15)) $((t + 8)))" != "$c" ] || ok=""
  done
  [ "$(colour $((pl + 4)) $((pt + 4)))" = fefefe ] || ok=""
  [ -n "$ok" ] && matched=1 && break
  sleep 0.3
done
kill -CONT "$show"
[ -n "$matched" ] || fail "the windows are not at one tick's places: $last"

# The minute beside the busy loops.
start_ticks=$(grep -c '^tick' "$trace")
for _ in $(seq "$seconds"); do
  kill -0 "$show" 2>/dev/null || break
  sleep 1
done
kill -0 "$show" 2>/dev/null ||
  fail "the program ended: $(cat "$work/stderr"); weston said: $(grep -a -m2 'Fatal\|marshal' "$WESTON_LOG")"
ticks=$(($(grep -c '^tick' "$trace") - start_ticks))
[ "$ticks" -ge $((seconds * 15)) ] || fail "$ticks ticks in $seconds s"
# Three moving windows framed by weston made some 800 a second.
per_second=$((($(pools) - pools_before) / seconds))
[ "$per_second" -le 50 ] || fail "XWayland made $per_second shared-memory pools a second"
kill -TERM "$show"
wait "$show"
status=$?
[ "$status" -eq 0 ] || fail "SIGTERM: status $status"
echo "weston: $ticks ticks in $seconds s, $per_second pools a second; status 0"
