// The process helpers of the engine: running a program (public, in
// cofre/processo.h), the executable's folder and private files.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "cofre/erro_io.h"
#include "cofre/processo.h"
#include "cofre/sistema.h"

namespace cofre::plataforma {

// The folder of the running executable (from /proc/self/exe), or empty.
std::filesystem::path pasta_do_executavel();

// A folder only this user can enter, for short-lived private files:
// $XDG_RUNTIME_DIR when it is an absolute directory of ours closed to others,
// else "tavori-backup-<uid>" under the temporary folder ($TMPDIR or /tmp),
// created with mode 0700 and checked to be ours, a real directory and closed
// to others.
std::expected<std::filesystem::path, ErroIo> pasta_privada(Sistema& sistema);

// Writes `bytes` to `caminho`, creating it with mode 0600 or truncating it;
// never follows a symbolic link at the last component.
std::expected<void, ErroIo> gravar_arquivo_privado(const std::filesystem::path& caminho,
                                                   std::string_view bytes,
                                                   Sistema& sistema);

}  // namespace cofre::plataforma
