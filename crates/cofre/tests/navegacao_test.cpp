/*
 * Exercises browsing a backup by date, folder and search term against real index files in a
 * temporary folder. The fixture saves an index under a chosen date, and listar_datas, listar_pasta
 * and percorrer_indice then read it back. Damaged, missing, unordered and oversized indices are
 * put in place by writing the files directly. For those the listing must show the same error text
 * as the plain loader ler_indice, which serves as the reference.
 */
#include "cofre/navegacao.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "cofre/erro.h"
#include "formatos/indice.h"
#include "formatos/percurso_indice.h"
#include "gzip_util.h"
#include "nucleo/idioma.h"
#include "erro_util.h"
#include "teste_util.h"

namespace cofre {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ItemLista and outside the unnamed one. The time is cast because standard streams have no output
// for __int128.
void PrintTo(const ItemLista& i, std::ostream* os) {
  *os << (i.pasta ? "[" : "") << i.nome << (i.pasta ? "]" : "") << " rel=" << i.rel
      << " tamanho=" << i.tamanho << " arquivos=" << i.arquivos
      << " modificado=" << static_cast<long long>(i.modificado);
}

namespace {

using teste::PastaTemporaria;

const std::string SHA(64, 'a');

Entrada ent(std::uint64_t tamanho, __int128 modificado = 0) { return {tamanho, modificado, SHA}; }

class Navegacao : public ::testing::Test {
 protected:
  void SetUp() override {
    nucleo::usar_idioma("pt-BR");
    repo_.caminho = *pasta_;
  }

  // Saves under the stamp "outro" and then renames the file, so the name on disk and the stamp
  // inside disagree on purpose. A failed ASSERT here leaves only this helper, and the test itself
  // goes on.
  void indice(const std::string& carimbo, MapaEstado arquivos) {
    Indice i{carimbo + "-dentro", "PC", "p1", {"/home"}, std::move(arquivos)};
    i.carimbo = "outro";  // the listed name counts, not the stamp stored inside
    ASSERT_TRUE(salvar_indice(repo_.caminho, i, ctx_real()).has_value());
    std::filesystem::rename(repo_.caminho / "indices" / "outro.json.gz",
               repo_.caminho / "indices" / (carimbo + ".json.gz"));
  }

  std::vector<ItemLista> listar(std::string_view pasta,
                                std::optional<std::string_view> busca = std::nullopt,
                                const std::string& carimbo = "2024-03-01T10-00-00") {
    // A failure is recorded and an empty list returned, so the calling test continues with its
    // other checks.
    auto r = listar_pasta(repo_, carimbo, pasta, busca);
    EXPECT_TRUE(r.has_value()) << r.error();
    return r ? *r : std::vector<ItemLista>{};
  }

