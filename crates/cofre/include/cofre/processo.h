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

// Starts `argv` (argv[0] a path to the program) in a session of its own with
// standard input from /dev/null, and returns once it runs, without waiting
// for it: a child starts it as a grandchild and ends at once, so nothing is
// left to wait for. Fails with the system's error when it cannot be started
// (a failed exec comes back through a pipe).
std::expected<void, ErroIo> iniciar_solto(const std::vector<std::string>& argv);

}  // namespace cofre::plataforma
