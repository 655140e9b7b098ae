#!/usr/bin/env bash
# Times Tavori Backup beside the tools a user would pick instead (restic, borg,
# rsync -a) and beside the floor (cp -a of the tree plus a SHA-256 read of
# source and copy), on seeded trees, in one run: the tools take turns within
# every step and every repetition (the order rotates), and the page cache is
# dropped before each timed step but the warm no-change run, so a busy machine
# slows them all alike and the ratios stay fair.
#
#   bench/compare.sh [options]
#     --work DIR          work folder (the disk measured); default $TMPDIR or /var/tmp
#     --trees LIST        misto,minusculo,milhao (default misto,minusculo)
#     --tools LIST        tavori,tavori-enc,restic,borg,rsync,floor (default all)
#     --engine NAME=DIR   a folder holding tavori-backup and compara_auxiliar;
#                         repeat to time several engines side by side
#                         (default build=build/bin)
#     --steps LIST        first,nochange,changed,restore (default all)
#     --reps N            repetitions (default 3)
#     --scale F           multiplies the file counts (0.02 = 2,000 small files)
#     --check full|count  how restores are checked against the source: full
#                         compares every byte (first repetition only; default),
#                         count compares file count and bytes
#     --keep              keep the work folder
#
# Tavori runs as the scheduled task runs it (`tavori-backup --agendado ID`),
# with its configuration, HOME and XDG folders in the work folder; the whole
# restore goes through the engine's restore of a date (compara_auxiliar).
# Not part of CI.
set -euo pipefail
cd "$(dirname "$0")/.."

work_parent=${TMPDIR:-/var/tmp}
trees=misto,minusculo
tools=tavori,tavori-enc,restic,borg,rsync,floor
engines=()
steps=first,nochange,changed,restore
reps=3
scale=1
check=full
keep=0
while [ $# -gt 0 ]; do
  case $1 in
    --work) work_parent=$2; shift 2 ;;
    --trees) trees=$2; shift 2 ;;
    --tools) tools=$2; shift 2 ;;
    --engine) engines+=("$2"); shift 2 ;;
    --steps) steps=$2; shift 2 ;;
    --reps) reps=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --check) check=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,27p' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
[ ${#engines[@]} -gt 0 ] || engines=("build=$PWD/build/bin")

# ---- tools of other products, installed when missing
need=()
for t in ${tools//,/ }; do
  case $t in
    restic) command -v restic >/dev/null || need+=(restic) ;;
    borg) command -v borg >/dev/null || need+=(borgbackup) ;;
    rsync) command -v rsync >/dev/null || need+=(rsync) ;;
  esac
done
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing ${need[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}" >/dev/null
fi

# ---- engines: NAME=DIR, both programs there
declare -A engine_dir=()
engine_names=()
for e in "${engines[@]}"; do
  name=${e%%=*}; dir=${e#*=}
  dir=$(cd "$dir" && pwd)
  for p in tavori-backup compara_auxiliar; do
    [ -x "$dir/$p" ] || { echo "$dir/$p missing (cmake --build build --target $p)" >&2; exit 1; }
  done
  engine_dir[$name]=$dir
  engine_names+=("$name")
done
aux=${engine_dir[${engine_names[0]}]}/compara_auxiliar

# The runs of one step: tavori tools expand to one per engine.
runners=()
for t in ${tools//,/ }; do
  case $t in
    tavori|tavori-enc) for n in "${engine_names[@]}"; do runners+=("$t@$n"); done ;;
    restic|borg|rsync|floor) runners+=("$t") ;;
    *) echo "unknown tool $t" >&2; exit 2 ;;
  esac
done

mkdir -p "$work_parent"
work=$(mktemp -d "$work_parent/tavori-compare-XXXXXX")
if [ $keep = 0 ]; then trap 'rm -rf "$work"' EXIT; fi
results=$work/results.txt
: > "$results"
log=$work/log.txt
echo "work folder $work (log $log)"

drop_note=""
drop_caches() {
  sync
  if ! { echo 3 > /proc/sys/vm/drop_caches; } 2>/dev/null; then
    if [ -z "$drop_note" ]; then
      drop_note="page cache NOT dropped (not permitted): cold figures are warm"
      echo "note: $drop_note"
    fi
  fi
}

# Private folders for every tool's configuration and caches.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_DATA_HOME=$work/home/.local/share XDG_STATE_HOME=$work/home/.local/state
export XDG_RUNTIME_DIR=$work/run TAVORI_BACKUP_CONFIG=$work/config COMPUTERNAME=bench
export TAVORI_BACKUP_IDIOMA=en
export RESTIC_PASSWORD="bench password" RESTIC_CACHE_DIR=$work/home/.cache/restic
export BORG_PASSPHRASE="bench password" BORG_BASE_DIR=$work/home/borg
export BORG_RELOCATED_REPO_ACCESS_IS_OK=yes BORG_UNKNOWN_UNENCRYPTED_REPO_ACCESS_IS_OK=yes
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TAVORI_BACKUP_CONFIG"
chmod 700 "$XDG_RUNTIME_DIR"

