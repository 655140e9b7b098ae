#!/usr/bin/env bash
# Start-up of the window: time from starting the program to the page's
# "ready" (its bridge call `pronto`), and the memory of the program, its web
# process and its network process once the page is up.
#   bench/janela.sh [build folder] [runs]
# Runs under a private Xvfb display when none is set. Each run has a fresh
# configuration and web data folder except that runs after the first reuse
# the first one's (a warm start, as on every start after the first).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
exe=$PWD/$build/bin/tavori-backup
[ -x "$exe" ] || { echo "build $exe first (cmake --build $build)" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build" "$runs"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tavori-bench-janela-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"

# Every descendant of a process.
descendentes() {
  local filhos
  filhos=$(pgrep -P "$1" || true)
  for f in $filhos; do echo "$f"; descendentes "$f"; done
}
# Proportional set size in KiB (shared pages split between their users).
pss() { awk '/^Pss:/ {print $2}' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }

printf '%-5s %10s %14s %18s %22s %12s\n' run "ready ms" "app MiB" "web process MiB" "network process MiB" "total MiB"
for i in $(seq 1 "$runs"); do
  log=$work/saida.$i
  : >"$log"
  inicio=$(date +%s%N)
  env -i PATH="$PATH" DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" HOME="$work/home" \
    XDG_RUNTIME_DIR="$work/run" TAVORI_BACKUP_CONFIG="$work/config" NO_AT_BRIDGE=1 \
    G_MESSAGES_DEBUG=tavori "$exe" >"$log" 2>&1 &
  pid=$!
  until grep -q "page ready" "$log"; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended early:" >&2; cat "$log" >&2; exit 1; }
    sleep 0.005
  done
  pronto=$(( ($(date +%s%N) - inicio) / 1000000 ))
  sleep 2  # let the page settle before reading memory
  declare -A kib=([app]=$(pss "$pid") [web]=0 [rede]=0)
  for p in $(descendentes "$pid"); do
    case $(cat "/proc/$p/comm" 2>/dev/null) in
      WebKitWebProces*) kib[web]=$(( kib[web] + $(pss "$p") )) ;;
      WebKitNetworkPr*) kib[rede]=$(( kib[rede] + $(pss "$p") )) ;;
    esac
  done
  total=$(( kib[app] + kib[web] + kib[rede] ))
  printf '%-5s %10d %14.1f %18.1f %22.1f %12.1f\n' "$i" "$pronto" \
    "$(bc -l <<< "${kib[app]}/1024")" "$(bc -l <<< "${kib[web]}/1024")" \
    "$(bc -l <<< "${kib[rede]}/1024")" "$(bc -l <<< "$total/1024")"
  kill "$pid"; wait "$pid" 2>/dev/null || true
done
