// The native dialogs the page may open: the folder picker and a message box.
// Neither blocks the main loop.
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "shell/shell.h"

namespace app::shell {

// Opens the folder picker ({titulo, varias}); answers `chamada` with the
// chosen paths, an empty list when cancelled.
void escolher_pastas(Shell& shell, const nlohmann::json& msg, const std::shared_ptr<Chamada>& chamada);

// Shows a non-modal message box ({texto, titulo, tipo: info|aviso|erro}).
void mostrar_mensagem(Shell& shell, const nlohmann::json& msg);

}  // namespace app::shell
