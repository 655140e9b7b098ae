#include "comandos/repo_do_plano.h"

#include <sys/stat.h>

#include "cofre/chaves.h"
#include "cofre/erro.h"
#include "nucleo/idioma.h"

namespace app {

std::expected<cofre::Plano, std::string> achar_plano(const cofre::Config& config,
                                                     std::string_view id) {
  for (const auto& p : config.planos)
    if (p.id == id) return p;
  return std::unexpected(nucleo::frase("app-plano-sumiu"));
}

bool descricao_existe(const std::filesystem::path& repo) {
  struct stat st {};
  return ::stat((repo / "tavori-backup.json").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::expected<cofre::Repo, std::string> abrir_repo_do_plano(std::string_view id,
                                                           std::uint64_t destino,
                                                           const cofre::Contexto& ctx) {
  auto config = cofre::ler_config();
  if (!config) return std::unexpected(config.error());
  auto plano = achar_plano(*config, id);
  if (!plano) return std::unexpected(plano.error());
  if (destino >= plano->destinos.size())
    return std::unexpected(nucleo::frase("erro-destino-inexistente"));
  const std::string& pasta = plano->destinos[destino].caminho;
  struct stat st {};
  if (pasta.empty() || ::stat(pasta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return std::unexpected(cofre::mostrar_erro(cofre::ErroCofre::DestinoAusente{pasta}));
  const auto repo = cofre::caminho_repo(pasta, config->computador, plano->id);
  if (!descricao_existe(repo)) return std::unexpected(nucleo::frase("app-sem-backup-destino"));
  cofre::Acesso acesso{cofre::Acesso::Nenhum{}};
  if (plano->criptografado) {
    auto guardada = cofre::carregar_chave_guardada(plano->id, ctx);
    if (!guardada) return std::unexpected(cofre::mostrar_erro(cofre::ErroCofre::SenhaNecessaria{}));
    acesso.valor = cofre::Acesso::Guardada{std::move(*guardada)};
  }
  auto aberto = cofre::abrir_repo(repo, acesso);
  if (!aberto) return std::unexpected(cofre::mostrar_erro(aberto.error()));
  return std::move(*aberto);
}

}  // namespace app
