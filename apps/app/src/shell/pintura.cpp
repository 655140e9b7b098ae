/*
 * Probes a folder for render nodes and, finding none, sets a variable in this process's
 * environment, which the child processes it starts later inherit.
 */
#include "shell/pintura.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace app::shell {

bool tem_no_de_render(const char* pasta_dri) {
  std::error_code erro;
  // A missing or unreadable folder sets `erro`, which ends the loop and counts as no render node.
  for (std::filesystem::directory_iterator it(pasta_dri, erro), fim; !erro && it != fim;
       it.increment(erro)) {
    if (it->path().filename().native().starts_with("renderD")) return true;
  }
  return false;
}

void escolher_pintura(const char* pasta_dri) {
  if (std::getenv(VARIAVEL_PINTURA_CPU) != nullptr) return;
  if (!tem_no_de_render(pasta_dri)) setenv(VARIAVEL_PINTURA_CPU, "1", 0);
}

}  // namespace app::shell
