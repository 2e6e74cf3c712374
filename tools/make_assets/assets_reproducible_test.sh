#!/usr/bin/env bash
# Draws every picture afresh and compares it byte for byte with the committed
# one. Usage: assets_reproducible_test.sh MAKE-ASSETS SOURCE-DIR
set -euo pipefail
tool=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$tool" "$tmp/assets" "$tmp/dancer-frames.png"
diff -r "$tmp/assets" "$src/show/assets"
cmp "$tmp/dancer-frames.png" "$src/docs/dancer-frames.png"
echo "the committed pictures are what make-assets draws"
