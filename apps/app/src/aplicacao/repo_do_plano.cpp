/*
 * Turns a plan id and a destination number into an opened repository, reading the configuration
 * afresh and reducing each failure to one user text.
 */
#include "aplicacao/repo_do_plano.h"

#include "aplicacao/fluxos.h"
#include "cofre/erro.h"
#include "nucleo/idioma.h"

namespace app {

std::expected<cofre::Repo, std::string> abrir_repo_do_plano(std::string_view id,
                                                           std::uint64_t destino,
                                                           const cofre::Contexto& ctx) {
  auto achado = carregar_plano(id, ctx);
  if (!achado) return std::unexpected(std::move(achado.error()));
  auto repo = cofre::abrir_repo_existente(achado->config.computador, achado->plano, destino, ctx);
  if (!repo) {
    // Only this error gets wording of its own; the others keep the engine's text.
    if (repo.error().e<cofre::ErroCofre::SemBackupEm>())
      return std::unexpected(nucleo::frase("app-sem-backup-destino"));
    return std::unexpected(cofre::mostrar_erro(repo.error()));
  }
  return std::move(*repo);
}

}  // namespace app
