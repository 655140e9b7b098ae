// What the page's title bar and edges ask of the frameless window: minimise,
// maximise or restore, close, and move or resize drags.
#pragma once

#include <nlohmann/json.hpp>

#include "shell/shell.h"

namespace app::shell {

// Carries out one window action of the page ({acao, borda}).
void acao_janela(Shell& shell, const nlohmann::json& msg);

// Keeps the view's last button press: a drag needs it.
void seguir_cliques(Shell& shell, WebKitWebView* vista);

// Tells the page (event `janela`, {"maximizada": bool}) each time the window
// is maximised or restored: the page drops its resize edges meanwhile.
void seguir_estado(Shell& shell);
// The same event with the current state, for a page that has just loaded.
void contar_estado(Shell& shell);

}  // namespace app::shell
