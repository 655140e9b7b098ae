// A plan's remembered key file.
#include <stdlib.h>

#include "cofre/chaves.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  static const bool pronto = [] {
    ::setenv("TAVORI_BACKUP_CONFIG", fuzz::pasta().c_str(), 1);
    return true;
  }();
  (void)pronto;
  fuzz::gravar(cofre::caminho_chave("plano"), dados, n);
  (void)cofre::carregar_chave_guardada("plano");
  return 0;
}
