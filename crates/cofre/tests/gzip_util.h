// Index-format gzip members in memory, for tests.
#pragma once

#include <algorithm>
#include <expected>
#include <string>
#include <string_view>

#include "formatos/gzip.h"

namespace cofre::teste {

// `texto` as one gzip member, written the way indices are.
inline std::string gzip(std::string_view texto) {
  std::string saida;
  CompressorGzip c([&](const char* p, std::size_t n) -> std::expected<void, ErroIo> {
    saida.append(p, n);
    return {};
  });
  (void)c.escrever(texto);
  (void)c.terminar();
  return saida;
}

// The text of the member in `gz`, handing the compressed bytes over
// `pedaco` at a time.
inline std::expected<std::string, ErroIo> desgzip(const std::string& gz, std::size_t pedaco = 32768) {
  std::size_t pos = 0;
  DescompressorGzip d([&](char* p, std::size_t n) -> std::expected<std::size_t, ErroIo> {
    n = std::min({n, pedaco, gz.size() - pos});
    gz.copy(p, n, pos);
    pos += n;
    return n;
  });
  std::string texto;
  char buf[4096];
  for (;;) {
    auto r = d.ler(buf, sizeof buf);
    if (!r) return std::unexpected(r.error());
    if (*r == 0) return texto;
    texto.append(buf, *r);
  }
}

}  // namespace cofre::teste
