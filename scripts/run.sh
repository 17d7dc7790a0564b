#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps"
build="$("$root/scripts/configure.sh" | tail -n 1)"
cmake --build "$build" --target vellora
exec "$build/vellora" "$@"
