#!/usr/bin/env bash
# Runs the reliability suite within a time budget and prints its figures:
# kill points, injected faults, power loss, fuzzed readers, full disks, time
# and hostile trees.
#   scripts/confiabilidade.sh            short budget (as CI runs it)
#   scripts/confiabilidade.sh --longo    long run: at least 1,000 kill points, 200
#                                        power-loss points and FUZZ_SEGUNDOS
#                                        (default 600) per fuzz target
# Knobs (environment): MATAR_MAXIMO / MATAR_SEGUNDOS and QUEDA_MAXIMO /
# QUEDA_SEGUNDOS (points and time cap of the kill and power-loss parts),
# TRABALHADORES (their parallel workers, each with its own seed and scratch
# folder; the long run's default is half the cores), FUZZ_SEGUNDOS, FUZZ_JOBS
# (fuzz targets run that many at a time at the lowest priority; the long
# run's default, 5, fits ten targets in two rounds), DISCO_PONTOS, SEMENTE.
# Builds build/ (the harness) and build-san/ (the fuzz targets, ASan+UBSan) first.
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$PWD

longo=0
[ "${1:-}" = --longo ] && longo=1
if ((longo)); then
  matar_seg=${MATAR_SEGUNDOS:-1500}; matar_max=${MATAR_MAXIMO:-1000}
  queda_seg=${QUEDA_SEGUNDOS:-600}; queda_max=${QUEDA_MAXIMO:-200}
  fuzz_seg=${FUZZ_SEGUNDOS:-600}; disco_pontos=${DISCO_PONTOS:-17}
  trabalhadores=${TRABALHADORES:-$(( $(nproc) / 2 > 1 ? $(nproc) / 2 : 1 ))}
  fuzz_jobs=${FUZZ_JOBS:-5}
else
  matar_seg=${MATAR_SEGUNDOS:-40}; matar_max=${MATAR_MAXIMO:-0}
  queda_seg=${QUEDA_SEGUNDOS:-40}; queda_max=${QUEDA_MAXIMO:-0}
  fuzz_seg=${FUZZ_SEGUNDOS:-5}; disco_pontos=${DISCO_PONTOS:-3}
  trabalhadores=${TRABALHADORES:-1}
  fuzz_jobs=${FUZZ_JOBS:-4}
fi
semente=${SEMENTE:-1}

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
    while (( $(jobs -rp | wc -l) >= fuzz_jobs )); do wait -n || true; done
    nice -n 19 tests/fuzz/rodar.sh "$alvo" "$fuzz_seg" >"$fuzz_saida/$(basename "$alvo")" 2>&1 &
  done
  wait ) &
fuzz_pid=$!

h=build/bin/tavori_confiabilidade

# One part of the harness on `trabalhadores` workers at once, seeds
# semente, semente+1, ...; each runs its share of the points (all it can in
# the time when there is no maximum) in its own scratch folder. Prints each
# worker's failures and one line with the sums.
em_paralelo() {  # name, part, time cap, maximum
  local nome=$1 parte_h=$2 seg=$3 max=$4
  local n=$trabalhadores cota=0 i rc=0 tentados=0 passados=0 linha
  ((max > 0)) && cota=$(( (max + n - 1) / n ))
  local saidas; saidas=$(mktemp -d)
  local pids=()
  for ((i = 0; i < n; i++)); do
    "$h" "$parte_h" --segundos "$seg" --maximo "$cota" --semente $((semente + i)) \
      >"$saidas/$i" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do wait "${pids[$i]}" || rc=1; done
  for ((i = 0; i < n; i++)); do
    linha=$(grep -E "^$nome: [0-9]+ tried, [0-9]+ passed" "$saidas/$i" | tail -1)
    if [ -z "$linha" ]; then
      echo "worker $i (seed $((semente + i))) did not report:"; tail -n 20 "$saidas/$i"; rc=1
      continue
    fi
    tentados=$((tentados + $(sed -E 's/.*: ([0-9]+) tried.*/\1/' <<<"$linha")))
    passados=$((passados + $(sed -E 's/.* ([0-9]+) passed.*/\1/' <<<"$linha")))
    grep -v -E "^$nome: " "$saidas/$i" | sed "s/^/[seed $((semente + i))] /" || true
  done
  rm -rf "$saidas"
  if ((n > 1)); then
    echo "$nome: $tentados tried, $passados passed ($n workers, seeds $semente-$((semente + n - 1)))"
  else
    echo "$nome: $tentados tried, $passados passed"
  fi
  ((max == 0 || tentados >= max)) || { echo "$nome: fewer than $max in ${seg} s"; rc=1; }
  return $rc
}

parte "kill points" em_paralelo "kill points" matar "$matar_seg" "$matar_max"
parte "power-loss points" em_paralelo "power-loss points" queda "$queda_seg" "$queda_max"
parte "full disks" "$h" disco --maximo "$disco_pontos" --semente "$semente"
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
