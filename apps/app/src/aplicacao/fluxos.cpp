#include "aplicacao/fluxos.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "cofre/agenda.h"
#include "cofre/chaves.h"
#include "cofre/cripto.h"
#include "cofre/erro.h"
#include "cofre/historico.h"
#include "cofre/hora.h"
#include "cofre/nome_seguro.h"
#include "cofre/repo.h"
#include "cofre/validacao.h"
#include "nucleo/idioma.h"

namespace app {

namespace {

// The repository of the plan on the first destination that already holds
// one, opened with the password; none when no destination holds one.
std::expected<std::optional<cofre::Repo>, std::string> abrir_com_senha(
    const cofre::Config& config, const cofre::Plano& plano, std::string_view senha,
    const cofre::Contexto& ctx) {
  for (const auto& d : plano.destinos) {
    const auto repo = cofre::caminho_repo(d.caminho, config.computador, plano.id);
    if (!cofre::descricao_existe(repo, ctx.sis())) continue;
    auto aberto =
        cofre::abrir_repo(repo, cofre::Acesso{cofre::Acesso::Senha{std::string(senha)}}, ctx);
    if (!aberto) return std::unexpected(cofre::mostrar_erro(aberto.error()));
    return std::optional<cofre::Repo>(std::move(*aberto));
  }
  return std::optional<cofre::Repo>();
}

}  // namespace

std::expected<cofre::Plano, std::string> achar_plano(const cofre::Config& config,
                                                     std::string_view id) {
  for (const auto& p : config.planos)
    if (p.id == id) return p;
  return std::unexpected(nucleo::frase("app-plano-sumiu"));
}

bool mesmo_nome_seguro(std::string_view id, std::string_view outro) {
  return cofre::nome_seguro(id) == cofre::nome_seguro(outro);
}

std::expected<PlanoCarregado, std::string> carregar_plano(std::string_view id,
                                                          const cofre::Contexto& ctx) {
  auto config = cofre::ler_config(ctx);
  if (!config) return std::unexpected(cofre::mostrar_erro(config.error()));
  auto plano = achar_plano(*config, id);
  if (!plano) return std::unexpected(std::move(plano.error()));
  return PlanoCarregado{std::move(*config), std::move(*plano)};
}

std::expected<PlanoGravado, std::string> salvar_plano(cofre::Plano plano,
                                                      const std::optional<std::string>& senha,
                                                      const std::filesystem::path& executavel,
                                                      const cofre::Contexto& ctx) {
  // The whole load, change and save holds the lock, so a plan saved by
  // another command meanwhile is not lost; without it nothing is changed.
  auto trava = cofre::travar_config(ctx);
  if (!trava)
    return std::unexpected(nucleo::frase("app-config-salvar", {{"erro", trava.error().texto()}}));
  auto config = cofre::ler_config(ctx);
  if (!config) return std::unexpected(cofre::mostrar_erro(config.error()));
  const auto& planos = config->planos;

  const bool novo = plano.id.empty();
  if (novo) {
    // The smallest free "plano-N" whose folders no other plan uses either.
    for (std::uint64_t n = 1;; ++n) {
      const std::string id = "plano-" + std::to_string(n);
      if (std::ranges::none_of(planos, [&](const cofre::Plano& p) {
            return p.id == id || mesmo_nome_seguro(p.id, id);
          })) {
        plano.id = id;
        break;
      }
    }
    plano.criado = cofre::rfc3339_local(ctx.sis().agora(), ctx.sis());
  }
  // Two ids with one safe name would share a repository folder, key and
  // task, and each plan's runs would drop the other's copies.
  for (const auto& p : planos) {
    if (p.id != plano.id && mesmo_nome_seguro(p.id, plano.id))
      return std::unexpected(nucleo::frase("app-id-repetido", {{"plano", p.nome}}));
  }

  const auto problemas = cofre::validar_plano(plano);
  if (!problemas.empty()) {
    std::string texto;
    for (const auto& t : problemas) texto += (texto.empty() ? "" : " ") + t;
    return std::unexpected(texto);
  }

  // A key left behind by an earlier plan of this id is not this plan's.
  if (novo) cofre::esquecer_chave(plano.id, ctx);
  if (plano.criptografado && !cofre::carregar_chave_guardada(plano.id, ctx)) {
    if (!senha || senha->empty()) return std::unexpected(nucleo::frase("app-crie-senha"));
    std::optional<cofre::ChaveGuardada> chave;
    auto existente = abrir_com_senha(*config, plano, *senha, ctx);
    if (!existente) return std::unexpected(std::move(existente.error()));
    if (*existente) {
      if (!(*existente)->info.cripto)
        return std::unexpected(nucleo::frase("app-destino-sem-cripto"));
      chave = cofre::ChaveGuardada{*(*existente)->info.cripto, *(*existente)->chave};
    } else {
      auto nova = cofre::criar_cripto(*senha, ctx.sis());
      if (!nova) return std::unexpected(nova.error().texto());
      chave = std::move(*nova);
    }
    if (auto r = cofre::salvar_chave(plano.id, chave->info, chave->chave, ctx); !r)
      return std::unexpected(nucleo::frase("app-chave-guardar", {{"erro", r.error().texto()}}));
  }

  auto lugar = std::ranges::find(config->planos, plano.id, &cofre::Plano::id);
  if (lugar != config->planos.end()) *lugar = plano;
  else config->planos.push_back(plano);
  if (auto r = cofre::salvar_config(*config, ctx); !r)
    return std::unexpected(nucleo::frase("app-config-salvar", {{"erro", r.error().texto()}}));

  PlanoGravado gravado{std::move(plano), {}};
  if (auto r = cofre::agendar(executavel, gravado.plano, ctx);
      !r && r.error().tipo != cofre::TipoErroIo::NaoSuportado) {
    gravado.avisos.push_back(nucleo::frase("app-agenda-falhou", {{"erro", r.error().texto()}}));
  }
  return gravado;
}

std::expected<void, std::string> remover_plano(std::string_view id, const cofre::Contexto& ctx) {
  bool partilhado = false;
  {
    // Held from the load to the save, as when saving a plan; the save's own
    // lock is another file's, so a failure here would not show there.
    auto trava = cofre::travar_config(ctx);
    if (!trava) return std::unexpected(trava.error().texto());
    auto config = cofre::ler_config(ctx);
    if (!config) return std::unexpected(cofre::mostrar_erro(config.error()));
    std::erase_if(config->planos, [&](const cofre::Plano& p) { return p.id == id; });
    if (auto r = cofre::salvar_config(*config, ctx); !r) return std::unexpected(r.error().texto());
    // The task, key and history are named by the id's safe name: another
    // plan whose id has the same one still owns them.
    partilhado = std::ranges::any_of(
        config->planos, [&](const cofre::Plano& p) { return mesmo_nome_seguro(p.id, id); });
  }
  if (!partilhado) {
    (void)cofre::desagendar(id, ctx);
    cofre::esquecer_chave(id, ctx);
    cofre::remover_historico(id, ctx);
  }
  return {};
}

std::expected<void, std::string> conferir_senha(std::string_view id, std::string_view senha,
                                                const cofre::Contexto& ctx) {
  auto achado = carregar_plano(id, ctx);
  if (!achado) return std::unexpected(std::move(achado.error()));
  const cofre::Plano& plano = achado->plano;
  auto aberto = abrir_com_senha(achado->config, plano, senha, ctx);
  if (!aberto) return std::unexpected(std::move(aberto.error()));
  if (!*aberto) return std::unexpected(nucleo::frase("app-conecte-destino"));
  const cofre::Repo& repo = **aberto;
  if (!repo.info.cripto) return std::unexpected(nucleo::frase("app-nao-cripto"));
  if (auto r = cofre::salvar_chave(plano.id, *repo.info.cripto, *repo.chave, ctx); !r)
    return std::unexpected(r.error().texto());
  return {};
}

Rodada rodar_plano(const cofre::Config& config, const cofre::Plano& plano, cofre::Diario& diario,
                   cofre::OuvinteProgresso& progresso, const std::atomic<bool>& cancelar,
                   const cofre::Contexto& ctx) {
  Rodada r;
  r.resultados = cofre::executar_plano(config, plano, diario, progresso, cancelar, ctx);
  if (plano.teste_automatico && std::ranges::any_of(r.resultados, &cofre::ResultadoDestino::ok) &&
      cofre::teste_devido(plano.id, ctx)) {
    r.teste = cofre::executar_teste(config, plano, diario, ctx);
  }
  return r;
}

}  // namespace app
