#!/usr/bin/env bash
# The command-line contract of zopzap-rally: header, tick 0 row, exit codes
# and messages. Usage: zopzap_rally_test.sh PATH-TO-zopzap-rally
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

header='tick,puck_left,puck_top,green_left,green_top,red_left,red_top,steps_per_tick,puck_goes_left,puck_vertical,green_vertical,green_goes_left,red_vertical,red_goes_left'

# A seeded run: header, tick 0 after the serve, one row per tick; a court of
# 1920x1080 still serves as on 1024x768.
"$bin" --seed 7 --ticks 5 --court 1920x1080 >"$tmp/out" 2>"$tmp/err"
[ $? -eq 0 ] || fail "seeded run exit status"
[ "$(sed -n 1p "$tmp/out")" = "$header" ] || fail "header: $(sed -n 1p "$tmp/out")"
[ "$(wc -l <"$tmp/out")" -eq 7 ] || fail "row count $(wc -l <"$tmp/out")"
sed -n 2p "$tmp/out" | grep -Eq '^0,600,600,10,354,1004,354,10,[01],2,0,0,0,0$' || fail "tick 0: $(sed -n 2p "$tmp/out")"
[ ! -s "$tmp/err" ] || fail "a given seed prints nothing on stderr: $(cat "$tmp/err")"
"$bin" --seed=7 --ticks=5 --court=1920x1080 | cmp -s - "$tmp/out" || fail "same seed, other rally"

# Without a seed the clock's seed is printed and reproduces the run.
"$bin" --ticks 50 >"$tmp/clock" 2>"$tmp/err" || fail "clock run exit status"
seed=$(sed -n 's/^zopzap-rally: seed \([0-9]*\)$/\1/p' "$tmp/err")
[ -n "$seed" ] || fail "no seed on stderr: $(cat "$tmp/err")"
"$bin" --ticks 50 --seed "$seed" | cmp -s - "$tmp/clock" || fail "printed seed does not reproduce"

# Draws: the serve takes draw 1 (1: puck goes left); each iteration of the
# first tick then takes two wander draws, so 21 draws play one tick.
printf '1' >"$tmp/one"
printf '1 %s' "$(yes 0 | head -20 | tr '\n' ' ')" >"$tmp/tick"
"$bin" --draws "$tmp/tick" --ticks 1 >"$tmp/out" 2>"$tmp/err"
[ $? -eq 0 ] || fail "21 draws should play one tick: $(cat "$tmp/err")"
sed -n 3p "$tmp/out" | grep -q '^1,590,600,' || fail "tick 1 from draws: $(sed -n 3p "$tmp/out")"
"$bin" --draws - --ticks 3 <"$tmp/tick" >"$tmp/out" 2>"$tmp/err"
[ $? -eq 3 ] || fail "draws running out must exit 3"
[ "$(wc -l <"$tmp/out")" -eq 3 ] || fail "rows printed before the draws ran out must stay"
grep -q 'draw 22 is missing' "$tmp/err" || fail "missing draw not named: $(cat "$tmp/err")"
printf '' >"$tmp/empty"
"$bin" --draws "$tmp/empty" >"$tmp/out" 2>"$tmp/err"
[ $? -eq 3 ] && grep -q 'draw 1 is missing' "$tmp/err" || fail "empty draws: $(cat "$tmp/err")"
printf '0 18446744073709551615\n 7' >"$tmp/big"
"$bin" --draws "$tmp/big" --ticks 0 >/dev/null 2>&1 || fail "2^64-1 is a valid draw"

