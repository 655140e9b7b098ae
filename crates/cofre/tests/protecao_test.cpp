/*
 * Exercises proteger and desproteger through a test system whose data folder, machine id and uid
 * are chosen by the test. The fixture tests work on 32 fixed bytes and a short entropy, change one
 * input or the secret file on disk, and check whether opening still works or which OS code comes
 * back. The secret is a file in the data folder that proteger makes when it is missing and later
 * calls read again, so the order of calls matters. A last test checks where the real system places
 * that folder.
 */
#include "plataforma/protecao.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "backup_util.h"
#include "teste_util.h"

namespace cofre::plataforma {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class Protecao : public testing::Test {
 protected:
  void SetUp() override {
    // The secret's folder is named but not created, so a test can tell whether the engine made it.
    amb_ = {raiz_ / "dados" / "tavori-backup", "0123456789abcdef0123456789abcdef", 1000};
    usar(amb_);
  }
  // The protection environment the engine sees, through its system.
  void usar(const AmbienteProtecao& amb) {
    sis_.dados = amb.pasta_segredo.string();
    sis_.maquina = amb.id_maquina;
    sis_.uid = amb.usuario;
  }
  teste::SistemaComFalhas sis_;
  teste::PastaTemporaria pasta_;
  // Copies the path out of pasta_, so it must stay declared after it: members initialise in
  // declaration order.
  fs::path raiz_ = *pasta_;
  AmbienteProtecao amb_;
  const Bytes entropia_ = {'e', 'n', 't'};
  const Bytes dados_ = Bytes(32, 0x5A);
};

TEST_F(Protecao, IdaEVoltaComSegredoPrivadoCriadoNoPrimeiroUso) {
  auto blob = proteger(dados_, entropia_, sis_);
  ASSERT_TRUE(blob) << blob.error().texto();
  // 60 bytes in total: the data keeps its length and 28 bytes are added, so the 27-byte blob tried
  // in the next test is shorter than the overhead alone.
  EXPECT_EQ(blob->size(), 12 + 32 + 16u);
  EXPECT_EQ(std::search(blob->begin(), blob->end(), dados_.begin(), dados_.end()), blob->end());
  auto aberto = desproteger(*blob, entropia_, sis_);
  ASSERT_TRUE(aberto) << aberto.error().texto();
  EXPECT_EQ(*aberto, dados_);

  struct stat pasta {}, arquivo {};
  ASSERT_EQ(::stat(amb_.pasta_segredo.c_str(), &pasta), 0);
  EXPECT_EQ(pasta.st_mode & 0777, 0700u);
  auto segredos = std::distance(fs::directory_iterator(amb_.pasta_segredo), fs::directory_iterator());
  EXPECT_EQ(segredos, 1);  // no temporary file left
  ASSERT_EQ(::stat((amb_.pasta_segredo / "segredo-protecao").c_str(), &arquivo), 0);
  EXPECT_EQ(arquivo.st_mode & 0777, 0600u);
  EXPECT_EQ(arquivo.st_size, 32);

  // Two protections of the same bytes differ (fresh nonce) and both open.
  auto outro = proteger(dados_, entropia_, sis_);
  ASSERT_TRUE(outro);
  EXPECT_NE(*outro, *blob);
  EXPECT_TRUE(desproteger(*outro, entropia_, sis_));
}

TEST_F(Protecao, PresoAUsuarioMaquinaSegredoEEntropia) {
  auto blob = proteger(dados_, entropia_, sis_);
  ASSERT_TRUE(blob);
  // Reads sis_ by reference, so each call opens the same blob under whatever environment was last
  // set with usar.
  auto recusado = [&](const char* como) {
    auto r = desproteger(*blob, entropia_, sis_);
    ASSERT_FALSE(r) << como;
    EXPECT_EQ(r.error().codigo_os, EBADMSG) << como;
  };
  {
    auto r = desproteger(*blob, Bytes{'o', 'u', 't'}, sis_);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().codigo_os, EBADMSG);
  }
  auto outro = amb_;
  outro.usuario = 1001;
  usar(outro);
  recusado("outro usuário");
  // Starting again from amb_ puts the right uid back, so the machine id is the one difference.
  outro = amb_;
  outro.id_maquina = "fedcba9876543210fedcba9876543210";
  usar(outro);
  recusado("outra máquina");
  usar(amb_);
  Bytes danificado = *blob;
  danificado[20] ^= 1;
  EXPECT_FALSE(desproteger(danificado, entropia_, sis_));
  EXPECT_FALSE(desproteger(Bytes(27, 0), entropia_, sis_));
  // A new secret (the user's data folder lost) opens nothing made before.
  fs::remove(amb_.pasta_segredo / "segredo-protecao");
  // This call makes the new secret. Without it the file would be missing, and the error would be
  // ENOENT instead of EBADMSG.
  ASSERT_TRUE(proteger(dados_, entropia_, sis_));
  recusado("outro segredo");
}

