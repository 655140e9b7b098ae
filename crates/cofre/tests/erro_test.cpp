#include "cofre/erro.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "nucleo/idioma.h"

namespace cofre {
namespace {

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
  const Caso casos[] = {
      {ErroCofre::DestinoAusente{"/media/ana/HD Externo"},
       "O destino /media/ana/HD Externo não está conectado ou não existe."},
      {ErroCofre::SenhaNecessaria{}, "Este backup é criptografado. Informe a senha."},
      {ErroCofre::SenhaErrada{}, "A senha não abre este backup."},
      {ErroCofre::EmAndamento{}, "Já há um backup deste plano em andamento."},
      {ErroCofre::DestinoInexistente{}, "Destino inexistente."},
      {ErroCofre::SemBackupEm{"/mnt/hd/Tavori Backup/pc/p1"},
       "Não há um backup do Tavori Backup em /mnt/hd/Tavori Backup/pc/p1."},
      {ErroCofre::DescricaoDanificada{"/mnt/r", ErroIo::dados_invalidos("EOF at line 1 column 2")},
       "A descrição do backup em /mnt/r está danificada: EOF at line 1 column 2"},
      {ErroCofre::VersaoNova{},
       "Este backup foi feito por uma versão mais nova do Tavori Backup. Atualize o app."},
      {ErroCofre::ListaDanificada{ErroIo::do_sistema(EIO)},
       "A lista do backup está danificada: Input/output error (os error 5)"},
      {ErroCofre::DataSumiu{"2024-03-09T10-00-00"},
       "O backup de 2024-03-09T10-00-00 não existe mais."},
      {ErroCofre::ListaDataDanificada{"2024-03-09T10-00-00", "expected `,` { $x }"},
       "A lista do backup de 2024-03-09T10-00-00 está danificada: expected `,` { $x }"},
      {ErroCofre::ConfigIlegivel{ErroIo::do_sistema(EACCES)},
       "Não consegui ler as configurações: Permission denied (os error 13)"},
      {ErroCofre::NadaRestaurar{}, "Nada para restaurar com essa escolha."},
      {ErroCofre::PastaInexistente{}, "Escolha uma pasta que exista."},
      {ErroCofre::RestaurarDentro{}, "Escolha uma pasta fora do backup para restaurar."},
      {ErroCofre::ArgumentoInvalido{"id", "datas", "invalid type: null, expected a string"},
       "invalid args `id` for command `datas`: invalid type: null, expected a string"},
      {ErroIo::do_sistema(ENOENT), "No such file or directory (os error 2)"},
      {ErroIo::dados_invalidos("sal inválido"), "sal inválido"},
      {ErroIo{TipoErroIo::DadosInvalidos, 0, {}, {}}, "invalid data"},
  };
  for (const auto& c : casos) EXPECT_EQ(mostrar_erro(c.erro), c.texto);
}

TEST_F(MostrarErro, VariantesFixasSeguemOIdiomaDoMomento) {
  const ErroCofre ausente = ErroCofre::DestinoAusente{"/mnt/nas"};
  const ErroCofre andamento = ErroCofre::EmAndamento{};
  const ErroCofre config = ErroCofre::ConfigIlegivel{ErroIo::dados_invalidos("expected value")};
  const ErroCofre cifrado = ErroIo::da_frase(TipoErroIo::DadosInvalidos, "erro-cifrado-danificado");
  const ErroIo recusou = ErroIo::da_frase(TipoErroIo::Outro, "agenda-recusou", "ERRO: x");
  EXPECT_EQ(mostrar_erro(cifrado), "arquivo cifrado danificado ou senha errada");
  EXPECT_EQ(recusou.texto(), "o Agendador de Tarefas recusou: ERRO: x");
  const std::string pt_ausente = mostrar_erro(ausente);
  const std::string pt_andamento = mostrar_erro(andamento);

  nucleo::usar_idioma("en");
  const std::string en_ausente = mostrar_erro(ausente);
  EXPECT_NE(en_ausente, pt_ausente);
  EXPECT_EQ(en_ausente, nucleo::frase("erro-destino-ausente", {{"destino", std::string("/mnt/nas")}}));
  EXPECT_NE(en_ausente.find("/mnt/nas"), std::string::npos);
  EXPECT_NE(mostrar_erro(andamento), pt_andamento);
  // The kind's text changes language; the reader's text inside stays as made.
  EXPECT_EQ(mostrar_erro(config), "Could not read the settings: expected value");
  // A catalogue message inside an I/O error is made when shown, too.
  EXPECT_EQ(mostrar_erro(cifrado), nucleo::frase("erro-cifrado-danificado"));
  EXPECT_NE(mostrar_erro(cifrado), "arquivo cifrado danificado ou senha errada");
  EXPECT_EQ(recusou.texto(), nucleo::frase("agenda-recusou", {{"erro", std::string("ERRO: x")}}));

  nucleo::usar_idioma("pt-BR");
  EXPECT_EQ(mostrar_erro(ausente), pt_ausente);
}

}  // namespace
}  // namespace cofre
