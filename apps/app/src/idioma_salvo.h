// The saved interface language: idioma.txt in the configuration folder.
#pragma once

#include <optional>
#include <string>

namespace app {

// The saved language tag, trimmed of white space, not normalised; none when
// the file is missing, unreadable, not UTF-8 or blank. Never fails.
std::optional<std::string> ler_idioma();

}  // namespace app
