#include "idioma_salvo.h"

#include <fcntl.h>

#include <cerrno>

#include "cofre/arquivo.h"
#include "cofre/config.h"
#include "cofre/descritor.h"
#include "nucleo/idioma.h"
#include "nucleo/utf8.h"

namespace app {

std::optional<std::string> ler_idioma(const cofre::Contexto& ctx) {
  const std::string caminho = cofre::juntar_caminho(cofre::pasta_config(ctx), "idioma.txt");
  const auto conteudo = cofre::ler_arquivo_inteiro(caminho, ctx.sis());
  if (!conteudo || !nucleo::utf8_valido(*conteudo)) return std::nullopt;
  const auto tag = nucleo::aparar_espacos(*conteudo);
  if (tag.empty()) return std::nullopt;
  return std::string(tag);
}

std::string definir_idioma(std::string_view tag, const cofre::Contexto& ctx) {
  cofre::Sistema& s = ctx.sis();
  const std::string codigo(nucleo::usar_idioma(tag));
  if (ler_idioma(ctx) == codigo) return codigo;
  const std::string pasta = cofre::pasta_config(ctx);
  (void)cofre::criar_pastas(pasta, 0700, s);
  const std::string caminho = cofre::juntar_caminho(pasta, "idioma.txt");
  int fd;
  do {
    fd = s.abrir(caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return codigo;
  const cofre::Descritor arquivo(s, fd);
  (void)cofre::escrever_tudo(s, fd, codigo.data(), codigo.size());
  return codigo;
}

}  // namespace app
