/*
 * Checks the history of a plan's runs, kept as one JSON object per line in a file per plan. The
 * first tests cover a single line: its exact written form, and which forms the reader accepts or
 * refuses. The Historico fixture then works on a real file in a temporary configuration folder,
 * mixing the engine's calls to append, read, trim and remove with raw bytes put there by gravar
 * and looked at through conteudo. Entries built by exemplo differ only in one number, which shows
 * which entries survived and in what order.
 */
#include "cofre/historico.h"
#include "planos/historico_json.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fuso_teste.h"

namespace cofre {
// Readable failure messages.
void PrintTo(const Execucao& e, std::ostream* os) {
  // GoogleTest finds this overload through the namespace of Execucao, so it has to stay in cofre.
  // An entry that cannot be written as JSON still needs some text here, since the tests build such
  // entries on purpose.
  auto t = escrever_execucao(e);
  *os << (t ? *t : "<not UTF-8>");
}
}  // namespace cofre

namespace {

namespace fs = std::filesystem;
using cofre::Execucao;
using cofre::TipoExecucao;

// Hands the engine a configuration folder of its own, a fresh temporary one.
class Historico : public ::testing::Test {
 protected:
  void SetUp() override { sis_.config = pasta_->string(); }
  cofre::Contexto ctx() { return sis_.ctx(); }

