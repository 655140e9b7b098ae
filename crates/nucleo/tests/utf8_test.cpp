/*
 * Checks UTF-8 validation, repair, decoding, encoding and the trimming of Unicode white space
 * against tables of byte sequences. One shared table drives validation and repair, where each
 * invalid part becomes one U+FFFD (EF BF BD); decoding and trimming have tables of their own. The
 * sizes that the decoder reports for invalid parts agree with the number of replacements in the
 * repair table.
 */
#include "nucleo/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace nucleo {
namespace {

// For valid bytes reparado equals bytes, as repair must not change them. Texts with a NUL inside
// need an explicit length, because a view made from a plain literal ends at the first NUL.
struct Caso {
  std::string_view nome;
  std::string_view bytes;
  bool valido;
  std::string_view reparado;  // utf8_substituir's result
};

// Boundaries of each sequence length, and each way a sequence can be wrong.
const Caso CASOS[] = {
    {"vazio", "", true, ""},
    {"ascii", "abc\x7F", true, "abc\x7F"},
    {"nul no meio", std::string_view("a\0b", 3), true, std::string_view("a\0b", 3)},
    {"menor de 2 bytes", "\xC2\x80", true, "\xC2\x80"},
    {"maior de 2 bytes", "\xDF\xBF", true, "\xDF\xBF"},
    {"menor de 3 bytes", "\xE0\xA0\x80", true, "\xE0\xA0\x80"},
    {"antes dos substitutos", "\xED\x9F\xBF", true, "\xED\x9F\xBF"},
    {"depois dos substitutos", "\xEE\x80\x80", true, "\xEE\x80\x80"},
    {"marca de ordem", "\xEF\xBB\xBF", true, "\xEF\xBB\xBF"},
    {"menor de 4 bytes", "\xF0\x90\x80\x80", true, "\xF0\x90\x80\x80"},
    {"U+10FFFF", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},
    // Overlong forms.
    {"barra longa em 2", "\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"C1", "\xC1\xBF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"longa em 3", "\xE0\x80\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"longa em 4", "\xF0\x8F\xBF\xBF",
     false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    // Surrogates.
    {"substituto alto", "\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"substituto baixo", "\xED\xBF\xBF", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    // Above U+10FFFF.
    {"U+110000", "\xF4\x90\x80\x80", false,
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"F5", "\xF5\x80\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"FF", "a\xFF", false, "a\xEF\xBF\xBD"},
    // Truncated: one U+FFFD for the whole valid prefix.
    {"2 bytes cortado", "a\xC3", false, "a\xEF\xBF\xBD"},
    {"3 bytes cortado", "\xE2\x82", false, "\xEF\xBF\xBD"},
    {"4 bytes cortado", "\xF0\x9F\x98", false, "\xEF\xBF\xBD"},
    {"cortado antes de ascii", "\xF0\x9F\x98" "b", false, "\xEF\xBF\xBD" "b"},
    {"cortado antes de outro", "\xE2\x82\xE2\x82\xAC", false, "\xEF\xBF\xBD\xE2\x82\xAC"},
    // Stray continuation bytes: one U+FFFD each.
    {"continuacao solta", "\x80\xBF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"ascii longo e depois erro", "abcdefghijklmnop\x80", false,
     "abcdefghijklmnop\xEF\xBF\xBD"},
};

TEST(Utf8, ValidacaoEReparoPorCaso) {
  for (const Caso& c : CASOS) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(utf8_valido(c.bytes), c.valido);
    // After a truncated sequence, reading resumes at the byte that did not fit: E2 82 E2 82 AC
    // gives one U+FFFD for the first two bytes and then keeps the whole euro sign.
    EXPECT_EQ(utf8_substituir(c.bytes), c.reparado);
    // Whatever the input, repaired text has to pass validation.
    EXPECT_TRUE(utf8_valido(utf8_substituir(c.bytes)));
  }
}

TEST(Utf8, DecodificaPontoETamanho) {
  // ponto is compared only when valida is true; the zeros in the invalid rows are fillers.
  struct D {
    std::string_view bytes;
    char32_t ponto;
    std::size_t tamanho;
    bool valida;
  };
  // After E0 only A0 to BF may follow, so in E0 80 80 the invalid part is E0 alone, with size 1.
  // F0 9F 98 is a proper start of a longer sequence and counts as one part of size 3. The literal
  // is split before "A" because a hex escape takes in every hex digit after it.
  const D casos[] = {
      {"A", U'A', 1, true},
      {"\xC3\xA9", U'\u00E9', 2, true},
      {"\xE2\x82\xAC", U'\u20AC', 3, true},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4, true},
      {"\xE0\x80\x80", 0, 1, false},     // overlong: the lead alone is the invalid part
      {"\xF0\x9F\x98", 0, 3, false},     // truncated: the whole prefix
      {"\xF0\x9F\x98" "A", 0, 3, false},
      {"\x80", 0, 1, false},
  };
  for (const D& d : casos) {
    // PrintToString escapes bytes that cannot be printed, which keeps the trace readable for
    // broken sequences.
    SCOPED_TRACE(testing::PrintToString(std::string(d.bytes)));
    const SequenciaUtf8 q = decodificar_utf8(d.bytes, 0);
    EXPECT_EQ(q.valida, d.valida);
    // The size is checked for invalid parts too, since it tells how far to move on; it is at least
    // 1 in each row.
    EXPECT_EQ(q.tamanho, d.tamanho);
    if (d.valida) {
      EXPECT_EQ(q.ponto, d.ponto);
      std::string volta;
      anexar_utf8(volta, d.ponto);
      // Encoding the code point has to give back exactly the bytes it was decoded from.
      EXPECT_EQ(volta, d.bytes);
    }
  }
}

TEST(Utf8, AparaEspacosUnicodeDosDoisLados) {
  struct A {
    std::string_view entrada;
    std::string_view esperado;
  };
  // Trimming works on whole sequences, not on bytes: A0 is white space only as part of C2 A0. An
  // invalid byte stops the trimming on its side, so the blank next to it in "x \x80" is kept.
  const A casos[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"  pt-BR\n", "pt-BR"},
      {"\xC2\xA0" "x" "\xE3\x80\x80", "x"},          // no-break and ideographic spaces
      {"\xE2\x80\xA8" "a b" "\xC2\x85", "a b"},      // line separator, NEL; inner space kept
      {"\xEF\xBB\xBF" "x ", "\xEF\xBB\xBF" "x"},     // a byte-order mark is not white space
      {"\xE2\x80\x8B" "x", "\xE2\x80\x8B" "x"},      // nor is the zero-width space
      {" \xC0\xA0", "\xC0\xA0"},                     // an overlong space is not one
      {"\xA0 x", "\xA0 x"},                          // nor a stray continuation byte
      {"x \x80", "x \x80"},
  };
  for (const A& a : casos) {
    SCOPED_TRACE(testing::PrintToString(std::string(a.entrada)));
    EXPECT_EQ(aparar_espacos(a.entrada), a.esperado);
  }
}

}  // namespace
}  // namespace nucleo
