#include "cofre/nome_seguro.h"

#include <gtest/gtest.h>

namespace {

struct Caso {
  const char* entrada;
  const char* esperado;
};

TEST(NomeSeguro, Tabela) {
  const Caso casos[] = {
      {"", "backup"},
      {"   ", "backup"},
      {"....", "backup"},
      {" . ", "backup"},
      {"/", "_"},
      {"a/b", "a_b"},
      {"a:b", "a_b"},  // same result as the solidus
      {"a\tb", "a_b"},
      {"  computador  ", "computador"},
      {"...nome..", "nome"},
      {". a .", " a "},  // the full stops go, the spaces they enclosed stay
      {" .a. ", "a"},
      {"Plano-1_x.y z", "Plano-1_x.y z"},
      {"\xC3\xB3", "\xC3\xB3"},            // U+00F3 precomposed stays
      {"o\xCC\x81", "o_"},                 // o + U+0301 combining acute
      {"\xC2\xB2", "\xC2\xB2"},            // U+00B2 superscript two
      {"\xC2\xBD", "\xC2\xBD"},            // U+00BD one half
      {"\xE2\x85\xA0", "\xE2\x85\xA0"},    // U+2160 Roman numeral one
      {"\xD9\xA0", "\xD9\xA0"},            // U+0660 Arabic-Indic zero
      {"\xC2\xAA", "\xC2\xAA"},            // U+00AA feminine ordinal (Alphabetic)
      {"a\xC2\xA0" "b", "a_b"},            // U+00A0 no-break space
      {"\xF0\x9F\x98\x80", "_"},           // an emoji: four bytes, one "_"
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},  // CJK letters
      {"a\xFF" "b", "a_b"},                // invalid UTF-8
      {"x*?\"<>|\\y", "x_______y"},
      {"ABC", "ABC"},
      {"abc", "abc"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(cofre::nome_seguro(c.entrada), c.esperado) << "input: " << c.entrada;
  }
}

}  // namespace
