#include "repositorio/versoes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

}  // namespace
}  // namespace cofre
