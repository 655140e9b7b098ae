#!/usr/bin/env bash
# Times backups of a generated tree against the floor measured on the same
# disk: `cp -a` of the tree and `sha256sum` of the source and of the copy.
#   bench/backup.sh [build folder]      (TMPDIR picks the disk)
# Runs: first backup, a run without changes, a run after changing 1% of the
# files; plain and encrypted.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
driver=$build/bench/backup_driver
[ -x "$driver" ] || { echo "build $driver first (cmake --build $build)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tavori-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
src=$work/origem

python3 - "$src" <<'PY'
import os, random, sys
root = sys.argv[1]
rnd = random.Random(7)
for i in range(20000):
    d = os.path.join(root, "pasta%03d" % (i // 100))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "arq%05d.dat" % i), "wb") as f:
        f.write(rnd.randbytes(rnd.randint(1, 16384)))
for i in range(3):
    with open(os.path.join(root, "grande%d.bin" % i), "wb") as f:
        for _ in range(64):
            f.write(rnd.randbytes(1 << 20))
PY
files=$(find "$src" -type f | wc -l)
bytes=$(du -sb "$src" | cut -f1)
echo "tree: $files files, $bytes bytes, in $work"

sync
t0=$(date +%s.%N)
cp -a "$src" "$work/piso"
(cd "$src" && find . -type f -print0 | xargs -0 sha256sum >/dev/null)
(cd "$work/piso" && find . -type f -print0 | xargs -0 sha256sum >/dev/null)
t1=$(date +%s.%N)
floor=$(echo "$t1 - $t0" | bc)
rm -rf "$work/piso"

change_one_percent() {
  python3 - "$src" "$1" <<'PY'
import os, sys
root, seed = sys.argv[1], int(sys.argv[2])
for i in range(seed, 20000, 100):
    p = os.path.join(root, "pasta%03d" % (i // 100), "arq%05d.dat" % i)
    with open(p, "ab") as f:
        f.write(b"changed")
PY
}

run() {  # label, destination, [password]
  local out
  out=$("$driver" "$src" "$2" ${3:+"$3"})
  printf "%-28s %8ss   (floor %ss)   %s\n" "$1" "${out%% *}" "$floor" "${out#* }"
}

export TAVORI_BACKUP_CONFIG=$work/config
for mode in plain encrypted; do
  dest=$work/destino-$mode
  mkdir -p "$dest"
  pass=""
  [ $mode = encrypted ] && pass="bench password"
  run "$mode: first backup" "$dest" $pass
  run "$mode: no change" "$dest" $pass
  change_one_percent $([ $mode = plain ] && echo 1 || echo 2)
  run "$mode: 1% changed" "$dest" $pass
done
