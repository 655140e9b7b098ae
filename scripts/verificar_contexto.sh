#!/usr/bin/env bash
# Fails when a header gives a Contexto or Sistema parameter a default
# argument, or when contexto_padrao comes back: a caller that forgets its
# context must not fall silently onto the real system. Prints file:line for
# each offence.
set -euo pipefail
raiz="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$raiz"
pastas=()
for p in crates apps tools tests bench; do [ -d "$p" ] && pastas+=("$p"); done
status=0

# Comments and literals are blanked first (lines kept), then each '=' inside
# a parameter list is checked against the text of its own parameter.
# shellcheck disable=SC2016
programa='
function verificar(texto, arquivo,    n, i, c, d, linha, prof, quadro, inicio, seg, proximo, anterior, achou) {
  # Blank comments, strings and character literals, keeping newlines.
  n = length(texto); saida = ""; i = 1
  while (i <= n) {
    c = substr(texto, i, 1); d = substr(texto, i + 1, 1)
    if (c == "/" && d == "/") {
      while (i <= n && substr(texto, i, 1) != "\n") { saida = saida " "; i++ }
      continue
    }
    if (c == "/" && d == "*") {
      saida = saida "  "; i += 2
      while (i <= n && !(substr(texto, i, 1) == "*" && substr(texto, i + 1, 1) == "/")) {
        saida = saida (substr(texto, i, 1) == "\n" ? "\n" : " "); i++
      }
      saida = saida "  "; i += 2
      continue
    }
    if (c == "\"" || c == "\x27") {
      saida = saida " "; i++
      while (i <= n && substr(texto, i, 1) != c) {
        if (substr(texto, i, 1) == "\\") { saida = saida " "; i++ }
        saida = saida (substr(texto, i, 1) == "\n" ? "\n" : " "); i++
      }
      saida = saida " "; i++
      continue
    }
    saida = saida c; i++
  }
  texto = saida; n = length(texto)
  linha = 1; prof = 0; quadro = 0; achou = 0
  for (i = 1; i <= n; i++) {
    c = substr(texto, i, 1)
    if (c == "\n") { linha++; continue }
    if (c == "{") { guardada[++quadro] = prof; prof = 0; continue }
    if (c == "}") { if (quadro > 0) prof = guardada[quadro--]; continue }
    if (c == "(") { inicio[quadro "," ++prof] = i + 1; continue }
    if (c == ")") { if (prof > 0) prof--; continue }
    if (prof == 0) continue
    if (c == ",") { inicio[quadro "," prof] = i + 1; continue }
    if (c != "=") continue
    proximo = substr(texto, i + 1, 1); anterior = substr(texto, i - 1, 1)
    if (proximo == "=" || anterior ~ /[=!<>+*\/%&|^-]/) continue
    seg = substr(texto, inicio[quadro "," prof], i - inicio[quadro "," prof])
    gsub(/[ \t\n]+/, " ", seg); sub(/^ /, "", seg); sub(/ $/, "", seg)
    if (seg ~ /^(const )?(::)?(cofre::)?(Contexto|Sistema)( const)?( ?[&*]+)? ?(const )?[A-Za-z_0-9]*$/) {
      printf "%s:%d: default argument of type Contexto/Sistema: %s = ...\n", arquivo, linha, seg
      achou = 1
    }
  }
  return achou
}
FNR == 1 && NR > 1 { if (verificar(conteudo, nome)) ruim = 1; conteudo = "" }
FNR == 1 { nome = FILENAME }
{ conteudo = conteudo $0 "\n" }
END { if (NR > 0 && verificar(conteudo, nome)) ruim = 1; exit ruim }
'
mapfile -d "" cabecalhos < <(find "${pastas[@]}" -type f \( -name "*.h" -o -name "*.hpp" \) \
  -not -path "*/node_modules/*" -print0 | sort -z)
if ((${#cabecalhos[@]})); then
  awk "$programa" "${cabecalhos[@]}" || status=1
fi

# The fallback itself must stay gone, in headers and sources alike.
if grep -rnw --include="*.h" --include="*.hpp" --include="*.cpp" --include="*.cc" \
     contexto_padrao "${pastas[@]}"; then
  echo "contexto_padrao must not exist: build a Contexto where the program starts and hand it down" >&2
  status=1
fi
exit "$status"
