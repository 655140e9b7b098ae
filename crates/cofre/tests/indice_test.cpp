/*
 * Checks the index of a backup run on its way from text to disk and back. salvar_indice compresses
 * what texto_indice gives, writes it under a .tmp name and renames it into the indices folder;
 * ler_indice undoes this for one date. carregar_indice takes the latest date or the one asked for,
 * and falls back to the state and its log when there is no index. The file names hold the dates,
 * so listing and choosing rest on the stamp and zone rules checked here too. The Indices fixture
 * gives its tests a fresh folder and fixes the language of error texts.
 */
#include "formatos/indice.h"

#include <gtest/gtest.h>

#include "repositorio/versoes.h"
#include "fuso_teste.h"
#include "formatos/gzip.h"
#include "repositorio/registro.h"
#include "gzip_util.h"
#include "nucleo/idioma.h"
#include "teste_util.h"

namespace cofre {
namespace {

using teste::PastaTemporaria;

// The cast comes before the multiplication: the difference still fits 64 unsigned bits, but a
// hundred times it, about 1.8e21, needs the 128-bit type.
constexpr __int128 MAIOR_MODIFICADO =
    static_cast<__int128>(18446744073709551615ULL - 116444736000000000ULL) * 100;

// The text made from this has to match the fixture indice.json byte for byte, so a change here
// needs the same change there. The values try the awkward spots: quotes, a tab and a backslash to
// escape, letters outside ASCII, a negative time, and a size of 2^64-1, which a signed 64-bit
// field couldn't hold.
Indice indice_exemplo() {
  Indice i;
  i.carimbo = "2024-05-01T10-00-00b";
  i.computador = "PC da Ana";
  i.plano = "p1";
  i.origens = {"/home/ana", "/mnt/dados/Fotos \"2024\""};
  i.arquivos["home/ana/ção/x.txt"] = {3, 1714557600000000000,
                                      "a591a6d40bf420404a011733cfb7b190d62c65bf0bcda32b57b277d9ad9f146e"};
  i.arquivos["home/ana/a\tb\\c.txt"] = {0, -5, "x"};
  i.arquivos["home/ana/Z.txt"] = {18446744073709551615ULL, MAIOR_MODIFICADO,
                                  "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"};
  return i;
}

std::string comprimir(std::string_view texto) { return teste::gzip(texto); }

// A failed decompression becomes an empty string, which then fails the comparison with the
// expected, non-empty JSON.
std::string descomprimir(const std::string& gz) { return teste::desgzip(gz).value_or(""); }

// The explicit length is needed: from a plain C string the constructor would stop at the first
// zero byte, after three of the ten.
const std::string CABECALHO("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);

class Indices : public ::testing::Test {
 protected:
  // Tests here compare Portuguese messages, so the language is set before each one rather than
  // left to what ran earlier.
  void SetUp() override { nucleo::usar_idioma("pt-BR"); }
  // Writes the bytes as they are, past salvar_indice, so a test can plant damaged files or odd
  // names.
  void gravar(std::string_view carimbo, std::string_view bytes) {
    teste::escrever_arquivo(repo / "indices" / (std::string(carimbo) + ".json.gz"), bytes);
  }
  PastaTemporaria repo;
};

TEST_F(Indices, ArquivoDeReferencia) {
  const Indice i = indice_exemplo();
  EXPECT_EQ(texto_indice(i), teste::fixture("indice.json"));
  ASSERT_TRUE(salvar_indice(*repo, i, ctx_real()).has_value());
  const std::string gz = teste::ler_arquivo(repo / "indices/2024-05-01T10-00-00b.json.gz");
  EXPECT_EQ(gz.substr(0, 10), CABECALHO);
  EXPECT_EQ(descomprimir(gz), teste::fixture("indice.json"));
  EXPECT_FALSE(std::filesystem::exists(repo / "indices/2024-05-01T10-00-00b.tmp"));
  auto lido = ler_indice(*repo, "2024-05-01T10-00-00b", ctx_real());
  ASSERT_TRUE(lido.has_value()) << mostrar_erro(lido.error());
  EXPECT_EQ(*lido, i);
}

TEST_F(Indices, VazioIdaEVolta) {
  // Empty lists are still written out as [] and {}: a missing `origens` is refused on reading, as
  // LeiturasRecusadas shows.
  const Indice i{"2024-05-01T10-00-00", "pc", "p", {}, {}};
  EXPECT_EQ(texto_indice(i),
            "{\"carimbo\":\"2024-05-01T10-00-00\",\"computador\":\"pc\",\"plano\":\"p\","
            "\"origens\":[],\"arquivos\":{}}");
  ASSERT_TRUE(salvar_indice(*repo, i, ctx_real()).has_value());
  EXPECT_EQ(teste::ler_arquivo(repo / "indices/2024-05-01T10-00-00.json.gz").substr(0, 10), CABECALHO);
  EXPECT_EQ(ler_indice(*repo, "2024-05-01T10-00-00", ctx_real()).value(), i);
}

TEST_F(Indices, LeiturasAceitas) {
  struct Caso {
    std::string nome, bytes;
    Indice esperado;
  };
  // The reader tolerates unknown keys, keys in another order, trailing blanks, and fields given by
  // position in arrays. In the second case "a" comes twice and the later {3, 4, "j"} wins. Bytes
  // after the gzip member are ignored, so something appended to the file doesn't lose the index.
  const Caso casos[] = {
      {"chaves extras",
       comprimir("{\"x\":1,\"arquivos\":{\"a\":{\"sha256\":\"h\",\"y\":[],\"modificado\":-2,\"tamanho\":1}},"
                 "\"origens\":[\"/o\"],\"plano\":\"p\",\"computador\":\"c\",\"carimbo\":\"k\"}  \n"),
       {"k", "c", "p", {"/o"}, {{"a", {1, -2, "h"}}}}},
      {"forma de lista",
       comprimir("[\"k\",\"c\",\"p\",[],{\"a\":[1,2,\"h\"],\"a\":[3,4,\"j\"]}]"),
       {"k", "c", "p", {}, {{"a", {3, 4, "j"}}}}},
      {"bytes depois do membro gzip",
       comprimir("[\"k\",\"c\",\"p\",[],{}]") + "lixo de sincronizacao",
       {"k", "c", "p", {}, {}}},
  };
  for (const auto& c : casos) {
    gravar("2024-05-01T10-00-00", c.bytes);
    auto lido = ler_indice(*repo, "2024-05-01T10-00-00", ctx_real());
    ASSERT_TRUE(lido.has_value()) << c.nome << ": " << mostrar_erro(lido.error());
    EXPECT_EQ(*lido, c.esperado) << c.nome;
  }
}

TEST_F(Indices, LeiturasRecusadas) {
  const std::string valido = comprimir("[\"k\",\"c\",\"p\",[],{}]");
  std::string crc = valido;
  // A gzip member ends with a 4-byte checksum and a 4-byte length, so this flips one bit of the
  // checksum and leaves the compressed data whole.
  crc[crc.size() - 8] ^= 1;
  struct Caso {
    std::string nome, bytes, erro;
  };
  // Columns count from 1 in the decompressed text: 21 is the brace that opens the second object,
  // 30 the last letter of null, 25 the quote that opens "2", 58 the closing brace at which
  // `origens` is still missing. Cutting the last byte leaves the compressed JSON whole, yet the
  // file is refused because the length at its end is incomplete.
  const Caso casos[] = {
      {"vazio", "", "unexpected end of file"},
      {"json sem gzip", "[\"k\",\"c\",\"p\",[],{}]", "incorrect header check"},
      {"ultimo byte cortado", valido.substr(0, valido.size() - 1), "unexpected end of file"},
      {"crc errado", crc, "incorrect data check"},
      {"dois objetos", comprimir("[\"k\",\"c\",\"p\",[],{}] {}"),
       "trailing characters at line 1 column 21"},
      {"sem origens",
       comprimir("{\"carimbo\":\"k\",\"computador\":\"c\",\"plano\":\"p\",\"arquivos\":{}}"),
       "missing field `origens` at line 1 column 58"},
      {"entrada sem sha256",
       comprimir("{\"carimbo\":\"k\",\"computador\":\"c\",\"plano\":\"p\",\"origens\":[],"
                 "\"arquivos\":{\"a\":{\"tamanho\":1,\"modificado\":2}}}"),
       "missing field `sha256` at line 1 column 101"},
      {"sha256 nulo",
       comprimir("[\"k\",\"c\",\"p\",[],{\"a\":[1,2,null]}]"),
       "invalid type: null, expected a string at line 1 column 30"},
      {"modificado em texto",
       comprimir("[\"k\",\"c\",\"p\",[],{\"a\":[1,\"2\",\"h\"]}]"),
       "invalid number at line 1 column 25"},
  };
  for (const auto& c : casos) {
    gravar("2024-05-01T10-00-00", c.bytes);
    auto lido = ler_indice(*repo, "2024-05-01T10-00-00", ctx_real());
    ASSERT_FALSE(lido.has_value()) << c.nome;
    ASSERT_TRUE(lido.error().e<ErroCofre::ListaDataDanificada>());
    EXPECT_EQ(mostrar_erro(lido.error()),
              "A lista do backup de 2024-05-01T10-00-00 está danificada: " + c.erro)
        << c.nome;
  }
}

TEST_F(Indices, DataQueNaoExiste) {
  gravar("2024-05-01T10-00-00", comprimir("[\"k\",\"c\",\"p\",[],{}]"));
  // A folder under an index name is reported as a date that doesn't exist, not as a damaged list.
  std::filesystem::create_directories(repo / "indices/2024-05-02T00-00-00.json.gz");
  // A stem that names another place never opens it, even when it exists.
  std::filesystem::create_directories(repo / "x");
  // The two texts with ".." would reach the real index if simply joined to the path, which is why
  // x has to exist. On Windows a backslash or a drive prefix could lead elsewhere in the same way.
  for (const char* data : {"2024-05-01T11-00-00", "2024-05-02T00-00-00",
                           "../indices/2024-05-01T10-00-00", "x/../2024-05-01T10-00-00",
                           "x\\2024", "C:2024-05-01T10-00-00"}) {
    auto lido = ler_indice(*repo, data, ctx_real());
    ASSERT_FALSE(lido.has_value()) << data;
    EXPECT_EQ(mostrar_erro(lido.error()), "O backup de " + std::string(data) + " não existe mais.");
  }
  EXPECT_FALSE(ler_indice(repo / "nao-existe", "2024-05-01T10-00-00", ctx_real()).has_value());
}

TEST(CarimboValido, Tabela) {
  struct Caso {
    std::string nome;
    bool valido;
  };
  // The first 19 bytes have to be a real date and time. What follows is free as long as it is
  // valid UTF-8, which lets "b" and " copia (2)" through and stops a lone 0xA9 byte. Leap years
  // follow the century rule: 2000 had a 29 February, 1900 didn't.
  const Caso casos[] = {
      {"2024-05-01T10-00-00", true},
      {"2024-05-01T10-00-00b", true},
      {"2024-05-01T10-00-00 copia (2)", true},
      {"2024-02-29T23-59-59", true},
      {"2000-02-29T00-00-00", true},
      {"0000", false},
      {"", false},
      {"2024-05-01T10-00-0", false},
      {"2024-13-01T00-00-00", false},
      {"2024-05-32T00-00-00", false},
      {"2024-04-31T00-00-00", false},
      {"2023-02-29T00-00-00", false},
      {"1900-02-29T00-00-00", false},
      {"2024-05-01T24-00-00", false},
      {"2024-05-01T10-60-00", false},
      {"2024-05-01T10-00-60", false},
      {"2024-05-01 10-00-00", false},
      {"2024-05-01T10:00:00", false},
      {"2024_05-01T10-00-00", false},
      {"+024-05-01T10-00-00", false},
      {"2024-05-01T10-00-0\xC3\xA9", false},
      {"2024-05-01T10-00-00\xA9", false},
  };
  for (const auto& c : casos) EXPECT_EQ(carimbo_valido(c.nome), c.valido) << c.nome;
}

// A stamp is wall time, so reading takes off the offset of that day: noon is 11:00 UTC in January
// and 10:00 in July. Around the skipped hour two names can meet in one instant: 02-00-00 read at
// +1:00 and 03-00-00 read at +2:00 both give 01:00 UTC.
TEST(LerCarimbo, HorariosDeVeraoEmBerlim) {
  fuso_teste::FusoFixo fuso("Europe/Berlin");
  using namespace std::chrono;
  struct Caso {
    std::string nome;
    std::optional<Instante> instante;
  };
  const Caso casos[] = {
      {"2024-01-15T12-00-00", sys_days{2024y / January / 15} + hours{11}},
      {"2024-07-15T12-00-00 copia", sys_days{2024y / July / 15} + hours{10}},
      // Clocks went from 02:00 to 03:00 on 2024-03-31: 02:xx never existed
      // here, but a run under another zone wrote it; read with CET.
      {"2024-03-31T01-59-59", sys_days{2024y / March / 31} + seconds{59 * 60 + 59}},
      {"2024-03-31T02-00-00", sys_days{2024y / March / 31} + hours{1}},
      {"2024-03-31T02-30-00b", sys_days{2024y / March / 31} + hours{1} + minutes{30}},
      {"2024-03-31T02-59-59", sys_days{2024y / March / 31} + hours{1} + seconds{59 * 60 + 59}},
      {"2024-03-31T03-00-00", sys_days{2024y / March / 31} + hours{1}},
      // Back from 03:00 to 02:00 on 2024-10-27: 02:30 came at 00:30 and at
      // 01:30 UTC; the first one counts.
      {"2024-10-27T02-30-00", sys_days{2024y / October / 27} + minutes{30}},
      {"2024-10-27T03-00-00", sys_days{2024y / October / 27} + hours{2}},
      {"2024-10-27T01-59-59", sys_days{2024y / October / 26} + hours{23} + seconds{59 * 60 + 59}},
      {"2024-05-32T00-00-00", std::nullopt},
      {"2024-05-01T10-00-00\xA9", std::nullopt},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ler_carimbo(c.nome, fuso), c.instante) << c.nome;
    // Validity takes no zone, yet it has to agree with the reading in Berlin, the skipped hour
    // included; otherwise a listed name could have no instant.
    EXPECT_EQ(carimbo_valido(c.nome), c.instante.has_value()) << c.nome;
  }
}

// A 01:30 run on 2024-03-31 under UTC, then a move to Lisbon, where 01:xx
// was skipped that day: the date stays listed, loadable and found.
TEST_F(Indices, HoraQueNaoExistiuNoFusoAtualContinuaData) {
  const std::string data = "2024-03-31T01-30-00";
  fuso_teste::FusoFixo utc("UTC");
  fuso_teste::FusoFixo lisboa("Europe/Lisbon");
  Repo r{*repo, {}, std::nullopt, lisboa};
  {
    Indice indice{data, "pc", "p1", {"/o"}, {{"o/a", Entrada{1, 2, std::string(64, 'a')}}}};
    ASSERT_TRUE(salvar_indice(*repo, indice, utc));
    std::filesystem::create_directories(repo / "versoes" / (data + "b"));
  }
  // An empty file is enough, since listing goes by the name. 03:30 at +1:00 is 02:30 UTC, so it
  // comes after the skipped 01:30, read as 01:30 UTC.
  teste::escrever_arquivo(repo / "indices" / "2024-03-31T03-30-00.json.gz", "");
  EXPECT_EQ(listar_indices(*repo, lisboa), (std::vector<std::string>{data, "2024-03-31T03-30-00"}));
  EXPECT_EQ(listar_versoes(*repo, lisboa), std::vector<std::string>{data + "b"});
  auto lido = carregar_indice(r, std::string_view(data));
  ASSERT_TRUE(lido.has_value());
  EXPECT_EQ(lido->carimbo, data);
  // Read with the offset before the skip (UTC+0), as the clocks showed it.
  EXPECT_EQ(ler_carimbo(data, lisboa),
            std::chrono::sys_days{std::chrono::year{2024} / 3 / 31} + std::chrono::minutes{90});
}

// The latest run's date: the latest instant not after now; a clock ahead
// once left a later name that is skipped until its time comes.
TEST(IndiceMaisRecente, Tabela) {
  fuso_teste::FusoFixo fuso("UTC");
  // The present is passed in, so the table gives the same results whatever the machine's clock
  // says.
  const auto agora = fuso.local("2024-05-10T12-00-00");
  struct Caso {
    std::vector<std::string> datas;
    std::optional<std::string> esperado;
  } casos[] = {
      {{}, std::nullopt},
      {{"2024-05-01T10-00-00", "2024-05-09T10-00-00"}, "2024-05-09T10-00-00"},
      {{"2024-05-09T10-00-00", "2025-06-14T10-00-00"}, "2024-05-09T10-00-00"},
      // One second: the last name. Exactly now counts as past.
      {{"2024-05-09T10-00-00", "2024-05-09T10-00-00b"}, "2024-05-09T10-00-00b"},
      {{"2024-05-10T12-00-00", "2024-05-10T12-00-01"}, "2024-05-10T12-00-00"},
      // All ahead of now (a clock set far back): the last name.
      {{"2025-01-01T00-00-00", "2025-02-01T00-00-00"}, "2025-02-01T00-00-00"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.datas.empty() ? std::string("-") : caso.datas.back());
    EXPECT_EQ(indice_mais_recente(caso.datas, agora, fuso), caso.esperado);
  }
}

TEST_F(Indices, ListarFiltraEOrdena) {
  // A repository without an indices folder gives an empty list, not an error.
  EXPECT_TRUE(listar_indices(*repo, ctx_real()).empty());
  // Names are kept when they have a valid stamp and the exact lower-case ending. They are written
  // out of order so that the result shows the sorting, where a bare stamp comes before the same
  // one with a suffix.
  for (const char* nome : {"2024-05-01T10-00-00b.json.gz", "2024-05-01T10-00-00.json.gz",
                           "2024-05-01T09-59-59.json.gz", "2024-05-01T09-59-59 copia.json.gz",
                           "a.json.gz", "2024-05-01T11-00-00.tmp", "2024-05-01T12-00-00.JSON.GZ",
                           "2024-05-01T10-00-0.json.gz", "2024-13-01T10-00-00.json.gz",
                           "2024-05-32T10-00-00.json.gz", "2024-05-01T10-00-0\xC3\xA9.json.gz",
                           "2024-05-01T10-00-00\xFF.json.gz", ".json.gz"}) {
    teste::escrever_arquivo(repo / "indices" / nome, "");
  }
  // The kind of the entry is not looked at.
  std::filesystem::create_directories(repo / "indices/2024-06-01T00-00-00.json.gz");
  EXPECT_EQ(listar_indices(*repo, ctx_real()),
            (std::vector<std::string>{"2024-05-01T09-59-59", "2024-05-01T09-59-59 copia",
                                      "2024-05-01T10-00-00", "2024-05-01T10-00-00b",
                                      "2024-06-01T00-00-00"}));
}

TEST_F(Indices, ListarSoComNomesEstranhosEVazio) {
  for (const char* nome : {"a.json.gz", "2024-05-01T11-00-00.tmp", "2024-05-01T12-00-00.JSON.GZ"}) {
    teste::escrever_arquivo(repo / "indices" / nome, "");
  }
  EXPECT_TRUE(listar_indices(*repo, ctx_real()).empty());
}

class CarregarIndice : public Indices {
 protected:
  // The computer and plan set here are what the index built from the state has to carry, since the
  // state's entries hold just a size, a time and a hash per path.
  Repo aberto() {
    Repo r{*repo, {}, std::nullopt, ctx_real()};
    r.info.computador = "pc";
    r.info.plano = "p1";
    return r;
  }
};

TEST_F(CarregarIndice, SemIndicesUsaOEstado) {
  const Repo r = aberto();
  auto vazio = carregar_indice(r, std::nullopt);
  ASSERT_TRUE(vazio.has_value());
  // "0000" marks an index taken from the state: carimbo_valido refuses it, so it can't be mistaken
  // for a listed date.
  EXPECT_EQ(*vazio, (Indice{"0000", "pc", "p1", {}, {}}));

  ASSERT_TRUE(salvar_estado(*repo, {{"a", {1, 2, "h"}}}, ctx_real()).has_value());
  EXPECT_EQ(carregar_indice(r, std::nullopt).value(),
            (Indice{"0000", "pc", "p1", {}, {{"a", {1, 2, "h"}}}}));
  EXPECT_FALSE(std::filesystem::exists(repo / "indices"));

  teste::escrever_arquivo(repo / "estado.json", "[");
  auto danificado = carregar_indice(r, std::nullopt);
  ASSERT_FALSE(danificado.has_value());
  EXPECT_EQ(mostrar_erro(danificado.error()).rfind("A lista do backup está danificada: ", 0), 0u);
}

// A run that died after a checkpoint: the fallback lists what its log holds,
// as the repair would, without writing anything.
TEST_F(CarregarIndice, SemIndicesAplicaORegistro) {
  const Repo r = aberto();
  ASSERT_TRUE(salvar_estado(*repo, {{"a", {1, 2, "h"}}, {"b", {3, 4, "i"}}}, ctx_real()).has_value());
  {
    BaseEstado base;
    // The base is read after the save because the log names the estado.json it extends, and over
    // another one it wouldn't be applied. Then "c" is added and "a", noted with nullptr, is
    // removed, which turns {a, b} into {b, c}.
    ASSERT_TRUE(ler_estado(*repo, base, ctx_real()).has_value());
    RegistroEstado registro(sistema_real(), *repo, "2026-03-15T10-00-00", base);
    const Entrada c{5, 6, "j"};
    registro.entrada("c", &c);
    registro.entrada("a", nullptr);
    ASSERT_TRUE(registro.gravar().has_value());
  }
  EXPECT_EQ(carregar_indice(r, std::nullopt).value(),
            (Indice{"0000", "pc", "p1", {}, {{"b", {3, 4, "i"}}, {"c", {5, 6, "j"}}}}));
  // The log is still there and the state on disk keeps its two entries: the merge took place in
  // memory.
  EXPECT_TRUE(std::filesystem::exists(repo / NOME_REGISTRO));
  EXPECT_EQ(ler_estado(*repo, ctx_real()).value().size(), 2u);
}

TEST_F(CarregarIndice, OMaisRecenteOuODaData) {
  const Repo r = aberto();
  Indice velho{"2024-05-01T10-00-00", "pc", "p1", {}, {}};
  Indice novo{"2024-05-01T10-00-00b", "pc", "p1", {"/o"}, {}};
  ASSERT_TRUE(salvar_indice(*repo, velho, ctx_real()).has_value());
  ASSERT_TRUE(salvar_indice(*repo, novo, ctx_real()).has_value());
  EXPECT_EQ(carregar_indice(r, std::nullopt).value(), novo);
  EXPECT_EQ(carregar_indice(r, std::string_view("2024-05-01T10-00-00")).value(), velho);
  // The latest index damaged: its error, no older index tried.
  gravar("2024-05-02T00-00-00", "lixo");
  auto lido = carregar_indice(r, std::nullopt);
  ASSERT_FALSE(lido.has_value());
  EXPECT_EQ(mostrar_erro(lido.error()).rfind("A lista do backup de 2024-05-02T00-00-00 está danificada: ", 0),
            0u);
  // A date that is not listed is still read as asked.
  gravar("nao-e-data", comprimir("[\"k\",\"c\",\"p\",[],{}]"));
  // What ler_indice refuses are names that lead to another place, not names that fail to be dates.
  EXPECT_TRUE(carregar_indice(r, std::string_view("nao-e-data")).has_value());
}

}  // namespace
}  // namespace cofre

