/*
 * Maps a request path to an embedded file and a file name to its MIME type. Neither function reads
 * resources: the lookup is passed in as `existe`.
 */
#include "shell/recursos.h"

#include <array>
#include <utility>

namespace app::shell {

// "/planos" is tried as "/planos", "/planos.html", "/planos/index.html" and last "/index.html", so
// a route known only to the page's scripts still loads the page.
std::optional<std::string> resolver_caminho(std::string_view caminho,
                                            const std::function<bool(std::string_view)>& existe) {
  const std::string inicio = "/index.html";
  if (caminho.empty() || caminho == "/") return existe(inicio) ? std::optional(inicio) : std::nullopt;
  std::string c(caminho);
  if (c.front() != '/') c.insert(c.begin(), '/');
  if (existe(c)) return c;
  if (c.starts_with("/assets/")) return std::nullopt;
  for (const char* sufixo : {".html", "/index.html"})
    if (existe(c + sufixo)) return c + sufixo;
  return existe(inicio) ? std::optional(inicio) : std::nullopt;
}

std::string_view tipo_mime(std::string_view caminho) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> tipos = {{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".txt", "text/plain"},
  }};
  const auto ponto = caminho.rfind('.');
  // A slash after the last dot means that the dot is in a folder name: "/v1.2/leia" has no
  // extension. The comparison is case-sensitive, so ".PNG" falls through to octet-stream.
  if (ponto != std::string_view::npos && caminho.find('/', ponto) == std::string_view::npos) {
    const auto ext = caminho.substr(ponto);
    for (const auto& [e, t] : tipos)
      if (e == ext) return t;
  }
  return "application/octet-stream";
}

}  // namespace app::shell