# Bad arguments: one line naming the problem, status 2, nothing on stdout.
printf '1 2 x3' >"$tmp/bad"
printf '18446744073709551616' >"$tmp/huge"
# Recording targets that are not regular files: a folder, a FIFO and (as
# root, who could destroy the real one) a copy of /dev/null, made here.
mkdir "$tmp/folder"
mkfifo "$tmp/fifo"
mknod "$tmp/null" c 1 3 2>/dev/null || mkfifo "$tmp/null"
while IFS='|' read -r args pattern; do
  eval "set -- $args"
  "$bin" "$@" >"$tmp/out" 2>"$tmp/err"
  status=$?
  [ $status -eq 2 ] || fail "[$args] exit status $status"
  [ ! -s "$tmp/out" ] || fail "[$args] wrote to stdout"
  [ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "[$args] message is not one line: $(cat "$tmp/err")"
  grep -q -- "$pattern" "$tmp/err" || fail "[$args] message lacks '$pattern': $(cat "$tmp/err")"
done <<CASES
--court 1024|--court
--court 0x768|--court '0x768'
--court 1024x-5|--court
--court 1024x768x2|--court
--court abcxdef|--court
--ticks ten|--ticks 'ten'
--ticks -1|--ticks
--seed 1 --draws $tmp/one|exclude
--draws $tmp/nowhere|cannot read
--draws $tmp|Is a directory
--ticks|needs a value
--ticks 99999999999999999999|too large: at most 18446744073709551615
--seed 18446744073709551616|too large: at most 18446744073709551615
--court 3000000000x10|too large
--seconds 5000000000|too large: at most 1000000000
--seconds 0.01|shorter than half a tick
--court 66000x800 --scale 1 --ticks 2 --record $tmp/r.gif|at most 65535 pixels a side
--court 65536x200 --scale 1 --record $tmp/r.gif|at most 65535 pixels a side
--court 100000x100000 --scale 1 --record $tmp/r.gif|at most 65535 pixels a side
--court 20000x20000 --scale 1 --ticks 5 --record $tmp/r.gif|at most 16777216 pixels
--ticks 5 --seconds 1 --record $tmp/x.gif|exclude
--scale 0.5|needs --record
--record $tmp/x.gif --scale 1.5|--scale '1.5'
--record $tmp/x.gif --scale 0|--scale
--seconds -2|--seconds
--frobnicate|unknown argument
--seconds 60 --record $tmp/folder|it is a folder
--seconds 60 --record $tmp/fifo|it is not a regular file
--seconds 60 --record $tmp/null|it is not a regular file
CASES

[ ! -e "$tmp/r.gif" ] || fail "a refused recording left a file"
[ -d "$tmp/folder" ] && [ -z "$(ls -A "$tmp/folder")" ] && [ -p "$tmp/fifo" ] ||
  fail "a refused target changed"
[ -c "$tmp/null" ] || [ -p "$tmp/null" ] || fail "the copy of /dev/null is no longer a device"
[ -z "$(ls "$tmp" | grep -E '^(folder|fifo|null)\.')" ] || fail "a refused target left a temporary file: $(ls "$tmp")"

# Bad draws: status 2 and one short line naming the item, shown escaped and
# cut; the rows of the ticks played before it stay. The draws are read as
# the rally takes them: an endless input ends at once.
printf '1\0002 3' >"$tmp/nul"
head -c 1000000 /dev/zero | tr '\0' 7 >"$tmp/long"
while IFS='|' read -r args pattern; do
  eval "set -- $args"
  timeout 10 "$bin" --ticks 5 "$@" >"$tmp/out" 2>"$tmp/err"
  status=$?
  [ $status -eq 2 ] || fail "[$args] exit status $status"
  [ "$(wc -l <"$tmp/err")" -eq 1 ] && [ "$(wc -c <"$tmp/err")" -lt 200 ] ||
    fail "[$args] message is not one short line: $(head -c 300 "$tmp/err")"
  grep -qF -- "$pattern" "$tmp/err" || fail "[$args] message lacks '$pattern': $(cat "$tmp/err")"
done <<CASES
--draws $tmp/bad|item 3 ('x3')
--draws $tmp/huge|item 1
--draws /dev/zero|item 1 ('\x00\x00\x00
--draws $tmp/long|item 1 ('77777777777777777777...')
--draws $tmp/nul|item 1 ('1\x002')
CASES
"$bin" --draws "$tmp/bad" >"$tmp/out" 2>/dev/null
[ "$(wc -l <"$tmp/out")" -eq 2 ] || fail "the row before a bad draw should stay: $(cat "$tmp/out")"
"$bin" --draws - --ticks 1 <&- >/dev/null 2>"$tmp/err"
[ $? -eq 2 ] && grep -q 'standard input' "$tmp/err" || fail "closed stdin: $(cat "$tmp/err")"
yes 1 | timeout 10 "$bin" --draws - --ticks 5 >"$tmp/out" 2>"$tmp/err"
[ "${PIPESTATUS[1]}" -eq 0 ] && [ "$(wc -l <"$tmp/out")" -eq 7 ] || fail "endless draws: $(cat "$tmp/err")"

# --help and --version whose output cannot be written: status 1 and why.
for option in --help --version; do
  "$bin" $option >/dev/full 2>"$tmp/err"
  [ $? -eq 1 ] && grep -q 'No space left' "$tmp/err" || fail "$option into /dev/full: $(cat "$tmp/err")"
  "$bin" $option >&- 2>"$tmp/err"
  [ $? -eq 1 ] && grep -q 'cannot write' "$tmp/err" || fail "$option to a closed stdout: $(cat "$tmp/err")"
done

"$bin" --help | grep -q '^Usage: zopzap-rally' || fail "--help"
"$bin" --version | grep -Eq '^zopzap-rally [0-9]+\.[0-9]+\.[0-9]+$' || fail "--version"

# --record: the CSV as without it, and a GIF of one frame per tick; a 10 s
# default length; the file cannot be written: status 1.
"$bin" --seed 3 --ticks 8 --record "$tmp/show.gif" >"$tmp/with" 2>"$tmp/err" || fail "record: $(cat "$tmp/err")"
"$bin" --seed 3 --ticks 8 | cmp -s - "$tmp/with" || fail "--record changed the CSV"
[ "$(identify "$tmp/show.gif" | wc -l)" -eq 9 ] || fail "8 ticks should give 9 frames: $(identify "$tmp/show.gif" | wc -l)"
identify "$tmp/show.gif" | head -n1 | grep -q ' 512x384 ' || fail "1024x768 records at half size"
"$bin" --seed 3 --court 1920x1080 --seconds 0.5 --record "$tmp/big.gif" >/dev/null || fail "record 1920x1080"
identify "$tmp/big.gif" | head -n1 | grep -q ' 480x270 ' || fail "1920x1080 records at a quarter"
[ "$(identify "$tmp/big.gif" | wc -l)" -eq 11 ] || fail "0.5 s should give 11 frames"
# A recording that cannot be written fails before the show is played.
timeout 5 "$bin" --seed 3 --seconds 600 --record "$tmp/nowhere/x.gif" >"$tmp/out" 2>"$tmp/err"
[ $? -eq 1 ] && grep -q 'cannot write the recording' "$tmp/err" || fail "unwritable recording: $(cat "$tmp/err")"
[ ! -s "$tmp/out" ] || fail "an unwritable recording still played the show"

# A recording over a file keeps its mode (and owner, where allowed).
printf 'old' >"$tmp/private.gif"
chmod 0600 "$tmp/private.gif"
"$bin" --seed 3 --ticks 2 --record "$tmp/private.gif" >/dev/null 2>"$tmp/err" || fail "record over a file: $(cat "$tmp/err")"
[ "$(stat -c %a "$tmp/private.gif")" = 600 ] || fail "the recording's mode became $(stat -c %a "$tmp/private.gif")"
if [ "$(id -u)" -eq 0 ]; then
  printf 'old' >"$tmp/theirs.gif"
  chown 65534:65534 "$tmp/theirs.gif"
  "$bin" --seed 3 --ticks 2 --record "$tmp/theirs.gif" >/dev/null 2>"$tmp/err" || fail "record over another's file: $(cat "$tmp/err")"
  [ "$(stat -c %u:%g "$tmp/theirs.gif")" = 65534:65534 ] || fail "the recording's owner became $(stat -c %u:%g "$tmp/theirs.gif")"
fi

# SIGINT, SIGTERM and SIGHUP mid-recording end it as they would, and leave
# no temporary file beside the target.
# (A background job of a script starts with SIGINT ignored: put it back.)
mkdir "$tmp/signals"
for signal in INT TERM HUP; do
  rm -f "$tmp/signals"/*
  env --default-signal=INT "$bin" --seed 3 --seconds 600 --record "$tmp/signals/show.gif" >/dev/null 2>&1 &
  recording=$!
  for _ in $(seq 100); do [ -n "$(ls "$tmp/signals")" ] && break; sleep 0.02; done
  sleep 0.3
  kill -"$signal" "$recording"
  wait "$recording" 2>/dev/null
  status=$?
  [ $status -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal: status $status"
  [ -z "$(ls "$tmp/signals")" ] || fail "SIG$signal left $(ls "$tmp/signals")"
done

# Memory that cannot be had makes the recording fail, with one line, and
# keeps the older file. (Not under AddressSanitizer, which needs terabytes
# of address space.)
if ! ldd "$bin" 2>/dev/null | grep -q libasan; then
  printf 'old' >"$tmp/small.gif"
  # A frame of 4096 x 4096 (64 MB) does not fit in 100 MB beside the libraries.
  (ulimit -v 102400; "$bin" --seed 3 --court 4096x4096 --scale 1 --ticks 3 --record "$tmp/small.gif" >/dev/null 2>"$tmp/err")
  status=$?
  [ $status -eq 1 ] && [ "$(wc -l <"$tmp/err")" -eq 1 ] && grep -q 'out of memory' "$tmp/err" ||
    fail "recording in 100 MB: status $status: $(head -c 400 "$tmp/err")"
  [ "$(cat "$tmp/small.gif")" = old ] || fail "a recording that ran out of memory replaced the older file"
fi

# On a full disk the recording fails, names the cause, and leaves an older
# recording of the same name whole (a private 256 kB tmpfs in a mount
# namespace of our own: nothing outside sees it).
if unshare -rm true 2>/dev/null; then
  mkdir "$tmp/full"
  unshare -rm bash -c '
    mount -t tmpfs -o size=256k tmpfs "$1" || exit 9
    head -c 100000 /dev/urandom >"$1/old.gif"
    cp "$1/old.gif" "$1/copy"
    "$2" --seed 3 --seconds 60 --record "$1/old.gif" >/dev/null 2>"$1.err"
    status=$?
    cmp -s "$1/old.gif" "$1/copy" || { echo "the older recording changed"; exit 1; }
    [ "$(ls "$1" | wc -l)" -eq 2 ] || { echo "files left: $(ls "$1")"; exit 1; }
    [ $status -eq 1 ] && grep -q "No space left on device" "$1.err" || { echo "status $status: $(cat "$1.err")"; exit 1; }
  ' full "$tmp/full" "$bin" >"$tmp/full.log" 2>&1 || fail "recording on a full disk: $(cat "$tmp/full.log")"
else
  echo "SKIP: the full-disk recording (unshare -rm is not allowed here)"
fi

[ $failures -eq 0 ] && echo "all zopzap-rally CLI checks passed"
exit $((failures > 0))
