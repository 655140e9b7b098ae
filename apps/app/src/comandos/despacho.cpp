// The command dispatcher. Only `sobre` so far; the rest of the command table
// follows.
#include "comandos/despacho.h"

#include "cofre/config.h"

namespace app {
namespace {

class DespachanteReal final : public Despachante {
 public:
  explicit DespachanteReal(SaidaEventos& eventos) : eventos_(eventos) {}

  bool despachar_comando(std::string_view nome, const nlohmann::json& /*args*/,
                         Responder responder) override {
    if (nome == "sobre") {
      auto config = cofre::ler_config();
      if (!config) {
        responder({false, config.error()});
        return true;
      }
      nlohmann::ordered_json sobre;
      sobre["versao"] = TAVORI_VERSAO;
      sobre["computador"] = config->computador;
      sobre["agenda_automatica"] = true;
      sobre["pasta_config"] = cofre::pasta_config();
      responder({true, sobre.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
      return true;
    }
    return false;
  }

 private:
  [[maybe_unused]] SaidaEventos& eventos_;
};

}  // namespace

std::unique_ptr<Despachante> criar_despachante(SaidaEventos& eventos) {
  return std::make_unique<DespachanteReal>(eventos);
}

}  // namespace app
