#!/usr/bin/env bash
# Prints each skipped test of the last ctest run with the reason it gave: ctest names the
# skipped tests but shows none of their output. Reads the log of the build folder given.
set -euo pipefail
log="${1:-build}/Testing/Temporary/LastTest.log"
[[ -f "$log" ]] || exit 0
awk '
    /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); reason = ""; inReason = 0; next }
    /: Skipped$/ { inReason = 1; next }
    inReason && (/^$/ || /^\[  SKIPPED \]/ || /^<end of output>$/) { inReason = 0 }
    inReason { reason = reason (reason == "" ? "" : "; ") $0; next }
    /^Skip regular expression found in output/ {
        printf "Skipped: %s: %s\n", name, (reason == "" ? "(no reason given)" : reason)
    }
' "$log"
