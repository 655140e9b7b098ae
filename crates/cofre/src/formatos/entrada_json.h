// JSON form of Entrada and of the state map, shared by estado.json and the
// index's "arquivos".
#pragma once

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

}  // namespace cofre
