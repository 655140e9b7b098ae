/*
 * Sets a scan against the saved state of a backup and checks which keys must be copied again and
 * which have vanished from their sources. The fixture builds both sides by hand, visto filling the
 * scan and guardado the state plus a copy on disk, and comparar passes them to comparar_estado. A
 * key counts as unchanged when size, time and the presence of a current copy agree, so the files
 * under atual matter as much as the state map. Later tests draw keys one by one from two filters,
 * count open folders, and run a real scan first.
 */
#include "backup/comparacao.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "util/chave.h"
#include "repositorio/versoes.h"
#include "nucleo/idioma.h"
#include "teste_util.h"

namespace cofre {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;
using teste::PastaTemporaria;

// In nanoseconds. The cast comes before the product, which would overflow int; the result, 1.7e18,
// still fits in 64 bits, so a test that needs a wider time shifts it.
constexpr __int128 T = static_cast<__int128>(1700000000) * 1000000000;

class Comparar : public ::testing::Test {
 protected:
  void SetUp() override {
    repo_.caminho = tmp_ / "repo";
    fs::create_directories(repo_.caminho / "atual");
  }

  // A file seen by the scan (keys must be added in ascending order).
  void visto(const std::string& chave, std::uint64_t tamanho, __int128 modificado = T) {
    // The one origin is registered with the first file and its index reused for the rest, so a
    // test without visto compares against a scan that has no origin at all.
    if (varredura_.empty()) origem_ = varredura_.acrescentar_origem("/", "");
    varredura_.acrescentar(origem_, chave, tamanho, modificado);
  }
  // A state entry, with its current copy under atual unless told otherwise.
  void guardado(const std::string& chave, std::uint64_t tamanho, __int128 modificado = T,
                bool com_copia = true) {
    // The hash is a filler: the comparison does not look at it, as the d/5-conteudo case shows.
    estado_[chave] = Entrada{tamanho, modificado, std::string(64, 'a')};
    // The path depends on the repository's key at this moment, so a test for an encrypted
    // repository must set the key before calling this.
    if (com_copia) escrever_arquivo(caminho_atual(repo_, chave), "c");
  }

  Comparacao comparar(const std::vector<std::string>& origens,
                      const std::vector<std::string>& ausentes = {}) {
    return comparar_estado(varredura_, estado_, origens, ausentes, repo_, diario_);
  }
  // The keys of the files to copy.
  std::vector<std::string> novos(const Comparacao& c) const {
    std::vector<std::string> r;
    // The result holds indices into the scan, not keys, so they are turned into names while
    // varredura_ is unchanged. The order of the scan is kept.
    for (std::size_t i : c.novos) r.emplace_back(varredura_.chave(i));
    return r;
  }

