// Which embedded file answers each request path, and its MIME type.
#include "shell/recursos.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace app::shell {
namespace {

// Pins down how a request path is matched to an embedded file and how its name gives the MIME
// type. The lookup receives a predicate that says which files exist, so a small set stands in for
// the real contents. Paths outside /assets/ end at the start page when nothing matches, while
// those under it yield no file.
TEST(ResolverCaminho, OrdemDeBuscaEAssetsSemRecuo) {
  // Both /painel and /painel.html are present so that the search order shows. std::less<> lets
  // contains take a string_view directly.
  const std::set<std::string, std::less<>> arquivos = {
      "/index.html", "/sobre.html", "/ajuda/index.html", "/assets/index-abc.js", "/assets/logo-1.png",
      "/painel",     "/painel.html"};
  const auto existe = [&](std::string_view c) { return arquivos.contains(c); };
  struct Caso {
    std::string pedido;
    std::optional<std::string> esperado;
  };
  const std::vector<Caso> casos = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/assets/index-abc.js", "/assets/index-abc.js"},
      {"/assets/logo-1.png", "/assets/logo-1.png"},
      {"/sobre", "/sobre.html"},          // path + ".html"
      {"/ajuda", "/ajuda/index.html"},    // path + "/index.html"
      {"/painel", "/painel"},             // the path itself comes first
      {"/planos/novo", "/index.html"},    // a route of the page
      {"planos", "/index.html"},
      {"/assets/index-zzz.js", std::nullopt},  // a missing asset is missing
      {"/assets/", std::nullopt},
      {"/assets/sub/x.css", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(resolver_caminho(c.pedido, existe), c.esperado) << c.pedido;

  // Without a start page nothing falls back.
  const auto vazio = [](std::string_view) { return false; };
  EXPECT_EQ(resolver_caminho("/x", vazio), std::nullopt);
  // Even the root gives nothing here: the start page must itself exist to be returned.
  EXPECT_EQ(resolver_caminho("/", vazio), std::nullopt);
}

// The type follows the extension alone, and a name without a known one gets the generic binary
// type.
TEST(TipoMime, PorExtensao) {
  EXPECT_EQ(tipo_mime("/index.html"), "text/html");
  EXPECT_EQ(tipo_mime("/assets/index-a1.js"), "text/javascript");
  EXPECT_EQ(tipo_mime("/assets/index-a1.css"), "text/css");
  EXPECT_EQ(tipo_mime("/assets/logo-a1.png"), "image/png");
  EXPECT_EQ(tipo_mime("/assets/inter-latin-400.woff2"), "font/woff2");
  EXPECT_EQ(tipo_mime("/assets/inter-latin-400.woff"), "font/woff");
  EXPECT_EQ(tipo_mime("/assets/icone.svg"), "image/svg+xml");
  EXPECT_EQ(tipo_mime("/assets/sem-extensao"), "application/octet-stream");
  // The dot sits in a folder name, so the last segment has no extension and ".js" must not count.
  EXPECT_EQ(tipo_mime("/a.js/b"), "application/octet-stream");
}

}  // namespace
}  // namespace app::shell
