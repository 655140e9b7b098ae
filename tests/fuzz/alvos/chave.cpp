// A plan's remembered key file.

#include "cofre/chaves.h"
#include "fuzz_util.h"

// Stores the input where the loader looks for this plan's key, then loads it, ignoring the result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  const auto& ctx = fuzz::contexto();
  fuzz::gravar(cofre::caminho_chave("plano", ctx), dados, n);
  (void)cofre::carregar_chave_guardada("plano", ctx);
  return 0;
}
