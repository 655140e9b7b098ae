/*
 * Keeps the chosen language in idioma.txt inside the configuration folder. Reading treats a
 * missing, unreadable, non-UTF-8 or blank file as no choice, while saving is best effort: the
 * language in use changes even if the write fails.
 */
#include "idioma_salvo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cofre/arquivo.h"
#include "cofre/config.h"
#include "cofre/json.h"
#include "cofre/texto.h"
#include "nucleo/idioma.h"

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

std::string definir_idioma(std::string_view tag) {
  const std::string codigo(nucleo::usar_idioma(tag));
  // Compares the code actually adopted, not the requested tag, and leaves an already matching file
  // untouched.
  if (ler_idioma() == codigo) return codigo;
  const std::string pasta = cofre::pasta_config();
  (void)cofre::criar_pastas(pasta, 0700);
  const std::string caminho = cofre::juntar_caminho(pasta, "idioma.txt");
  int fd;
  do {
    // O_NOFOLLOW makes the open fail if idioma.txt is a symbolic link, so the link's target is not
    // truncated.
    fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return codigo;
  std::string_view resto = codigo;
  while (!resto.empty()) {
    // A write may take only part of the text, so the loop continues with the rest.
    const ssize_t n = ::write(fd, resto.data(), resto.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    resto.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
  return codigo;
}

}  // namespace app
