// Inside the message lookup: the embedded catalogue table and the bundles,
// exposed for the library's own tests.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

#include "ftl.h"

// Generated at build time from locales/*.ftl: (file stem, file bytes) pairs,
// in file-name order.
extern const std::pair<std::string_view, std::string_view> CATALOGO_EMBUTIDO[];
extern const std::size_t CATALOGO_EMBUTIDO_tamanho;

namespace nucleo::detalhe {

// The embedded catalogue text of a language code; empty when there is none.
std::string_view texto_catalogo(std::string_view codigo);

// How many times the bundles were built in this process (0 or 1).
std::size_t construcoes_frases();

// The plural category that a language's bundle selects for a number.
ftl::Categoria categoria_plural(std::string_view codigo, double n);

}  // namespace nucleo::detalhe
