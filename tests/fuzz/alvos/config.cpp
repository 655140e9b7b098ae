// config.json as the configuration loader reads it from its folder.

#include "cofre/config.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  const auto& ctx = fuzz::contexto();
  fuzz::gravar(fuzz::pasta() / "config.json", dados, n);
  auto r = cofre::carregar_config(ctx);
  (void)r;
  return 0;
}
