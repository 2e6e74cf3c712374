#!/usr/bin/env bash
# `zopzap --window` under headless sway, through its XWayland (sway tiles
# the window over the output): the court is the tile, the show plays (two
# screenshots a second apart differ, the ticks go on), and SIGTERM ends it,
# status 0. wlroots refuses root: as root, sway and the program run as
# nobody. Every process started here is ended by its PID.
# Usage: window_sway_test.sh ZOPZAP
set -u
bin=$1
work=$(mktemp -d)
chmod 755 "$work"
mkdir -m 700 "$work/run"
# shellcheck source-path=SCRIPTDIR source=as_nobody.sh
. "$(dirname "$0")/as_nobody.sh"
as_nobody "$work/run" "$work" bin
sway_pid=""
trap '[ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "FAIL [window on sway]: $*" >&2
  [ -f "$work/run/trace" ] && grep -v '^tick \|^frame ' "$work/run/trace" | sed 's/^/  trace: /' >&2
  [ -f "$work/run/zopzap.log" ] && sed 's/^/  zopzap: /' "$work/run/zopzap.log" >&2
  exit 1
}
# What runs inside the session: the program in one window, two screenshots
# once it ticks, then SIGTERM; its status and the shots' names written down.
cat >"$work/inside" <<INSIDE
#!/bin/sh
for i in \$(seq 100); do [ -S /tmp/.X11-unix/X\${DISPLAY#:} ] && break; sleep 0.1; done
ZOPZAP_TRACE=$work/run/trace "$bin" --window >$work/run/zopzap.log 2>&1 &
show=\$!
for i in \$(seq 200); do [ "\$(grep -c '^tick ' $work/run/trace 2>/dev/null)" -ge 20 ] && break; sleep 0.05; done
grim $work/run/one.png
sleep 1
grim $work/run/two.png
kill -TERM \$show
wait \$show
echo \$? >$work/run/status
swaymsg exit
INSIDE
chmod 755 "$work/inside"
printf 'output HEADLESS-1 mode 1280x720\nxwayland enable\nexec %s\n' "$work/inside" >"$work/config"
chmod 644 "$work/config"
"${as[@]}" env -i PATH="$PATH" HOME="$work/run" XDG_RUNTIME_DIR="$work/run" WLR_BACKENDS=headless \
  WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c "$work/config" >"$work/sway.log" 2>&1 &
sway_pid=$!
for _ in $(seq 600); do [ -s "$work/run/status" ] && break; kill -0 "$sway_pid" 2>/dev/null || break; sleep 0.1; done
[ -s "$work/run/status" ] || fail "the session ended without the program's status: $(tail -n 3 "$work/sway.log")"
[ "$(cat "$work/run/status")" = 0 ] || fail "SIGTERM ended it with status $(cat "$work/run/status")"
grep -q '^backend window' "$work/run/trace" || fail "not the window mode"
read -r _ cw ch _ <<<"$(grep '^court' "$work/run/trace" | tail -n 1)"
[ "$cw" -ge 1200 ] && [ "$ch" -ge 600 ] || fail "the court $cw x $ch is not sway's tile of 1280 x 720"
[ "$(grep -c '^tick ' "$work/run/trace")" -ge 40 ] || fail "fewer than 40 ticks"
cmp -s "$work/run/one.png" "$work/run/two.png" && fail "the screen did not change in a second"
colours=$(convert "$work/run/two.png" -format '%k' info:)
[ "$colours" -ge 8 ] || fail "the screen shows $colours colours"
[ "$(grep '^close ' "$work/run/trace" | cut -d' ' -f2 | tr '\n' ' ')" = \
  "rightPaddleWindow leftPaddleWindow puckWindow mainWindow " ] || fail "not closed in order"
echo "ok [window on sway]: court $cw x $ch, $colours colours"
