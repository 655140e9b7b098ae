// Small text helpers shared by the configuration and the saved language.
#pragma once

#include <string>
#include <string_view>

namespace cofre {

// `texto` without leading and trailing Unicode White_Space (space, tab, line
// ends, NEL, no-break and the other Unicode spaces). A byte-order mark is not
// white space. The text must be valid UTF-8.
std::string_view aparar_espacos(std::string_view texto);

// `texto` with every invalid UTF-8 sequence replaced by U+FFFD, for texts
// (paths above all) that must travel as JSON strings.
std::string texto_valido(std::string_view texto);

}  // namespace cofre
