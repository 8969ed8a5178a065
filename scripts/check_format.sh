#!/usr/bin/env bash
# Fails when a tracked C or C++ file differs from what clang-format makes of it
# with the project's .clang-format; lists the files.
set -uo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' 2>/dev/null)
if [ ${#files[@]} -eq 0 ]; then
  # Not a git checkout: every source file below the top.
  mapfile -t files < <(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print)
fi
out=$(clang-format --dry-run -Werror "${files[@]}" 2>&1)
if [ -n "$out" ]; then
  echo "$out" | grep -E '^[^ ].*: (error|warning):' | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  echo "run: clang-format -i <file>"
  exit 1
fi