  PastaTemporaria tmp_;
  Repo repo_{{}, {}, {}, ctx_real()};
  Varredura varredura_;
  std::uint32_t origem_ = 0;
  MapaEstado estado_;
  Diario diario_;
};

TEST_F(Comparar, TabelaDeNovosEAlterados) {
  visto("d/1-novo", 10);
  visto("d/2-tamanho", 11);
  guardado("d/2-tamanho", 10);
  visto("d/3-hora-1ns", 10, T + 1);
  guardado("d/3-hora-1ns", 10);
  visto("d/4-igual", 10);
  guardado("d/4-igual", 10);
  // Content changed with the same size and time: not seen, by design.
  visto("d/5-conteudo", 10);
  guardado("d/5-conteudo", 10);
  // State and scan now disagree in the hash alone, which must not bring the key into the list.
  Entrada outro_conteudo = estado_.at("d/5-conteudo");
  outro_conteudo.sha256 = std::string(64, 'b');
  estado_.insert_or_assign("d/5-conteudo", outro_conteudo);
  visto("d/6-sem-copia", 10);
  guardado("d/6-sem-copia", 10, T, /*com_copia=*/false);
  visto("d/7-copia-e-pasta", 10);
  guardado("d/7-copia-e-pasta", 10, T, false);
  // Something exists under the copy's name, but it is a folder, so the file must be copied again.
  fs::create_directories(caminho_atual(repo_, "d/7-copia-e-pasta"));
  visto("d/8-copia-e-link", 10);
  guardado("d/8-copia-e-link", 10, T, false);
  // The link leads to a regular file that can be read; the key is still listed, because the copy
  // itself has to be a regular file.
  escrever_arquivo(repo_.caminho / "alvo", "c");
  fs::create_symlink(repo_.caminho / "alvo", caminho_atual(repo_, "d/8-copia-e-link"));
  // T << 40 is about 1.87e30 and needs 101 bits. The two times differ by one in the lowest bit, so
  // rounding either of them, as a double would, makes them look equal.
  visto("d/9-tempo-maior-que-64-bits", 10, T << 40);
  guardado("d/9-tempo-maior-que-64-bits", 10, (T << 40) + 1);

  Comparacao c = comparar({"/d"});
  std::vector<std::string> esperado{"d/1-novo",          "d/2-tamanho",    "d/3-hora-1ns",
                                    "d/6-sem-copia",     "d/7-copia-e-pasta",
                                    "d/8-copia-e-link",  "d/9-tempo-maior-que-64-bits"};
  EXPECT_EQ(novos(c), esperado);
  // The sizes come from the scan, not the state: d/2-tamanho adds its new 11 bytes, not the old
  // 10, for a sum of 71.
  EXPECT_EQ(c.bytes_total, 10u + 11 + 10 + 10 + 10 + 10 + 10);
  EXPECT_TRUE(c.sumidos.empty());
}

TEST_F(Comparar, CopiaAtualCifradaTemSufixoTbk) {
  // Set before guardado, so that the copy gets the name with the suffix.
  repo_.info.cripto = InfoCripto{};
  repo_.chave = std::array<std::uint8_t, 32>{};
  visto("d/a", 5);
  guardado("d/a", 5);
  ASSERT_TRUE(fs::exists(repo_.caminho / "atual/d/a.tbk"));
  // The copy holds just "c", which is no valid container, and still counts: its presence is
  // checked, not its content.
  EXPECT_TRUE(comparar({"/d"}).novos.empty());
  fs::remove(repo_.caminho / "atual/d/a.tbk");
  escrever_arquivo(repo_.caminho / "atual/d/a", "plain copy does not count");
  EXPECT_EQ(novos(comparar({"/d"})), std::vector<std::string>{"d/a"});
}

TEST_F(Comparar, SumidosSoDebaixoDeOrigensPresentes) {
  visto("dados/fica", 1);
  guardado("dados/fica", 1);
  guardado("dados/apagado", 1);                 // deleted from a present source
  guardado("dados/fotos/na-origem-ausente", 1);  // its source is missing this run
  guardado("dados/fotosx/vizinho", 1);           // "dados/fotos" is not its prefix
  guardado("antigo/fora-do-plano", 1);           // source removed from the plan
  guardado("dadosx/parecido", 1);                // "dados" is not its prefix
  guardado("dados", 1);                          // the source key itself
  // dados/fotos is given both as a source and as missing. Being missing wins for the keys below
  // it, even though /dados covers them too.
  Comparacao c = comparar({"/dados", "/dados/fotos"}, {"dados/fotos"});
  // Sorted by key, not by insertion: "dados" was added last and comes out first.
  std::vector<std::string> esperado{"dados", "dados/apagado", "dados/fotosx/vizinho"};
  EXPECT_EQ(c.sumidos, esperado);
  EXPECT_TRUE(c.novos.empty());
}

TEST_F(Comparar, OrigemRaizCobreTudoEAusenteRaizNada) {
  guardado("a/b", 1);
  guardado("c", 1);
  EXPECT_EQ(comparar({"/"}).sumidos, (std::vector<std::string>{"a/b", "c"}));
  // The empty key is the root's, and it covers every key, so nothing can be said to have vanished.
  EXPECT_TRUE(comparar({"/"}, {""}).sumidos.empty());
}

TEST_F(Comparar, LinhaDoDiarioContaChavesDistintas) {
  visto("d/a", 1500);
  visto("d/b", 7);
  guardado("d/b", 7);
  guardado("d/c", 3);
  Comparacao c = comparar({"/d"});
  ASSERT_EQ(diario_.linhas.size(), 1u);
  EXPECT_EQ(diario_.linhas[0].nivel, NivelDiario::Info);
  EXPECT_EQ(diario_.linhas[0].etapa, "comparar");
  // Two files were seen, d/a is the one to copy with its 1500 bytes, and d/c is gone; d/b adds to
  // the seen count alone.
  EXPECT_EQ(diario_.linhas[0].mensagem,
            nucleo::frase("diario-comparar", {{"vistos", 2.0},
                                              {"novos", 1.0},
                                              {"tamanho", nucleo::formatar_tamanho(1500)},
                                              {"sumidos", 1.0}}));
  EXPECT_EQ(c.bytes_total, 1500u);
}

TEST_F(Comparar, FiltrosDevolvemUmPorVezEmOrdem) {
  visto("d/a", 1);
  visto("d/b", 1);
  guardado("d/b", 1);
  visto("d/c", 2);
  guardado("d/c", 1);
  guardado("d/d", 1);
  // The two filters take the scan and the state in opposite order. Both keep answering nullopt
  // once they have run out.
  ProximoAlterado alterados(varredura_, estado_, repo_);
  EXPECT_EQ(alterados.proximo_alterado(), "d/a");
  EXPECT_EQ(alterados.proximo_alterado(), "d/c");
  EXPECT_EQ(alterados.proximo_alterado(), std::nullopt);
  EXPECT_EQ(alterados.proximo_alterado(), std::nullopt);
  std::vector<std::string> origens{"/d"}, ausentes;
  ProximoSumido sumidos(estado_, varredura_, origens, ausentes);
  EXPECT_EQ(sumidos.proximo_sumido(), "d/d");
  EXPECT_EQ(sumidos.proximo_sumido(), std::nullopt);
}

// Counts the folders open at once below atual.
class ContaAbertas : public SistemaEnvolvido {
 public:
  ContaAbertas() : SistemaEnvolvido(sistema_real()) {}
  int abrir_em(int p, const char* c, int f, mode_t m = 0) override {
    const int fd = SistemaEnvolvido::abrir_em(p, c, f, m);
    // A failed open gives no descriptor and must not raise the count.
    if (fd >= 0) {
      abertos.insert(fd);
      maximo = std::max(maximo, abertos.size());
    }
    return fd;
  }
  int fechar(int fd) override {
    // Erasing a descriptor that abrir_em did not hand out changes nothing.
    abertos.erase(fd);
    return SistemaEnvolvido::fechar(fd);
  }
  // A set of numbers, since the system reuses a descriptor's number after it is closed.
  std::set<int> abertos;
  std::size_t maximo = 0;
};

TEST_F(Comparar, CopiasAchadasAPartirDasPastasAbertas) {
  // Byte order visits a folder, leaves it for a sibling or a subfolder and
  // comes back to it.
  std::string fundo = "f";
  // Makes f/n0/.../n39, a chain of 41 folders, deeper than the bound of 32 checked below, so the
  // walk cannot keep the whole chain open.
  for (int i = 0; i < 40; ++i) fundo += "/n" + std::to_string(i);
  // Already in byte order, as visto requires: '!' sorts before '/', and '/' before '0', which puts
  // a/b!/x ahead of a/b/c/y and a/b/c0/w ahead of a/b/x.
  const std::vector<std::string> chaves{"a/b!/x", "a/b/c/y",  "a/b/c/z-sem-copia", "a/b/c0/w",
                                        "a/b/x",  "a/b0/link/y", "a/b1/some/y", "a/b1/z",
                                        fundo + "/arq", fundo + "/sem-copia",   "g"};
  for (const auto& k : chaves) {
    visto(k, 1);
    guardado(k, 1, T, !k.ends_with("sem-copia"));
  }
  // A folder on the way that is a link is not followed: what lies behind it
  // is no copy of the repository's.
  fs::create_directories(repo_.caminho / "outra");
  escrever_arquivo(repo_.caminho / "outra/y", "c");
  // guardado made a real folder here with a copy in it; it has to go before the link can take its
  // name.
  fs::remove_all(repo_.caminho / "atual/a/b0/link");
  fs::create_directory_symlink(repo_.caminho / "outra", repo_.caminho / "atual/a/b0/link");
  // A folder that vanished takes all its copies with it.
  fs::remove_all(repo_.caminho / "atual/a/b1/some");

  ContaAbertas sistema;
  // Swapped in after the setup, so the counts begin with the comparison.
  repo_.ctx = Contexto{sistema};
  Comparacao c = comparar({"/"});
  std::vector<std::string> esperado{"a/b/c/z-sem-copia", "a/b0/link/y", "a/b1/some/y",
                                    fundo + "/sem-copia"};
  EXPECT_EQ(novos(c), esperado);
  // Never more than the bound open, and none left open.
  EXPECT_GT(sistema.maximo, 1u);
  EXPECT_LE(sistema.maximo, 32u);
  EXPECT_TRUE(sistema.abertos.empty());
}

TEST_F(Comparar, VazioContraVazio) {
  Comparacao c = comparar({"/d"});
  EXPECT_TRUE(c.novos.empty());
  EXPECT_TRUE(c.sumidos.empty());
  EXPECT_EQ(c.bytes_total, 0u);
  // A comparison with nothing to report still writes its line.
  EXPECT_EQ(diario_.linhas.size(), 1u);
}

}  // namespace
}  // namespace cofre

