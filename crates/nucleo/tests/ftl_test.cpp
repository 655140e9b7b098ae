#include "ftl.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frases.h"

namespace {

using nucleo::ArgumentosFrase;
using nucleo::ftl::analisar;
using nucleo::ftl::Categoria;

// Plural rules for the tests: 1 is "one", 2, 3 and 4 are "few", the rest "other".
struct PluraisDeTeste : nucleo::ftl::Plurais {
  // The comparisons are exact, so 0 and 2.5 are Other. The variant key test needs this: only a
  // numeric comparison with the key can then pick [0] or [2.5].
  Categoria categoria(double n) const override {
    if (n == 1) return Categoria::One;
    if (n == 2 || n == 3 || n == 4) return Categoria::Few;
    return Categoria::Other;
  }
};

// Parses a text that must hold one message and renders it.
std::string render(std::string_view fonte, const ArgumentosFrase* args = nullptr) {
  const auto r = analisar(fonte);
  EXPECT_TRUE(r.erros.empty()) << (r.erros.empty() ? "" : r.erros.front());
  // EXPECT_TRUE does not leave the function, so a text with no message or several must return
  // before mensagens[0] is read. The returned text, such as "(0 mensagens)", then shows in the
  // caller's failed comparison.
  if (r.mensagens.size() != 1) return "(" + std::to_string(r.mensagens.size()) + " mensagens)";
  PluraisDeTeste plurais;
  std::string s;
  nucleo::ftl::formatar(r.mensagens[0].valor, args, &plurais, s);
  return s;
}

TEST(Ftl, ReadsCommentsBlankLinesAndMessagesWithEitherLineEnd) {
  for (std::string_view fim : {"\n", "\r\n"}) {
    std::string fonte;
    // Ten lines of which three are messages; comments of each level, a bare #, an empty line and a
    // line of blanks must add neither a message nor an error.
    for (std::string_view linha :
         {"# Produto", "## Grupo", "### Recurso", "#", "", "um = Primeiro texto.  ", "   ",
          "dois-b = Segundo { $x } fim", "## Outro grupo", "tres=sem brancos"}) {
      fonte += linha;
      fonte += fim;
    }
    const auto r = analisar(fonte);
    // The text after << is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(r.erros.empty()) << r.erros.front();
    ASSERT_EQ(r.mensagens.size(), 3u);
    EXPECT_EQ(r.mensagens[0].id, "um");
    EXPECT_EQ(r.mensagens[1].id, "dois-b");
    EXPECT_EQ(r.mensagens[2].id, "tres");
    std::string s;
    nucleo::ftl::formatar(r.mensagens[0].valor, nullptr, nullptr, s);
    EXPECT_EQ(s, "Primeiro texto.");  // trailing blanks and the line end are not text
    s.clear();
    nucleo::ftl::formatar(r.mensagens[1].valor, nullptr, nullptr, s);
    // With null arguments the reference is written back without the blanks inside its braces.
    EXPECT_EQ(s, "Segundo {$x} fim");
    // A value without references is a single text element, and the blanks around = are optional.
    ASSERT_EQ(r.mensagens[2].valor.size(), 1u);
    EXPECT_EQ(r.mensagens[2].valor[0].texto, "sem brancos");
  }
}

TEST(Ftl, MultiLineValueIsDedentedJoinedByLineFeedsWithoutFinalOne) {
  // The smallest indent, four, is taken off the continuation lines, so the line indented by six
  // keeps two blanks. The line of blanks counts as empty and does not lower the indent, and the
  // empty lines before "depois" are dropped.
  const std::string fonte =
      "leia-me =\r\n"
      "    Linha um (https://x.example)\r\n"
      "\r\n"
      "    - atual/    a\r\n"
      "      recuo extra\r\n"
      "      \r\n"
      "\r\n"
      "    fim.\r\n"
      "\r\n"
      "\r\n"
      "depois = x\r\n";
  const auto r = analisar(fonte);
  ASSERT_TRUE(r.erros.empty()) << r.erros.front();
  ASSERT_EQ(r.mensagens.size(), 2u);
  std::string s;
  nucleo::ftl::formatar(r.mensagens[0].valor, nullptr, nullptr, s);
  EXPECT_EQ(s, "Linha um (https://x.example)\n\n- atual/    a\n  recuo extra\n\n\nfim.");
  EXPECT_EQ(r.mensagens[1].id, "depois");
}

TEST(Ftl, ValueStartingInlineContinuesOnIndentedLines) {
  // Text on the first line has no part in the common indent. The other lines have four and two
  // blanks, so two are removed and "dois" keeps two.
  EXPECT_EQ(render("a = um\n    dois\n  tres\n"), "um\n  dois\ntres");
  EXPECT_EQ(render("a = um\n"), "um");
}

TEST(Ftl, SelectsAnywhereInAValueAddNoLineBreaks) {
  // A closing brace in the first column does not end the message: the text after it goes on in the
  // same output line, here through two selects.
  const std::string fonte =
      "m = A: { $a ->\r\n"
      "    [one] { $a } item\r\n"
      "   *[other] { $a } itens\r\n"
      "}; B ({ $t }): { $b ->\r\n"
      "    [one] um\r\n"
      "   *[other] { $b } vários\r\n"
      "} fim.\r\n";
  const ArgumentosFrase args{{"a", 1.0}, {"b", 7.0}, {"t", std::string("0 B")}};
  // a is 1 and picks [one]; b is 7, whose category is Other, and picks the default.
  EXPECT_EQ(render(fonte, &args), "A: 1 item; B (0 B): 7 vários fim.");
  const ArgumentosFrase so_b{{"b", 1.0}};
  // The missing a falls to the default variant, and the reference inside that variant is written
  // back too.
  EXPECT_EQ(render(fonte, &so_b), "A: {$a} itens; B ({$t}): um fim.");
}

TEST(Ftl, VariantKeysMatchNumbersCategoriesAndTexts) {
  const std::string fonte =
      "m = { $n ->\n"
      "    [0] nenhum\n"
      "    [one] um\n"
      "    [few] poucos ({ $n })\n"
      "    [2.5] dois e meio\n"
      "   *[other] muitos ({ $n })\n"
      "    [many] nunca escolhido\n"
      "}\n";
  // An empty valor means that the argument is left out altogether.
  struct Caso {
    std::optional<nucleo::ValorFrase> valor;
    std::string esperado;
  };
  const std::vector<Caso> casos = {
      {0.0, "nenhum"},
      {1.0, "um"},
      {3.0, "poucos (3)"},
      {2.5, "dois e meio"},
      {7.0, "muitos (7)"},
      {std::string("few"), "poucos (few)"},      // a text matches an identifier key
      {std::string("0"), "muitos (0)"},          // but never a number key
      {std::string("many"), "nunca escolhido"},  // the default need not be last
      {std::nullopt, "muitos ({$n})"},
  };
  for (const auto& c : casos) {
    ArgumentosFrase args;
    if (c.valor) args.emplace("n", *c.valor);
    EXPECT_EQ(render(fonte, &args), c.esperado) << c.esperado;
  }
}

TEST(Ftl, FormatsInOnePassSoInsertedTextStaysAsGiven) {
  // Both arguments hold text that looks like syntax. The value of b does not equal x, so the
  // default variant inserts a once more; a second pass over the output would expand the inserted
  // references.
  const std::string fonte = "m = { $a } / { $b ->\n    [x] X\n   *[other] { $a }\n}\n";
  const ArgumentosFrase args{{"a", std::string("{ $b } {$a} $a { $b ->")},
                             {"b", std::string("{ $a }")}};
  EXPECT_EQ(render(fonte, &args), "{ $b } {$a} $a { $b -> / { $b } {$a} $a { $b ->");
}

TEST(Ftl, WritesNumbersPlainly) {
  struct Caso {
    double n;
    std::string texto;
  };
  // No exponent, no digit grouping and no trailing ".0" may appear. The last literal has no exact
  // double and rounds up to 2^64, hence the final 6 in its text.
  const std::vector<Caso> casos = {
      {0, "0"},         {1, "1"},       {1234, "1234"},       {1234567, "1234567"},
      {-3, "-3"},       {0.5, "0.5"},   {2.25, "2.25"},       {0.1, "0.1"},
      {1e-7, "0.0000001"}, {1e21, "1000000000000000000000"},
      {9007199254740992.0, "9007199254740992"},
      {18446744073709551615.0, "18446744073709551616"},
  };
  for (const auto& c : casos) {
    std::string s;
    nucleo::ftl::escrever_numero(c.n, s);
    EXPECT_EQ(s, c.texto);
  }
}

TEST(Ftl, ReportsSyntaxErrorsWithTheirLine) {
  const std::vector<std::string> ruins = {
      "a = {\n",
      "a = texto }\n",
      "a = { -termo }\n",
      "a = { \"literal\" }\n",
      "a = { $n ->\n    [one] x\n}\n",                       // no default
      "a = { $n ->\n   *[one] x\n   *[other] y\n}\n",        // two defaults
      "a = { $n ->\n}\n",                                     // no variants
      "a = { $n ->\n   *[other]\n}\n",                        // variant without value
      "a = { $n -> [one] x\n   *[other] y\n}\n",              // variant on the selector's line
      "a = { $n\n",                                           // unclosed
      "a =\n",                                                // no value
      "a\n",
      "a = x\n    .atributo = y\n",
      "    recuado = x\n",
      "#comentario\n",
      "-termo = x\n",
      "1a = x\n",
      "a = { $n ->\n    [one x\n   *[other] y\n}\n",
  };
  for (const auto& fonte : ruins) {
    const auto r = analisar(fonte);
    EXPECT_FALSE(r.erros.empty()) << fonte;
    if (!r.erros.empty()) {
      // rfind with position 0 can only match at the start, so this is a prefix test.
      EXPECT_EQ(r.erros.front().rfind("linha ", 0), 0u) << r.erros.front();
    }
  }
  const auto r = analisar("a = ok\r\nb = ok\r\n\r\nc = { $x ->\r\n}\r\nd = ok\r\n");
  ASSERT_EQ(r.erros.size(), 1u);
  EXPECT_EQ(r.erros[0].rfind("linha 5: ", 0), 0u) << r.erros[0];
  // What follows the faulty entry is still read.
  ASSERT_EQ(r.mensagens.size(), 3u);
  EXPECT_EQ(r.mensagens[2].id, "d");
}

using CatalogoDeathTest = ::testing::Test;

// GoogleTest runs suites whose name ends in DeathTest before the others, so the alias keeps this
// test ahead of code that starts threads.
TEST_F(CatalogoDeathTest, FaultyCatalogueStopsTheProcess) {
  // In this style each death statement runs in a freshly started copy of the test program instead
  // of going on from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  using nucleo::detalhe::ler_catalogo;
  EXPECT_DEATH(ler_catalogo("fr", "a = ok\r\nb = { $n x }\r\n"), "erro em locales/fr: linha 2");
  // Each line here parses well by itself; the repeated identifier alone must be fatal.
  EXPECT_DEATH(ler_catalogo("de", "a = x\r\nb = y\r\na = z\r\n"), "frases repetidas no .ftl");
  EXPECT_DEATH(ler_catalogo("não é código!", "a = x\r\n"), "código de idioma válido");
  EXPECT_EQ(ler_catalogo("pt-BR", "a = x\r\nb = { $y }\r\n").size(), 2u);
}

}  // namespace
