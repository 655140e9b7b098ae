// Starting a helper program: without a shell, its arguments passed as they
// are, what it writes captured. The one way the engine and its tools run
// another program.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "cofre/erro_io.h"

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

}  // namespace cofre::plataforma
