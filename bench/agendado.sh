#!/usr/bin/env bash
# Start-up cost of a scheduled run: `tavori-backup --agendado ID` of a plan of
# ten small files with nothing changed since its last run, so the time is
# mostly the process's start (loading its libraries) and reading its state.
#   bench/agendado.sh [runs] [executable ...]
# With several executables they take turns in each repetition. Warm: the
# files and libraries in the page cache; cold: the cache dropped before each
# run (as root; otherwise the cold figures are warm and the script says so).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
shift || true
exes=("$@")
[ ${#exes[@]} -gt 0 ] || exes=("$PWD/build/bin/tavori-backup")
for e in "${exes[@]}"; do [ -x "$e" ] || { echo "no executable $e" >&2; exit 1; }; done

work=$(mktemp -d "${TMPDIR:-/tmp}/tavori-bench-agendado-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_RUNTIME_DIR=$work/run TAVORI_BACKUP_CONFIG=$work/config
export XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export COMPUTERNAME=bench TAVORI_BACKUP_IDIOMA=en
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TAVORI_BACKUP_CONFIG" "$work/origem" "$work/destino"
chmod 700 "$XDG_RUNTIME_DIR"
for i in $(seq 1 10); do head -c $((i * 100)) /dev/urandom > "$work/origem/arquivo$i"; done
cat > "$TAVORI_BACKUP_CONFIG/config.json" <<JSON
{"formato": 1, "computador": "bench", "planos": [
 {"id": "pequeno", "nome": "pequeno", "origens": ["$work/origem"], "excluir": [],
  "destinos": [{"tipo": "disco", "caminho": "$work/destino", "rotulo": ""}],
  "agenda": {"tipo": "manual"}, "retencao_dias": 30, "criptografado": false,
  "teste_automatico": false, "criado": ""}], "idioma": ""}
JSON

cold_ok=1
drop_caches() {
  sync
  { echo 3 > /proc/sys/vm/drop_caches; } 2>/dev/null || cold_ok=0
}
# One run's wall time in ms; fails the script when the run does.
timed() {
  local t0 t1
  t0=$(date +%s%N)
  "$1" --agendado pequeno >/dev/null 2>"$work/erro" || { echo "$1 failed:" >&2; cat "$work/erro" >&2; exit 1; }
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000 ))
}
median() { sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2; printf "%.1f", m/1000}'; }

"${exes[0]}" --agendado pequeno >/dev/null 2>&1  # the first backup
declare -A warm cold
for rep in $(seq 1 "$runs"); do
  for e in "${exes[@]}"; do timed "$e" >/dev/null; warm[$e]+="$(timed "$e") "; done
  for e in "${exes[@]}"; do drop_caches; cold[$e]+="$(timed "$e") "; done
done
[ $cold_ok = 1 ] || echo "note: page cache NOT dropped (not permitted): cold figures are warm"
printf '%-60s %12s %12s %12s %12s\n' executable "warm ms" "warm min" "cold ms" "cold min"
for e in "${exes[@]}"; do
  w=$(tr ' ' '\n' <<< "${warm[$e]}" | grep .)
  c=$(tr ' ' '\n' <<< "${cold[$e]}" | grep .)
  printf '%-60s %12s %12s %12s %12s\n' "$e" "$(median <<< "$w")" \
    "$(sort -n <<< "$w" | head -1 | awk '{printf "%.1f", $1/1000}')" \
    "$(median <<< "$c")" "$(sort -n <<< "$c" | head -1 | awk '{printf "%.1f", $1/1000}')"
done
echo "(median and fastest of $runs runs each; ms of wall time)"
