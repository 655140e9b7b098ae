// estado.json of a repository.
#include "cofre/estado.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  // Each input replaces the whole file, so ler_estado never sees earlier bytes.
  fuzz::gravar(fuzz::pasta() / "estado.json", dados, n);
  (void)cofre::ler_estado(fuzz::pasta(), fuzz::contexto());
  return 0;
}
