// What exists only while the end-to-end harness drives the program
// (TAVORI_BACKUP_AUTOMACAO=1): WebDriver's control of the web context, and
// commands that let a test hold a long command open on a worker, send a
// burst of events and get an error answer of its choosing. The normal
// command set never sees them.
#pragma once

#include "shell/shell.h"

namespace app::shell {

// The environment variable the harness sets; nothing else enables automation.
inline constexpr const char* VARIAVEL_AUTOMACAO = "TAVORI_BACKUP_AUTOMACAO";
bool automacao_pedida();

// Call only when automacao_pedida(), on the main thread, after the context and
// the dispatcher exist and before the view: lets a WebDriver session drive
// `shell.contexto` with the program's view, and puts the test commands in
// front of `shell.despachante`.
void preparar_automacao(Shell& shell);

}  // namespace app::shell
