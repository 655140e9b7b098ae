/*
 * Lower-cases UTF-8 text: all-ASCII input takes a plain byte loop, everything else goes through
 * ICU in UTF-16 and back. The slow path repairs invalid UTF-8 first, and any conversion that fails
 * afterwards returns that repaired text with its case unchanged.
 */
#include "util/minusculas.h"

#include <unicode/ustring.h>

#include "nucleo/utf8.h"

namespace cofre {

namespace {

bool so_ascii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

void ascii_minusculo(std::string& s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

}  // namespace

std::string minusculas(std::string_view texto) {
  if (so_ascii(texto)) {
    std::string s(texto);
    ascii_minusculo(s);
    return s;
  }
  std::string valido = nucleo::utf8_substituir(texto);
  UErrorCode erro = U_ZERO_ERROR;
  int32_t n16 = 0;
  // With no room given, this call only measures; it reports an overflow along with the length, so
  // the error is cleared before the real conversion.
  u_strFromUTF8(nullptr, 0, &n16, valido.data(), static_cast<int32_t>(valido.size()), &erro);
  erro = U_ZERO_ERROR;
  std::u16string u16(static_cast<std::size_t>(n16), u'\0');
  u_strFromUTF8(u16.data(), n16, nullptr, valido.data(), static_cast<int32_t>(valido.size()),
                &erro);
  if (U_FAILURE(erro)) return valido;
  // Full lower-casing can grow the text (one İ gives two code units).
  std::u16string baixo(u16.size() + 8, u'\0');
  erro = U_ZERO_ERROR;
  int32_t nb = u_strToLower(baixo.data(), static_cast<int32_t>(baixo.size()), u16.data(), n16,
                            "", &erro);
  if (erro == U_BUFFER_OVERFLOW_ERROR) {
    // On overflow ICU returns the full length needed, so the second try fits.
    baixo.assign(static_cast<std::size_t>(nb), u'\0');
    erro = U_ZERO_ERROR;
    nb = u_strToLower(baixo.data(), nb, u16.data(), n16, "", &erro);
  }
  if (U_FAILURE(erro)) return valido;
  // One UTF-16 unit gives at most three UTF-8 bytes; a surrogate pair gives four for its two
  // units.
  std::string saida(static_cast<std::size_t>(nb) * 3 + 1, '\0');
  int32_t n8 = 0;
  erro = U_ZERO_ERROR;
  u_strToUTF8(saida.data(), static_cast<int32_t>(saida.size()), &n8, baixo.data(), nb, &erro);
  if (U_FAILURE(erro)) return valido;
  saida.resize(static_cast<std::size_t>(n8));
  return saida;
}

}  // namespace cofre
