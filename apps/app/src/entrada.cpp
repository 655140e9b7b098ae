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
    auto seguinte = std::next(it);
    return ModoAgendado{seguinte != argumentos.end() ? *seguinte : std::string()};
  }
  if (std::ranges::find(argumentos, "--desinstalar") != argumentos.end()) return ModoRemocao{};
  return ModoJanela{};
}

std::string_view preparar_idioma() {
  // A saved choice wins over the environment and the system language.
  const auto salvo = ler_idioma();
  return nucleo::usar_idioma(salvo ? std::string_view(*salvo) : nucleo::idioma_do_sistema());
}

int desinstalar(const Desagendador& desagendar) {
  // A missing config.json loads as no plans; nothing is written here.
  auto config = cofre::carregar_config();
  if (!config) return 0;
  // Every plan gets its attempt: one failure must not keep a task alive.
  for (const auto& plano : config->planos) (void)desagendar(plano.id);
  return 0;
}

int desinstalar() {
  return desinstalar([](std::string_view id) { return cofre::desagendar(id); });
}

int iniciar_janela(const AbrirJanela& abrir) {
  preparar_idioma();
  escrever_config_inicial();
  if (auto aberta = abrir(); !aberta) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(MENSAGEM_SEM_JANELA.size()),
                 MENSAGEM_SEM_JANELA.data(), aberta.error().c_str());
    return STATUS_SEM_JANELA;
  }
  return 0;
}

int executar_entrada(std::span<const std::string> argumentos, const AbrirJanela& abrir_janela) {
  const Modo modo = escolher_modo(argumentos);
  if (const auto* agendado = std::get_if<ModoAgendado>(&modo)) return rodar_agendado(agendado->id);
  if (std::holds_alternative<ModoRemocao>(modo)) return desinstalar();
  return iniciar_janela(abrir_janela);
}

}  // namespace app
