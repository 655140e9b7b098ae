// Deleting a plan's scheduled task, for the modes of the entry.
//
// cofre/agenda.h and cofre/hora.h (through backup.h) both declare
// cofre::Relogio, so no file may include both; the callers that also run the
// engine reach desagendar through here.
#pragma once

#include <expected>
#include <string_view>

#include "cofre/erro_io.h"

namespace app {

// cofre::desagendar(id): the task gone (or never there), or the tool did not start.
std::expected<void, cofre::ErroIo> apagar_tarefa(std::string_view id);

}  // namespace app
