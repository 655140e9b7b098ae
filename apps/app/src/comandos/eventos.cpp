#include "comandos/eventos.h"

#include <memory>
#include <utility>
#include <variant>

#include "comandos/escrita.h"

namespace app {

namespace {

// The page may be gone or not listening: a job never fails because of it.
void enviar(SaidaEventos& saida, std::string_view nome, std::string payload) noexcept {
  try {
    saida.emitir(nome, std::move(payload));
  } catch (...) {
  }
}

}  // namespace

Limitador::Limitador(cofre::Sistema& sistema) : sistema_(sistema), ultimo_(sistema.monotonico()) {}

bool Limitador::dispensavel() const {
  const auto agora = sistema_.monotonico();
  if (agora <= ultimo_) return true;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(agora - ultimo_);
  return ms.count() <= 99;
}

void Limitador::marcar() { ultimo_ = sistema_.monotonico(); }

cofre::Diario criar_relator(SaidaEventos& saida) {
  cofre::Diario diario;
  diario.ouvinte = [&saida](const cofre::LinhaDiario& linha) {
    enviar(saida, "diario", json_linha_diario(linha));
  };
  return diario;
}

cofre::OuvinteProgresso emitir_progresso(SaidaEventos& saida, std::string plano,
                                         cofre::Sistema& sistema) {
  // Shared so that copies of the callback keep one reference instant.
  auto limite = std::make_shared<Limitador>(sistema);
  return [&saida, plano = std::move(plano), limite](std::uint64_t destino,
                                                    const cofre::Andamento& andamento) {
    // The report that closes the copy phase (all handled) always goes, or
    // the bar could stop short of its end.
    const auto* copia = std::get_if<cofre::Andamento::Copiando>(&andamento.valor);
    if (copia && copia->feitos != copia->total && limite->dispensavel()) return;
    limite->marcar();
    enviar(saida, "progresso", json_progresso(plano, destino, andamento));
  };
}

cofre::OuvinteRestauro emitir_restauro(SaidaEventos& saida, cofre::Sistema& sistema) {
  auto limite = std::make_shared<Limitador>(sistema);
  return [&saida, limite](const cofre::ProgressoRestauro& p) {
    if (p.feitos != p.total && limite->dispensavel()) return;
    limite->marcar();
    enviar(saida, "restauro", json_progresso_restauro(p));
  };
}

}  // namespace app
