// What the engine reads from an index beyond the public readers.
#pragma once

#include <filesystem>
#include <string_view>

#include "cofre/estado.h"
#include "cofre/sistema.h"

namespace cofre {

// Whether the index of stamp `data` lists exactly the keys of `estado`, each
// with the same size and SHA-256. Read as a stream against the state, so no
// second map of a million files is built; any fault reading it gives false.
bool indice_nomeia(const std::filesystem::path& repo, std::string_view data,
                   const MapaEstado& estado, const Contexto& ctx);

}  // namespace cofre