namespace cofre {
namespace {

TEST(SalvarIndice, FalhaDoRenameDeixaOTemporarioEOAlvo) {
  teste::PastaTemporaria repo;
  // A non-empty folder under the final name cannot be replaced.
  teste::escrever_arquivo(repo / "indices/2024-05-01T10-00-00.json.gz/x", "x");
  const Indice i{"2024-05-01T10-00-00", "pc", "p", {}, {}};
  // The rename comes after the writing, so when it fails the .tmp already holds the complete index
  // and the old target is still in place.
  auto r = salvar_indice(*repo, i, ctx_real());
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(std::filesystem::is_directory(repo / "indices/2024-05-01T10-00-00.json.gz"));
  const std::string tmp = teste::ler_arquivo(repo / "indices/2024-05-01T10-00-00.tmp");
  EXPECT_EQ(tmp.substr(0, 10), CABECALHO);
  EXPECT_EQ(descomprimir(tmp), texto_indice(i));
}

TEST(SalvarIndice, SubstituiUmArquivoDoMesmoNome) {
  teste::PastaTemporaria repo;
  teste::escrever_arquivo(repo / "indices/2024-05-01T10-00-00.json.gz", "antigo");
  // A leftover from an earlier failure must not block the next save. Neither old text is gzip, so
  // reading i back shows that the new bytes took the name.
  teste::escrever_arquivo(repo / "indices/2024-05-01T10-00-00.tmp", "sobra de uma falha anterior, maior");
  const Indice i{"2024-05-01T10-00-00", "pc", "p", {"/o"}, {{"a", {1, 2, "h"}}}};
  ASSERT_TRUE(salvar_indice(*repo, i, ctx_real()).has_value());
  EXPECT_EQ(ler_indice(*repo, "2024-05-01T10-00-00", ctx_real()).value(), i);
}

}  // namespace
}  // namespace cofre
