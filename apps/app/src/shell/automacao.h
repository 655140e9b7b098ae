// Commands that exist only while the end-to-end harness drives the program
// (TAVORI_BACKUP_AUTOMACAO=1): they let a test hold a long command open on a
// worker, send a burst of events and get an error answer of its choosing.
// The normal command set never sees them.
#pragma once

#include <memory>

#include "comandos/despacho.h"

namespace app::shell {

// The environment variable the harness sets; nothing else enables automation.
inline constexpr const char* VARIAVEL_AUTOMACAO = "TAVORI_BACKUP_AUTOMACAO";
bool automacao_pedida();

// `real` with the test commands in front of it. Build it on the main thread:
// the long command reports whether it answered from another thread.
std::unique_ptr<Despachante> envolver_para_testes(std::unique_ptr<Despachante> real,
                                                  SaidaEventos& eventos);

}  // namespace app::shell
