// Process entry. The window and the scheduled and removal modes come later;
// for now the program sets its language and says what it is.
#include <cstdio>
#include <string>

#include "nucleo/idioma.h"

int main() {
  const std::string_view idioma = nucleo::usar_idioma(nucleo::idioma_do_sistema());
  std::printf("Tavori Backup %s (%.*s): the window is not built yet.\n", TAVORI_VERSAO,
              static_cast<int>(idioma.size()), idioma.data());
  return 0;
}
