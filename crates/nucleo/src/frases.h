// Inside the message lookup: the embedded catalogue table and the bundles,
// exposed for the library's own tests.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "ftl.h"

// Generated at build time from locales/*.ftl: (file stem, file bytes) pairs,
// in file-name order.
extern const std::pair<std::string_view, std::string_view> CATALOGO_EMBUTIDO[];
extern const std::size_t CATALOGO_EMBUTIDO_tamanho;

namespace nucleo::detalhe {

struct HashTexto {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};

// One language's messages by id (looked up without copying the id).
using Mensagens = std::unordered_map<std::string, ftl::Padrao, HashTexto, std::equal_to<>>;

// Parses one language's catalogue text. Stops the process (message on stderr,
// then abort) when the code is not a language identifier, the text has a
// syntax error, or an id is defined twice.
Mensagens ler_catalogo(std::string_view codigo, std::string_view texto);

// The embedded catalogue text of a language code; empty when there is none.
std::string_view texto_catalogo(std::string_view codigo);

// How many times the bundles were built in this process (0 or 1).
std::size_t construcoes_frases();

// The plural category that a language's bundle selects for a number.
ftl::Categoria categoria_plural(std::string_view codigo, double n);

}  // namespace nucleo::detalhe
