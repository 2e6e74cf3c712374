#!/usr/bin/env bash
# Runs the GIF fuzzer for a fixed number of inputs, starting from the seed
# corpus (the corrupt samples and the dancer), in a scratch folder.
# Usage: fuzz_smoke.sh FUZZER SOURCE-DIR RUNS
set -euo pipefail
fuzzer=$1 src=$2 runs=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
cp "$src"/gif/testdata/*.gif "$src"/show/assets/dancer.gif "$work/corpus/"
cd "$work"
"$fuzzer" -runs="$runs" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -seed=1 \
  -print_final_stats=1 corpus >"$work/log" 2>&1 || { tail -n 40 "$work/log"; exit 1; }
tail -n 15 "$work/log"
