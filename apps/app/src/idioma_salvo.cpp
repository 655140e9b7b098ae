#include "idioma_salvo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cofre/arquivo.h"
#include "cofre/config.h"
#include "cofre/json.h"
#include "cofre/texto.h"

namespace app {

std::optional<std::string> ler_idioma() {
  const std::string caminho = cofre::juntar_caminho(cofre::pasta_config(), "idioma.txt");
  cofre::FonteArquivo fonte(caminho);
  if (!fonte.aberto()) return std::nullopt;
  std::string conteudo;
  char buf[8192];
  for (;;) {
    auto n = fonte.ler(buf, sizeof buf);
    if (!n) return std::nullopt;
    if (*n == 0) break;
    conteudo.append(buf, *n);
  }
  if (!cofre::json::utf8_valido(conteudo)) return std::nullopt;
  const auto tag = cofre::aparar_espacos(conteudo);
  if (tag.empty()) return std::nullopt;
  return std::string(tag);
}

}  // namespace app
