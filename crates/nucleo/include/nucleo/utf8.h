// UTF-8: decoding one sequence, checking and repairing texts, trimming
// Unicode white space. Pure functions, safe from any thread.
//
// Valid means well-formed as Unicode defines it: no overlong forms, no
// surrogates (U+D800..U+DFFF), nothing above U+10FFFF, no truncated or stray
// continuation bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nucleo {

// One sequence read at a position. When valid, `ponto` is the code point and
// `tamanho` its length (1..4). When not, `tamanho` is the length of the
// maximal invalid subpart (at least 1): the bytes that one U+FFFD replaces.
struct SequenciaUtf8 {
  char32_t ponto = 0;
  std::size_t tamanho = 1;
  bool valida = false;
};

// Decodes the sequence starting at s[i] (i < s.size()).
SequenciaUtf8 decodificar_utf8(std::string_view s, std::size_t i);

// Whether all of `s` is valid UTF-8.
bool utf8_valido(std::string_view s);

// `s` with every maximal invalid subpart replaced by U+FFFD.
std::string utf8_substituir(std::string_view s);

// Appends the encoding of `ponto` (at most U+10FFFF, not a surrogate).
void anexar_utf8(std::string& s, char32_t ponto);

// Unicode White_Space: tab to carriage return, space, NEL, no-break space and
// the other Unicode spaces. U+FEFF (byte-order mark) is not among them.
bool espaco_branco(char32_t ponto);

// `s` without leading and trailing white space. An invalid sequence is never
// white space, so trimming stops at it.
std::string_view aparar_espacos(std::string_view s);

}  // namespace nucleo