src=$work/origem        # the tree every tool backs up
repos=$work/repos       # one folder per runner
target=$work/restaurado # each restore, checked and removed

plan_id() {  # runner -> Tavori plan id
  local t=${1%@*} n=${1#*@}
  if [ "$t" = tavori-enc ]; then echo "bench-$n-cifrado"; else echo "bench-$n"; fi
}

write_config() {
  local first=1 r
  {
    printf '{\n  "formato": 1,\n  "computador": "bench",\n  "planos": [\n'
    for r in "${runners[@]}"; do
      case $r in tavori*) ;; *) continue ;; esac
      [ $first = 1 ] || printf ',\n'
      first=0
      printf '    {"id": "%s", "nome": "%s", "origens": ["%s"], "excluir": [],\n' \
        "$(plan_id "$r")" "$(plan_id "$r")" "$src"
      printf '     "destinos": [{"tipo": "disco", "caminho": "%s", "rotulo": ""}],\n' "$repos/$r"
      printf '     "agenda": {"tipo": "manual"}, "retencao_dias": 30,\n'
      printf '     "criptografado": %s, "teste_automatico": false, "criado": ""}' \
        "$([ "${r%@*}" = tavori-enc ] && echo true || echo false)"
    done
    printf '\n  ],\n  "idioma": ""\n}\n'
  } > "$TAVORI_BACKUP_CONFIG/config.json"
  for r in "${runners[@]}"; do
    if [ "${r%@*}" = tavori-enc ]; then
      "${engine_dir[${r#*@}]}/compara_auxiliar" chave "$(plan_id "$r")" "bench password"
    fi
  done
}

# The newest history entry of a plan, for the log: what the engine says it did.
last_history() {
  local f
  f=$(find "$TAVORI_BACKUP_CONFIG" -path "*historico*" -name "$(plan_id "$1")*" -type f 2>/dev/null | head -1)
  [ -n "$f" ] && tail -c 600 "$f" | tr -d '\n' | sed 's/  */ /g' | tail -c 400
  return 0
}

# The command of one runner for one step, run in the current shell.
#   step: first|nochange|changed|restore ; $2: backup name for borg
act() {
  local r=$1 step=$2 name=$3 t=${1%@*}
  case $t in
    tavori|tavori-enc)
      if [ "$step" = restore ]; then
        "${engine_dir[${r#*@}]}/compara_auxiliar" restaurar "$(plan_id "$r")" "$target"
      else
        "${engine_dir[${r#*@}]}/tavori-backup" --agendado "$(plan_id "$r")"
      fi ;;
    restic)
      if [ "$step" = restore ]; then
        restic -r "$repos/$r" restore latest --target "$target" -q
      else
        restic -r "$repos/$r" backup "$src" -q
      fi ;;
    borg)
      if [ "$step" = restore ]; then
        mkdir -p "$target" && cd "$target" && borg extract "$repos/$r::$name"
      else
        cd "$work" && borg create "$repos/$r::$name" origem
      fi ;;
    rsync)
      if [ "$step" = restore ]; then
        rsync -a "$repos/$r/" "$target/"
      else
        rsync -a --delete "$src/" "$repos/$r/"
      fi ;;
    floor)
      case $step in
        first|restore)
          local from=$src to=$repos/$r
          if [ "$step" = restore ]; then from=$repos/$r; to=$target; fi
          rm -rf "$to"
          cp -a "$from" "$to"
          (cd "$from" && find . -type f -print0 | xargs -0 -r sha256sum >/dev/null)
          (cd "$to" && find . -type f -print0 | xargs -0 -r sha256sum >/dev/null) ;;
        nochange) find "$src" -printf '%s %T@\n' >/dev/null ;;  # the walk alone
        changed) return 0 ;;
      esac ;;
  esac
}

# Where a runner's restore puts the tree.
restored_root() {
  case ${1%@*} in
    tavori|tavori-enc)
      # The engine keeps the source's path below the target.
      if [ -d "$target$src" ]; then echo "$target$src"; else echo "$target/${src##*/}"; fi ;;
    restic) echo "$target$src" ;;
    borg) echo "$target/origem" ;;
    rsync|floor) echo "$target" ;;
  esac
}