TEST_F(Protecao, DesprotegerNuncaCriaOSegredo) {
  // 60 bytes is the size of a real blob for 32 bytes of data, so the length is not what gets it
  // refused.
  auto r = desproteger(Bytes(60, 1), entropia_, sis_);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().codigo_os, ENOENT);
  EXPECT_FALSE(fs::exists(amb_.pasta_segredo));
}

TEST_F(Protecao, SegredoLegivelPorOutrosERecusado) {
  ASSERT_TRUE(proteger(dados_, entropia_, sis_));
  auto arquivo = amb_.pasta_segredo / "segredo-protecao";
  ASSERT_EQ(::chmod(arquivo.c_str(), 0640), 0);
  auto r = proteger(dados_, entropia_, sis_);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().codigo_os, EACCES);
  // A link in its place is not followed.
  fs::remove(arquivo);
  // The link dangles: had proteger followed it to create a secret, "alvo" would now exist.
  fs::create_symlink(raiz_ / "alvo", arquivo);
  EXPECT_FALSE(proteger(dados_, entropia_, sis_));
  EXPECT_FALSE(fs::exists(raiz_ / "alvo"));
}

TEST_F(Protecao, SegredoDanificadoESubstituidoAoProteger) {
  auto blob = proteger(dados_, entropia_, sis_);
  ASSERT_TRUE(blob);
  auto arquivo = amb_.pasta_segredo / "segredo-protecao";
  // One byte short of the 32 a secret must have. desproteger reports this as EBADMSG, while
  // proteger writes a new secret and so gives up every older blob.
  fs::resize_file(arquivo, 31);
  auto r = desproteger(*blob, entropia_, sis_);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().codigo_os, EBADMSG);
  EXPECT_EQ(fs::file_size(arquivo), 31u);  // unprotecting never replaces it
  auto novo = proteger(dados_, entropia_, sis_);
  ASSERT_TRUE(novo) << novo.error().texto();
  EXPECT_EQ(fs::file_size(arquivo), 32u);
  EXPECT_TRUE(desproteger(*novo, entropia_, sis_));
  EXPECT_FALSE(desproteger(*blob, entropia_, sis_));
}

TEST(ProtecaoAmbiente, PastaDoSegredoVemDoCadastroDeUsuariosNaoDoAmbiente) {
  std::optional<std::string> antigos[2];
  const char* nomes[2] = {"HOME", "XDG_DATA_HOME"};
  for (int i = 0; i < 2; ++i) {
    if (const char* v = ::getenv(nomes[i])) antigos[i] = v;
    ::setenv(nomes[i], "/nao/existe", 1);
  }
  auto amb = ambiente_do_sistema(sistema_real());
  auto casa = sistema_real().pasta_pessoal();
  // Restored before the first ASSERT, which would leave the test early and keep the false paths
  // for later tests in this process. An empty optional means the variable was unset, not that it
  // was blank.
  for (int i = 0; i < 2; ++i) {
    if (antigos[i]) ::setenv(nomes[i], antigos[i]->c_str(), 1);
    else ::unsetenv(nomes[i]);
  }
  ASSERT_TRUE(casa);
  ASSERT_TRUE(amb) << amb.error().texto();
  EXPECT_NE(*casa, "/nao/existe");
  EXPECT_EQ(amb->pasta_segredo, std::filesystem::path(*casa) / ".local/share/tavori-backup");
  EXPECT_EQ(amb->usuario, ::geteuid());
  EXPECT_FALSE(amb->id_maquina.empty());
}

}  // namespace
}  // namespace cofre::plataforma
