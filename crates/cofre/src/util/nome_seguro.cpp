/*
 * Turns text into a name that can serve as a single path component: letters, digits and a few
 * signs stay, and each other character becomes an underscore, so "a/b:c" gives "a_b_c". The ends
 * are then trimmed, and a fixed name stands in when nothing is left.
 */
#include "cofre/nome_seguro.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace cofre {

namespace {

bool mantido(UChar32 c) {
  if (c < 0) return false;  // invalid UTF-8
  if (c < 0x80) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '-' || c == '.' || c == '_';
  }
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const auto tipo = u_charType(c);
  return tipo == U_DECIMAL_DIGIT_NUMBER || tipo == U_LETTER_NUMBER || tipo == U_OTHER_NUMBER;
}

}  // namespace

std::string nome_seguro(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  const auto* s = reinterpret_cast<const uint8_t*>(texto.data());
  const auto n = static_cast<int32_t>(texto.size());
  for (int32_t i = 0; i < n;) {
    const int32_t inicio = i;
    UChar32 c;
    // Moves i past one character and makes c negative for a malformed one, so i - inicio is the
    // number of bytes to copy.
    U8_NEXT(s, i, n, c);
    if (mantido(c)) {
      saida.append(texto.substr(static_cast<size_t>(inicio), static_cast<size_t>(i - inicio)));
    } else {
      saida.push_back('_');
    }
  }
  // Only U+0020 can be left as white space after the mapping.
  auto corta = [&saida](char ch) {
    const auto a = saida.find_first_not_of(ch);
    if (a == std::string::npos) {
      saida.clear();
      return;
    }
    saida.erase(saida.find_last_not_of(ch) + 1);
    saida.erase(0, a);
  };
  corta(' ');
  corta('.');
  // Text made only of dots, such as "..", ends up here too.
  if (saida.empty()) return "backup";
  return saida;
}

}  // namespace cofre
