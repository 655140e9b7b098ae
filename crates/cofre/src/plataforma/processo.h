// Runs a helper program without a shell and captures what it writes.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "cofre/erro_io.h"
#include "cofre/sistema.h"

namespace cofre::plataforma {

struct ResultadoProcesso {
  int codigo_saida = 0;  // exit status; 128 + signal number when killed
  std::string saida;     // standard output
  std::string erro;      // standard error
};

// Starts `programa` (searched on PATH when it holds no "/") with `argumentos`
// (argv[1..]), standard input from /dev/null, and reads standard output and
// standard error together until both end, then waits for it. Fails only when
// the program cannot be started or waited for (or a pipe cannot be made).
std::expected<ResultadoProcesso, ErroIo> executar(const std::filesystem::path& programa,
                                                  const std::vector<std::string>& argumentos);

// The folder of the running executable (from /proc/self/exe), or empty.
std::filesystem::path pasta_do_executavel();

// A folder only this user can enter, for short-lived private files:
// $XDG_RUNTIME_DIR when it is an absolute directory of ours closed to others,
// else "tavori-backup-<uid>" under the temporary folder ($TMPDIR or /tmp),
// created with mode 0700 and checked to be ours, a real directory and closed
// to others.
std::expected<std::filesystem::path, ErroIo> pasta_privada(Sistema& sistema = sistema_real());

// Writes `bytes` to `caminho`, creating it with mode 0600 or truncating it;
// never follows a symbolic link at the last component.
std::expected<void, ErroIo> gravar_arquivo_privado(const std::filesystem::path& caminho,
                                                   std::string_view bytes,
                                                   Sistema& sistema = sistema_real());

}  // namespace cofre::plataforma
