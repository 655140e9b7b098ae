#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds over its corpus in the project
# (new inputs go to a scratch folder, the corpus is only read) and prints
#   fuzz <name>: <N> executions, <M> crashes
# Crashing inputs (crashes, leaks, timeouts, out-of-memory) are kept in
# $FUZZ_ARTEFATOS (default: beside the target). Slow inputs are no crash: on a
# loaded machine their time says little; they are counted apart.
# The scratch folder (the target's own files, rewritten at every input, and
# the new inputs) is on tmpfs when /dev/shm is there, or $FUZZ_TMP.
set -uo pipefail
alvo=$1; segundos=$2
nome=$(basename "$alvo"); nome=${nome#fuzz_}
aqui=$(cd "$(dirname "$0")" && pwd)
artefatos=${FUZZ_ARTEFATOS:-$(dirname "$alvo")/fuzz-artefatos}
rascunho=${FUZZ_TMP:-}
[ -z "$rascunho" ] && [ -d /dev/shm ] && [ -w /dev/shm ] && rascunho=/dev/shm
trab=$(mktemp -d ${rascunho:+-p "$rascunho"}); trap 'rm -rf "$trab"' EXIT
mkdir -p "$trab/novos" "$trab/artefatos" "$trab/tmp"
TMPDIR=$trab/tmp "$alvo" -max_total_time="$segundos" -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$trab/artefatos/" "$trab/novos" "$aqui/corpus/$nome" \
  >"$trab/log" 2>&1
rc=$?
execs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$trab/log" | grep -oE '[0-9]+$' | tail -1)
crashes=$(find "$trab/artefatos" -type f ! -name 'slow-unit-*' | wc -l)
lentos=$(find "$trab/artefatos" -type f -name 'slow-unit-*' | wc -l)
if [ "$rc" -ne 0 ] || [ "$crashes" -gt 0 ]; then
  tail -n 40 "$trab/log" >&2
  mkdir -p "$artefatos" && cp "$trab"/artefatos/* "$artefatos"/ 2>/dev/null
  [ "$crashes" -eq 0 ] && crashes=1
fi
lentos_texto=""
[ "$lentos" -gt 0 ] && lentos_texto=" ($lentos slow inputs)"
echo "fuzz $nome: ${execs:-0} executions, $crashes crashes$lentos_texto"
[ "$crashes" -eq 0 ]
