// JSON form of Entrada and of the state map, shared by estado.json and the
// index's "arquivos".
#pragma once

#include <cstddef>
#include <string_view>

#include "cofre/estado.h"
#include "cofre/json.h"

namespace cofre {

void escrever_entrada(json::Escritor& e, const Entrada& entrada);
// The map as an object, members in ascending byte order of their keys.
void escrever_mapa_estado(json::Escritor& e, const MapaEstado& mapa);

// An Entrada as an object (the three keys, each once, others skipped) or as
// an array of three values. A repeated map key keeps the later value.
json::Resultado<void> ler_entrada(json::Leitor& l, Entrada& entrada);
json::Resultado<void> ler_mapa_estado(json::Leitor& l, MapaEstado& mapa);

// How the writer lays out one member of a map of entries: the bytes before
// the key (after the "," that precedes every member but the first), after
// it up to the size, between the fields, and after the hash.
struct FormaMembro {
  std::string_view antes_chave, ate_tamanho, ate_modificado, ate_sha256, fim;
};
// Compact, as in an index: "key":{"tamanho":N,"modificado":N,"sha256":"H"}
inline constexpr FormaMembro FORMA_COMPACTA{"\"", "\":{\"tamanho\":", ",\"modificado\":",
                                            ",\"sha256\":\"", "\"}"};
// Pretty, as in estado.json (a member of the top-level object).
inline constexpr FormaMembro FORMA_BONITA{"\n  \"", "\": {\n    \"tamanho\": ",
                                          ",\n    \"modificado\": ",
                                          ",\n    \"sha256\": \"", "\"\n  }"};

// One member laid out exactly as `forma` says, without escapes, numbers too
// long to be sure of their range, or anything but printable ASCII in the
// hash. It reads a member the way the full reader would, at a small part of
// the cost; anything else, or a member cut off by the end of the text at
// hand, is left to the full reader. Gives the bytes taken, 0 for none.
std::size_t membro_simples(std::string_view t, bool primeiro, std::string_view& chave, Entrada& e,
                           const FormaMembro& forma);

}  // namespace cofre
