#!/usr/bin/env bash
# Builds everything and runs every test. TAVORI_SANITIZE=1 builds with ASan+UBSan in build-san.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir=build; extra=()
if [ "${TAVORI_SANITIZE:-0}" = 1 ]; then
  dir=build-san; extra=(-DTAVORI_SANITIZE=ON -DTAVORI_FUZZ=ON -DTAVORI_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
cmake --build "$dir"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