# Times one step of one runner; appends "tree step runner rep seconds rss_kb ok".
timed() {
  local tree=$1 step=$2 r=$3 rep=$4 name=$5 t0 t1 rc=0 tf=$work/time.txt
  # Boot-time clock: the wall clock of this machine has been seen to step.
  read -r t0 _ < /proc/uptime
  /usr/bin/time -f '%M' -o "$tf" bash -c "$(declare -f act plan_id); $(declare -p engine_dir src repos target work); act \"\$@\"" \
    _ "$r" "$step" "$name" >> "$log" 2>&1 || rc=$?
  read -r t1 _ < /proc/uptime
  local secs rss
  secs=$(printf '%.2f' "$(echo "$t1 - $t0" | bc)")
  rss=$(tail -1 "$tf")
  [[ $rss =~ ^[0-9]+$ ]] || rss=0
  echo "$tree $step $r $rep $secs $rss $([ $rc = 0 ] && echo ok || echo FAIL$rc)" >> "$results"
  printf '  %-10s %-22s %9.2f s %8d KB%s\n' "$step" "$r" "$secs" "$rss" \
    "$([ $rc = 0 ] || echo "  FAILED ($rc), see $log")"
  if [[ $r == tavori* ]] && [ "$step" != restore ]; then
    echo "history $r $step: $(last_history "$r")" >> "$log"
  fi
}

verify() {  # runner rep tree
  local r=$1 rep=$2 tree=$3 got
  # The floor copied the tree before it changed; it is no backup to check.
  [ "$r" = floor ] && return 0
  got=$(restored_root "$r")
  if [ "$check" = full ] && [ "$rep" = 1 ]; then
    if diff -r -q "$src" "$got" >> "$log" 2>&1; then
      echo "  restore of $r: identical to the source"
    else
      echo "  restore of $r: DIFFERS from the source (see $log)"
      echo "$tree verify $r $rep 0 0 DIFFERS" >> "$results"
    fi
  else
    local a b
    a=$(find "$src" -type f -printf '%s\n' | awk '{n++; s+=$1} END {print n, s}')
    b=$(find "$got" -type f -printf '%s\n' 2>/dev/null | awk '{n++; s+=$1} END {print n, s}')
    if [ "$a" = "$b" ]; then
      echo "  restore of $r: same file count and bytes ($a)"
    else
      echo "  restore of $r: files/bytes $b, source $a: DIFFERS"
      echo "$tree verify $r $rep 0 0 DIFFERS" >> "$results"
    fi
  fi
}

rotate() {  # rep -> runners, rotated by rep
  local n=${#runners[@]} i k=$(( $1 % ${#runners[@]} ))
  for ((i = 0; i < n; i++)); do echo "${runners[$(( (i + k) % n ))]}"; done
}

for tree in ${trees//,/ }; do
  echo "== tree $tree (scale $scale)"
  rm -rf "$src"
  drop_caches
  read -r files bytes < <("$aux" gerar "$src" "$tree" 7 "$scale")
  echo "$tree tree $files $bytes" >> "$results"
  echo "   $files files, $bytes bytes; free: $(df -h --output=avail "$work" | tail -1), inodes free: $(df --output=iavail "$work" | tail -1)"

  for ((rep = 1; rep <= reps; rep++)); do
    echo "-- repetition $rep of $reps"
    rm -rf "$repos" "$target" "$work/home/.cache" "$BORG_BASE_DIR"
    mkdir -p "$repos"
    write_config
    mapfile -t order < <(rotate "$rep")
    for r in "${order[@]}"; do
      case ${r%@*} in
        restic) restic -r "$repos/$r" init -q >> "$log" 2>&1 ;;
        borg) borg init -e repokey-blake2 "$repos/$r" >> "$log" 2>&1 ;;
        tavori|tavori-enc|rsync) mkdir -p "$repos/$r" ;;
      esac
    done

    # The first backup always runs: every later step needs it.
    last=r$rep-1
    for r in "${order[@]}"; do drop_caches; timed "$tree" first "$r" "$rep" "$last"; done
    if [[ ,$steps, == *,nochange,* ]]; then
      for r in "${order[@]}"; do
        drop_caches; timed "$tree" nochange-cold "$r" "$rep" "r$rep-2"
        timed "$tree" nochange-warm "$r" "$rep" "r$rep-3"
      done
      last=r$rep-3
    fi
    if [[ ,$steps, == *,changed,* ]]; then
      echo "  changing the tree: $("$aux" mudar "$src" "$rep") (changed added deleted)"
      for r in "${order[@]}"; do
        [ "$r" = floor ] && continue
        drop_caches; timed "$tree" changed "$r" "$rep" "r$rep-4"
      done
      last=r$rep-4
    fi
    if [[ ,$steps, == *,restore,* ]]; then
      for r in "${order[@]}"; do
        rm -rf "$target"
        drop_caches; timed "$tree" restore "$r" "$rep" "$last"
        verify "$r" "$rep" "$tree"
      done
    fi
    rm -rf "$target"
  done
  rm -rf "$repos" "$src"
