// Serves the embedded page under tavori://app/ and gives the window its icon.
#pragma once

#include "shell/shell.h"

namespace app::shell {

// Registers the tavori:// scheme on `ctx`, answered from `recursos`, which
// must outlive the context.
void registrar_servidor(WebKitWebContext* ctx, GResource* recursos);

// The window icon: the page's logo (assets/logo-*.png).
void definir_icone(GtkWindow* janela, GResource* recursos);

}  // namespace app::shell
