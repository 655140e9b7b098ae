// Process entry. The window and the scheduled and removal modes come later;
// for now the program sets its language, writes the first configuration and
// says what it is.
#include <cstdio>
#include <string>

#include "config_inicial.h"
#include "idioma_salvo.h"
#include "nucleo/idioma.h"

int main(int argc, char**) {
  // A saved choice wins over the environment and the system language.
  const auto salvo = app::ler_idioma();
  const std::string_view idioma =
      nucleo::usar_idioma(salvo ? std::string_view(*salvo) : nucleo::idioma_do_sistema());
  // Started without arguments: the window start, which writes config.json
  // the first time.
  if (argc <= 1) app::escrever_config_inicial();
  std::printf("Tavori Backup %s (%.*s): the window is not built yet.\n", TAVORI_VERSAO,
              static_cast<int>(idioma.size()), idioma.data());
  return 0;
}
