#!/usr/bin/env bash
# Sets up a fresh machine, builds everything under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs each fuzz target briefly, then every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

# Fuzz targets: each runs briefly on its seed corpus, in a scratch copy.
fuzz_seconds=${KEX_FUZZ_SECONDS:-20}
for f in build/fuzz/fuzzers/*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=fuzz/${name#fuzz_}/corpus
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus/." "$work/"
  echo "fuzzing $name for ${fuzz_seconds}s"
  (cd "$work" && KEX_PLUGIN_DIR="$OLDPWD/build/fuzz/bin" "$OLDPWD/$f" -max_total_time="$fuzz_seconds" \
     -print_final_stats=0 "$work" 2>&1 | tail -n 2) || { echo "fuzzer $name failed"; exit 1; }
  rm -rf "$work"
done

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --preset sanitize -j "$jobs"
