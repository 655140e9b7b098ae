#!/usr/bin/env bash
# Rebuilds the seeds of tests/fuzz/corpus from the test fixtures and the
# engine's own writers:  tests/fuzz/semear.sh <build dir with TAVORI_FUZZ>
set -euo pipefail
aqui=$(cd "$(dirname "$0")" && pwd)
raiz=$(cd "$aqui/../.." && pwd)
build=${1:-$raiz/build-san}
c=$aqui/corpus
f=$raiz/crates/cofre/tests/fixtures
mkdir -p "$c"/{config,plano,estado,conteudo,indice,container,chave,descricao,historico,catalogo}
cp "$f"/config/*.json "$c/config/"
cp "$f/estado.json" "$c/estado/"
cp "$f/conteudo.json" "$c/conteudo/"
cp "$f/chave_guardada.json" "$c/chave/"
cp "$f/tavori-backup.json" "$f/tavori-backup-cripto.json" "$c/descricao/"
cp "$raiz"/crates/nucleo/locales/{en,pt-BR}.ftl "$c/catalogo/" 2>/dev/null || cp "$(ls "$raiz"/crates/nucleo/locales/*.ftl | head -2)" "$c/catalogo/"
python3 - "$f/config/completa.json" "$c/plano" <<'PY'
import json, sys
planos = json.load(open(sys.argv[1]))["planos"]
for i, p in enumerate(planos):
    open(f"{sys.argv[2]}/plano-{i}.json", "w").write(json.dumps(p))
    open(f"{sys.argv[2]}/argumento-{i}.json", "w").write(json.dumps({"plano": p}))
PY
printf 'hello\n' > "$c/container/simples"
cmake --build "$build" --target semear_corpus >/dev/null
"$build/tests/fuzz/semear_corpus" "$c"
