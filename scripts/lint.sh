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
"$root/scripts/check-format.sh" "${sources[@]}" || status=1
tidy=(clang-tidy -p "$build" --quiet --warnings-as-errors='*')
# qpdf's headers do not build as C++20 with clang: its adapters are read as C++17, as they are built.
qpdf_adapters=(src/platform/PdfProtection.cpp src/platform/PdfPageCopy.cpp)
qpdf_pattern="$(printf -- '-e %s ' "${qpdf_adapters[@]}")"
# shellcheck disable=SC2086
mapfile -t units < <(printf '%s\n' "${sources[@]}" | grep '\.cpp$' | grep -vx $qpdf_pattern || true)
echo "clang-tidy: ${#units[@]} files"
if [[ ${#units[@]} -gt 0 ]]; then
    printf '%s\n' "${units[@]}" | xargs -P "${JOBS:-$(nproc)}" -n 4 "${tidy[@]}" || status=1
fi
for adapter in "${qpdf_adapters[@]}"; do
    if printf '%s\n' "${sources[@]}" | grep -qx "$adapter"; then
        "${tidy[@]}" --extra-arg=-std=c++17 "$adapter" || status=1
    fi
done
exit "$status"
