// Folder-safe names: turns a user's or the system's text (a computer name, a
// plan id) into one path component or file stem.
#pragma once

#include <string>
#include <string_view>

namespace cofre {

// Keeps ASCII letters and digits, non-ASCII characters that are Alphabetic or
// of a Number category, space, "-", "." and "_"; every other character
// becomes one "_". Then trims spaces at both ends, then full stops at both
// ends; an empty result gives "backup". Input is UTF-8 (an invalid sequence
// counts as one replaced character). Pure, never fails, any thread.
std::string nome_seguro(std::string_view texto);

}  // namespace cofre