  PastaTemporaria pasta_;
  Repo repo_{{}, {}, {}, ctx_real()};
};

// A trailing slash marks folders, which lets one list of strings check both kind and order.
std::vector<std::string> nomes(const std::vector<ItemLista>& itens) {
  std::vector<std::string> r;
  for (const auto& i : itens) r.push_back(i.pasta ? i.nome + "/" : i.nome);
  return r;
}

using V = std::vector<std::string>;

TEST_F(Navegacao, DatasDoMaisNovoAoMaisAntigoSemAsDanificadas) {
  // Nothing has been saved yet, so a repository without indices gives an empty list and no error.
  EXPECT_TRUE(listar_datas(repo_).empty());
  indice("2024-03-01T10-00-00", {{"C/a", ent(5)}, {"C/b", ent(7)}});
  indice("2024-03-03T10-00-00", {});
  indice("2024-03-04T10-00-00", {{"C/a", ent(1)}});
  teste::escrever_arquivo(repo_.caminho / "indices" / "2024-03-02T10-00-00.json.gz", "lixo");
  teste::escrever_arquivo(repo_.caminho / "indices" / "nao-e-data.json.gz", "");
  // The numbers are the count of files and the sum of their sizes: 5 + 7 = 12 for the oldest date.
  // An empty index is still listed, with zeros.
  EXPECT_EQ(listar_datas(repo_), (std::vector<DataBackup>{{"2024-03-04T10-00-00", 1, 1},
                                                          {"2024-03-03T10-00-00", 0, 0},
                                                          {"2024-03-01T10-00-00", 2, 12}}));
}

TEST_F(Navegacao, NiveisDePasta) {
  indice("2024-03-01T10-00-00", {{"C/a.txt", ent(1, 10)},
                                 {"C/Docs/x.txt", ent(2, 30)},
                                 {"C/Docs/y/z.txt", ent(4, 50)},
                                 {"C/b.txt", ent(8, 20)},
                                 {"C/Users2/u.txt", ent(16)},
                                 {"D/k.txt", ent(32, -7)}});
  const auto topo = listar("");
  ASSERT_EQ(topo.size(), 2u);
  // A folder row sums what lies below it at any depth: sizes 1 + 2 + 4 + 8 + 16 = 31, five files,
  // latest time 50. The sizes are powers of two, so a missing or doubled file would show in the
  // sum.
  EXPECT_EQ(topo[0], (ItemLista{"C", "C", true, 31, 5, 50}));
  // A row starts at 0: times before 1970 do not show below a folder.
  EXPECT_EQ(topo[1], (ItemLista{"D", "D", true, 32, 1, 0}));
  EXPECT_EQ(listar("/"), topo);

  const auto c = listar("C");
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0], (ItemLista{"Docs", "C/Docs", true, 6, 2, 50}));  // greatest at any depth
  EXPECT_EQ(c[1], (ItemLista{"Users2", "C/Users2", true, 16, 1, 0}));
  EXPECT_EQ(c[2], (ItemLista{"a.txt", "C/a.txt", false, 1, 1, 10}));
  EXPECT_EQ(c[3], (ItemLista{"b.txt", "C/b.txt", false, 8, 1, 20}));
  // Slashes around the folder name do not matter, whether leading, trailing or doubled.
  EXPECT_EQ(listar("/C/"), c);
  EXPECT_EQ(listar("C//"), c);

  EXPECT_EQ(nomes(listar("C/Docs")), (V{"y/", "x.txt"}));
  EXPECT_EQ(listar("C/Docs/y")[0].rel, "C/Docs/y/z.txt");
  // A key that only begins with the prefix's characters, a key equal to the
  // prefix, and a folder that does not exist.
  EXPECT_TRUE(listar("C/Users").empty());
  EXPECT_TRUE(listar("C/a.txt").empty());
  EXPECT_TRUE(listar("E").empty());
}

TEST_F(Navegacao, OrdemPastasPrimeiroDepoisNomeEmMinusculas) {
  // The index holds these keys in byte order, with "Apple.txt" before "a.txt", so the expected
  // order can only come from sorting the rows.
  indice("2024-03-01T10-00-00", {{"C/Apple.txt", ent(1)},
                                 {"C/B.txt", ent(1)},
                                 {"C/a.txt", ent(1)},
                                 {"C/zeta/q", ent(1)},
                                 {"C/Ábaco/q", ent(1)},
                                 {"C/ab/q", ent(1)}});
  // "á" lower-cases to bytes above every ASCII letter.
  EXPECT_EQ(nomes(listar("C")), (V{"ab/", "zeta/", "Ábaco/", "a.txt", "Apple.txt", "B.txt"}));
}

