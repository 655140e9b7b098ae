/*
 * Picks one of three modes from the command line and runs it to an exit status. A scheduled run
 * and a removal never open the window; only window mode calls the supplied abrir_janela.
 */
#include "entrada.h"

#include <algorithm>
#include <cstdio>

#include "agendado.h"
#include "cofre/config.h"
#include "config_inicial.h"
#include "idioma_salvo.h"
#include "nucleo/idioma.h"
#include "cofre/agenda.h"

namespace app {

Modo escolher_modo(std::span<const std::string> argumentos) {
  if (auto it = std::ranges::find(argumentos, "--agendado"); it != argumentos.end()) {
    // The next argument is taken as the id whatever it looks like: "--agendado --desinstalar"
    // gives the id "--desinstalar", not removal mode.
    auto seguinte = std::next(it);
    return ModoAgendado{seguinte != argumentos.end() ? *seguinte : std::string()};
  }
  if (std::ranges::find(argumentos, "--desinstalar") != argumentos.end()) return ModoRemocao{};
  return ModoJanela{};
}

std::string_view preparar_idioma(const cofre::Contexto& ctx) {
  // A saved choice wins over the environment and the system language.
  const auto salvo = ler_idioma(ctx);
  return nucleo::usar_idioma(salvo ? std::string_view(*salvo) : nucleo::idioma_do_sistema());
}

int desinstalar(const Desagendador& desagendar, const cofre::Contexto& ctx) {
  // A missing config.json loads as no plans; nothing is written here.
  auto config = cofre::carregar_config(ctx);
  // An unreadable configuration gives no plan ids to act on, yet removal still reports success.
  if (!config) return 0;
  // Every plan gets its attempt: one failure must not keep a task alive.
  for (const auto& plano : config->planos) (void)desagendar(plano.id);
  return 0;
}

int desinstalar(const cofre::Contexto& ctx) {
  return desinstalar([&](std::string_view id) { return cofre::desagendar(id, ctx); }, ctx);
}

int iniciar_janela(const AbrirJanela& abrir, const cofre::Contexto& ctx) {
  // Language and configuration are settled first, so both steps are complete before the window is
  // built.
  preparar_idioma(ctx);
  escrever_config_inicial(ctx);
  if (auto aberta = abrir(ctx); !aberta) {
    // The precision argument bounds the print by the view's length, since a string_view carries no
    // terminator guarantee.
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(MENSAGEM_SEM_JANELA.size()),
                 MENSAGEM_SEM_JANELA.data(), aberta.error().c_str());
    return STATUS_SEM_JANELA;
  }
  return 0;
}

int executar_entrada(std::span<const std::string> argumentos, const AbrirJanela& abrir_janela,
                     const cofre::Contexto& ctx) {
  const Modo modo = escolher_modo(argumentos);
  if (const auto* agendado = std::get_if<ModoAgendado>(&modo))
    return rodar_agendado(agendado->id, ctx);
  if (std::holds_alternative<ModoRemocao>(modo)) return desinstalar(ctx);
  return iniciar_janela(abrir_janela, ctx);
}

}  // namespace app
