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
# One run: "wall-ms cpu-ms" (CPU: user plus system); fails the script when the
# run does.
# (/usr/bin/time counts CPU in steps of 10 ms).
timed() {
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f "%U %S" -o "$work/tempo" "$1" --agendado pequeno >/dev/null 2>"$work/erro" ||
    { echo "$1 failed:" >&2; cat "$work/erro" >&2; exit 1; }
  t1=$(date +%s%N)
  awk -v w=$(( (t1 - t0) / 1000000 )) '{printf "%d:%d", w, ($1 + $2) * 1000}' "$work/tempo"
}
# Median of the numbers on standard input.
median() { sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2; printf "%.0f", m}'; }
campo() { tr ' ' '\n' | grep . | cut -d: -f"$1"; }

"${exes[0]}" --agendado pequeno >/dev/null 2>&1  # the first backup
declare -A warm cold
for rep in $(seq 1 "$runs"); do
  for e in "${exes[@]}"; do timed "$e" >/dev/null; warm[$e]+="$(timed "$e") "; done
  for e in "${exes[@]}"; do drop_caches; cold[$e]+="$(timed "$e") "; done
done
[ $cold_ok = 1 ] || echo "note: page cache NOT dropped (not permitted): cold figures are warm"
printf '%-44s %9s %9s %9s %9s %9s\n' executable "warm ms" "warm min" "warm CPU" "cold ms" "cold min"
for e in "${exes[@]}"; do
  printf '%-44s %9s %9s %9s %9s %9s\n' "$e" \
    "$(campo 1 <<< "${warm[$e]}" | median)" "$(campo 1 <<< "${warm[$e]}" | sort -n | head -1)" \
    "$(campo 2 <<< "${warm[$e]}" | median)" \
    "$(campo 1 <<< "${cold[$e]}" | median)" "$(campo 1 <<< "${cold[$e]}" | sort -n | head -1)"
done
echo "(median and fastest of $runs runs each, wall time; CPU: median of user plus system time)"
