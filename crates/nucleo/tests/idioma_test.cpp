/*
 * Checks how language tags are reduced to the supported codes, how the system language is chosen
 * from environment variables, how the current language is set and read, and how byte sizes are
 * written in it. Most of it is driven by tables of inputs and expected texts. The environment and
 * the current language are state of the whole process, so each test that changes one declares its
 * guard object first.
 */
#include "nucleo/idioma.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ambiente.h"

namespace {

using nucleo::normalizar_idioma;

struct CasoNormalizar {
  std::string tag;
  std::string_view esperado;
};

TEST(NormalizarIdioma, MapsTagsOntoTheNineCodes) {
  // The part before the first - or _ decides, whatever its case: de_AT gives de, while "por" is
  // not "pt" and gives en like other unknown languages. An empty first part, as in "-en", gives
  // pt-BR. For pt, only the part right after it can select pt-PT, so pt-Latn-PT stays pt-BR.
  const std::vector<CasoNormalizar> casos = {
      {"", "pt-BR"},
      {"   \t ", "pt-BR"},
      {"_", "pt-BR"},
      {"-en", "pt-BR"},
      {"\xE3\x80\x80", "pt-BR"},  // U+3000 only
      {"pt", "pt-BR"},
      {"pt-BR", "pt-BR"},
      {"pt-XX", "pt-BR"},
      {"pt-MO", "pt-BR"},
      {"pt-", "pt-BR"},
      {"pt-Latn-PT", "pt-BR"},
      {"pt-PTX", "pt-BR"},
      {"pt_PT", "pt-PT"},
      {"PT-pt", "pt-PT"},
      {"pt-AO", "pt-PT"},
      {"pt-tl", "pt-PT"},
      {"pt-PT-x", "pt-PT"},
      {"pt-mz", "pt-PT"},
      {"pt-cv", "pt-PT"},
      {"pt-gw", "pt-PT"},
      {"pt-st", "pt-PT"},
      {"en-US", "en"},
      {"EN", "en"},
      {"  de_AT \n", "de"},
      {"\xC2\xA0" "de_AT" "\xE2\x80\xAF", "de"},  // U+00A0 and U+202F around it
      {"\xE2\x80\x80" "fr" "\xE2\x80\xA8", "fr"},  // U+2000, U+2028
      {"\xC2\x85" "ja\x0B\x0C", "ja"},             // U+0085, VT, FF
      {"fr-CA", "fr"},
      {"es-419", "es"},
      {"it-CH", "it"},
      {"ja-JP", "ja"},
      {"ar-SA", "ar"},
      {"por", "en"},
      {"eng", "en"},
      {"deu", "en"},
      {"zh-Hans", "en"},
      {"x", "en"},
      {"ptb", "en"},
      {"\xEF\xBB\xBFpt", "en"},  // a byte-order mark is not white space
      {"\xE2\x80\x8B" "pt", "en"},  // nor is U+200B
  };
  // The quotes around the tag make leading and trailing blanks visible in a failure.
  for (const auto& c : casos) EXPECT_EQ(normalizar_idioma(c.tag), c.esperado) << '"' << c.tag << '"';
}

TEST(NormalizarIdioma, CodesAreFixedPointsAndStaticTexts) {
  for (std::string_view codigo : nucleo::IDIOMAS) {
    // A separate copy gives the input its own buffer, so the pointer comparison below can tell
    // whether the result refers to the caller's text.
    const std::string copia(codigo);
    const std::string_view r = normalizar_idioma(copia);
    EXPECT_EQ(r, codigo);
    EXPECT_EQ(normalizar_idioma(r), r);
    // The result refers to the static code, not to the caller's text.
    EXPECT_NE(static_cast<const void*>(r.data()), static_cast<const void*>(copia.data()));
  }
}

// One environment and the language it must lead to. A null pointer is a different case from an
// empty text, and the failure message shows it as a dash.
struct CasoSistema {
  const char* idioma;  // TAVORI_BACKUP_IDIOMA
  const char* language;
  const char* lc_all;
  const char* lc_messages;
  const char* lang;
  std::string_view esperado;
};

TEST(IdiomaDoSistema, FollowsTheEnvironmentOrder) {
  // The fields stand in order of precedence. Blank, C and POSIX values are passed over, and the
  // codeset and modifier are cut off, so pt_PT.UTF-8@euro counts as pt_PT. A value that names an
  // unknown language still ends the search: "xx" gives en although the later variables say ja. In
  // LANGUAGE, a list split by colons, the first entry that is not empty counts.
  const std::vector<CasoSistema> casos = {
      {nullptr, nullptr, nullptr, nullptr, nullptr, "pt-BR"},
      {"fr", nullptr, nullptr, nullptr, "de_DE.UTF-8", "fr"},
      {"  \t", nullptr, nullptr, nullptr, "de_DE.UTF-8", "de"},
      {"", nullptr, nullptr, nullptr, "de_DE.UTF-8", "de"},
      {"xx", "ja", "ja_JP.UTF-8", nullptr, "ja_JP.UTF-8", "en"},
      {"\xFF\xFE", nullptr, nullptr, nullptr, "it_IT.UTF-8", "it"},  // not UTF-8: ignored
      {" pt_PT ", nullptr, nullptr, nullptr, "de_DE.UTF-8", "pt-PT"},
      {nullptr, "it:en", "fr_FR.UTF-8", nullptr, "de_DE.UTF-8", "it"},
      {nullptr, ":es_ES:en", nullptr, nullptr, "de_DE.UTF-8", "es"},
      {nullptr, "", "fr_FR.UTF-8", nullptr, nullptr, "fr"},
      {nullptr, "C", "ja_JP.UTF-8", nullptr, nullptr, "ja"},
      {nullptr, nullptr, "C.UTF-8", "pt_PT.UTF-8@euro", "en_US.UTF-8", "pt-PT"},
      {nullptr, nullptr, "POSIX", nullptr, "ar_SA.UTF-8", "ar"},
      {nullptr, nullptr, "", "", "es_MX.UTF-8", "es"},
      {nullptr, nullptr, "de_AT.ISO-8859-1@euro", "fr_FR", "en_US", "de"},
      {nullptr, nullptr, nullptr, "fr_CA.utf8", "en_US", "fr"},
      {nullptr, nullptr, nullptr, nullptr, "C", "pt-BR"},
      {nullptr, nullptr, nullptr, nullptr, "C.UTF-8", "pt-BR"},
      {nullptr, nullptr, nullptr, nullptr, "zh_CN.UTF-8", "en"},
      {nullptr, nullptr, nullptr, nullptr, "pt_BR.UTF-8", "pt-BR"},
      {nullptr, nullptr, nullptr, nullptr, "pt_AO.UTF-8", "pt-PT"},
  };
  for (const auto& c : casos) {
    AmbienteTemporario amb;
    // All five are given for each case, so that neither the caller's environment nor the case
    // before can decide the result.
    amb.definir("TAVORI_BACKUP_IDIOMA", c.idioma);
    amb.definir("LANGUAGE", c.language);
    amb.definir("LC_ALL", c.lc_all);
    amb.definir("LC_MESSAGES", c.lc_messages);
    amb.definir("LANG", c.lang);
    EXPECT_EQ(nucleo::idioma_do_sistema(), c.esperado)
        << (c.idioma ? c.idioma : "-") << " / " << (c.language ? c.language : "-") << " / "
        << (c.lc_all ? c.lc_all : "-") << " / " << (c.lc_messages ? c.lc_messages : "-")
        << " / " << (c.lang ? c.lang : "-");
  }
}

TEST(UsarIdioma, NormalisesStoresAndIsSeenByOtherThreads) {
  IdiomaTemporario guarda;
  EXPECT_EQ(nucleo::usar_idioma(" ja_JP "), "ja");
  EXPECT_EQ(nucleo::idioma_atual(), "ja");
  std::string_view visto;
  // join comes before visto is read, so there is no race, and it shows that the setting is not
  // kept per thread.
  std::thread([&] { visto = nucleo::idioma_atual(); }).join();
  EXPECT_EQ(visto, "ja");
  EXPECT_EQ(nucleo::usar_idioma("pt-AO"), "pt-PT");
  EXPECT_EQ(nucleo::idioma_atual(), "pt-PT");
  // An empty tag is stored as the default and does not leave the earlier language in place.
  EXPECT_EQ(nucleo::usar_idioma(""), "pt-BR");
  EXPECT_EQ(nucleo::idioma_atual(), "pt-BR");
}

struct CasoTamanho {
  std::uint64_t bytes;
  std::string pt_br;
  std::string en;
  std::string de;
};

TEST(FormatarTamanho, OneDecimalTiesToEvenSeparatorByLanguage) {
  IdiomaTemporario guarda;
  // Units are steps of 1024, and below 1024 there is no decimal. The unit is chosen before
  // rounding: 1048575 is just under 1024 KB and is written 1024,0 KB, not 1,0 MB. TB is the last
  // unit, so 2^50 gives 1024,0 TB, and the largest value rounds to 2^64 / 2^40 = 16777216,0 TB.
  const std::vector<CasoTamanho> casos = {
      {0, "0 B", "0 B", "0 B"},
      {1, "1 B", "1 B", "1 B"},
      {1023, "1023 B", "1023 B", "1023 B"},
      {1024, "1,0 KB", "1.0 KB", "1,0 KB"},
      {1280, "1,2 KB", "1.2 KB", "1,2 KB"},        // 1.25: tie to even
      {1331, "1,3 KB", "1.3 KB", "1,3 KB"},        // 1.2998...
      {1408, "1,4 KB", "1.4 KB", "1,4 KB"},        // 1.375
      {1536, "1,5 KB", "1.5 KB", "1,5 KB"},
      {1587, "1,5 KB", "1.5 KB", "1,5 KB"},        // 1.5498...
      {3840, "3,8 KB", "3.8 KB", "3,8 KB"},        // 3.75: tie to even
      {1048575, "1024,0 KB", "1024.0 KB", "1024,0 KB"},
      {1048576, "1,0 MB", "1.0 MB", "1,0 MB"},
      {1073741824, "1,0 GB", "1.0 GB", "1,0 GB"},
      {1099511627776ULL, "1,0 TB", "1.0 TB", "1,0 TB"},
      {1125899906842624ULL, "1024,0 TB", "1024.0 TB", "1024,0 TB"},
      {18446744073709551615ULL, "16777216,0 TB", "16777216.0 TB", "16777216,0 TB"},
  };
  for (const auto& c : casos) {
    // formatar_tamanho takes no language argument, so the current one has to be switched before
    // each call.
    nucleo::usar_idioma("pt-BR");
    EXPECT_EQ(nucleo::formatar_tamanho(c.bytes), c.pt_br) << c.bytes;
    nucleo::usar_idioma("en");
    EXPECT_EQ(nucleo::formatar_tamanho(c.bytes), c.en) << c.bytes;
    nucleo::usar_idioma("de");
    EXPECT_EQ(nucleo::formatar_tamanho(c.bytes), c.de) << c.bytes;
  }
  for (std::string_view codigo : nucleo::IDIOMAS) {
    nucleo::usar_idioma(codigo);
    // The separator is a point for these three codes and a comma for the rest. 1536 / 1024 is
    // exactly 1.5, so rounding plays no part here.
    const bool ponto = codigo == "en" || codigo == "ja" || codigo == "ar";
    EXPECT_EQ(nucleo::formatar_tamanho(1536), ponto ? "1.5 KB" : "1,5 KB") << codigo;
    EXPECT_EQ(nucleo::formatar_tamanho(1023), "1023 B") << codigo;
  }
}

}  // namespace