TEST_F(Navegacao, IrmaosQueSoDiferemNaCaixaSaoDuasLinhas) {
  indice("2024-03-01T10-00-00", {{"home/Docs/a", ent(1)},
                                 {"home/Docs/b", ent(2)},
                                 {"home/docs/c", ent(4)},
                                 {"home/LEIA.txt", ent(8)},
                                 {"home/leia.txt", ent(16)}});
  const auto r = listar("home");
  ASSERT_EQ(r.size(), 4u);
  // Lower-casing makes "Docs" and "docs" equal for sorting, but they stay separate rows with
  // separate totals, 1 + 2 = 3 and 4. Equal names appear in key order, capitals first.
  EXPECT_EQ(r[0], (ItemLista{"Docs", "home/Docs", true, 3, 2, 0}));
  EXPECT_EQ(r[1], (ItemLista{"docs", "home/docs", true, 4, 1, 0}));
  EXPECT_EQ(r[2].rel, "home/LEIA.txt");
  EXPECT_EQ(r[2].tamanho, 8u);
  EXPECT_EQ(r[3].rel, "home/leia.txt");
  EXPECT_EQ(r[3].tamanho, 16u);
}

TEST_F(Navegacao, BuscaOuListagem) {
  indice("2024-03-01T10-00-00", {{"C/Dados/minhaFoto.jpg", ent(3, 9)},
                                 {"C/Fotos/praia.jpg", ent(5)},
                                 {"C/ab.txt", ent(1)},
                                 {"C/café.txt", ent(1)},
                                 {"C/İstanbul.jpg", ent(1)},
                                 {"C/ΟΔΟΣ", ent(1)}});
  // The term is trimmed first, the no-break space included, and when fewer than two bytes remain
  // the folder is listed as usual. That is why " a " lists while "é", one letter of two bytes,
  // searches. Both sides are lower-cased by Unicode rules: "İ" gains a combining dot, so "ist"
  // misses it, and the last "Σ" becomes "ς", so a term ending in "σ" does not match.
  struct Caso {
    std::optional<std::string_view> busca;
    V esperado;
  } casos[] = {
      {std::nullopt, {"Dados/", "Fotos/", "ab.txt", "café.txt", "İstanbul.jpg", "ΟΔΟΣ"}},
      {"", {"Dados/", "Fotos/", "ab.txt", "café.txt", "İstanbul.jpg", "ΟΔΟΣ"}},
      {" a ", {"Dados/", "Fotos/", "ab.txt", "café.txt", "İstanbul.jpg", "ΟΔΟΣ"}},
      {"\u00a0\t ", {"Dados/", "Fotos/", "ab.txt", "café.txt", "İstanbul.jpg", "ΟΔΟΣ"}},
      {" ab ", {"ab.txt"}},
      {"FOTO", {"minhaFoto.jpg"}},  // folder names in the middle do not match
      {"é", {"café.txt"}},          // one letter, two bytes
      {"É", {"café.txt"}},
      {"İST", {"İstanbul.jpg"}},  // İ becomes i + combining dot above
      {"ist", {}},
      {"οδος", {"ΟΔΟΣ"}},  // final sigma at the end of the name
      {"οδοσ", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.busca ? std::string(*c.busca) : "(none)");
    EXPECT_EQ(nomes(listar("C", c.busca)), c.esperado);
  }
  const auto r = listar("", "foto");
  ASSERT_EQ(r.size(), 1u);
  // A search looks below the folder at any depth. The row shows the bare file name, and rel
  // carries the full key needed to tell equal names apart.
  EXPECT_EQ(r[0], (ItemLista{"minhaFoto.jpg", "C/Dados/minhaFoto.jpg", false, 3, 1, 9}));
}

TEST_F(Navegacao, BuscaParaNos500PrimeirosEmOrdemDeChave) {
  MapaEstado m;
  // Four-digit numbers make key order equal to numeric order. "C/0" comes first, so the 500 hits
  // end at 1000 + 498 = 1498.
  for (int i = 0; i < 800; ++i) m["C/" + std::to_string(1000 + i) + "/foto.jpg"] = ent(1);
  m["C/0/foto.jpg"] = ent(2);
  indice("2024-03-01T10-00-00", m);
  const auto r = listar("", "foto");
  ASSERT_EQ(r.size(), MAX_BUSCA);
  EXPECT_EQ(r.front().rel, "C/0/foto.jpg");
  EXPECT_EQ(r.back().rel, "C/1498/foto.jpg");
  // Searching the map in memory must give the same rows as searching the file.
  EXPECT_EQ(filtro_busca("foto", m), r);
}

