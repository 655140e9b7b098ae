// History lines of a plan, one by one and as a whole file, and the RFC 3339
// times inside them.
#include <stdlib.h>

#include "cofre/historico.h"
#include "cofre/hora.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  static const bool pronto = [] {
    ::setenv("TAVORI_BACKUP_CONFIG", fuzz::pasta().c_str(), 1);
    return true;
  }();
  (void)pronto;
  auto texto = fuzz::texto(dados, n);
  (void)cofre::ler_execucao(texto);
  (void)cofre::ler_rfc3339(texto);
  fuzz::gravar(cofre::caminho_historico("plano"), dados, n);
  (void)cofre::ler_historico("plano");
  return 0;
}
