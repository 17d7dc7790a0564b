#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps"
build="$("$root/scripts/configure.sh" | tail -n 1)"
cmake --build "$build"
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
