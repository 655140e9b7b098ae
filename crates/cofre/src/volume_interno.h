// The bounded queries behind consultar_destinos, with the query itself
// passed in so that tests can make it hang.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "cofre/volume.h"

namespace cofre {

using ConsultaFs = std::function<ConsultaDestino(const std::filesystem::path&)>;

// Runs `consulta` for each path on a detached thread of its own and waits at
// most `limite` in all; a late answer (or a thread that cannot be started)
// gives "absent, space unknown".
std::vector<ConsultaDestino> consultar_com_limite(const std::vector<std::filesystem::path>& caminhos,
                                                  std::chrono::milliseconds limite,
                                                  const ConsultaFs& consulta);

// The query itself, unbounded.
ConsultaDestino consultar_agora(const std::filesystem::path& caminho);

}  // namespace cofre
