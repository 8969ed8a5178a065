#!/usr/bin/env bash
# Runs the demo batch on the sample data kept in editor/demo/data (a room with
# draped curtains, a damask pattern with colorways, a document, a script) and
# prints where the result is. Needs the optimised build of scripts/run.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/demo
mkdir -p "$out"
rm -f "$out/drape.tga" "$out/drape.png"
start=$(date +%s%N)
(cd "$root/editor/demo/data" && env -u DISPLAY "$root/build/release/bin/tessaro" -b drape.txt "$out/drape.tga" >/dev/null)
end=$(date +%s%N)
result=$out/drape.tga
if command -v convert >/dev/null 2>&1 && convert "$result" "$out/drape.png" 2>/dev/null; then
  result=$out/drape.png
fi
echo
echo "Demo batch ran in $(( (end - start) / 1000000 )) ms."
echo "Demo result: $result"
