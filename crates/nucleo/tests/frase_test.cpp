/*
 * Checks the lookup that turns a phrase id plus named arguments into text in the chosen language:
 * fallbacks, inserted values, plural forms, number format and use from several threads. The chosen
 * language is state shared by the whole process, so each test that switches it first declares an
 * IdiomaTemporario, then calls usar_idioma, then renders. Expected text is either written out in
 * pt-BR or taken from the catalogue through variante, so wording in other languages is not fixed
 * here. The plural test passes language codes directly and needs no switch.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <latch>
#include <locale>
#include <string>
#include <thread>
#include <vector>

#include "ambiente.h"
#include "frases.h"
#include "ftl.h"
#include "nucleo/idioma.h"

namespace {

using nucleo::ArgumentosFrase;
using nucleo::frase;
using nucleo::usar_idioma;

// Must run before anything else renders: the first calls of two threads at
// once build the bundles once. (ctest runs each test in its own process.)
TEST(Frase, TwoFirstCallsAtOnceBuildOnce) {
  IdiomaTemporario guarda;
  // The count is 0 in a fresh process, or 1 if an earlier test in the same process has already
  // rendered something. Both lead to a final count of exactly 1.
  const std::size_t antes = nucleo::detalhe::construcoes_frases();
  // Choosing the language and formatting sizes do not parse the catalogues.
  usar_idioma(nucleo::idioma_do_sistema());
  usar_idioma("pt-BR");
  EXPECT_EQ(nucleo::formatar_tamanho(2048), "2,0 KB");
  EXPECT_EQ(nucleo::detalhe::construcoes_frases(), antes);
  // Each thread counts the latch down and blocks until both have arrived, so the two first calls
  // start as close together as possible.
  std::latch largada(2);
  std::string a, b;
  std::thread t1([&] {
    largada.arrive_and_wait();
    a = frase("erro-destino-inexistente");
  });
  std::thread t2([&] {
    largada.arrive_and_wait();
    b = frase("diario-lendo", {{"n", 2.0}});
  });
  // Both joins must come before a and b are read, since the threads write them without a lock.
  t1.join();
  t2.join();
  EXPECT_EQ(a, "Destino inexistente.");
  EXPECT_EQ(b, "Lendo 2 pastas escolhidas.");
  EXPECT_LE(antes, 1u);
  EXPECT_EQ(nucleo::detalhe::construcoes_frases(), 1u);
}

TEST(Frase, PtBrTextsAndFallbacks) {
  IdiomaTemporario guarda;
  usar_idioma("pt-BR");
  EXPECT_EQ(frase("erro-destino-inexistente"), "Destino inexistente.");
  EXPECT_EQ(frase("diario-lendo", {{"n", 1.0}}), "Lendo 1 pasta escolhida.");
  // In pt-BR zero falls in the "one" category, so 0 takes the singular words just as 1 does.
  EXPECT_EQ(frase("diario-lendo", {{"n", 0.0}}), "Lendo 0 pasta escolhida.");
  EXPECT_EQ(frase("diario-lendo", {{"n", 2.0}}), "Lendo 2 pastas escolhidas.");
  // Missing arguments: brace form, and the default variant of a select.
  EXPECT_EQ(frase("diario-lendo"), "Lendo {$n} pastas escolhidas.");
  EXPECT_EQ(frase("erro-sem-backup-em"), "Não há um backup do Tavori Backup em {$pasta}.");
  // An argument whose name the phrase does not use is ignored, and the placeholder it lacks still
  // shows in brace form.
  EXPECT_EQ(frase("erro-sem-backup-em", {{"outra", std::string("x")}}),
            "Não há um backup do Tavori Backup em {$pasta}.");
  // Unknown ids come back unchanged, in any language.
  EXPECT_EQ(frase("x-y"), "x-y");
  usar_idioma("ja");
  EXPECT_EQ(frase("x-y", {{"n", 1.0}}), "x-y");
  EXPECT_EQ(frase(""), "");
}

TEST(Frase, InsertedTextIsNotReadAsFluent) {
  IdiomaTemporario guarda;
  for (std::string_view codigo : {"pt-BR", "en", "ar"}) {
    usar_idioma(codigo);
    const std::string pasta = "C:\\{ $pasta } {$erro} $x { }";
    const std::string r =
        frase("erro-descricao-danificada", {{"pasta", pasta}, {"erro", std::string("{ $pasta }")}});
    EXPECT_NE(r.find(pasta), std::string::npos) << r;
    EXPECT_NE(r.find("{ $pasta }"), std::string::npos) << r;
    // Only the two arguments hold braces.
    std::size_t chaves = 0;
    // Counts opening braces only: three come from pasta and one from erro, which gives 4. A
    // placeholder left unfilled in the phrase itself would raise the count.
    for (char c : r) chaves += c == '{';
    EXPECT_EQ(chaves, 4u) << r;
  }
  usar_idioma("pt-BR");
  // Each value looks like a reference to the other argument. A second pass over the finished text
  // would replace "{ $erro }" with "$pasta", so an exact match proves values are inserted once and
  // left alone.
  EXPECT_EQ(frase("erro-descricao-danificada",
                  {{"pasta", std::string("{ $erro }")}, {"erro", std::string("$pasta")}}),
            "A descrição do backup em { $erro } está danificada: $pasta");
}

TEST(Frase, NoIsolationMarksAroundInsertedValues) {
  IdiomaTemporario guarda;
  usar_idioma("ar");
  const std::string r = frase("diario-destino", {{"destino", std::string("D:\\Backup")}});
  EXPECT_NE(r.find("D:\\Backup"), std::string::npos);
  // These four characters are the Unicode direction isolates, which Fluent formatters commonly put
  // around inserted values. Inside a path they would be invisible but would be copied along with
  // it.
  for (std::string_view marca : {"\u2066", "\u2067", "\u2068", "\u2069"})
    EXPECT_EQ(r.find(marca), std::string::npos) << r;
  // An unknown id comes back as itself, so this rules out a pass that came only from the fallback.
  EXPECT_NE(r, "diario-destino");
}

TEST(Frase, UsarIdiomaSwitchesTheNextCallOnly) {
  IdiomaTemporario guarda;
  usar_idioma("pt-BR");
  const std::string pt = frase("erro-senha-errada");
  EXPECT_EQ(pt, "A senha não abre este backup.");
  usar_idioma("ja");
  const std::string ja = frase("erro-senha-errada");
  EXPECT_NE(ja, pt);
  std::string em_outra_thread;
  // The new thread never chooses a language itself, so matching ja shows the choice is not kept
  // per thread.
  std::thread([&] { em_outra_thread = frase("erro-senha-errada"); }).join();
  EXPECT_EQ(em_outra_thread, ja);
  usar_idioma("pt-BR");
  EXPECT_EQ(frase("erro-senha-errada"), pt);
}

TEST(Frase, EachRenderingUsesOneLanguageWhileTheLanguageChanges) {
  IdiomaTemporario guarda;
  const ArgumentosFrase args{{"vistos", 1.0}, {"novos", 2.0}, {"sumidos", 0.0},
                             {"tamanho", std::string("1,0 KB")}};
  usar_idioma("pt-BR");
  const std::string pt = frase("diario-comparar", args);
  usar_idioma("ja");
  const std::string ja = frase("diario-comparar", args);
  // If both texts were equal, the loop below could not tell one language from the other, so the
  // test stops here.
  ASSERT_NE(pt, ja);
  std::atomic<bool> parar{false};
  std::atomic<int> erradas{0};
  std::vector<std::thread> leitores;
  for (int t = 0; t < 2; ++t) {
    leitores.emplace_back([&] {
      while (!parar.load()) {
        const std::string r = frase("diario-comparar", args);
        // A rendering that mixed two languages, or fell back to the id, would equal neither text.
        // Readers only count such cases, and the main thread checks the total after the joins.
        if (r != pt && r != ja) erradas.fetch_add(1);
      }
    });
  }
  for (int i = 0; i < 2000; ++i) usar_idioma(i % 2 ? "ja" : "pt-BR");
  // Must be set before the joins, because the readers loop until they see it.
  parar.store(true);
  for (auto& t : leitores) t.join();
  EXPECT_EQ(erradas.load(), 0);
}

TEST(Frase, PluralCategoriesOfEachLanguage) {
  using nucleo::ftl::Categoria;
  using nucleo::detalhe::categoria_plural;
  struct Caso {
    std::string_view codigo;
    Categoria zero, um, dois;
  };
  const Caso casos[] = {
      {"pt-BR", Categoria::One, Categoria::One, Categoria::Other},
      {"pt-PT", Categoria::Other, Categoria::One, Categoria::Other},
      {"en", Categoria::Other, Categoria::One, Categoria::Other},
      {"es", Categoria::Other, Categoria::One, Categoria::Other},
      {"fr", Categoria::One, Categoria::One, Categoria::Other},
      {"de", Categoria::Other, Categoria::One, Categoria::Other},
      {"it", Categoria::Other, Categoria::One, Categoria::Other},
      {"ja", Categoria::Other, Categoria::Other, Categoria::Other},
      {"ar", Categoria::Zero, Categoria::One, Categoria::Two},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(categoria_plural(c.codigo, 0), c.zero) << c.codigo;
    EXPECT_EQ(categoria_plural(c.codigo, 1), c.um) << c.codigo;
    EXPECT_EQ(categoria_plural(c.codigo, 2), c.dois) << c.codigo;
    // Asked again (remembered) and beyond the remembered range: the same answers.
    EXPECT_EQ(categoria_plural(c.codigo, 0), c.zero) << c.codigo;
    EXPECT_EQ(categoria_plural(c.codigo, 1), c.um) << c.codigo;
    // For Arabic 1026 leaves 26 after division by 100, and remainders 11 to 99 are Many. The other
    // languages listed give Other.
    EXPECT_EQ(categoria_plural(c.codigo, 1026), c.codigo == "ar" ? Categoria::Many : Categoria::Other)
        << c.codigo;
  }
  // French looks at the integer part, so 1.5 counts as 1 and is One. English gives One only to a
  // whole 1.
  EXPECT_EQ(categoria_plural("fr", 1.5), Categoria::One);
  EXPECT_EQ(categoria_plural("en", 1.5), Categoria::Other);
  // French has a Many category for whole millions, which English lacks.
  EXPECT_EQ(categoria_plural("fr", 1000000), Categoria::Many);
  EXPECT_EQ(categoria_plural("en", 1000000), Categoria::Other);
  EXPECT_EQ(categoria_plural("ar", 3), Categoria::Few);
  EXPECT_EQ(categoria_plural("ar", 11), Categoria::Many);
}

// The variants of diario-lendo as the catalogue of a language writes them,
// rendered directly, so the test does not depend on the wording.
std::string variante(std::string_view codigo, std::string_view chave, double n) {
  // Parses the catalogue text again on each call and picks the variant by its key, without
  // choosing a plural category. That makes the result an independent expectation for what frase
  // selects.
  const auto r = nucleo::ftl::analisar(nucleo::detalhe::texto_catalogo(codigo));
  for (const auto& m : r.mensagens) {
    if (m.id != "diario-lendo") continue;
    for (const auto& e : m.valor) {
      if (e.tipo != nucleo::ftl::Elemento::Tipo::Selecao) continue;
      for (const auto& v : e.variantes) {
        if (v.chave != chave) continue;
        std::string s;
        ArgumentosFrase args{{"n", n}};
        nucleo::ftl::formatar(v.valor, &args, nullptr, s);
        return s;
      }
    }
  }
  // Returned when no variant has the key, so a failed comparison names the missing one.
  return "(sem variante " + std::string(chave) + ")";
}

TEST(Frase, DiarioLendoTakesTheFormOfEachLanguage) {
  IdiomaTemporario guarda;
  struct Caso {
    std::string_view codigo;
    std::string_view zero, um, dois;
  };
  const Caso casos[] = {
      {"pt-BR", "one", "one", "other"},
      {"pt-PT", "other", "one", "other"},
      {"en", "other", "one", "other"},
      {"fr", "one", "one", "other"},
  };
  for (const auto& c : casos) {
    usar_idioma(c.codigo);
    EXPECT_EQ(frase("diario-lendo", {{"n", 0.0}}), variante(c.codigo, c.zero, 0)) << c.codigo;
    EXPECT_EQ(frase("diario-lendo", {{"n", 1.0}}), variante(c.codigo, c.um, 1)) << c.codigo;
    EXPECT_EQ(frase("diario-lendo", {{"n", 2.0}}), variante(c.codigo, c.dois, 2)) << c.codigo;
    // Both variants are rendered with the same number, so a difference can only come from the
    // words.
    EXPECT_NE(variante(c.codigo, "one", 1), variante(c.codigo, "other", 1)) << c.codigo;
  }
  // One form only: the words stay, the number changes.
  for (std::string_view codigo : {"ja", "ar"}) {
    usar_idioma(codigo);
    std::vector<std::string> sem_numero;
    for (int n = 0; n <= 2; ++n) {
      std::string r = frase("diario-lendo", {{"n", static_cast<double>(n)}});
      const std::size_t pos = r.find(std::to_string(n));
      // Must stop the test on a miss, since replace throws when given npos. Replacing one
      // character is enough because n stays between 0 and 2.
      ASSERT_NE(pos, std::string::npos) << codigo << ": " << r;
      r.replace(pos, 1, "#");
      sem_numero.push_back(r);
    }
    EXPECT_EQ(sem_numero[0], sem_numero[1]) << codigo;
    EXPECT_EQ(sem_numero[1], sem_numero[2]) << codigo;
  }
}

// A numpunct that groups thousands with "." and uses "," for decimals.
struct PontuacaoAlema : std::numpunct<char> {
  char do_thousands_sep() const override { return '.'; }
  char do_decimal_point() const override { return ','; }
  // The byte value 3, not the digit, is the group size: a stream using this facet writes 1234567
  // as 1.234.567.
  std::string do_grouping() const override { return "\3"; }
};

// Sets a process locale with digit grouping and puts the old one back.
class LocaleAgrupado {
 public:
  LocaleAgrupado() : global_antes_(std::locale()) {
    const char* antes = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because later setlocale calls may overwrite the string the pointer refers
    // to.
    c_antes_ = antes ? antes : "C";
    // Has to precede the next call, since setlocale with an empty name reads the locale from the
    // environment.
    amb_.definir("LC_ALL", "de_DE.UTF-8");
    if (std::setlocale(LC_ALL, "") == nullptr) {
      // The machine lacks de_DE: any other non-C locale it has still shows
      // the program keeps its digits its own.
      for (const char* nome : {"de_DE.utf8", "pt_BR.UTF-8", "fr_FR.UTF-8", "C.UTF-8"})
        if (std::setlocale(LC_ALL, nome) != nullptr) break;
    }
    // The new locale owns the facet and deletes it with its last copy. Only streams created after
    // this point pick up the global locale.
    std::locale::global(std::locale(std::locale::classic(), new PontuacaoAlema));
  }
  ~LocaleAgrupado() {
    // Setting a named C++ locale also sets the C locale, so the saved C locale has to be restored
    // second.
    std::locale::global(global_antes_);
    std::setlocale(LC_ALL, c_antes_.c_str());
  }

 private:
  AmbienteTemporario amb_;
  std::locale global_antes_;
  std::string c_antes_;
};

TEST(Frase, NumbersHaveNoGroupingInAnyLanguageOrProcessLocale) {
  IdiomaTemporario guarda;
  const auto verificar = [](const char* quando) {
    for (std::string_view codigo : nucleo::IDIOMAS) {
      usar_idioma(codigo);
      // The digits must stand together: "1.234" or "1 234" would not contain "1234".
      const std::string r = frase("diario-lendo", {{"n", 1234.0}});
      EXPECT_NE(r.find("1234"), std::string::npos) << quando << ' ' << codigo << ": " << r;
      const std::string s = frase("execucao-parcial", {{"n", 1234567.0}});
      EXPECT_NE(s.find("1234567"), std::string::npos) << quando << ' ' << codigo << ": " << s;
    }
    usar_idioma("en");
    // One byte below 1 MB is 1023.999 KB, which rounds to 1024.0 yet keeps the KB unit. Its four
    // digits also show that sizes get no thousands separator.
    EXPECT_EQ(nucleo::formatar_tamanho(1048575), "1024.0 KB") << quando;
    usar_idioma("de");
    EXPECT_EQ(nucleo::formatar_tamanho(1048575), "1024,0 KB") << quando;
    EXPECT_EQ(nucleo::formatar_tamanho(1536), "1,5 KB") << quando;
  };
  verificar("C locale");
  {
    // The inner block limits the changed locale to the second run, and its end puts the old one
    // back.
    LocaleAgrupado locale;
    verificar("grouping locale");
  }
}

}  // namespace
