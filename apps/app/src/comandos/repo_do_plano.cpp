/*
 * Opens the existing repository of one plan at one destination: reads the configuration, finds the
 * plan by id, then opens under the configured computer name. The first step that fails ends the
 * chain, and its error comes back as display text.
 */
#include "comandos/repo_do_plano.h"

#include "cofre/erro.h"
#include "nucleo/idioma.h"

namespace app {

std::expected<cofre::Plano, std::string> achar_plano(const cofre::Config& config,
                                                     std::string_view id) {
  for (const auto& p : config.planos)
    if (p.id == id) return p;
  return std::unexpected(nucleo::frase("app-plano-sumiu"));
}

std::expected<cofre::Repo, std::string> abrir_repo_do_plano(std::string_view id,
                                                           std::uint64_t destino,
                                                           const cofre::Contexto& ctx) {
  auto config = cofre::ler_config(ctx);
  if (!config) return std::unexpected(cofre::mostrar_erro(config.error()));
  auto plano = achar_plano(*config, id);
  if (!plano) return std::unexpected(plano.error());
  auto repo = cofre::abrir_repo_existente(config->computador, *plano, destino, ctx);
  if (!repo) {
    // A destination without a backup gets its own phrase; other errors keep their general text.
    if (repo.error().e<cofre::ErroCofre::SemBackupEm>())
      return std::unexpected(nucleo::frase("app-sem-backup-destino"));
    return std::unexpected(cofre::mostrar_erro(repo.error()));
  }
  return std::move(*repo);
}

}  // namespace app