done

# ---- summary: medians, rates, ratios, memory
kept=$work_parent/compare-$(date +%Y%m%d-%H%M%S)
cp "$results" "$kept.txt"
cp "$log" "$kept.log"
echo
echo "== results ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg) at the end; ${drop_note:-page cache dropped before each cold step})"
for e in "${engine_names[@]}"; do echo "engine $e: ${engine_dir[$e]}"; done
awk -v runners="${runners[*]}" '
function median(list,   a, n, i, j, t) {
  n = split(list, a, " ")
  for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
  if (n == 0) return -1
  return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
function fmt(x) { return x < 0 ? "-" : (x >= 100 ? sprintf("%.0f", x) : (x >= 10 ? sprintf("%.1f", x) : sprintf("%.2f", x))) }
$2 == "tree" { files[$1] = $3; bytes[$1] = $4; order[++ntrees] = $1; next }
$2 == "verify" { bad[$1 " " $3] = 1; next }
{
  k = $1 " " $2 " " $3
  t[k] = t[k] " " $5
  if ($6 > rss[k]) rss[k] = $6
  if ($6 > peak[$1 " " $3]) peak[$1 " " $3] = $6
  if ($7 != "ok") fail[k] = 1
}
END {
  nr = split(runners, R, " ")
  ns = split("first nochange-cold nochange-warm changed restore", S, " ")
  for (ti = 1; ti <= ntrees; ti++) {
    tr = order[ti]
    printf "\n### %s: %d files, %.2f GB\n\n", tr, files[tr], bytes[tr] / 1e9
    printf "| step |"; for (i = 1; i <= nr; i++) printf " %s |", R[i]; printf "\n|---|"
    for (i = 1; i <= nr; i++) printf "---|"; printf "\n"
    for (si = 1; si <= ns; si++) {
      printf "| %s |", S[si]
      for (i = 1; i <= nr; i++) {
        k = tr " " S[si] " " R[i]
        cell = "-"
        if (k in t) cell = fmt(median(t[k])) " s"
        if (k in fail) cell = cell " FAILED"
        printf " %s |", cell
      }
      printf "\n"
    }
    printf "| peak memory |"
    for (i = 1; i <= nr; i++) {
      note = ""
      if ((tr " " R[i]) in bad) note = " RESTORE DIFFERS"
      printf " %s MB%s |", fmt(peak[tr " " R[i]] / 1024), note
    }
    printf "\n\n| step | runner | median | runs | MB/s | files/s | µs/file | × restic | × rsync | max RSS |\n"
    printf "|---|---|---|---|---|---|---|---|---|---|\n"
    for (si = 1; si <= ns; si++) {
      s = S[si]
      mr = -1; my = -1
      if ((tr " " s " restic") in t) mr = median(t[tr " " s " restic"])
      if ((tr " " s " rsync") in t) my = median(t[tr " " s " rsync"])
      for (i = 1; i <= nr; i++) {
        k = tr " " s " " R[i]
        if (!(k in t)) continue
        m = median(t[k])
        mbs = "-"; fps = "-"; upf = "-"; xr = "-"; xy = "-"
        if (m > 0) {
          if (s == "first" || s == "restore") mbs = fmt(bytes[tr] / 1e6 / m)
          fps = sprintf("%.0f", files[tr] / m)
          upf = sprintf("%.1f", m * 1e6 / files[tr])
        }
        if (mr > 0) xr = sprintf("%.2f", m / mr)
        if (my > 0) xy = sprintf("%.2f", m / my)
        printf "| %s | %s | %s s | %s | %s | %s | %s | %s | %s | %s MB |\n", s, R[i], fmt(m), substr(t[k], 2), mbs, fps, upf, xr, xy, fmt(rss[k] / 1024)
      }
    }
  }
  if (ntrees > 1) {
    printf "\n### time per file, tree beside tree (µs/file, medians)\n\n| runner | step |"
    for (ti = 1; ti <= ntrees; ti++) printf " %s |", order[ti]
    printf "\n|---|---|"; for (ti = 1; ti <= ntrees; ti++) printf "---|"; printf "\n"
    for (i = 1; i <= nr; i++) for (si = 1; si <= 3; si++) {
      printf "| %s | %s |", R[i], S[si]
      for (ti = 1; ti <= ntrees; ti++) {
        k = order[ti] " " S[si] " " R[i]
        cell = "-"
        if (k in t) cell = sprintf("%.1f", median(t[k]) * 1e6 / files[order[ti]])
        printf " %s |", cell
      }
      printf "\n"
    }
  }
}' "$results" | tee "$work/summary.md"
cp "$work/summary.md" "$kept.md"
echo
echo "raw results, summary and log kept in $kept.{txt,md,log}"
