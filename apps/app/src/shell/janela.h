// The window application on GTK 3 + WebKitGTK: one undecorated window whose
// web view shows the embedded page and carries its commands to the
// dispatcher.
#pragma once

#include <expected>
#include <string>

#include "cofre/sistema.h"

namespace app::shell {

// Builds the main window, whose commands work on `ctx` (the process's one
// context, which outlives the window), and runs the event loop until it
// closes; the process then ends at once with status 0, taking any running
// job with it. Returns only when the window cannot be built, with the reason.
std::expected<void, std::string> abrir_janela(const cofre::Contexto& ctx);

}  // namespace app::shell
