#!/usr/bin/env bash
# Sets up a fresh machine and builds every program and plug-in, optimised.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
echo
echo "Built into $(pwd)/build/release/bin:"
ls build/release/bin
bash scripts/demo.sh
