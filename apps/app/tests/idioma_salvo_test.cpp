/*
 * Checks how a start reads the saved language and writes a first configuration without touching
 * one that exists. Each test gets a temporary folder whose cfg subfolder reaches the engine
 * through a context; setup does not create that subfolder, so a test begins with nothing saved.
 * Most tests write raw bytes, call the function in this process and look at its result or at the
 * files. The last one starts the real program and passes the folder in its environment.
 */
#include "idioma_salvo.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "config_inicial.h"
#include "cofre/config.h"
#include "teste_util.h"

namespace fs = std::filesystem;

namespace {

class PastaTemporaria : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters.
    char modelo[] = "/tmp/tavori-app-XXXXXX";
    ASSERT_NE(::mkdtemp(modelo), nullptr);
    raiz_ = modelo;
    usar(raiz_ / "cfg");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(raiz_, ec);
  }
  // Sets both copies of the path: the helpers here use pasta_, the engine uses sis_.config.
  // Changing one alone would make a test look in a different folder from the code it tests.
  void usar(const fs::path& pasta) {
    pasta_ = pasta;
    sis_.config = pasta.string();
  }
  cofre::Contexto ctx() { return sis_.ctx(); }
  void gravar(const std::string& nome, std::string_view conteudo) {
    fs::create_directories(pasta_);
    std::ofstream f(pasta_ / nome, std::ios::binary | std::ios::trunc);
    f.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
  }
  // A file that cannot be opened reads as empty text, so existence has to be checked separately.
  std::string ler(const std::string& nome) {
    std::ifstream f(pasta_ / nome, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }

  fs::path raiz_;
  fs::path pasta_;
  cofre::teste::SistemaComPastas sis_;  // hands the engine the folder above
};

using IdiomaSalvo = PastaTemporaria;

TEST_F(IdiomaSalvo, Casos) {
  EXPECT_EQ(app::ler_idioma(ctx()), std::nullopt) << "no folder";
  fs::create_directories(pasta_);
  EXPECT_EQ(app::ler_idioma(ctx()), std::nullopt) << "no file";

  // Spaces and line ends go from both ends, but the tag is not normalised: pt_PT keeps its
  // underscore. Blank text and the invalid UTF-8 byte 0xFF give no language. Some literals are
  // split because a hex escape takes in every hex digit after it, so "\xA0de" would be read as one
  // escape.
  const std::pair<std::string_view, std::optional<std::string>> casos[] = {
      {"fr\r\n", "fr"},
      {"pt-PT", "pt-PT"},
      {"pt_PT", "pt_PT"},
      {"  en-US \t", "en-US"},
      {" \r\n\t \n", std::nullopt},
      {"", std::nullopt},
      {"f\xffr", std::nullopt},
      // Unicode spaces (no-break, em space) go; a byte-order mark stays.
      {"\xC2\xA0" "de\xE2\x80\x83", "de"},
      {"\xEF\xBB\xBF" "en\n", "\xEF\xBB\xBF" "en"},
  };
  for (const auto& [conteudo, esperado] : casos) {
    gravar("idioma.txt", conteudo);
    EXPECT_EQ(app::ler_idioma(ctx()), esperado) << conteudo;
  }
}

TEST_F(IdiomaSalvo, PastaNoLugarDoArquivo) {
  fs::create_directories(pasta_ / "idioma.txt");
  EXPECT_EQ(app::ler_idioma(ctx()), std::nullopt);
}

using ConfigInicial = PastaTemporaria;

TEST_F(ConfigInicial, EscreveSoQuandoFalta) {
  app::escrever_config_inicial(ctx());
  auto c = cofre::carregar_config(ctx());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->planos.size(), 0u);
  EXPECT_EQ(c->computador, cofre::nome_computador(ctx()));
  EXPECT_TRUE(fs::exists(pasta_ / "config.json"));

  // "meu" is a name the start would not pick by itself, so a rewrite would show in the byte
  // comparison.
  gravar("config.json", "{\"formato\":1,\"computador\":\"meu\"}");
  app::escrever_config_inicial(ctx());
  EXPECT_EQ(ler("config.json"), "{\"formato\":1,\"computador\":\"meu\"}");

  // A damaged file is left for the commands to report.
  gravar("config.json", "lixo");
  app::escrever_config_inicial(ctx());
  EXPECT_EQ(ler("config.json"), "lixo");
}

TEST_F(ConfigInicial, FalhaEIgnorada) {
  // A regular file as parent makes creating the folder fail even for root, which a permission
  // change would not ensure.
  std::ofstream(raiz_ / "arquivo") << "x";
  usar(raiz_ / "arquivo" / "cfg");
  app::escrever_config_inicial(ctx());  // must not throw or stop
  EXPECT_FALSE(fs::exists(raiz_ / "arquivo" / "cfg"));
}

// The program's start writes config.json before it tries the window (here
// without a display, so the window cannot open).
TEST_F(ConfigInicial, InicioDoPrograma) {
  gravar("idioma.txt", "en\n");
  // The program finds its configuration folder in its environment.
  const std::string comando = "env -u DISPLAY -u WAYLAND_DISPLAY TAVORI_BACKUP_IDIOMA=de "
                              "TAVORI_BACKUP_CONFIG='" + pasta_.string() + "' '" +
                              std::string(TAVORI_EXE) + "' 2>/dev/null";
  FILE* p = ::popen(comando.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char linha[512] = {};
  // A null result means the output ended before any byte; the zeroed buffer keeps the message
  // printable.
  EXPECT_EQ(std::fgets(linha, sizeof linha, p), nullptr) << "nothing on standard output: " << linha;
  // pclose returns a wait status, so the exit code is taken out only after WIFEXITED confirms a
  // normal exit.
  const int status = ::pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 101) << status;
  EXPECT_TRUE(fs::exists(pasta_ / "config.json"));
}

}  // namespace
