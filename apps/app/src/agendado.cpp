#include "agendado.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <vector>

#include "cofre/config.h"
#include "cofre/diario.h"
#include "cofre/erro.h"
#include "cofre/volume.h"
#include "aplicacao/fluxos.h"
#include "entrada.h"
#include "notificacao.h"
#include "nucleo/idioma.h"
#include "cofre/agenda.h"

namespace app {

namespace {

// Whether any destination is there by the backup run's own rule: an
// existing folder (links followed) that is not the empty mount point of a
// disk that is not connected. Bounded in time, for a dead network mount.
bool algum_destino_presente(const cofre::Plano& plano, cofre::Sistema& sistema) {
  std::vector<std::filesystem::path> caminhos;
  for (const auto& d : plano.destinos) caminhos.emplace_back(d.caminho);
  return std::ranges::any_of(cofre::consultar_destinos(caminhos, sistema),
                             &cofre::ConsultaDestino::presente);
}

}  // namespace

const cofre::ResultadoDestino* achar_falha_relevante(
    std::span<const cofre::ResultadoDestino> resultados, std::size_t& posicao) {
  while (posicao < resultados.size()) {
    const auto& r = resultados[posicao++];
    if (r.ok) continue;
    // A destination skipped because another run held it is not a failure.
    if (!r.erro || !r.erro->e<cofre::ErroCofre::EmAndamento>()) return &r;
  }
  return nullptr;
}

int rodar_agendado(std::string_view id, const cofre::Contexto& ctx) {
  // The notifications speak the language the user last chose in the window.
  preparar_idioma(ctx);

  // No id names no plan and no task of its own ("" would be made "backup").
  if (id.empty()) return AGENDADO_SEM_PLANO;
  auto config = cofre::ler_config(ctx);
  if (!config) return AGENDADO_SEM_PLANO;

  auto achado = achar_plano(*config, id);
  if (!achado) {
    // The plan was removed but its task stayed: the task removes itself,
    // unless its name is also a remaining plan's (ids made safe alike).
    if (std::ranges::none_of(config->planos,
                             [&](const cofre::Plano& p) { return mesmo_nome_seguro(p.id, id); }))
      (void)cofre::desagendar(id, ctx);
    return AGENDADO_SEM_PLANO;
  }
  const cofre::Plano plano = std::move(*achado);

  if (!algum_destino_presente(plano, ctx.sis())) {
    notificar(nucleo::frase("aviso-sem-destino", {{"plano", plano.nome}}), ctx.sis());
    return AGENDADO_ATENCAO;
  }

  // No listener, silent progress, a cancel flag nothing ever sets.
  cofre::Diario diario;
  cofre::OuvinteProgresso progresso = [](std::uint64_t, const cofre::Andamento&) {};
  const std::atomic<bool> cancelar{false};
  const auto rodada = rodar_plano(*config, plano, diario, progresso, cancelar, ctx);

  if (rodada.teste && std::ranges::any_of(*rodada.teste, [](const cofre::ResultadoTeste& t) {
        return !t.desfecho || !t.desfecho->ok;
      })) {
    // The test tells the user, but never changes the status.
    notificar(nucleo::frase("aviso-teste", {{"plano", plano.nome}}), ctx.sis());
  }

  std::size_t posicao = 0;
  if (const auto* falha = achar_falha_relevante(rodada.resultados, posicao)) {
    notificar(nucleo::frase("aviso-atencao", {{"plano", plano.nome}, {"mensagem", falha->mensagem}}), ctx.sis());
    return AGENDADO_ATENCAO;
  }
  return AGENDADO_OK;
}

}  // namespace app
