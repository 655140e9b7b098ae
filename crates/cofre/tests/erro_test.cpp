/*
 * Checks the text shown for each kind of error and when its language is chosen. mostrar_erro looks
 * up fixed variants in the language current at the call, while a ready-made message is returned as
 * it was built.
 */
#include "cofre/erro.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "nucleo/idioma.h"

namespace cofre {
namespace {

// The language is shared by the whole process, so it is set before each test and put back
// afterwards; otherwise a switch to English would leak into later tests.
class MostrarErro : public ::testing::Test {
 protected:
  void SetUp() override { nucleo::usar_idioma("pt-BR"); }
  void TearDown() override { nucleo::usar_idioma("pt-BR"); }
};

TEST_F(MostrarErro, TextoPorVariante) {
  struct Caso {
    ErroCofre erro;
    std::string texto;
  };
  // Braces in a Mensagem stay as they are, so its text is not read as a template. An ErroIo with a
  // system code shows the system's text and the code, one with its own text shows that, and one
  // with neither falls back to a name for its kind.
  const Caso casos[] = {
      {ErroCofre::DestinoAusente{"/media/ana/HD Externo"},
       "O destino /media/ana/HD Externo não está conectado ou não existe."},
      {ErroCofre::SenhaNecessaria{}, "Este backup é criptografado. Informe a senha."},
      {ErroCofre::SenhaErrada{}, "A senha não abre este backup."},
      {ErroCofre::EmAndamento{}, "Já há um backup deste plano em andamento."},
      {ErroCofre::Mensagem{"qualquer texto { $x }"}, "qualquer texto { $x }"},
      {ErroIo::do_sistema(ENOENT), "No such file or directory (os error 2)"},
      {ErroIo::dados_invalidos("sal inválido"), "sal inválido"},
      {ErroIo{TipoErroIo::DadosInvalidos, 0, {}}, "invalid data"},
  };
  for (const auto& c : casos) EXPECT_EQ(mostrar_erro(c.erro), c.texto);
}

TEST_F(MostrarErro, VariantesFixasSeguemOIdiomaDoMomento) {
  const ErroCofre ausente = ErroCofre::DestinoAusente{"/mnt/nas"};
  const ErroCofre andamento = ErroCofre::EmAndamento{};
  const ErroCofre mensagem = ErroCofre::Mensagem{nucleo::frase("erro-destino-inexistente")};
  const std::string pt_ausente = mostrar_erro(ausente);
  const std::string pt_andamento = mostrar_erro(andamento);

  nucleo::usar_idioma("en");
  const std::string en_ausente = mostrar_erro(ausente);
  EXPECT_NE(en_ausente, pt_ausente);
  EXPECT_EQ(en_ausente, nucleo::frase("erro-destino-ausente", {{"destino", std::string("/mnt/nas")}}));
  EXPECT_NE(en_ausente.find("/mnt/nas"), std::string::npos);
  EXPECT_NE(mostrar_erro(andamento), pt_andamento);
  // A message keeps the language it was made in.
  EXPECT_EQ(mostrar_erro(mensagem), "Destino inexistente.");

  nucleo::usar_idioma("pt-BR");
  EXPECT_EQ(mostrar_erro(ausente), pt_ausente);
}

}  // namespace
}  // namespace cofre
