// UTF-8 checks for names read from the disk.
#pragma once

#include <string>
#include <string_view>

namespace cofre {

bool utf8_valido(std::string_view s);

// `s` with every maximal invalid sequence replaced by U+FFFD.
std::string utf8_substituir(std::string_view s);

}  // namespace cofre
