/*
 * Hands out and takes back the single-job marker: ocupar fills it and returns an Ocupacao, whose
 * destruction or overwriting empties it again.
 */
#include "comandos/estado.h"

#include "nucleo/idioma.h"

namespace app {

Ocupacao& Ocupacao::operator=(Ocupacao&& outra) noexcept {
  if (this != &outra) {
    desocupar();
    marcador_ = std::move(outra.marcador_);
  }
  return *this;
}

void Ocupacao::desocupar() {
  // A moved-from claim holds a null pointer, so its destructor leaves the new holder's marker
  // alone.
  if (!marcador_) return;
  {
    std::lock_guard trava(marcador_->trava);
    marcador_->valor.reset();
  }
  marcador_.reset();
}

std::expected<Ocupacao, std::string> ocupar(const Estado& estado, std::string nome) {
  std::lock_guard trava(estado.ocupado->trava);
  if (estado.ocupado->valor) return std::unexpected(nucleo::frase("app-ocupado"));
  estado.ocupado->valor = std::move(nome);
  return Ocupacao(estado.ocupado);
}

std::optional<std::string> ler_ocupado(const Estado& estado) {
  std::lock_guard trava(estado.ocupado->trava);
  return estado.ocupado->valor;
}

}  // namespace app