  // Built from the temporary folder and not from sis_.config, so it does not follow a test that
  // changes the configuration folder.
  fs::path arquivo() const { return *pasta_ / "historico" / "plano-1.jsonl"; }
  // Replaces the whole file and creates the folder first, since a test may call this before any
  // append. Binary mode keeps "\r\n" and broken bytes as given, and the temporary stream closes at
  // the end of the statement, so the next call sees the full content.
  void gravar(const std::string& conteudo) {
    fs::create_directories(arquivo().parent_path());
    std::ofstream(arquivo(), std::ios::binary) << conteudo;
  }
  // A file that does not exist gives "" just as an empty one does; a test that must tell them
  // apart has to ask fs::exists.
  std::string conteudo() const {
    std::ifstream f(arquivo(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  fuso_teste::PastaTemp pasta_;
  cofre::teste::SistemaComPastas sis_;
};

// The argument goes into arquivos alone, so exemplo(2) and exemplo(3) are equal in all other
// fields.
Execucao exemplo(std::uint64_t n = 1) {
  Execucao e;
  e.tipo = TipoExecucao::Backup;
  e.destino = "/media/disco";
  e.inicio = "2024-05-10T12:00:00-03:00";
  e.fim = "2024-05-10T12:01:30.250-03:00";
  e.ok = true;
  e.arquivos = n;
  e.bytes = 2048;
  e.copiados = 3;
  return e;
}

// The expected line without its line end. Dereferencing is fine because exemplo holds only valid
// UTF-8.
std::string linha(std::uint64_t n) { return *cofre::escrever_execucao(exemplo(n)); }

TEST(EscreverExecucao, LinhaCompactaNaOrdemDasChaves) {
  Execucao e = exemplo();
  e.tipo = TipoExecucao::Restauro;
  e.parcial = true;
  // The largest 64-bit unsigned value, which must not pass through a double or a signed integer on
  // its way out or back.
  e.problemas = 18446744073709551615u;
  e.mensagem = "linha 1\nlinha \"2\"\t\\ ação\x01";
  auto texto = cofre::escrever_execucao(e);
  ASSERT_TRUE(texto.has_value());
  EXPECT_EQ(*texto,
            R"({"tipo":"restauro","destino":"/media/disco","inicio":"2024-05-10T12:00:00-03:00",)"
            R"("fim":"2024-05-10T12:01:30.250-03:00","ok":true,"parcial":true,"arquivos":1,)"
            R"("bytes":2048,"copiados":3,"problemas":18446744073709551615,)"
            R"("mensagem":"linha 1\nlinha \"2\"\t\\ ação\u0001"})");
  EXPECT_EQ(cofre::ler_execucao(*texto), e);
  EXPECT_EQ(cofre::json_execucao(e).dump(), *texto);
}

// Fields left at their defaults are still written, so each line carries all eleven keys.
TEST(EscreverExecucao, MensagemVaziaEscritaETiposComoTexto) {
  for (auto [tipo, nome] : {std::pair{TipoExecucao::Backup, "backup"},
                            std::pair{TipoExecucao::Teste, "teste"},
                            std::pair{TipoExecucao::Restauro, "restauro"}}) {
    Execucao e;
    e.tipo = tipo;
    EXPECT_EQ(*cofre::escrever_execucao(e),
              std::string(R"({"tipo":")") + nome +
                  R"(","destino":"","inicio":"","fim":"","ok":false,"parcial":false,)"
                  R"("arquivos":0,"bytes":0,"copiados":0,"problemas":0,"mensagem":""})");
  }
}

TEST(EscreverExecucao, TextoQueNaoEhUtf8Falha) {
  Execucao e = exemplo();
  e.destino = "/media/\xff";
  EXPECT_FALSE(cofre::escrever_execucao(e).has_value());
}

// The reader takes more than the writer produces: keys in any order, surrounding whitespace,
// unknown keys even when repeated, the type as an object with a null value, and a plain array in
// key order. Fields after "ok" may be absent and then keep their defaults. In the array with seven
// items, the sixth is parcial and the seventh is arquivos = 7.
TEST(LerExecucao, FormasAceitas) {
  const std::string base =
      R"("destino":"d","inicio":"i","fim":"f","ok":true)";
  struct Caso {
    std::string linha;
    Execucao esperado;
  };
  Execucao minima;
  minima.tipo = TipoExecucao::Teste;
  minima.destino = "d";
  minima.inicio = "i";
  minima.fim = "f";
  minima.ok = true;
  Execucao cheia = minima;
  cheia.parcial = true;
  cheia.arquivos = 1;
  cheia.bytes = 2;
  cheia.copiados = 3;
  cheia.problemas = 18446744073709551615u;
  cheia.mensagem = "m";
  Execucao restauro = minima;
  restauro.tipo = TipoExecucao::Restauro;
  Execucao parcial_lista = minima;
  parcial_lista.parcial = true;
  parcial_lista.arquivos = 7;
  const Caso casos[] = {
      {R"({"tipo":"teste",)" + base + "}", minima},
      {R"({"ok":true,"fim":"f","inicio":"i","destino":"d","tipo":"teste"})", minima},
      {" \t{\"tipo\":\"teste\"," + base + "} \r\n ", minima},
      {R"({"tipo":{"teste":null},)" + base + "}", minima},
      {R"({"tipo":{ "restauro" : null },)" + base + "}", restauro},
      {R"({"tipo":"teste",)" + base +
           R"(,"extra":{"a":[1,-2.5e3,null,{"b":{"a":1,"a":2}}]},"x":null,"y":-1,"z":1.5,"x":0})",
       minima},
      {R"({"tipo":"teste",)" + base +
           R"(,"parcial":true,"arquivos":1,"bytes":2,"copiados":3,)"
           R"("problemas":18446744073709551615,"mensagem":"m"})",
       cheia},
      {R"(["teste","d","i","f",true])", minima},
      {R"([{"teste":null},"d","i","f",true,true,7])", parcial_lista},
      {R"(["teste","d","i","f",true,true,1,2,3,18446744073709551615,"m"])", cheia},
  };
  for (const auto& c : casos) {
    auto e = cofre::ler_execucao(c.linha);
    ASSERT_TRUE(e.has_value()) << c.linha;
    EXPECT_EQ(*e, c.esperado) << c.linha;
  }
}

// Leniency ends here. A known key may not repeat, and null does not count as absent, even for an
// optional field. Counts must be written as plain unsigned integers, so 1.0, 1e2 and -0 fail, as
// does 18446744073709551616, one more than 64 bits can hold. An array needs at least 5 items and
// at most 11, and a byte order mark or text after the value spoils the line.
TEST(LerExecucao, LinhasInvalidas) {
  const std::string base = R"("destino":"d","inicio":"i","fim":"f","ok":true)";
  const std::string casos[] = {
      "",
      "   ",
      "null",
      "42",
      R"("backup")",
      "{}",
      "[]",
      R"({"tipo":"Backup",)" + base + "}",
      R"({"tipo":"outro",)" + base + "}",
      R"({"tipo":null,)" + base + "}",
      R"({"tipo":{"teste":1},)" + base + "}",
      R"({"tipo":{"teste":null,"backup":null},)" + base + "}",
      R"({"tipo":{"teste":null,"teste":null},)" + base + "}",
      R"({"tipo":{},)" + base + "}",
      R"({"tipo":["teste"],)" + base + "}",
      R"({"destino":"d","inicio":"i","fim":"f","ok":true})",
      R"({"tipo":"teste","destino":"d","inicio":"i","fim":"f"})",
      R"({"tipo":"teste","destino":"d","inicio":"i","fim":"f","ok":null})",
      R"({"tipo":"teste","destino":"d","inicio":"i","fim":"f","ok":"true"})",
      R"({"tipo":"teste",)" + base + R"(,"ok":true})",
      R"({"tipo":"teste",)" + base + R"(,"mensagem":null})",
      R"({"tipo":"teste",)" + base + R"(,"parcial":null})",
      R"({"tipo":"teste",)" + base + R"(,"arquivos":-1})",
      R"({"tipo":"teste",)" + base + R"(,"arquivos":-0})",
      R"({"tipo":"teste",)" + base + R"(,"arquivos":1.0})",
      R"({"tipo":"teste",)" + base + R"(,"arquivos":1e2})",
      R"({"tipo":"teste",)" + base + R"(,"arquivos":18446744073709551616})",
      R"({"tipo":"teste",)" + base + R"(,"arquivos":"1"})",
      R"({"tipo":"teste",)" + base + R"(,"destino2":})",
      R"({"tipo":"teste",)" + base + "} x",
      R"({"tipo":"teste",)" + base + "}{}",
      R"({"tipo":"teste",)" + base,
      "\xEF\xBB\xBF{\"tipo\":\"teste\"," + base + "}",
      R"(["teste","d","i","f"])",
      R"(["teste","d","i","f",true,true,1,2,3,4,"m",null])",
      R"(["teste","d","i","f",true,null])",
      R"({"tipo":"teste","destino":"d\ud800","inicio":"i","fim":"f","ok":true})",
  };
  // The brackets make empty and blank lines visible in a failure message.
  for (const auto& c : casos) EXPECT_FALSE(cofre::ler_execucao(c).has_value()) << "[" << c << "]";
}

TEST_F(Historico, CaminhoNaPastaDeConfiguracao) {
  EXPECT_EQ(cofre::caminho_historico("plano-1", ctx()), arquivo());
}

TEST_F(Historico, SemArquivoOuVazio) {
  // No file yet is the normal state of a plan that has not run, so it reads as an empty history
  // and not as an error.
  EXPECT_TRUE(cofre::ler_historico("plano-1", ctx()).empty());
  gravar("");
  EXPECT_TRUE(cofre::ler_historico("plano-1", ctx()).empty());
}

TEST_F(Historico, AnexarCriaAPastaELeDeVolta) {
  // Makes sure that the append below is what creates the folder.
  ASSERT_FALSE(fs::exists(arquivo().parent_path()));
  Execucao a = exemplo(1);
  // The line break must be escaped inside the JSON; written raw, it would split one entry over two
  // lines and lose it.
  a.mensagem = "duas\nlinhas";
  ASSERT_TRUE(cofre::anexar_historico("plano-1", a, ctx()).has_value());
  ASSERT_TRUE(cofre::anexar_historico("plano-1", exemplo(2), ctx()).has_value());
  EXPECT_EQ(conteudo(), *cofre::escrever_execucao(a) + "\n" + linha(2) + "\n");
  EXPECT_EQ(cofre::ler_historico("plano-1", ctx()), (std::vector<Execucao>{a, exemplo(2)}));
}

TEST_F(Historico, AnexarTextoInvalidoNaoEscreveNada) {
  Execucao e = exemplo();
  // The first byte of a two-byte character with nothing after it, so the entry cannot be turned
  // into text.
  e.mensagem = "\xc3";
  EXPECT_FALSE(cofre::anexar_historico("plano-1", e, ctx()).has_value());
  EXPECT_EQ(conteudo(), "");
}

TEST_F(Historico, AnexarSemPoderCriarAPastaFalha) {
  // The configuration "folder" is a file: the history folder cannot exist.
  std::ofstream(*pasta_ / "arquivo") << "x";
  // The path now runs through a regular file. Appending must report the failure, while reading
  // just finds no entries.
  sis_.config = (*pasta_ / "arquivo").string();
  EXPECT_FALSE(cofre::anexar_historico("plano-1", exemplo(), ctx()).has_value());
  EXPECT_TRUE(cofre::ler_historico("plano-1", ctx()).empty());
}

TEST_F(Historico, LinhaCortadaNoFimNaoEngoleAProxima) {
  // The last entry lost only its line end: both entries stay readable.
  gravar(linha(1));
  // The append has to notice the absent line end and add one first. Otherwise both objects would
  // share a line, which the reader refuses, and two good entries would be lost.
  ASSERT_TRUE(cofre::anexar_historico("plano-1", exemplo(2), ctx()).has_value());
  EXPECT_EQ(cofre::ler_historico("plano-1", ctx()), (std::vector<Execucao>{exemplo(1), exemplo(2)}));

  // A line cut in the middle is skipped; the entries around it are read.
  gravar(linha(1) + "\n" + linha(2).substr(0, 40));
  // Only the broken entry may be lost: the new one starts on a line of its own, and the cut piece
  // stays in the file as it was.
  ASSERT_TRUE(cofre::anexar_historico("plano-1", exemplo(3), ctx()).has_value());
  EXPECT_EQ(conteudo(), linha(1) + "\n" + linha(2).substr(0, 40) + "\n" + linha(3) + "\n");
  EXPECT_EQ(cofre::ler_historico("plano-1", ctx()), (std::vector<Execucao>{exemplo(1), exemplo(3)}));
}

TEST_F(Historico, LeituraPulaLinhasInvalidasEAceitaCrLf) {
  // Between the good entries lie a blank line, an object without the required keys and an array
  // that is too short; the last line is cut after 30 bytes. None of them stops the reading.
  gravar(linha(1) + "\r\n\n{\"outro\":1}\n" + "[1,2]\n" + linha(2) + "\r\n" + linha(3) +
         "\n" + linha(4).substr(0, 30));
  EXPECT_EQ(cofre::ler_historico("plano-1", ctx()),
            (std::vector<Execucao>{exemplo(1), exemplo(2), exemplo(3)}));
}

// Unlike a line with bad JSON, which is skipped, a line with invalid UTF-8 ends the reading, so
// entry 2 is not returned. Trimming behaves differently and keeps the entries after such a line.
TEST_F(Historico, LinhaQueNaoEhUtf8EncerraALeitura) {
  gravar(linha(1) + "\n" + "{\"tipo\":\"\xff\"}\n" + linha(2) + "\n");
  EXPECT_EQ(cofre::ler_historico("plano-1", ctx()), std::vector<Execucao>{exemplo(1)});
}

// With 501 entries the oldest one drops out, leaving 2 to 501, still oldest first.
TEST_F(Historico, LeituraDevolveAsUltimas500) {
  std::string texto;
  for (int i = 1; i <= 501; ++i) texto += linha(i) + "\n";
  gravar(texto);
  auto lidas = cofre::ler_historico("plano-1", ctx());
  ASSERT_EQ(lidas.size(), 500u);
  EXPECT_EQ(lidas.front(), exemplo(2));
  EXPECT_EQ(lidas.back(), exemplo(501));
}

TEST_F(Historico, LinhasLongasAtravessamOBuffer) {
  Execucao e = exemplo(1);
  // Makes a line of over 20000 bytes ending in a two-byte letter. It must come back whole, and the
  // entry after it must still be found.
  e.mensagem = std::string(20000, 'x') + "ç";
  std::string texto = *cofre::escrever_execucao(e) + "\n" + linha(2) + "\n";
  gravar(texto);
  EXPECT_EQ(cofre::ler_historico("plano-1", ctx()), (std::vector<Execucao>{e, exemplo(2)}));
}

TEST_F(Historico, AparaParaAsUltimas500) {
  std::string texto;
  // Each hundredth entry is followed by a blank line, which must not count towards the 500. If
  // blank lines counted, the five after entries 200 to 600 would push out entries 101 to 105.
  for (int i = 1; i <= 600; ++i) texto += linha(i) + (i % 100 == 0 ? "\n\n" : "\n");
  gravar(texto);
  ASSERT_TRUE(cofre::aparar_historico("plano-1", ctx()).has_value());
  std::string esperado;
  for (int i = 101; i <= 600; ++i) esperado += linha(i) + "\n";
  EXPECT_EQ(conteudo(), esperado);
  // The trim must not leave its temporary file beside the history.
  EXPECT_FALSE(fs::exists(arquivo().string() + ".tmp"));
  EXPECT_EQ(cofre::ler_historico("plano-1", ctx()).size(), 500u);
}

TEST_F(Historico, AparaReescreveNaFormaCompactaEPulaLinhasIlegiveis) {
  // An unreadable line in the middle does not cost the entries after it.
  gravar(linha(1) + "\n" + "{\"tipo\":\"\xff\"}\n" + "lixo\n" +
         R"(["backup","/media/disco","2024-05-10T12:00:00-03:00",)"
         R"("2024-05-10T12:01:30.250-03:00",true,false,2,2048,3])" +
         "\r\n" + linha(3));
  ASSERT_TRUE(cofre::aparar_historico("plano-1", ctx()).has_value());
  EXPECT_EQ(conteudo(), linha(1) + "\n" + linha(2) + "\n" + linha(3) + "\n");
  EXPECT_EQ(cofre::ler_historico("plano-1", ctx()),
            (std::vector<Execucao>{exemplo(1), exemplo(2), exemplo(3)}));
}

TEST_F(Historico, AparaSemArquivoNaoCriaNada) {
  // Nothing to trim counts as success.
  ASSERT_TRUE(cofre::aparar_historico("plano-1", ctx()).has_value());
  EXPECT_FALSE(fs::exists(arquivo()));
}

TEST_F(Historico, AnexarEsperaQuemTravaAPasta) {
  // A trim in another process holds the folder lock from its reading to its
  // rename; an append in that window must wait instead of being lost.
  ASSERT_TRUE(cofre::anexar_historico("plano-1", exemplo(1), ctx()).has_value());
  // flock belongs to the open file description, so a lock taken through this descriptor also
  // blocks the engine's own open of the folder within the same process.
  const int pasta = ::open(arquivo().parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(pasta, 0);
  ASSERT_EQ(::flock(pasta, LOCK_EX), 0);
  // launch::async is needed: a deferred call would not start until get, and wait_for would report
  // deferred instead of timeout.
  auto anexo = std::async(std::launch::async,
                          [this] { return cofre::anexar_historico("plano-1", exemplo(2), ctx()); });
  // These checks use EXPECT, not ASSERT. Returning early would destroy the future while the lock
  // is still held, and its destructor would wait for an append that cannot finish.
  EXPECT_EQ(anexo.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  EXPECT_EQ(conteudo(), linha(1) + "\n");
  ::close(pasta);
  // Must come after the close, which releases the lock; asked for earlier, get would wait forever.
  EXPECT_TRUE(anexo.get().has_value());
  ASSERT_TRUE(cofre::aparar_historico("plano-1", ctx()).has_value());
  EXPECT_EQ(conteudo(), linha(1) + "\n" + linha(2) + "\n");
}

TEST_F(Historico, RemoverApagaEIgnoraArquivoAusente) {
  // The first call finds neither file nor folder and must simply do nothing.
  cofre::remover_historico("plano-1", ctx());
  ASSERT_TRUE(cofre::anexar_historico("plano-1", exemplo(), ctx()).has_value());
  cofre::remover_historico("plano-1", ctx());
  EXPECT_FALSE(fs::exists(arquivo()));
  EXPECT_TRUE(cofre::ler_historico("plano-1", ctx()).empty());
}

}  // namespace
