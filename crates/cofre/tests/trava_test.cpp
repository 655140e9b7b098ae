#include "repositorio/trava.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

#include "fuso_teste.h"
#include "teste_util.h"

namespace cofre {
namespace {

using teste::PastaTemporaria;

// Stamps are taken on a system in UTC.
class FusoUtc : public ::testing::Test {
 protected:
  fuso_teste::FusoFixo utc_{"UTC"};
};

std::chrono::system_clock::time_point em(std::time_t segundos) {
  return std::chrono::system_clock::from_time_t(segundos);
}

// 2024-05-01T10:00:00Z
constexpr std::time_t MAIO = 1714557600;

TEST_F(FusoUtc, CarimboEHoraLocal) {
  EXPECT_EQ(formatar_carimbo(em(MAIO), utc_), "2024-05-01T10-00-00");
  EXPECT_EQ(formatar_carimbo(em(MAIO) + std::chrono::milliseconds(999), utc_),
            "2024-05-01T10-00-00");
  fuso_teste::FusoFixo brt("Etc/GMT+3");  // fixed UTC-3
  EXPECT_EQ(formatar_carimbo(em(MAIO), brt), "2024-05-01T07-00-00");
  PastaTemporaria repo;
  EXPECT_EQ(carimbo_da_execucao(*repo, em(MAIO), brt), "2024-05-01T07-00-00");
}

TEST_F(FusoUtc, CarimboLivreNaoGanhaSufixo) {
  PastaTemporaria repo;
  EXPECT_EQ(carimbo_da_execucao(*repo, em(MAIO), utc_), "2024-05-01T10-00-00");
}

TEST_F(FusoUtc, CarimboRepetidoGanhaB) {
  PastaTemporaria repo;
  // A version folder, a file of that name under versoes and an index each
  // make the stamp taken.
  std::filesystem::create_directories(repo / "versoes/2024-05-01T10-00-00");
  teste::escrever_arquivo(repo / "versoes/2024-05-01T10-00-00b", "");
  teste::escrever_arquivo(repo / "indices/2024-05-01T10-00-00bb.json.gz", "");
  // Neither a temporary index nor an earlier second counts.
  teste::escrever_arquivo(repo / "indices/2024-05-01T10-00-00bbb.tmp", "");
  teste::escrever_arquivo(repo / "indices/2024-05-01T09-59-59.json.gz", "");
  EXPECT_EQ(carimbo_da_execucao(*repo, em(MAIO), utc_), "2024-05-01T10-00-00bbb");
}

// The clock went back, or an earlier run had it ahead: the stamp is the
// local time as it is, however the stamps already there sort.
TEST_F(FusoUtc, CarimboEAHoraVerdadeiraMesmoAtrasDoMaisNovo) {
  struct Caso {
    const char* indice;
    const char* versao;
    const char* esperado;
  } casos[] = {
      {"2024-05-01T11-00-00", nullptr, "2024-05-01T10-00-00"},
      {nullptr, "2024-05-01T11-00-00", "2024-05-01T10-00-00"},
      {"2025-06-05T10-00-00", "2025-06-05T10-00-00", "2024-05-01T10-00-00"},
      // Only the suffixed stamp of that second is left: the plain one is free.
      {"2024-05-01T10-00-00b", nullptr, "2024-05-01T10-00-00"},
      // Taken names still get a "b", wherever they sort.
      {"2024-05-01T10-00-00", "2024-05-01T12-30-00", "2024-05-01T10-00-00b"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.indice ? caso.indice : "-") + " " +
                 (caso.versao ? caso.versao : "-"));
    PastaTemporaria repo;
    if (caso.indice)
      teste::escrever_arquivo(repo / "indices" / (std::string(caso.indice) + ".json.gz"), "");
    if (caso.versao) std::filesystem::create_directories(repo / "versoes" / caso.versao);
    EXPECT_EQ(carimbo_da_execucao(*repo, em(MAIO), utc_), caso.esperado);
  }
}

TEST(Trava, SegundaTravaNoMesmoProcessoERecusada) {
  PastaTemporaria repo;
  auto primeira = travar_repo(*repo, ctx_real());
  ASSERT_TRUE(primeira.has_value());
  auto segunda = travar_repo(*repo, ctx_real());
  ASSERT_FALSE(segunda.has_value());
  EXPECT_TRUE(segunda.error().e<ErroCofre::EmAndamento>());
  { auto solta = std::move(*primeira); }
  EXPECT_TRUE(travar_repo(*repo, ctx_real()).has_value());
  EXPECT_TRUE(std::filesystem::exists(repo / ".trava"));
}

TEST(Trava, NuncaTruncaOArquivo) {
  PastaTemporaria repo;
  teste::escrever_arquivo(repo / ".trava", "conteudo antigo");
  { auto t = travar_repo(*repo, ctx_real()); ASSERT_TRUE(t.has_value()); }
  EXPECT_EQ(teste::ler_arquivo(repo / ".trava"), "conteudo antigo");
}

TEST(Trava, PastaAusenteEErroDeIo) {
  PastaTemporaria base;
  auto t = travar_repo(base / "nao-existe", ctx_real());
  ASSERT_FALSE(t.has_value());
  const auto* io = t.error().se<ErroCofre::Io>();
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->erro.codigo_os, ENOENT);
}

TEST(Trava, OutroProcessoFalhaNaHoraEPegaDepoisDoKill) {
  PastaTemporaria repo;
  int canal[2];
  ASSERT_EQ(::pipe(canal), 0);
  pid_t filho = ::fork();
  ASSERT_GE(filho, 0);
  if (filho == 0) {
    ::close(canal[0]);
    auto t = travar_repo(*repo, ctx_real());
    char c = t.has_value() ? 's' : 'n';
    (void)!::write(canal[1], &c, 1);
    for (;;) ::pause();
  }
  ::close(canal[1]);
  char c = 0;
  ASSERT_EQ(::read(canal[0], &c, 1), 1);
  ::close(canal[0]);
  ASSERT_EQ(c, 's');

  auto recusada = travar_repo(*repo, ctx_real());
  ASSERT_FALSE(recusada.has_value());
  EXPECT_TRUE(recusada.error().e<ErroCofre::EmAndamento>());

  ::kill(filho, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(filho, &status, 0), filho);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(travar_repo(*repo, ctx_real()).has_value());
}

}  // namespace
}  // namespace cofre
