/*
 * Copies valid UTF-8 unchanged and puts one U+FFFD in place of each malformed piece. A scanner
 * returns a positive length for a good sequence and a negative one for a bad piece, never zero, so
 * the copying loop always moves forward.
 */
#include "util/utf8.h"

#include <cstddef>

#include "cofre/json.h"

namespace cofre {

namespace {

// Length of the valid sequence starting at s[i], or the length of the
// maximal invalid prefix (at least 1) negated.
long sequencia(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  std::size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    // Bounds on the second byte shut out overlong forms: E0 80 80 fails at k = 1, so E0 and each
    // 80 are replaced separately.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (std::size_t k = 1; k < n; ++k) {
    if (i + k >= s.size()) return -static_cast<long>(k);
    unsigned char d = b(i + k);
    // k counts the bytes accepted so far: E2 82 41 returns -2, and 41 is then read afresh as "A".
    if (k == 1 ? (d < lo || d > hi) : (d < 0x80 || d > 0xBF)) return -static_cast<long>(k);
  }
  return static_cast<long>(n);
}

}  // namespace

bool utf8_valido(std::string_view s) { return json::utf8_valido(s); }

std::string utf8_substituir(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    long n = sequencia(s, i);
    if (n > 0) {
      r.append(s.substr(i, static_cast<std::size_t>(n)));
      i += static_cast<std::size_t>(n);
    } else {
      r.append("\xEF\xBF\xBD");
      i += static_cast<std::size_t>(-n);
    }
  }
  return r;
}

}  // namespace cofre
