#!/usr/bin/env bash
# Runs the reliability suite within a time budget and prints its figures:
# kill points, injected faults, power loss, fuzzed readers, full disks, time
# and hostile trees.
#   scripts/confiabilidade.sh            short budget (as CI runs it)
#   scripts/confiabilidade.sh --longo    long run: at least 1,000 kill points, 200
#                                        power-loss points and FUZZ_SEGUNDOS
#                                        (default 600) per fuzz target
# Fuzz targets run FUZZ_JOBS at a time (default 4) at the lowest priority.
# Builds build/ (the harness) and build-san/ (the fuzz targets, ASan+UBSan) first.
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$PWD

longo=0
[ "${1:-}" = --longo ] && longo=1
if ((longo)); then
  matar_seg=${MATAR_SEGUNDOS:-3600}; matar_max=${MATAR_MAXIMO:-1000}
  queda_seg=${QUEDA_SEGUNDOS:-1800}; queda_max=${QUEDA_MAXIMO:-200}
  fuzz_seg=${FUZZ_SEGUNDOS:-600}; disco_pontos=${DISCO_PONTOS:-17}
else
  matar_seg=${MATAR_SEGUNDOS:-40}; matar_max=${MATAR_MAXIMO:-0}
  queda_seg=${QUEDA_SEGUNDOS:-40}; queda_max=${QUEDA_MAXIMO:-0}
  fuzz_seg=${FUZZ_SEGUNDOS:-5}; disco_pontos=${DISCO_PONTOS:-3}
fi

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"${JOBS_BUILD:-6}" --target tavori_confiabilidade
cmake -S . -B build-san -G Ninja -DTAVORI_SANITIZE=ON -DTAVORI_FUZZ=ON -DTAVORI_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-san -j"${JOBS_BUILD:-6}" --target fuzz

resumo=()
falhou=0
parte() {  # name, command...
  local nome=$1; shift
  local saida
  if saida=$("$@" 2>&1); then :; else falhou=1; fi
  printf '%s\n' "$saida" | grep -v '^ *$' || true
  resumo+=("$(printf '%s\n' "$saida" | grep -E '^[a-z -]+: ([0-9]+ tried|skipped)' || echo "$nome: did not report")")
}

# The fuzz targets run beside the harness, a few at a time, at the lowest
# priority; their lines are gathered at the end.
fuzz_saida=$(mktemp -d); trap 'rm -rf "$fuzz_saida"' EXIT
( for alvo in build-san/bin/fuzz_*; do
    while (( $(jobs -rp | wc -l) >= ${FUZZ_JOBS:-4} )); do wait -n || true; done
    nice -n 19 tests/fuzz/rodar.sh "$alvo" "$fuzz_seg" >"$fuzz_saida/$(basename "$alvo")" 2>&1 &
  done
  wait ) &
fuzz_pid=$!

h=build/bin/tavori_confiabilidade
parte "kill points" "$h" matar --segundos "$matar_seg" --maximo "$matar_max"
parte "power-loss points" "$h" queda --segundos "$queda_seg" --maximo "$queda_max"
parte "full disks" "$h" disco --maximo "$disco_pontos"
parte "time cases" "$h" tempo
parte "hostile trees" "$h" hostil
parte "injected faults" "$h" falhas

wait "$fuzz_pid"
for alvo in build-san/bin/fuzz_*; do
  saida=$(cat "$fuzz_saida/$(basename "$alvo")")
  printf '%s\n' "$saida"
  linha=$(printf '%s\n' "$saida" | grep -E '^fuzz [a-z]+: ' | tail -1)
  [ -n "$linha" ] || linha="fuzz $(basename "$alvo"): did not report"
  grep -qE ', 0 crashes( \(|$)' <<<"$linha" || falhou=1
  resumo+=("$linha")
done

echo
echo "== reliability suite =="
printf '%s\n' "${resumo[@]}"
exit $falhou
