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
status=0
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" || status=$?
# CTest's summary names skipped tests without their reason; print the reason
# each one gave (GTEST_SKIP's message).
awk '
  /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); nome = $0; next }
  / Skipped$/ && nome != "" { lendo = 1; motivo = ""; next }
  lendo && /^\[  SKIPPED \]/ { print "  " nome ": " motivo; lendo = 0; next }
  lendo && NF { motivo = motivo (motivo == "" ? "" : " ") $0 }
' "$dir/Testing/Temporary/LastTest.log" | sed '1i Skipped tests and why:'
exit "$status"
