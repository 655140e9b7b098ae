// config.json as the configuration loader reads it from its folder.
#include <stdlib.h>

#include "cofre/config.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  static const bool pronto = [] {
    ::setenv("TAVORI_BACKUP_CONFIG", fuzz::pasta().c_str(), 1);
    return true;
  }();
  (void)pronto;
  fuzz::gravar(fuzz::pasta() / "config.json", dados, n);
  auto r = cofre::carregar_config();
  (void)r;
  return 0;
}
