/*
 * Decodes, checks, repairs, encodes and trims UTF-8 text. decodificar_utf8 reads one sequence at
 * an offset and reports its code point, length and validity; validation, replacement and trimming
 * are built on it and move through a text by that length. The functions keep no state. Trimming
 * returns a view into its argument, so the caller's text must outlive the result.
 */
#include "nucleo/utf8.h"

#include <cstdint>
#include <cstring>

namespace nucleo {

// Needs i < s.size(), since s[i] is read before any length check. When a sequence breaks off, the
// reported size is the count of bytes accepted so far: E2 82 41 fails at k = 2 and returns 2, so a
// caller that advances by it meets 41 as a fresh character.
SequenciaUtf8 decodificar_utf8(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return {c, 1, true};
  std::size_t n;
  char32_t ponto;
  // The second byte's range carries the rules against overlong forms,
  // surrogates and code points above U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2, ponto = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, ponto = c & 0x0Fu;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, ponto = c & 0x07u;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return {};  // a continuation byte, C0, C1 or F5..FF
  }
  for (std::size_t k = 1; k < n; ++k) {
    if (i + k >= s.size()) return {0, k, false};
    const auto d = static_cast<unsigned char>(s[i + k]);
    if (k == 1 ? (d < lo || d > hi) : (d < 0x80 || d > 0xBF)) return {0, k, false};
    ponto = (ponto << 6) | (d & 0x3Fu);
  }
  return {ponto, n, true};
}

bool utf8_valido(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // Eight ASCII bytes at a time: most texts are mostly ASCII.
    while (i + 8 <= s.size()) {
      std::uint64_t bloco;
      // memcpy reads the block at whatever alignment i has; a set top bit in one of its bytes
      // means non-ASCII.
      std::memcpy(&bloco, s.data() + i, 8);
      if ((bloco & 0x8080808080808080ull) != 0) break;
      i += 8;
    }
    if (i == s.size()) break;
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const SequenciaUtf8 q = decodificar_utf8(s, i);
    if (!q.valida) return false;
    i += q.tamanho;
  }
  return true;
}

std::string utf8_substituir(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const SequenciaUtf8 q = decodificar_utf8(s, i);
    if (q.valida) {
      r.append(s.substr(i, q.tamanho));
    } else {
      r.append("\xEF\xBF\xBD");
    }
    i += q.tamanho;
  }
  return r;
}

void anexar_utf8(std::string& s, char32_t ponto) {
  if (ponto < 0x80) {
    s += static_cast<char>(ponto);
  } else if (ponto < 0x800) {
    // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
    s += static_cast<char>(0xC0 | (ponto >> 6));
    s += static_cast<char>(0x80 | (ponto & 0x3F));
  } else if (ponto < 0x10000) {
    s += static_cast<char>(0xE0 | (ponto >> 12));
    s += static_cast<char>(0x80 | ((ponto >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (ponto & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (ponto >> 18));
    s += static_cast<char>(0x80 | ((ponto >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((ponto >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (ponto & 0x3F));
  }
}

bool espaco_branco(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view aparar_espacos(std::string_view s) {
  std::size_t ini = 0;
  while (ini < s.size()) {
    const SequenciaUtf8 q = decodificar_utf8(s, ini);
    if (!q.valida || !espaco_branco(q.ponto)) break;
    ini += q.tamanho;
  }
  std::size_t fim = s.size();
  while (fim > ini) {
    // Back to the lead byte of the last sequence (at most 3 continuation bytes).
    std::size_t k = fim - 1;
    while (k > ini && fim - k < 4 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
    const SequenciaUtf8 q = decodificar_utf8(s, k);
    // The sequence must end exactly at fim; a stray continuation byte or a damaged tail stops the
    // trimming and stays in the result.
    if (!q.valida || k + q.tamanho != fim || !espaco_branco(q.ponto)) break;
    fim = k;
  }
  return s.substr(ini, fim - ini);
}

}  // namespace nucleo
