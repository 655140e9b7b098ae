// The message catalogue parser.
#include "ftl.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  (void)nucleo::ftl::analisar(fuzz::texto(dados, n));
  return 0;
}
