#!/usr/bin/env bash
# zopzap as a hack of a real xscreensaver daemon on Xvfb, the only one in
# its list: `xscreensaver-command -activate` starts it on xscreensaver's
# window (--root, XSCREENSAVER_WINDOW), which it plays on at the screen's
# size (a screenshot checked), and `-deactivate` ends it within a second,
# its windows closed in order. xscreensaver runs no hack as root: as root,
# the daemon runs as nobody. Every process started here is ended by its PID.
# Usage: xscreensaver_test.sh ZOPZAP SOURCE-DIR
set -u
bin=$1 source=$2
if [ -z "${XS_INSIDE:-}" ]; then
  XS_INSIDE=1 exec "$source/scripts/with-xvfb" --no-wm --size 1024x768 "$0" "$@"
fi
work=$(mktemp -d)
chmod 755 "$work"
mkdir -m 700 "$work/home"
# shellcheck source-path=SCRIPTDIR source=as_nobody.sh
. "$(dirname "$0")/as_nobody.sh"
as_nobody "$work/home" "$work" bin
trace=$work/home/trace log=$work/home/xscreensaver.log
daemon=""
trap '[ -n "$daemon" ] && kill "$daemon" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "FAIL [xscreensaver]: $*" >&2
  [ -f "$trace" ] && grep -v '^tick \|^frame ' "$trace" | sed 's/^/  trace: /' >&2
  [ -f "$log" ] && tail -n 15 "$log" | sed 's/^/  xscreensaver: /' >&2
  exit 1
}
# The user's settings: this hack alone, no fade, no lock, no splash.
printf '%s\n' 'mode: one' 'selected: 0' 'timeout: 0:30:00' 'lock: False' 'fade: False' \
  'unfade: False' 'splash: False' 'dpmsEnabled: False' \
  "programs: \"Zop-Zap\" $bin --root \\n" >"$work/home/.xscreensaver"
[ ${#as[@]} -gt 0 ] && chown 65534:65534 "$work/home/.xscreensaver"
# The hacks get the daemon's environment, the trace's name in it.
run() { "${as[@]}" env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$work/home" XDG_RUNTIME_DIR="$work/home" "$@"; }
run ZOPZAP_TRACE="$trace" xscreensaver -no-splash -verbose >"$log" 2>&1 &
daemon=$!
for _ in $(seq 100); do run xscreensaver-command -version >/dev/null 2>&1 && break; sleep 0.1; done
run xscreensaver-command -activate >/dev/null 2>&1 || fail "xscreensaver-command -activate refused"
for _ in $(seq 200); do [ "$(grep -c '^tick ' "$trace" 2>/dev/null)" -ge 20 ] && break; sleep 0.05; done
[ "$(grep -c '^tick ' "$trace" 2>/dev/null)" -ge 20 ] || fail "the hack did not play 20 ticks within 10 s"
grep -q '^backend screensaver' "$trace" || fail "the trace says $(grep '^backend' "$trace")"
read -r _ cw ch _ <<<"$(grep '^court' "$trace" | tail -n 1)"
[ "$cw $ch" = "1024 768" ] || fail "a court of $cw x $ch on a screen of 1024 x 768"
hack=$(sed -n 's/.*forked "[^"]*zopzap --root" in pid \([0-9]*\).*/\1/p' "$log" | tail -n 1)
[ -n "$hack" ] || fail "xscreensaver's log names no pid of the hack"
import -window root "$work/shot.png"
colours=$(convert "$work/shot.png" -format '%k' info:)
[ "$colours" -ge 8 ] || fail "the screen shows $colours colours"
[ -n "${XS_SHOT:-}" ] && cp "$work/shot.png" "$XS_SHOT"
# Ended: gone, or a zombie that xscreensaver's own child, itself ending,
# leaves to be reaped.
ended() { [ ! -e "/proc/$hack" ] || [ "$(cut -d' ' -f3 "/proc/$hack/stat" 2>/dev/null)" = Z ]; }
ended && fail "the hack, pid $hack, ended before it was deactivated"
start=$(date +%s%N)
run xscreensaver-command -deactivate >/dev/null 2>&1 || fail "xscreensaver-command -deactivate refused"
for _ in $(seq 200); do ended && break; sleep 0.01; done
took=$((($(date +%s%N) - start) / 1000000))
ended || fail "the hack, pid $hack, still runs ${took} ms after -deactivate"
[ "$took" -le 1000 ] || fail "the hack took $took ms to end"
[ "$(grep '^close ' "$trace" | cut -d' ' -f2 | tr '\n' ' ')" = \
  "rightPaddleWindow leftPaddleWindow puckWindow mainWindow " ] || fail "not closed in order"
echo "ok [xscreensaver]: court $cw x $ch, $colours colours, ended $took ms after -deactivate"