TEST_F(Navegacao, ErrosDoIndice) {
  indice("2024-03-01T10-00-00", {{"C/a", ent(1)}});
  const auto gz = teste::ler_arquivo(repo_.caminho / "indices" / "2024-03-01T10-00-00.json.gz");
  teste::escrever_arquivo(repo_.caminho / "indices" / "2024-03-02T10-00-00.json.gz",
                          gz.substr(0, gz.size() - 3));
  for (std::string data : {"2024-03-02T10-00-00", "2024-03-09T10-00-00", "../x", ""}) {
    SCOPED_TRACE(data);
    auto r = listar_pasta(repo_, data, "", std::nullopt);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(mostrar_erro(r.error()), mostrar_erro(ler_indice(repo_.caminho, data, ctx_real()).error()));
    // The search takes the same road to the index, so it must fail with the same text as the
    // listing.
    auto b = listar_pasta(repo_, data, "", "ab");
    ASSERT_FALSE(b.has_value());
    EXPECT_EQ(mostrar_erro(b.error()), mostrar_erro(r.error()));
  }
  // A cut gzip stream is damaged; a missing index or a name that is no bare
  // stem is gone.
  EXPECT_TRUE(listar_pasta(repo_, "2024-03-02T10-00-00", "", std::nullopt)
                  .error()
                  .e<ErroCofre::ListaDataDanificada>());
  for (std::string data : {"2024-03-09T10-00-00", "../x", ""}) {
    const auto r = listar_pasta(repo_, data, "", std::nullopt);
    ASSERT_FALSE(r.has_value()) << data;
    // The error carries the date as it was asked for, even when that is "../x" or empty, since the
    // message shown to the user is built from it.
    const auto* sumiu = r.error().se<ErroCofre::DataSumiu>();
    ASSERT_NE(sumiu, nullptr) << data << ": " << r.error();
    EXPECT_EQ(sumiu->data, data);
  }
  EXPECT_EQ(mostrar_erro(listar_pasta(repo_, "2024-03-09T10-00-00", "", std::nullopt).error()),
            nucleo::frase("erro-data-sumiu", {{"data", "2024-03-09T10-00-00"}}));
}

TEST_F(Navegacao, FifoNoLugarDeUmIndiceNaoTrava) {
  // Opening a FIFO for reading waits for a writer that never comes; it is
  // an index that cannot be opened instead.
  indice("2024-03-01T10-00-00", {{"C/a", ent(1)}});
  // If the reader opened this without guarding against a FIFO, the test would hang instead of
  // failing.
  ASSERT_EQ(::mkfifo((repo_.caminho / "indices" / "2024-03-02T10-00-00.json.gz").c_str(), 0600), 0);
  EXPECT_EQ(listar_datas(repo_), (std::vector<DataBackup>{{"2024-03-01T10-00-00", 1, 1}}));
  auto r = listar_pasta(repo_, "2024-03-02T10-00-00", "", std::nullopt);
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().e<ErroCofre::DataSumiu>()) << r.error();
  auto i = ler_indice(repo_.caminho, "2024-03-02T10-00-00", ctx_real());
  ASSERT_FALSE(i.has_value());
  EXPECT_TRUE(i.error().e<ErroCofre::DataSumiu>()) << i.error();
}

using teste::gzip;

