// The scheduled headless run of one plan, started by the task scheduler with
// "--agendado <id>". Runs on the main thread; one call per process.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "cofre/backup.h"
#include "cofre/sistema.h"

namespace app {

// Exit statuses of a scheduled run.
inline constexpr int AGENDADO_OK = 0;        // backed up, no destination needs attention
inline constexpr int AGENDADO_ATENCAO = 1;   // the user was notified of a backup problem
inline constexpr int AGENDADO_SEM_PLANO = 2; // config unreadable, or no plan with the id

// Sets the language, loads config.json, runs the plan's backup (and the
// automatic restore test when due) and notifies the user of what needs
// attention. An unknown id deletes its own scheduled task. Never throws.
int rodar_agendado(std::string_view id, const cofre::Contexto& ctx);

// From `posicao` on, the next result that failed for a reason other than
// another run holding the repository (the text of "erro-em-andamento" in the
// current language). `posicao` ends after the result returned, or at the end.
// None: nullptr.
const cofre::ResultadoDestino* achar_falha_relevante(
    std::span<const cofre::ResultadoDestino> resultados, std::size_t& posicao);

}  // namespace app
