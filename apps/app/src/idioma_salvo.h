// The saved interface language: idioma.txt in the configuration folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cofre/sistema.h"

namespace app {

// The saved language tag, trimmed of white space, not normalised; none when
// the file is missing, unreadable, not UTF-8 or blank. Never fails.
std::optional<std::string> ler_idioma(const cofre::Contexto& ctx);

// Makes `tag` (normalised) the current language and, when idioma.txt does
// not already hold exactly that code, writes the code there with no line
// end, creating the configuration folder. A failure to write is ignored: the
// language then changes for this process only. Returns the code.
std::string definir_idioma(std::string_view tag,
                           const cofre::Contexto& ctx);

}  // namespace app
