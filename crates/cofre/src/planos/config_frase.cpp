// ler_config lives apart from the rest of the configuration so that only its
// callers pull in the message catalogue.
#include "cofre/config.h"
#include "nucleo/idioma.h"

namespace cofre {

std::expected<Config, std::string> ler_config(const Contexto& ctx) {
  auto c = carregar_config(ctx);
  if (!c) return std::unexpected(nucleo::frase("app-config-ler", {{"erro", c.error().texto()}}));
  return std::move(*c);
}

}  // namespace cofre
