/*
 * Checks how folder paths are derived from environment variables and how the system-call layer
 * behaves, both directly and through a wrapper. The path tests pass in a lookup function backed by
 * a map, so results do not depend on the machine's real environment. The system tests work on real
 * files inside a temporary folder and check both return values and errno.
 */
#include "cofre/sistema.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "plataforma/pastas.h"
#include "teste_util.h"

namespace cofre {
namespace {

pastas::Variavel ambiente(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* n) -> std::optional<std::string> {
    // A variable present with an empty value comes back as an empty string, not nullopt; the
    // empty-value cases below depend on that difference.
    if (auto it = vars.find(n); it != vars.end()) return it->second;
    return std::nullopt;
  };
}

TEST(Pastas, ConfiguracaoPelaOrdemDasVariaveis) {
  // Later rows add a stronger variable to show precedence: HOME beats USERPROFILE, XDG_CONFIG_HOME
  // beats HOME, APPDATA beats XDG_CONFIG_HOME, and TAVORI_BACKUP_CONFIG beats APPDATA. The last is
  // returned verbatim, so " /x " keeps its spaces and gets no suffix.
  const std::vector<std::pair<std::map<std::string, std::string>, std::string>> casos = {
      {{}, ".config/tavori-backup"},
      {{{"USERPROFILE", "/perfil"}}, "/perfil/.config/tavori-backup"},
      {{{"USERPROFILE", "/perfil"}, {"HOME", "/home/ana"}}, "/home/ana/.config/tavori-backup"},
      {{{"USERPROFILE", "/perfil"}, {"HOME", "/home/ana/"}}, "/home/ana/.config/tavori-backup"},
      // Set but empty still counts as set.
      {{{"USERPROFILE", "/perfil"}, {"HOME", ""}}, ".config/tavori-backup"},
      {{{"HOME", "/home/ana"}, {"XDG_CONFIG_HOME", "/xdg"}}, "/xdg/tavori-backup"},
      {{{"XDG_CONFIG_HOME", "/xdg"}, {"APPDATA", ""}}, "Tavori Backup"},
      {{{"XDG_CONFIG_HOME", "/xdg"}, {"APPDATA", "/app"}}, "/app/Tavori Backup"},
      {{{"APPDATA", "/app"}, {"TAVORI_BACKUP_CONFIG", " /x "}}, " /x "},
      {{{"APPDATA", "/app"}, {"TAVORI_BACKUP_CONFIG", ""}}, ""},
  };
  for (const auto& [vars, esperado] : casos) EXPECT_EQ(pastas::pasta_config(ambiente(vars)), esperado);
}

TEST(Pastas, TemporariaSoComCaminhoAbsoluto) {
  EXPECT_EQ(pastas::pasta_temporaria(ambiente({})), "/tmp");
  // A relative or empty TMPDIR falls back to /tmp instead of being used as given.
  EXPECT_EQ(pastas::pasta_temporaria(ambiente({{"TMPDIR", "rel"}})), "/tmp");
  EXPECT_EQ(pastas::pasta_temporaria(ambiente({{"TMPDIR", ""}})), "/tmp");
  EXPECT_EQ(pastas::pasta_temporaria(ambiente({{"TMPDIR", "/var/x"}})), "/var/x");
  EXPECT_EQ(pastas::pasta_dados("/home/ana"), "/home/ana/.local/share/tavori-backup");
}

// A wrapper that refuses every rename and counts the calls it forwards.
class SemRenomear : public SistemaEnvolvido {
 public:
  using SistemaEnvolvido::SistemaEnvolvido;
  int renomear(const char*, const char*) override {
    errno = EIO;
    return -1;
  }
  int criar_pasta(const char* c, mode_t m) override {
    ++pastas_criadas;
    return SistemaEnvolvido::criar_pasta(c, m);
  }
  int pastas_criadas = 0;
};

TEST(SistemaEnvolvido, TrocaSoOQueSobrescreveERepassaOResto) {
  teste::PastaTemporaria dir;
  SemRenomear s(sistema_real());
  Contexto ctx{s};
  // The later checks need "a" to exist, so a failure here ends the test.
  ASSERT_EQ(ctx.sis().criar_pasta((dir / "a").c_str(), 0700), 0);
  EXPECT_EQ(s.pastas_criadas, 1);
  // Cleared so that the EIO checked below can only come from the refused rename.
  errno = 0;
  EXPECT_EQ(ctx.sis().renomear((dir / "a").c_str(), (dir / "b").c_str()), -1);
  EXPECT_EQ(errno, EIO);
  struct stat st;
  EXPECT_EQ(ctx.sis().estado((dir / "a").c_str(), &st), 0);
  EXPECT_NE(ctx.sis().estado((dir / "b").c_str(), &st), 0);
}

TEST(SistemaReal, ListagemSemPontosERenomearSemSubstituir) {
  teste::PastaTemporaria dir;
  auto& s = sistema_real();
  teste::escrever_arquivo(*dir / "x", "1");
  teste::escrever_arquivo(*dir / "y", "2");
  std::vector<EntradaPasta> e;
  ASSERT_EQ(s.listar(dir->c_str(), e), 0);
  std::vector<std::string> nomes;
  for (auto& x : e) nomes.push_back(x.nome);
  // Directory order is unspecified, so names are sorted before comparing.
  std::sort(nomes.begin(), nomes.end());
  EXPECT_EQ(nomes, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(s.renomear_sem_substituir((dir / "x").c_str(), (dir / "y").c_str()), -1);
  EXPECT_EQ(errno, EEXIST);
  // The target keeps its own "2", proving the refused rename did not overwrite it with "1".
  EXPECT_EQ(teste::ler_arquivo(*dir / "y"), "2");
  EXPECT_EQ(s.listar((dir / "nada").c_str(), e), -1);
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace cofre