namespace cofre {
namespace {

// The scan and the comparison together, on a real tree: a file newly
// excluded or under an unreadable folder counts as vanished, a file under a
// missing source does not.
TEST(VarrerEComparar, ExcluidoOuIlegivelSomeAusenteNao) {
  PastaTemporaria tmp;
  std::string fonte = (tmp / "fonte").string();
  escrever_arquivo(fonte + "/a.txt", "1");
  escrever_arquivo(fonte + "/video.mkv", "1");
  escrever_arquivo(fonte + "/sub/b.txt", "1");
  Repo repo{{}, {}, {}, ctx_real()};
  repo.caminho = tmp / "dest/Tavori Backup/pc/plano";
  // Never created, so the scan finds this source missing.
  std::string sumida = (tmp / "pendrive").string();
  std::vector<std::string> origens{fonte, sumida};

  std::atomic<bool> cancelar{false};
  ProblemasVarredura problemas;
  std::vector<std::string> ausentes;
  Diario diario;
  auto primeira = varrer_origens(repo.caminho, origens, {}, diario, {}, 0, cancelar, problemas,
                                 ausentes, cofre::sistema_real());
  ASSERT_TRUE(primeira);
  MapaEstado estado;
  const Varredura& v = primeira->varredura;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // Size and time are taken from the first scan itself, so a file that the second scan sees
    // again compares as unchanged.
    estado[std::string(v.chave(i))] = Entrada{v.tamanho(i), v.modificado(i), "h"};
    escrever_arquivo(caminho_atual(repo, v.chave(i)), "1");
  }
  estado[chave_relativa(sumida + "/foto.jpg")] = Entrada{1, 1, "h"};

  std::filesystem::permissions(fonte + "/sub", std::filesystem::perms::none);
  // The pattern is in capitals and the file is video.mkv: exclusion ignores case.
  auto segunda = varrer_origens(repo.caminho, origens, {"*.MKV"}, diario, {}, 0, cancelar,
                                problemas, ausentes, cofre::sistema_real());
  // Restored before the assertions, since a failed ASSERT leaves the test at once and the
  // temporary folder could then not be emptied.
  std::filesystem::permissions(fonte + "/sub", std::filesystem::perms::owner_all);
  ASSERT_TRUE(segunda);
  Comparacao c = comparar_estado(segunda->varredura, estado, origens, segunda->chaves_ausentes,
                                 repo, diario);
  EXPECT_TRUE(c.novos.empty());
  std::vector<std::string> esperado{chave_relativa(fonte + "/video.mkv")};
  // Root reads the folder despite its permissions, so sub/b.txt vanishes just for other users. It
  // goes in front because "sub" sorts before "video.mkv".
  if (::geteuid() != 0) esperado.insert(esperado.begin(), chave_relativa(fonte + "/sub/b.txt"));
  EXPECT_EQ(c.sumidos, esperado);
}

}  // namespace
}  // namespace cofre
