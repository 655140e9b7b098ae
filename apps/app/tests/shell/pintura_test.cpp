// The choice of CPU painting for the web view, on stand-in /dev/dri folders.
#include "shell/pintura.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace app::shell {
namespace {

namespace fs = std::filesystem;

// Checks how the presence of a render node decides an environment variable that asks for CPU
// painting. Each test builds a fake device folder under a fresh temporary root and passes its path
// to the code under test, so the machine's real graphics hardware plays no part. The variable
// belongs to the whole process, so it is cleared both before and after each test.
class Pintura : public ::testing::Test {
 protected:
  void SetUp() override {
    char modelo[] = "/tmp/tavori-pintura-XXXXXX";
    ASSERT_NE(mkdtemp(modelo), nullptr);
    raiz = modelo;
    unsetenv(VARIAVEL_PINTURA_CPU);
  }
  void TearDown() override {
    fs::remove_all(raiz);
    unsetenv(VARIAVEL_PINTURA_CPU);
  }
  // A stand-in /dev/dri holding files of these names.
  std::string dri(std::initializer_list<const char*> nomes) {
    // Adds to the folder without emptying it, so a caller wanting an exact set of names must
    // remove it first.
    const fs::path p = raiz / "dri";
    fs::create_directories(p);
    for (const char* n : nomes) std::ofstream(p / n).put('\n');
    return p.string();
  }
  fs::path raiz;
};

TEST_F(Pintura, SoUmNoDeRenderContaComoGpu) {
  struct Caso {
    std::initializer_list<const char*> nomes;
    bool gpu;
  };
  for (const Caso& c : {Caso{{}, false}, Caso{{"card0"}, false}, Caso{{"card0", "renderD128"}, true}}) {
    // Drops the files of the case before, so each case sees only its own names.
    fs::remove_all(raiz / "dri");
    EXPECT_EQ(tem_no_de_render(dri(c.nomes).c_str()), c.gpu) << c.nomes.size();
  }
  // A folder that does not exist counts as no GPU, not as an error.
  EXPECT_FALSE(tem_no_de_render((raiz / "nao-existe").c_str()));
}

TEST_F(Pintura, SemGpuPedePinturaNaCpu) {
  escolher_pintura(dri({"card0"}).c_str());
  ASSERT_NE(std::getenv(VARIAVEL_PINTURA_CPU), nullptr);
  EXPECT_STREQ(std::getenv(VARIAVEL_PINTURA_CPU), "1");
}

TEST_F(Pintura, ComGpuDeixaOPadrao) {
  escolher_pintura(dri({"card0", "renderD128"}).c_str());
  EXPECT_EQ(std::getenv(VARIAVEL_PINTURA_CPU), nullptr);
}

// The missing folder has no render node, so "0" surviving shows that a value already set is not
// overwritten.
TEST_F(Pintura, AEscolhaDoUsuarioFica) {
  setenv(VARIAVEL_PINTURA_CPU, "0", 1);
  escolher_pintura((raiz / "nao-existe").c_str());
  EXPECT_STREQ(std::getenv(VARIAVEL_PINTURA_CPU), "0");
}

}  // namespace
}  // namespace app::shell
