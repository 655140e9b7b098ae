#!/usr/bin/env bash
# Responsiveness of the running screen during a large backup, in the real
# window under Xvfb: gaps between the page's frames and from each progress
# event to the frame that draws it, beside the idle page's frames.
#   bench/pagina.sh [build folder] [files] [runs]
# Needs the build's e2e modules (tests/e2e/node_modules, from `npm ci`).
# For comparisons: the caller's WEBKIT_*, LP_*, MESA_*, GALLIUM_* and LIBGL_* variables
# reach the program, and TAVORI_BENCH_ESTILO (CSS) is added to the page before the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
arquivos=${2:-20000}
rodadas=${3:-1}
exe=$PWD/$build/bin/tavori-backup
[ -x "$exe" ] || { echo "build $exe first (cmake --build $build)" >&2; exit 1; }
[ -d tests/e2e/node_modules ] || { echo "run npm ci in tests/e2e first" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build" "$arquivos" "$rodadas"
fi
TAVORI_EXE=$exe exec node bench/pagina.mjs "$arquivos" "$rodadas"
