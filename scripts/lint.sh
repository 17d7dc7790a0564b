#!/usr/bin/env bash
# Checks src/ against the house style (.clang-format) and the checks of .clang-tidy; exits
# non-zero when either finds something. clang-tidy reads the compile commands of the build
# folder (BUILD_DIR, default build/), which is configured here when it is missing.
# Narrow it with file arguments: scripts/lint.sh src/model/Output.cpp
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="$("$root/scripts/configure.sh" | tail -n 1)"
if [[ $# -gt 0 ]]; then
    sources=("$@")
else
    mapfile -t sources < <(git ls-files 'src/*.cpp' 'src/*.h')
fi
status=0
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run -Werror "${sources[@]}" || status=1
tidy=(clang-tidy -p "$build" --quiet --warnings-as-errors='*')
# qpdf's headers do not build as C++20 with clang: its one adapter is read as C++17, as it is built.
qpdf_adapter=src/platform/PdfProtection.cpp
mapfile -t units < <(printf '%s\n' "${sources[@]}" | grep '\.cpp$' | grep -vx "$qpdf_adapter" || true)
echo "clang-tidy: ${#units[@]} files"
if [[ ${#units[@]} -gt 0 ]]; then
    printf '%s\n' "${units[@]}" | xargs -P "${JOBS:-$(nproc)}" -n 4 "${tidy[@]}" || status=1
fi
if printf '%s\n' "${sources[@]}" | grep -qx "$qpdf_adapter"; then
    "${tidy[@]}" --extra-arg=-std=c++17 "$qpdf_adapter" || status=1
fi
exit "$status"