// Indices of several MiB go through the inflating helper in many pieces;
// faults near the end, and faults found by the parser while the helper is
// still inflating, give the loader's texts.
TEST_F(Navegacao, IndiceGrandeEDanificadoNoFim) {
  MapaEstado m;
  // Spreads 30000 files over seven folders. The size equals the index i, and the hash letter runs
  // from a to f.
  for (int i = 0; i < 30000; ++i)
    m["C/" + std::to_string(i % 7) + "/" + std::to_string(100000 + i) + ".dat"] =
        Entrada{static_cast<std::uint64_t>(i), i, std::string(64, 'a' + i % 6)};
  indice("2024-03-01T10-00-00", m);
  const auto c = listar("C");
  ASSERT_EQ(c.size(), 7u);
  std::uint64_t n = 0;
  for (const auto& l : c) n += l.arquivos;
  EXPECT_EQ(n, 30000u);
  EXPECT_EQ(listar_datas(repo_).at(0).arquivos, 30000u);

  const auto dir = repo_.caminho / "indices";
  const auto gz = teste::ler_arquivo(dir / "2024-03-01T10-00-00.json.gz");
  // Cuts into the compressed data itself, so the fault appears only after most of the entries have
  // been read.
  teste::escrever_arquivo(dir / "2024-03-02T10-00-00.json.gz", gz.substr(0, gz.size() - 100));
  // A wrong value in the first entry, then megabytes more.
  std::string texto = texto_indice(Indice{"x", "PC", "p", {}, m});
  texto.replace(texto.find("\"tamanho\":0"), 12, "\"tamanho\":-1");
  teste::escrever_arquivo(dir / "2024-03-03T10-00-00.json.gz", gzip(texto));
  for (std::string data : {"2024-03-02T10-00-00", "2024-03-03T10-00-00"}) {
    SCOPED_TRACE(data);
    // The loader's own message is the expected value, and it must name the date so that the
    // comparison is not between two unspecific texts.
    const auto esperado = mostrar_erro(ler_indice(repo_.caminho, data, ctx_real()).error());
    EXPECT_NE(esperado.find(data), std::string::npos);
    const auto r = listar_pasta(repo_, data, "C", std::nullopt);
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().e<ErroCofre::ListaDataDanificada>()) << r.error();
    EXPECT_EQ(mostrar_erro(r.error()), esperado);
  }
  EXPECT_EQ(listar_datas(repo_).size(), 1u);
}

// An index not written by this program: keys out of order and repeated.
TEST_F(Navegacao, IndiceForaDeOrdemLidoInteiro) {
  // "C/b" comes before "C/a" and then again with size 4, so both the order and the uniqueness of
  // keys are broken.
  const std::string json =
      R"({"carimbo":"x","computador":"PC","plano":"p","origens":[],"arquivos":{)"
      R"("C/b":{"tamanho":1,"modificado":0,"sha256":"s"},)"
      R"("C/a":{"tamanho":2,"modificado":0,"sha256":"s"},)"
      R"("C/b":{"tamanho":4,"modificado":0,"sha256":"s"}}})";
  const std::string gz = gzip(json);
  teste::escrever_arquivo(repo_.caminho / "indices" / "2024-03-01T10-00-00.json.gz", gz);

  std::vector<std::pair<std::string, std::uint64_t>> vistos;
  int recomecos = 0;
  auto r = percorrer_indice(
      repo_.caminho, "2024-03-01T10-00-00",
      [&](std::string_view k, const Entrada& e) { vistos.emplace_back(k, e.tamanho); },
      [&] {
        ++recomecos;
        vistos.clear();
      }, ctx_real());
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(recomecos, 1);
  // After the restart the keys come sorted and once each, and the later "C/b" wins. The date list
  // below agrees with two files and 2 + 4 = 6 bytes.
  EXPECT_EQ(vistos, (std::vector<std::pair<std::string, std::uint64_t>>{{"C/a", 2}, {"C/b", 4}}));
  EXPECT_EQ(nomes(listar("C")), (V{"a", "b"}));
  EXPECT_EQ(listar_datas(repo_), (std::vector<DataBackup>{{"2024-03-01T10-00-00", 2, 6}}));
}

}  // namespace
}  // namespace cofre
