// The plan argument of the shell's commands: the whole argument object, and
// the input as the plan itself.
#include <nlohmann/json.hpp>

#include "cofre/plano_json.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  auto j = nlohmann::json::parse(fuzz::texto(dados, n), nullptr, false);
  if (j.is_discarded()) return 0;
  (void)cofre::ler_argumento_plano("salvar_plano", j);
  (void)cofre::ler_argumento_plano("validar", nlohmann::json{{"plano", j}});
  return 0;
}
