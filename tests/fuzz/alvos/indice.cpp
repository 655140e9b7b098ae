// A run index (gzip of JSON) as the restore and browsing read it.
#include "formatos/indice.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  fuzz::gravar(fuzz::pasta() / "indices" / "2030-01-01T00-00-00.json.gz", dados, n);
  (void)cofre::ler_indice(fuzz::pasta(), "2030-01-01T00-00-00", fuzz::contexto());
  return 0;
}
