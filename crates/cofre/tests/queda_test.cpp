// The power-loss model of the test system: what it keeps and what it drops
// when the power is cut.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backup_util.h"
#include "teste_util.h"

namespace cofre {
namespace {

namespace fs = std::filesystem;

// A small disk for each test: `raiz` is the watched folder, and `guarda`, beside it, is where the
// system keeps what it needs to undo operations. Both must exist before vigiar_queda is called.
// `pasta` is declared first because `raiz` is built from it, and it outlives the system, which is
// destroyed earlier.
struct Disco {
  teste::PastaTemporaria pasta;
  teste::SistemaComFalhas s;
  fs::path raiz = *pasta / "disco";
  Disco() {
    fs::create_directories(raiz);
    fs::create_directories(*pasta / "guarda");
    s.vigiar_queda(raiz.string(), (*pasta / "guarda").string());
  }
  // Writes `dados` into a file through the system; with `sincronizar`, fsyncs it.
  void gravar(const fs::path& p, const std::string& dados, bool sincronizar, int flags = O_TRUNC) {
    int fd = s.abrir(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(s.escrever(fd, dados.data(), dados.size()), static_cast<ssize_t>(dados.size()));
    if (sincronizar) {
      ASSERT_EQ(s.sincronizar(fd), 0);
    }
    s.fechar(fd);
  }
  void sincronizar_pasta(const fs::path& p) {
    int fd = s.abrir(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(s.sincronizar(fd), 0);
    s.fechar(fd);
  }
  // One descriptor on the root is enough to make the data and names of the whole watched tree
  // durable.
  void syncfs() {
    int fd = s.abrir(raiz.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(s.sincronizar_sistema(fd), 0);
    s.fechar(fd);
  }
};

TEST(Queda, ArquivoNovoSemPastaSincronizadaSome) {
  Disco d;
  d.gravar(d.raiz / "a", "dados", true);
  // The argument is how many pending operations survive, counted from the oldest; 0 undoes them
  // all. The fsync covered the file's data, but its name belongs to the folder, which was not
  // synced.
  d.s.cortar_energia(0);
  EXPECT_FALSE(fs::exists(d.raiz / "a"));
}

TEST(Queda, DadosSemFsyncSaoCortados) {
  Disco d;
  d.gravar(d.raiz / "a", "antes", true);
  d.sincronizar_pasta(d.raiz);
  // Five bytes are durable and seven are not, so the cut shortens the file from 12 bytes back to
  // 5.
  d.gravar(d.raiz / "a", "-depois", false, O_APPEND);
  d.gravar(d.raiz / "b", "xyz", false);
  d.sincronizar_pasta(d.raiz);  // b's name is kept, not its data
  d.s.cortar_energia(0);
  EXPECT_EQ(teste::ler_arquivo(d.raiz / "a"), "antes");
  ASSERT_TRUE(fs::exists(d.raiz / "b"));
  EXPECT_EQ(fs::file_size(d.raiz / "b"), 0u);
}

TEST(Queda, RenomeacaoNaoDuravelVoltaComOArquivoSubstituido) {
  Disco d;
  d.gravar(d.raiz / "estado", "velho", true);
  d.sincronizar_pasta(d.raiz);
  d.gravar(d.raiz / "estado.tmp", "novo", true);
  ASSERT_EQ(d.s.renomear((d.raiz / "estado.tmp").c_str(), (d.raiz / "estado").c_str()), 0);
  // The two are the creation of estado.tmp and the rename. Undoing both must also bring back the
  // old file that the rename replaced.
  EXPECT_EQ(d.s.pendentes(), 2u);
  d.s.cortar_energia(0);
  EXPECT_EQ(teste::ler_arquivo(d.raiz / "estado"), "velho");
  EXPECT_FALSE(fs::exists(d.raiz / "estado.tmp"));
}

TEST(Queda, ODiarioGuardaUmPrefixoDasOperacoes) {
  Disco d;
  d.gravar(d.raiz / "estado", "velho", true);
  d.sincronizar_pasta(d.raiz);
  d.gravar(d.raiz / "estado.tmp", "novo", true);
  ASSERT_EQ(d.s.renomear((d.raiz / "estado.tmp").c_str(), (d.raiz / "estado").c_str()), 0);
  // Third pending operation, after the creation of estado.tmp and the rename.
  d.gravar(d.raiz / "outro", "x", true);
  d.s.cortar_energia(2);  // the create and the rename stay; "outro" goes
  EXPECT_EQ(teste::ler_arquivo(d.raiz / "estado"), "novo");
  EXPECT_FALSE(fs::exists(d.raiz / "outro"));
}

TEST(Queda, RenomeacaoDeDadosNaoSincronizadosDeixaArquivoVazio) {
  Disco d;
  d.gravar(d.raiz / "estado", "velho", true);
  d.sincronizar_pasta(d.raiz);
  d.gravar(d.raiz / "estado.tmp", "novo", false);
  ASSERT_EQ(d.s.renomear((d.raiz / "estado.tmp").c_str(), (d.raiz / "estado").c_str()), 0);
  // Makes the rename durable but not the bytes of the new file. The old contents are gone and the
  // new ones never arrived, which is why data must be fsynced before a rename.
  d.sincronizar_pasta(d.raiz);
  d.s.cortar_energia(0);
  ASSERT_TRUE(fs::exists(d.raiz / "estado"));
  EXPECT_EQ(fs::file_size(d.raiz / "estado"), 0u);
}

TEST(Queda, SyncfsTornaTudoDuravel) {
  Disco d;
  // Made directly, not through the system, so the folder itself is not a pending operation.
  fs::create_directories(d.raiz / "p");
  d.gravar(d.raiz / "p" / "a", "um", false);
  d.gravar(d.raiz / "b", "dois", false);
  ASSERT_EQ(d.s.renomear((d.raiz / "b").c_str(), (d.raiz / "p" / "c").c_str()), 0);
  d.syncfs();
  EXPECT_EQ(d.s.pendentes(), 0u);
  d.s.cortar_energia(0);
  EXPECT_EQ(teste::ler_arquivo(d.raiz / "p" / "a"), "um");
  EXPECT_EQ(teste::ler_arquivo(d.raiz / "p" / "c"), "dois");
  // With everything durable there is nothing left to undo, so no kept copy may remain.
  EXPECT_TRUE(fs::is_empty(*d.pasta / "guarda"));
}

TEST(Queda, RemocaoNaoDuravelVoltaComOQueTinhaNoDisco) {
  Disco d;
  d.gravar(d.raiz / "a", "antes", true);
  d.gravar(d.raiz / "a", "-depois", false, O_APPEND);
  // Makes the name durable, so the removal below is the one pending operation. What returns is the
  // 5 durable bytes, not the 12 the file held when it was removed.
  d.sincronizar_pasta(d.raiz);
  ASSERT_EQ(d.s.apagar((d.raiz / "a").c_str()), 0);
  EXPECT_EQ(d.s.pendentes(), 1u);
  d.s.cortar_energia(0);
  EXPECT_EQ(teste::ler_arquivo(d.raiz / "a"), "antes");
  EXPECT_TRUE(fs::is_empty(*d.pasta / "guarda"));
}

TEST(Queda, RemocaoComPastaSincronizadaFica) {
  Disco d;
  d.gravar(d.raiz / "a", "dados", true);
  d.sincronizar_pasta(d.raiz);
  ASSERT_EQ(d.s.apagar((d.raiz / "a").c_str()), 0);
  // Settles the removal, and with that the copy kept for undoing it is dropped before any power
  // cut.
  d.sincronizar_pasta(d.raiz);
  EXPECT_EQ(d.s.pendentes(), 0u);
  EXPECT_TRUE(fs::is_empty(*d.pasta / "guarda"));
  d.s.cortar_energia(0);
  EXPECT_FALSE(fs::exists(d.raiz / "a"));
}

TEST(Queda, ArquivoCriadoEApagadoSemDurabilidadeNaoVolta) {
  Disco d;
  d.gravar(d.raiz / "a", "dados", true);
  ASSERT_EQ(d.s.apagar((d.raiz / "a").c_str()), 0);
  // Two operations are pending here. The data was fsynced, so the file comes back whole.
  d.s.cortar_energia(1);  // the create stays, the removal is undone
  EXPECT_EQ(teste::ler_arquivo(d.raiz / "a"), "dados");
}

TEST(Queda, PastaCriadaSemPaiSincronizadoSomeComOQueGuarda) {
  Disco d;
  ASSERT_EQ(d.s.criar_pasta((d.raiz / "p").c_str(), 0755), 0);
  d.gravar(d.raiz / "p" / "a", "dados", true);
  d.sincronizar_pasta(d.raiz / "p");  // a's name is durable, p's is not
  EXPECT_EQ(d.s.pendentes(), 1u);
  d.s.cortar_energia(0);
  EXPECT_FALSE(fs::exists(d.raiz / "p"));
}

TEST(Queda, PastaCriadaComPaiSincronizadoFica) {
  Disco d;
  ASSERT_EQ(d.s.criar_pasta((d.raiz / "p").c_str(), 0755), 0);
  // Syncing the parent fixes p's own name; the later sync of p fixes the name of a. Both are
  // needed for the file to survive.
  d.sincronizar_pasta(d.raiz);
  d.gravar(d.raiz / "p" / "a", "dados", true);
  d.sincronizar_pasta(d.raiz / "p");
  d.s.cortar_energia(0);
  EXPECT_EQ(teste::ler_arquivo(d.raiz / "p" / "a"), "dados");
}

TEST(Queda, PastaRemovidaSemPaiSincronizadoVolta) {
  Disco d;
  fs::create_directories(d.raiz / "p");
  // The removal is the only pending operation, since p was made outside the system.
  ASSERT_EQ(d.s.remover_pasta((d.raiz / "p").c_str()), 0);
  d.s.cortar_energia(0);
  EXPECT_TRUE(fs::is_directory(d.raiz / "p"));
}

TEST(Queda, PastaRenomeadaLevaOTamanhoDuravelDosArquivos) {
  Disco d;
  fs::create_directories(d.raiz / "p");
  d.gravar(d.raiz / "p" / "a", "antes", true);
  d.gravar(d.raiz / "p" / "a", "-depois", false, O_APPEND);
  d.sincronizar_pasta(d.raiz / "p");
  // The durable length is tracked per file and must follow it to the new path: q/a is cut to the 5
  // bytes that p/a had synced.
  ASSERT_EQ(d.s.renomear((d.raiz / "p").c_str(), (d.raiz / "q").c_str()), 0);
  d.sincronizar_pasta(d.raiz);
  d.s.cortar_energia(0);
  EXPECT_EQ(teste::ler_arquivo(d.raiz / "q" / "a"), "antes");
}

TEST(Queda, ForaDaPastaVigiadaNadaMuda) {
  Disco d;
  // These paths lie beside `raiz`, not under it, so even data that was never synced is left as it
  // is and nothing counts as pending.
  d.gravar(*d.pasta / "fora", "dados", false);
  d.gravar(*d.pasta / "apagado", "dados", true);
  ASSERT_EQ(d.s.apagar((*d.pasta / "apagado").c_str()), 0);
  ASSERT_EQ(d.s.criar_pasta((*d.pasta / "feita").c_str(), 0755), 0);
  EXPECT_EQ(d.s.pendentes(), 0u);
  d.s.cortar_energia(0);
  EXPECT_EQ(teste::ler_arquivo(*d.pasta / "fora"), "dados");
  EXPECT_FALSE(fs::exists(*d.pasta / "apagado"));
  EXPECT_TRUE(fs::is_directory(*d.pasta / "feita"));
}

}  // namespace
}  // namespace cofre
