// Letter case of names: the scan's exclusion patterns, keys that meet on a
// destination that ignores case, a restore onto such a destination and the
// search of a date's files all compare names lower-cased the same way.
#pragma once

#include <string>
#include <string_view>

namespace cofre {

// Unicode default full lower-case mapping of UTF-8 text (invalid sequences
// become U+FFFD first). Pure; any thread.
std::string minusculas(std::string_view texto);

}  // namespace cofre
