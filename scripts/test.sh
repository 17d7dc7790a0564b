#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps"
build="$("$root/scripts/configure.sh" | tail -n 1)"
cmake --build "$build"
cd "$build"
output="$(mktemp)"
trap 'rm -f "$output"' EXIT
status=0
ctest --output-on-failure -j "$(nproc)" "$@" 2>&1 | tee "$output" || status=$?
# ctest names the tests that skipped but not why: their reasons, then its count again last.
reasons="$("$root/scripts/skip-reasons.sh" "$build")"
if [[ -n "$reasons" ]]; then
    echo
    echo "$reasons"
    grep -E '^[0-9]+% tests passed' "$output" | tail -n 1 || true
fi
exit "$status"
