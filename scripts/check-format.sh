#!/usr/bin/env bash
# Checks the C++ sources under src/ against the house style (.clang-format) and exits
# non-zero when a file differs, naming it. Part of the test suite; scripts/lint.sh runs it
# too. Narrow it with file arguments: scripts/check-format.sh src/model/Output.cpp
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
if ! command -v clang-format >/dev/null; then
    echo "clang-format is not installed (scripts/debian-packages.txt lists it)" >&2
    exit 1
fi
if [[ $# -gt 0 ]]; then
    sources=("$@")
else
    mapfile -t sources < <(find src -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort)
fi
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run -Werror "${sources[@]}"
