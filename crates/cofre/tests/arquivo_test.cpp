/*
 * Tests the path helpers, file replacement through a temporary file, JSON reading and folder
 * creation against real files in temporary folders. The replacement tests hand over a callback
 * that writes the content, then look at both the target and the temporary path: success must leave
 * only the target. The reading tests hand over a callback that consumes a parser and compare
 * errors by type and text. The folder test needs a mount of its own and is skipped where the
 * system refuses one.
 */
#include "cofre/arquivo.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "teste_util.h"

using namespace cofre;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string, so a
// missing file and an empty one look alike here.
std::string ler_bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

class Arquivo : public ::testing::Test {
 protected:
  // Must stay declared before raiz_, whose initializer reads it.
  teste::PastaTemporaria pasta_;
  fs::path raiz_ = *pasta_;
};

TEST(Caminhos, TemporarioEJuncao) {
  EXPECT_EQ(caminho_tmp_json("/a/config.json"), "/a/config.json.tmp");
  EXPECT_EQ(caminho_tmp_json("/a/.conteudo.json"), "/a/.conteudo.json.tmp");
  EXPECT_EQ(caminho_tmp_json("estado.json"), "estado.json.tmp");
  // The dot in the folder name "a.b" is no extension, so .json is added to "sem"; a leading dot,
  // as in ".oculto", does not start one either, while a real extension such as .txt is replaced.
  EXPECT_EQ(caminho_tmp_json("/a.b/sem"), "/a.b/sem.json.tmp");
  EXPECT_EQ(caminho_tmp_json("/a/.oculto"), "/a/.oculto.json.tmp");
  EXPECT_EQ(caminho_tmp_json("/a/x.txt"), "/a/x.json.tmp");
  EXPECT_EQ(juntar_caminho("", "config.json"), "config.json");
  EXPECT_EQ(juntar_caminho("/a/", "b"), "/a/b");
  EXPECT_EQ(juntar_caminho("/a", "b"), "/a/b");
}

TEST_F(Arquivo, SubstituiCriandoAsPastas) {
  const fs::path alvo = raiz_ / "x" / "y" / "dados.json";
  ASSERT_TRUE(substituir_arquivo_json(alvo.string(), json::Forma::Compacta, [](json::Escritor& e) {
    e.inicio_lista();
    for (int i = 0; i < 5000; ++i) e.texto("0123456789");  // several buffers
    e.fim_lista();
  }, {}, cofre::sistema_real()));
  const std::string t = ler_bytes(alvo);
  // Each string takes 12 bytes with its quotes plus a comma, and the last has no comma: 2 + 65000
  // - 1 = 65001.
  EXPECT_EQ(t.size(), 2 + 5000 * 13 - 1u);  // brackets, strings, commas
  EXPECT_FALSE(fs::exists(raiz_ / "x" / "y" / "dados.json.tmp"));

  std::vector<std::string> lidos;
  ASSERT_TRUE(ler_arquivo_json(alvo.string(), [&](json::Leitor& l) {
    return l.ler_lista([&](json::Leitor& x) {
      std::string s;
      auto r = x.ler_texto(s);
      lidos.push_back(s);
      return r;
    });
  }, cofre::sistema_real()));
  EXPECT_EQ(lidos.size(), 5000u);
}

TEST_F(Arquivo, TemporarioDadoPeloChamador) {
  const fs::path alvo = raiz_ / "2024-05-01T09-30-00.json.gz";
  OpcoesSubstituir o;
  o.temporario = (raiz_ / "2024-05-01T09-30-00.tmp").string();
  o.modo_arquivo = 0600;
  ASSERT_TRUE(substituir_arquivo(
      alvo.string(), [](json::Saida& s) { return s.escrever("abc"); }, o, cofre::sistema_real()));
  EXPECT_EQ(ler_bytes(alvo), "abc");
  EXPECT_FALSE(fs::exists(o.temporario));
  struct stat st;
  ASSERT_EQ(::stat(alvo.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A writer that fails: the target keeps its content, the temporary file
// keeps what was written, and the error is the writer's text.
TEST_F(Arquivo, FalhaDoEscritorNaoTocaOAlvo) {
  const fs::path alvo = raiz_ / "a.json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the replacement starts.
  std::ofstream(alvo) << "antigo";
  auto r = substituir_arquivo(alvo.string(), [](json::Saida& s) -> std::expected<void, ErroIo> {
    (void)s.escrever("parcial");
    return std::unexpected(ErroIo::do_sistema(ENOSPC));
  }, {}, cofre::sistema_real());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().tipo, TipoErroIo::Outro);
  EXPECT_EQ(r.error().texto(), ErroIo::do_sistema(ENOSPC).texto());
  EXPECT_EQ(ler_bytes(alvo), "antigo");
  EXPECT_EQ(ler_bytes(raiz_ / "a.json.tmp"), "parcial");
}

TEST_F(Arquivo, LeituraDeArquivoAusenteEDanificado) {
  auto r = ler_arquivo_json((raiz_ / "nao.json").string(), [](json::Leitor& l) { return l.pular_valor(); }, cofre::sistema_real());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().tipo, TipoErroIo::NaoEncontrado);
  // The callback skips one value, the list in columns 1 to 5; the 3 after the space stands in
  // column 7, where the error must point.
  std::ofstream(raiz_ / "d.json") << "[1,2] 3";
  r = ler_arquivo_json((raiz_ / "d.json").string(), [](json::Leitor& l) { return l.pular_valor(); }, cofre::sistema_real());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().tipo, TipoErroIo::DadosInvalidos);
  EXPECT_EQ(r.error().texto(), "trailing characters at line 1 column 7");
}

}  // namespace

namespace cofre {
namespace {

// A destination where no folder can be made reports why (here a read-only
// mount, EROFS), not the "No such file or directory" of the check made
// after the failure.
TEST(CriarPastas, PastaSomenteLeituraDizACausaReal) {
  teste::PastaTemporaria base;
  const std::filesystem::path fixa = base / "fixa";
  std::filesystem::create_directories(fixa / "existe");
  const int rc = teste::em_montagem_propria([&]() -> int {
    // Binding the folder onto itself makes it a mount point, so the remount can turn just that
    // folder read-only; Linux does not apply the read-only flag in the first bind call.
    if (::mount(fixa.c_str(), fixa.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, fixa.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      return 70;
    int falhas = 0;
    // The second path lacks its parent as well, so creation fails one level up and must still
    // report EROFS.
    for (const auto& p : {fixa / "nova", fixa / "nova" / "mais"}) {
      auto r = criar_pastas(p.string(), 0777, cofre::sistema_real());
      if (r || r.error().codigo_os != EROFS) {
        std::fprintf(stderr, "%s: %s\n", p.c_str(), r ? "made" : r.error().texto().c_str());
        ++falhas;
      }
    }
    // A folder that already exists counts as success even on the read-only mount, since nothing
    // has to be made.
    if (!criar_pastas((fixa / "existe").string(), 0777, cofre::sistema_real())) ++falhas;
    return falhas;
  });
  if (rc == teste::SEM_NAMESPACE) GTEST_SKIP() << "no private mount namespace here";
  if (rc == 70) GTEST_SKIP() << "a read-only bind mount cannot be made here";
  EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace cofre
