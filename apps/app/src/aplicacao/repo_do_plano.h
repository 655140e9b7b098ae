// Reaching a plan's stored backup on one of its destinations, for browsing
// and restoring: only ever with the key remembered on this computer.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "cofre/config.h"
#include "cofre/repo.h"
#include "cofre/sistema.h"

namespace app {

// Reads config.json, finds the plan and opens its repository on destination
// `destino` without writing anything: the repository must already exist.
// Fails with one translated text ("app-config-ler", "app-plano-sumiu",
// "erro-destino-inexistente", "erro-destino-ausente", "app-sem-backup-destino",
// "erro-senha-necessaria", or the text of abrir_repo's error).
std::expected<cofre::Repo, std::string> abrir_repo_do_plano(std::string_view id,
                                                           std::uint64_t destino,
                                                           const cofre::Contexto& ctx);

}  // namespace app
