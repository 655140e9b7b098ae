// Showing a folder in the desktop's file manager: the desktop's opener
// ("xdg-open", else "gio open") started without a shell on a file URI, and
// not waited for.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "cofre/erro_io.h"
#include "cofre/sistema.h"

namespace app {

// "file://" + the absolute path with every byte outside the unreserved
// characters and "/" percent-encoded.
std::string uri_de_arquivo(std::string_view caminho);

// Starts the opener on `pasta` (an absolute path) and returns once it runs.
// Fails with the system's error when no opener is found on PATH or it
// cannot be started; what the opener then does is not observed. PATH and the
// candidates are read through `s`.
std::expected<void, cofre::ErroIo> abrir_no_explorer(const std::string& pasta,
                                                     cofre::Sistema& s);

}  // namespace app
