#include "comandos/abridor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "cofre/processo.h"

namespace app {

namespace {

// The executable `nome` found on PATH.
std::optional<std::string> no_path(cofre::Sistema& s, std::string_view nome) {
  const std::optional<std::string> path = s.variavel("PATH");
  std::string_view resto = path ? std::string_view(*path) : "/usr/bin:/bin";
  while (true) {
    const auto fim = resto.find(':');
    std::string pasta(resto.substr(0, fim));
    if (pasta.empty()) pasta = ".";
    std::string candidato = pasta + "/" + std::string(nome);
    struct stat st {};
    if (s.estado(candidato.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        s.acessar(candidato.c_str(), X_OK) == 0)
      return candidato;
    if (fim == std::string_view::npos) return std::nullopt;
    resto.remove_prefix(fim + 1);
  }
}

}  // namespace

std::string uri_de_arquivo(std::string_view caminho) {
  static const char* HEX = "0123456789ABCDEF";
  std::string r = "file://";
  for (const unsigned char c : caminho) {
    const bool livre = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (livre) {
      r += static_cast<char>(c);
    } else {
      r += '%';
      r += HEX[c >> 4];
      r += HEX[c & 15];
    }
  }
  return r;
}

std::expected<void, cofre::ErroIo> abrir_no_explorer(const std::string& pasta, cofre::Sistema& s) {
  std::vector<std::string> argv;
  if (auto p = no_path(s, "xdg-open")) {
    argv = {*p, uri_de_arquivo(pasta)};
  } else if (auto g = no_path(s, "gio")) {
    argv = {*g, "open", uri_de_arquivo(pasta)};
  } else {
    return std::unexpected(cofre::ErroIo::do_sistema(ENOENT));
  }
  return cofre::plataforma::iniciar_solto(argv);
}

}  // namespace app
