/*
 * Trims Unicode white space from both ends of UTF-8 text, decoding one sequence at a time and
 * stopping at the first that is not a space. The trimmed result is a view into the caller's text
 * and must not outlive it, while the repaired text is a new string.
 */
#include "cofre/texto.h"

#include "utf8.h"

namespace cofre {

namespace {

bool espaco_unicode(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Length of the UTF-8 sequence starting with byte b (1 for anything odd).
std::size_t comprimento(unsigned char b) {
  if (b >= 0xF0) return 4;
  if (b >= 0xE0) return 3;
  if (b >= 0xC0) return 2;
  return 1;
}

// Needs one to four bytes, as many as the first byte announces. E3 80 80 gives 3 << 12, which is
// U+3000, a space.
char32_t decodificar(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  switch (s.size()) {
    case 1: return b0;
    case 2: return ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(s[1]) & 0x3Fu);
    case 3:
      return ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[1]) & 0x3Fu) << 6) |
             (static_cast<unsigned char>(s[2]) & 0x3Fu);
    default:
      return ((b0 & 0x07u) << 18) | ((static_cast<unsigned char>(s[1]) & 0x3Fu) << 12) |
             ((static_cast<unsigned char>(s[2]) & 0x3Fu) << 6) |
             (static_cast<unsigned char>(s[3]) & 0x3Fu);
  }
}

}  // namespace

std::string_view aparar_espacos(std::string_view texto) {
  // Leading.
  while (!texto.empty()) {
    const std::size_t n = comprimento(static_cast<unsigned char>(texto[0]));
    // The length is checked first, so a sequence cut off by the end of the text is never decoded.
    if (n > texto.size() || !espaco_unicode(decodificar(texto.substr(0, n)))) break;
    texto.remove_prefix(n);
  }
  // Trailing: step back over continuation bytes to the sequence's start.
  while (!texto.empty()) {
    std::size_t i = texto.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) --i;
    const std::string_view ultimo = texto.substr(i);
    // The tail must be as long as its first byte says: "a" followed by a stray continuation byte
    // has size 2 against 1, so trimming stops.
    if (ultimo.size() != comprimento(static_cast<unsigned char>(ultimo[0])) ||
        !espaco_unicode(decodificar(ultimo))) {
      break;
    }
    texto.remove_suffix(ultimo.size());
  }
  return texto;
}

std::string texto_valido(std::string_view texto) { return utf8_substituir(texto); }

}  // namespace cofre
