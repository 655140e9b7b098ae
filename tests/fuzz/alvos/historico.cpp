// History lines of a plan, one by one and as a whole file, and the RFC 3339
// times inside them.

#include "cofre/historico.h"
#include "cofre/hora.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  const auto& ctx = fuzz::contexto();
  auto texto = fuzz::texto(dados, n);
  (void)cofre::ler_execucao(texto);
  (void)cofre::ler_rfc3339(texto);
  fuzz::gravar(cofre::caminho_historico("plano", ctx), dados, n);
  (void)cofre::ler_historico("plano", ctx);
  return 0;
}
