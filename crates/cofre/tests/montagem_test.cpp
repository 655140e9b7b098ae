#include "plataforma/montagem.h"

#include <gtest/gtest.h>

#include "backup_util.h"
#include "teste_util.h"

namespace cofre::plataforma {
namespace {

namespace fs = std::filesystem;

// Only the id and the mount point vary. The point goes in as given, so a space must already be
// written as \040.
std::string linha_mountinfo(int id, const std::string& ponto) {
  return std::to_string(id) + " 1 8:1 / " + ponto + " rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
}

TEST(DestinoDesmontado, CasosDeFstabEPastasDeDiscosRemoviveis) {
  // The mount tables come from the system the check is handed.
  teste::SistemaComFalhas f;
  f.previstas = std::string("# comment\n"
                          "UUID=1 / ext4 defaults 0 1\n"
                          "UUID=2 /srv/backup ext4 defaults,nofail 0 2\n"
                          "UUID=3 /dados\\040pessoais ext4 defaults 0 2\n"
                          "UUID=4 none swap sw 0 0\n");
  struct Caso {
    std::string montados;
    fs::path destino;
    bool desmontado;
  };
  // /run is mounted here, yet /run/media/ana/HD still counts as unmounted, whereas a mounted /mnt
  // does cover /mnt/hd.
  const std::string raiz = linha_mountinfo(1, "/") + linha_mountinfo(2, "/run");
  const Caso casos[] = {
      {raiz, "/srv/backup/Tavori", true},
      {raiz + linha_mountinfo(3, "/srv/backup"), "/srv/backup/Tavori", false},
      {raiz, "/srv/backup", true},
      {raiz, "/dados pessoais/x", true},
      {raiz + linha_mountinfo(3, "/dados\\040pessoais"), "/dados pessoais/x", false},
      {raiz, "/home/ana/backup", false},
      {raiz, "/media/ana/PENDRIVE", true},
      {raiz + linha_mountinfo(4, "/media/ana/PENDRIVE"), "/media/ana/PENDRIVE/b", false},
      {raiz, "/run/media/ana/HD", true},
      {raiz + linha_mountinfo(4, "/run/media/ana/HD"), "/run/media/ana/HD", false},
      {raiz, "/mnt/hd", true},
      {raiz + linha_mountinfo(4, "/mnt"), "/mnt/hd", false},
      {raiz, "/media", false},
  };
  for (const auto& c : casos) {
    f.montagens = c.montados;
    EXPECT_EQ(destino_desmontado(c.destino, f), c.desmontado) << c.destino << "\n" << c.montados;
  }
}

TEST(DestinoDesmontado, SemTabelasNadaEAusente) {
  struct SemTabelas : SistemaEnvolvido {
    SemTabelas() : SistemaEnvolvido(sistema_real()) {}
    std::optional<std::string> tabela_montagens() override { return std::nullopt; }
    std::optional<std::string> montagens_previstas() override { return std::nullopt; }
  } f;
  // The same kind of path is unmounted in the table above; without any table the answer is false.
  EXPECT_FALSE(destino_desmontado("/media/ana/X", f));
  EXPECT_FALSE(destino_desmontado("/srv/backup", f));
}

TEST(PastaIgnoraCaixa, SistemaDeArquivosComumDiferenciaENaoDeixaSonda) {
  teste::PastaTemporaria pasta;
  EXPECT_FALSE(pasta_ignora_caixa(*pasta, cofre::sistema_real()));
  // Whatever the check creates to find out must be gone afterwards.
  EXPECT_TRUE(fs::is_empty(*pasta));
  EXPECT_FALSE(pasta_ignora_caixa(*pasta / "nao-existe", cofre::sistema_real()));
}

}  // namespace
}  // namespace cofre::plataforma
