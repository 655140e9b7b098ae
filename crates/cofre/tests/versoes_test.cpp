#include "repositorio/versoes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <set>

#include "backup_util.h"
#include "fuso_teste.h"
#include "teste_util.h"

namespace cofre {
namespace {

using teste::PastaTemporaria;

Repo repo_em(const std::filesystem::path& p, bool cifrado) {
  Repo r{p, {}, std::nullopt, ctx_real()};
  if (cifrado) {
    r.info.cripto = InfoCripto{};
    r.chave = Chave{};
  }
  return r;
}

TEST(CaminhosGuardados, Tabela) {
  const Repo plano = repo_em("/R", false);
  const Repo cifrado = repo_em("/R", true);
  struct Caso {
    std::string chave, atual, atual_cifrado;
  };
  const Caso casos[] = {
      {"C/Dados/a.txt", "/R/atual/C/Dados/a.txt", "/R/atual/C/Dados/a.txt.tbk"},
      {"home/ana/a.txt", "/R/atual/home/ana/a.txt", "/R/atual/home/ana/a.txt.tbk"},
      {"C/../x", "/R/atual/C/x", "/R/atual/C/x.tbk"},
      {"C//x", "/R/atual/C/x", "/R/atual/C/x.tbk"},
      {"/C/x/", "/R/atual/C/x", "/R/atual/C/x.tbk"},
      {"C/dir/..", "/R/atual/C/dir", "/R/atual/C/dir.tbk"},
      {"", "/R/atual", "/R/atual.tbk"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(caminho_atual(plano, c.chave).string(), c.atual) << c.chave;
    EXPECT_EQ(caminho_atual(cifrado, c.chave).string(), c.atual_cifrado) << c.chave;
  }
  EXPECT_EQ(caminho_versao(plano, "2024-05-01T10-00-00", "C/Dados/a.txt").string(),
            "/R/versoes/2024-05-01T10-00-00/C/Dados/a.txt");
  EXPECT_EQ(caminho_versao(cifrado, "2024-05-01T10-00-00", "C/Dados/a.txt").string(),
            "/R/versoes/2024-05-01T10-00-00/C/Dados/a.txt.tbk");
  EXPECT_EQ(caminho_versao(cifrado, "2024-05-01T10-00-00b", "").string(),
            "/R/versoes/2024-05-01T10-00-00b.tbk");
}

TEST(ListarVersoes, FiltraEOrdena) {
  PastaTemporaria repo;
  const auto v = repo / "versoes";
  for (const char* pasta : {"2024-05-01T10-00-00b", "2024-05-01T10-00-00", "2024-04-30T23-59-59 copia",
                            "2024-05-01", "2024-13-01T00-00-00", "2023-02-29T00-00-00", "lixo",
                            "2024-05-01T10-00-0\xC3\xA9", "2024-05-01T10-00-00\xFF"}) {
    std::filesystem::create_directories(v / pasta);
  }
  teste::escrever_arquivo(v / "2024-05-01T10-00-01", "um arquivo");
  std::filesystem::create_directories(repo / "fora");
  std::filesystem::create_directory_symlink(repo / "fora", v / "2024-06-01T00-00-00");
  std::filesystem::create_directory_symlink(repo / "nao-existe", v / "2024-07-01T00-00-00");
  EXPECT_EQ(listar_versoes(*repo, ctx_real()),
            (std::vector<std::string>{"2024-04-30T23-59-59 copia", "2024-05-01T10-00-00",
                                      "2024-05-01T10-00-00b", "2024-06-01T00-00-00"}));
}

// 02:30 on 2024-03-31 never happened in Berlin, but a run under another zone
// wrote it: its version folder is still listed, or its copies would be lost.
TEST(ListarVersoes, HoraQueNaoExistiuNoFusoAtualContinuaListada) {
  fuso_teste::FusoFixo fuso("Europe/Berlin");
  PastaTemporaria repo;
  for (const char* pasta : {"2024-03-31T02-30-00", "2024-03-31T03-30-00", "2024-10-27T02-30-00",
                            "2024-02-30T10-00-00"})
    std::filesystem::create_directories(repo / "versoes" / pasta);
  EXPECT_EQ(listar_versoes(*repo, fuso),
            (std::vector<std::string>{"2024-03-31T02-30-00", "2024-03-31T03-30-00",
                                      "2024-10-27T02-30-00"}));
}

TEST(ListarVersoes, SemPastaEVazio) {
  PastaTemporaria repo;
  EXPECT_TRUE(listar_versoes(*repo, ctx_real()).empty());
  teste::escrever_arquivo(repo / "versoes", "um arquivo");
  EXPECT_TRUE(listar_versoes(*repo, ctx_real()).empty());
}

TEST(ConteudoVersao, ArquivoDeReferencia) {
  PastaTemporaria repo;
  const MapaConteudo m = {
      {"home/ana/ção/x.txt", "0000000000000000000000000000000000000000000000000000000000000000"},
      {"home/ana/a\tb.txt", "a591a6d40bf420404a011733cfb7b190d62c65bf0bcda32b57b277d9ad9f146e"},
      {"home/ana/Z.txt", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
  };
  EXPECT_EQ(texto_conteudo(m), teste::fixture("conteudo.json"));
  ASSERT_TRUE(salvar_conteudo_versao(*repo, "2024-05-01T10-00-00", m, ctx_real()).has_value());
  EXPECT_EQ(teste::ler_arquivo(repo / "versoes/2024-05-01T10-00-00/.conteudo.json"),
            teste::fixture("conteudo.json"));
  EXPECT_FALSE(std::filesystem::exists(repo / "versoes/2024-05-01T10-00-00/.conteudo.json.tmp"));
}

TEST(ConteudoVersao, MapaVazioNaoCriaNada) {
  PastaTemporaria repo;
  ASSERT_TRUE(salvar_conteudo_versao(*repo, "2024-05-01T10-00-00", {}, ctx_real()).has_value());
  EXPECT_FALSE(std::filesystem::exists(repo / "versoes"));
}

class Localizar : public ::testing::Test {
 protected:
  static constexpr const char* K = "home/ana/a.txt";
  static constexpr const char* H = "aaaa";

  void SetUp() override { repo = repo_em(*pasta, false); }

  void copia(const std::filesystem::path& p) { teste::escrever_arquivo(p, "dados"); }
  void versao(const std::string& carimbo, const MapaConteudo& conteudo, bool com_copia = true) {
    ASSERT_TRUE(salvar_conteudo_versao(*pasta, carimbo, conteudo, ctx_real()).has_value());
    if (com_copia) copia(caminho_versao(repo, carimbo, K));
  }
  Localizador localizador(MapaEstado estado = {}) {
    return Localizador{listar_versoes(*pasta, ctx_real()), repo, std::move(estado), {}};
  }

  PastaTemporaria pasta;
  Repo repo{{}, {}, {}, ctx_real()};
};

TEST_F(Localizar, CopiaAtualVenceAsVersoes) {
  copia(caminho_atual(repo, K));
  versao("2024-05-02T00-00-00", {{K, H}});
  auto loc = localizador({{K, {5, 1, H}}});
  EXPECT_EQ(localizar_guardado(loc, K, H, "2024-05-01T00-00-00"), caminho_atual(repo, K));
  EXPECT_TRUE(loc.cache.empty());
}

TEST_F(Localizar, SemCopiaAtualProcuraNasVersoes) {
  versao("2024-05-02T00-00-00", {{K, H}});
  auto loc = localizador({{K, {5, 1, H}}});
  EXPECT_EQ(localizar_guardado(loc, K, H, "2024-05-01T00-00-00"),
            caminho_versao(repo, "2024-05-02T00-00-00", K));
}

// After a clock set back, the run that replaced a date's copy may have an
// earlier stamp than the date: the folders after the date come first, then
// the others, nearest first.
TEST_F(Localizar, PastasDepoisDaDataPrimeiroDepoisAsOutras) {
  versao("2024-05-01T00-00-00", {{K, H}});
  versao("2024-04-01T00-00-00", {{K, H}});
  auto loc = localizador();
  EXPECT_EQ(localizar_guardado(loc, K, H, "2024-05-01T00-00-00"),
            caminho_versao(repo, "2024-05-01T00-00-00", K));
  EXPECT_EQ(localizar_guardado(loc, K, H, "2024-06-01T00-00-00"),
            caminho_versao(repo, "2024-05-01T00-00-00", K));
  versao("2024-05-01T00-00-00b", {{K, H}});
  auto loc2 = localizador();
  EXPECT_EQ(localizar_guardado(loc2, K, H, "2024-05-01T00-00-00"),
            caminho_versao(repo, "2024-05-01T00-00-00b", K));
  EXPECT_EQ(localizar_guardado(loc2, K, H, "2024-04-15T00-00-00"),
            caminho_versao(repo, "2024-05-01T00-00-00", K));
  EXPECT_EQ(localizar_guardado(loc2, K, "bbbb", "2024-04-15T00-00-00"), std::nullopt);
}

TEST_F(Localizar, AMaisAntigaDepoisDaDataVence) {
  versao("2024-05-03T00-00-00", {{K, H}});
  versao("2024-05-02T00-00-00", {{K, H}});
  auto loc = localizador();
  EXPECT_EQ(localizar_guardado(loc, K, H, "2024-05-01T00-00-00"),
            caminho_versao(repo, "2024-05-02T00-00-00", K));
}

TEST_F(Localizar, HashDiferenteListaDanificadaOuCopiaAusenteSaoPuladas) {
  versao("2024-05-02T00-00-00", {{K, "bbbb"}});
  versao("2024-05-03T00-00-00", {{K, H}});
  teste::escrever_arquivo(repo.caminho / "versoes/2024-05-03T00-00-00/.conteudo.json", "{\"x\": 1");
  versao("2024-05-04T00-00-00", {{K, H}}, false);
  versao("2024-05-05T00-00-00", {{K, H}});
  auto loc = localizador();
  EXPECT_EQ(localizar_guardado(loc, K, H, "2024-05-01T00-00-00"),
            caminho_versao(repo, "2024-05-05T00-00-00", K));
  EXPECT_TRUE(loc.cache.at("2024-05-03T00-00-00").empty());
}

TEST_F(Localizar, FifoNoLugarDaCopiaEPulado) {
  const auto atual = caminho_atual(repo, K);
  std::filesystem::create_directories(atual.parent_path());
  ASSERT_EQ(::mkfifo(atual.c_str(), 0600), 0);
  versao("2024-05-02T00-00-00", {{K, H}}, false);
  const auto na_versao = caminho_versao(repo, "2024-05-02T00-00-00", K);
  std::filesystem::create_directories(na_versao.parent_path());
  ASSERT_EQ(::mkfifo(na_versao.c_str(), 0600), 0);
  versao("2024-05-03T00-00-00", {{K, H}});
  auto loc = localizador({{K, {5, 1, H}}});
  EXPECT_EQ(localizar_guardado(loc, K, H, "2024-05-01T00-00-00"),
            caminho_versao(repo, "2024-05-03T00-00-00", K));
}

TEST_F(Localizar, DataZeroProcuraTudoEHashEExato) {
  versao("2024-05-02T00-00-00", {{K, H}});
  auto loc = localizador({{K, {5, 1, "AAAA"}}});
  copia(caminho_atual(repo, K));
  EXPECT_EQ(localizar_guardado(loc, K, "AAAA", "0000"), caminho_atual(repo, K));
  EXPECT_EQ(localizar_guardado(loc, K, H, "0000"), caminho_versao(repo, "2024-05-02T00-00-00", K));
  EXPECT_EQ(localizar_guardado(loc, K, "AAAA", "2024-05-09T00-00-00b"), caminho_atual(repo, K));
  EXPECT_EQ(localizar_guardado(loc, K, "cccc", "0000"), std::nullopt);
}

TEST_F(Localizar, ListaLidaUmaVez) {
  versao("2024-05-02T00-00-00", {{K, H}});
  auto loc = localizador();
  ASSERT_TRUE(localizar_guardado(loc, K, H, "0000").has_value());
  // A later change of the list is not seen by this Localizador.
  teste::escrever_arquivo(repo.caminho / "versoes/2024-05-02T00-00-00/.conteudo.json", "{}");
  EXPECT_TRUE(localizar_guardado(loc, K, H, "0000").has_value());
}

// Version folders made after the Localizador (a backup that started after
// the reader) are looked at once nothing else has the copy; they join its
// list in order, an earlier stamp (a clock set back) included.
TEST_F(Localizar, PastasNovasEntramNaListaEmOrdem) {
  versao("2024-05-02T00-00-00", {{K, "bbbb"}});
  versao("2024-05-04T00-00-00", {{K, "bbbb"}});
  auto loc = localizador();
  EXPECT_EQ(procurar_copia(loc, K, H, "2024-05-01T00-00-00", {}), std::nullopt);
  versao("2024-05-03T00-00-00", {{K, H}});
  std::filesystem::create_directories(repo.caminho / "versoes/2024-04-01T00-00-00");
  EXPECT_EQ(procurar_copia(loc, K, H, "2024-05-01T00-00-00", {}),
            caminho_versao(repo, "2024-05-03T00-00-00", K));
  EXPECT_EQ(loc.versoes, (std::vector<std::string>{"2024-04-01T00-00-00", "2024-05-02T00-00-00",
                                                   "2024-05-03T00-00-00", "2024-05-04T00-00-00"}));
}

TEST_F(Localizar, PastaNoLugarDaCopiaNaoConta) {
  std::filesystem::create_directories(caminho_atual(repo, K));
  auto loc = localizador({{K, {5, 1, H}}});
  EXPECT_EQ(localizar_guardado(loc, K, H, "0000"), std::nullopt);
}

// Counts the folder listings and the stats, answers a look at versoes/ of
// its own when `vista_fixa` is set (a disk whose time stamps did not move),
// and gives the monotonic time the test sets.
class SistemaContado : public teste::SistemaComPastas {
 public:
  long listagens = 0, estados = 0;
  std::optional<struct stat> vista_fixa;
  std::string versoes;  // the path answered with vista_fixa
  std::chrono::steady_clock::duration relogio{};

  int listar(const char* p, std::vector<EntradaPasta>& e) override {
    ++listagens;
    return SistemaComPastas::listar(p, e);
  }
  int estado(const char* c, struct stat* st) override {
    ++estados;
    if (vista_fixa && versoes == c) {
      *st = *vista_fixa;
      return 0;
    }
    return SistemaComPastas::estado(c, st);
  }
  int estado_link(const char* c, struct stat* st) override {
    ++estados;
    return SistemaComPastas::estado_link(c, st);
  }
  std::chrono::steady_clock::time_point monotonico() override {
    return std::chrono::steady_clock::time_point{} + relogio;
  }
};

// Hundreds of dates and hundreds of keys whose copy is nowhere (a current
// copy gone): versoes/ is listed again only while its look is too recent to
// trust, and no copy of a folder whose list is whole is looked for on disk.
// A folder made later is still found, and so is a copy no list names in a
// folder whose list is missing.
TEST_F(Localizar, PastasListadasUmaVezEntreMuitasCopiasAusentes) {
  SistemaContado s;
  const Repo contado{*pasta, {}, std::nullopt, Contexto{s}};
  constexpr int DATAS = 300, CHAVES = 400;
  auto carimbo = [](int i) {
    char b[32];
    std::snprintf(b, sizeof b, "2024-%02d-%02dT%02d-00-00", 1 + i / 100, 1 + i % 25, i % 24);
    return std::string(b) + std::string(static_cast<std::size_t>(i % 4), 'b');
  };
  for (int i = 0; i < DATAS; ++i) versao(carimbo(i), {{"outra/" + std::to_string(i), H}}, false);
  Localizador loc{listar_versoes(*pasta, Contexto{s}), contado, {}, {}};
  ASSERT_EQ(loc.versoes.size(), static_cast<std::size_t>(DATAS));
  s.listagens = s.estados = 0;
  for (int k = 0; k < CHAVES; ++k) {
    s.relogio += std::chrono::seconds(10);
    const std::string chave = "sumida/" + std::to_string(k);
    EXPECT_EQ(procurar_copia(loc, chave, H, "2024-02-01T00-00-00", {}), std::nullopt) << chave;
  }
  EXPECT_LE(s.listagens, 2);
  // One look at versoes/ per search, nothing else.
  EXPECT_LE(s.estados, CHAVES + 2);

  // A run that started since: its folder, without a list yet, holds the copy.
  const std::string nova = "2024-09-01T00-00-00";
  teste::escrever_arquivo(caminho_versao(contado, nova, "sumida/7"), "dados");
  s.relogio += std::chrono::seconds(1);
  EXPECT_EQ(procurar_copia(loc, "sumida/7", teste::sha_hex("dados"), "2024-02-01T00-00-00", {}),
            caminho_versao(contado, nova, "sumida/7"));
  EXPECT_TRUE(loc.incompletas.contains(nova));
}

// versoes/ looks the same as before a listing (a folder made in the same
// time stamp tick as the last change before it): it is listed again until
// that look has lasted longer than a tick, and then no more.
TEST_F(Localizar, PastaFeitaNoMesmoTiqueDaListagemEVista) {
  SistemaContado s;
  const Repo contado{*pasta, {}, std::nullopt, Contexto{s}};
  versao("2024-05-02T00-00-00", {{"outra", H}}, false);
  struct stat st{};
  ASSERT_EQ(::stat((*pasta / "versoes").c_str(), &st), 0);
  st.st_mtim = st.st_ctim = {1700000000, 0};  // whole seconds: maybe a two-second tick
  s.vista_fixa = st;
  s.versoes = (*pasta / "versoes").string();
  Localizador loc{listar_versoes(*pasta, Contexto{s}), contado, {}, {}};
  const auto data = "2024-05-01T00-00-00";
  EXPECT_EQ(procurar_copia(loc, K, H, data, {}), std::nullopt);
  EXPECT_EQ(s.listagens, 2);

  // Half a second later, in the same tick: a new folder with the copy.
  versao("2024-05-03T00-00-00", {{K, H}});
  s.relogio += std::chrono::milliseconds(500);
  EXPECT_EQ(procurar_copia(loc, K, H, data, {}), caminho_versao(contado, "2024-05-03T00-00-00", K));
  EXPECT_EQ(s.listagens, 3);

  s.relogio += std::chrono::seconds(10);
  EXPECT_EQ(procurar_copia(loc, K, "bbbb", data, {}), std::nullopt);
  EXPECT_EQ(s.listagens, 4);  // the last listing came too soon after the look was first seen
  s.relogio += std::chrono::seconds(1);
  EXPECT_EQ(procurar_copia(loc, K, "bbbb", data, {}), std::nullopt);
  EXPECT_EQ(s.listagens, 4);
}

// Copies refused by the caller are passed over, listed or not, and the
// next one with the hash is given.
TEST_F(Localizar, CopiasRecusadasSaoPuladas) {
  const std::string h = teste::sha_hex("dados");
  versao("2024-05-02T00-00-00", {{K, h}});
  versao("2024-05-03T00-00-00", {{K, h}});
  copia(caminho_versao(repo, "2024-05-04T00-00-00", K));  // no list: a run at work
  auto loc = localizador();
  const auto data = "2024-05-01T00-00-00";
  std::set<std::filesystem::path> recusadas;
  for (const char* esperada : {"2024-05-02T00-00-00", "2024-05-03T00-00-00", "2024-05-04T00-00-00"}) {
    auto c = procurar_copia(loc, K, h, data, recusadas);
    ASSERT_EQ(c, caminho_versao(repo, esperada, K));
    recusadas.insert(*c);
  }
  EXPECT_EQ(procurar_copia(loc, K, h, data, recusadas), std::nullopt);
}

// A copy that no list names is read only in a folder whose list may be
// partial: a finished run's list names every copy its folder holds.
TEST_F(Localizar, CopiaSemListaSoNasPastasDeListaIncompleta) {
  const std::string h = teste::sha_hex("dados");
  versao("2024-05-02T00-00-00", {{"outra", H}});  // whole list, the copy not in it
  auto loc = localizador();
  EXPECT_EQ(procurar_copia(loc, K, h, "2024-05-01T00-00-00", {}), std::nullopt);
  loc.incompletas.insert("2024-05-02T00-00-00");
  EXPECT_EQ(procurar_copia(loc, K, h, "2024-05-01T00-00-00", {}),
            caminho_versao(repo, "2024-05-02T00-00-00", K));
}

}  // namespace
}  // namespace cofre
