/*
 * Loads and saves the configuration file and checks the exact bytes written, the exact error
 * texts, and that a failed or simultaneous save leaves a whole file behind. The fixture points the
 * test system at a folder inside a temporary one; tests put config.json there from fixtures, by
 * hand or through salvar_config, and read it back with carregar_config. A save writes
 * config.json.tmp and renames it over the old file, and the failure tests break one of those steps
 * at a time. The last test covers the choice of the computer's name, which a default configuration
 * carries.
 */
#include "cofre/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "backup_util.h"
#include "teste_util.h"

using namespace cofre;
namespace fs = std::filesystem;

namespace {

const fs::path FIXTURES = fs::path(COFRE_FIXTURES_DIR) / "config";

// A file that cannot be opened gives an empty string, not an error.
std::string ler_bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void gravar_bytes(const fs::path& p, std::string_view b) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(b.data(), static_cast<std::streamsize>(b.size()));
}

// The engine is handed a configuration folder of the test's own.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named but not created. Tests that write the file by hand must create it first,
    // and others check who creates it and when.
    pasta_ = raiz_ / "cfg";
    sis_.config = pasta_.string();
  }
  void TearDown() override {
    // Gives the folder back its permissions so that it can be removed. The error code swallows the
    // failure in tests where the folder never came to exist.
    std::error_code ec;
    fs::permissions(pasta_, fs::perms::owner_all, ec);
  }
  fs::path arquivo() const { return pasta_ / "config.json"; }

  // Built anew at each call from sis_, whose folder and variables a test may change in between.
  Contexto ctx() { return sis_.ctx(); }

  teste::SistemaComPastas sis_;
  cofre::teste::PastaTemporaria pasta_temp_;
  // Must be declared after pasta_temp_, as members are initialized in the order of declaration.
  fs::path raiz_ = *pasta_temp_;
  fs::path pasta_;
};

// Every field set; texts that need escaping; every schedule kind.
Config config_completa() {
  // Saved, this must equal the fixture completa.json byte for byte, so a change here needs the
  // same change there.
  Config c;
  c.formato = 1;
  c.computador = "Estação \"A\"";
  Plano a;
  a.id = "3f2a";
  a.nome = "Fotos da família";
  // Quotes and backslashes, one of them at the very end of the text, where a wrong escape would
  // swallow the closing quote.
  a.origens = {"C:\\Users\\Ana\\Fotos\\", "/home/ana/\"aspas\"\\barra"};
  a.excluir = {"*.tmp", "tab\there"};
  a.destinos = {{TipoDestino::Disco, "E:\\Backup", "Disco USB"},
                {TipoDestino::Rede, "\\\\nas\\copias", ""},
                {TipoDestino::Nuvem, "/home/ana/OneDrive", "Nuvem \x01"}};
  a.agenda.valor = Agenda::Diaria{21, 5};
  a.retencao_dias = 90;
  a.criptografado = true;
  a.teste_automatico = true;
  a.criado = "2024-05-01T09:30:00-03:00";
  Plano b;
  b.id = "b";
  b.nome = "Docs";
  b.origens = {"/docs"};
  b.destinos = {{TipoDestino::Disco, "/mnt/d", ""}};
  b.agenda.valor = Agenda::Horas{6};
  b.retencao_dias = 30;
  // A copy of b with both lists emptied, so that empty lists inside a plan are written and read
  // too.
  Plano m = b;
  m.id = "m";
  m.agenda.valor = Agenda::Manual{};
  m.origens.clear();
  m.destinos.clear();
  c.planos = {a, b, m};
  c.idioma = "pt-BR";
  return c;
}

TEST_F(ConfigTest, ArquivosComDefeitoDaoOTextoComPosicao) {
  // The position is part of the expected text, so a reader that stops one character earlier or
  // later fails here.
  const std::pair<const char*, const char*> casos[] = {
      {"vazio.json", "EOF while parsing a value at line 1 column 0"},
      {"so_espacos.json", "EOF while parsing a value at line 2 column 2"},
      {"objeto_vazio.json", "missing field `formato` at line 1 column 2"},
      {"bom.json", "expected value at line 1 column 1"},
      {"texto_depois.json", "trailing characters at line 5 column 3"},
      {"chave_dobrada.json", "duplicate field `planos` at line 5 column 11"},
      {"sem_retencao.json", "missing field `retencao_dias` at line 14 column 5"},
      {"lista_cinco.json", "trailing characters at line 1 column 19"},
      {"idioma_nulo.json", "invalid type: null, expected a string at line 1 column 44"},
  };
  fs::create_directories(pasta_);
  for (const auto& [nome, texto] : casos) {
    // Every case lands on the same config.json, so the previous one has to be overwritten.
    fs::copy_file(FIXTURES / nome, arquivo(), fs::copy_options::overwrite_existing);
    auto c = carregar_config(ctx());
    ASSERT_FALSE(c) << nome;
    EXPECT_EQ(c.error().tipo, TipoErroIo::DadosInvalidos) << nome;
    EXPECT_EQ(c.error().texto(), texto) << nome;
    // The same defect through the outer function: it wraps the error in ConfigIlegivel with the
    // text kept whole, and the message shown to the user contains that text.
    auto l = ler_config(ctx());
    ASSERT_FALSE(l);
    const auto* ilegivel = l.error().se<ErroCofre::ConfigIlegivel>();
    ASSERT_NE(ilegivel, nullptr) << nome;
    EXPECT_EQ(ilegivel->erro.texto(), texto) << nome;
    EXPECT_NE(mostrar_erro(l.error()).find(texto), std::string::npos) << nome;
  }
}

TEST_F(ConfigTest, FormasAceitas) {
  fs::create_directories(pasta_);
  for (const char* nome : {"espacos_depois.json", "chave_desconhecida.json", "lista_dois.json"}) {
    fs::copy_file(FIXTURES / nome, arquivo(), fs::copy_options::overwrite_existing);
    auto c = carregar_config(ctx());
    ASSERT_TRUE(c) << nome << ": " << c.error().texto();
    // The three fixtures differ in form but must give this same record.
    EXPECT_EQ(*c, (Config{1, "PC", {}, ""})) << nome;
  }
}

TEST_F(ConfigTest, TopoQueNaoERegistro) {
  fs::create_directories(pasta_);
  gravar_bytes(arquivo(), "\"x\"");
  auto c = carregar_config(ctx());
  ASSERT_FALSE(c);
  // Column 3 is the closing quote of the three-character text.
  EXPECT_EQ(c.error().texto(),
            "invalid type: string \"x\", expected struct Config with 4 elements at line 1 column 3");
  // A list is accepted as a form of the record, so the complaint is about its length; the text
  // above was refused for its type.
  gravar_bytes(arquivo(), "[1]");
  EXPECT_EQ(carregar_config(ctx()).error().texto(),
            "invalid length 1, expected struct Config with 4 elements at line 1 column 3");
}

TEST_F(ConfigTest, SemArquivoDaOPadraoENaoCriaNada) {
  sis_.variaveis["COMPUTERNAME"] = "MAQUINA";
  auto c = carregar_config(ctx());
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, (Config{1, "MAQUINA", {}, ""}));
  // Loading must not leave a folder behind; creating it belongs to the save.
  EXPECT_FALSE(fs::exists(pasta_));
}

TEST_F(ConfigTest, PastaNoLugarDoArquivoEErroDoSistema) {
  // Creates config.json itself as a folder. This must come out as an error and not as a missing
  // file, which would quietly give the default configuration.
  fs::create_directories(arquivo());
  auto c = carregar_config(ctx());
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error().texto(), ErroIo::do_sistema(EISDIR).texto());
  EXPECT_NE(c.error().texto().find("(os error 21)"), std::string::npos);
}

TEST_F(ConfigTest, IdaEVoltaIgualAoArquivoDeReferencia) {
  const Config c = config_completa();
  ASSERT_TRUE(salvar_config(c, ctx()));
  EXPECT_EQ(ler_bytes(arquivo()), ler_bytes(FIXTURES / "completa.json"));
  auto lida = carregar_config(ctx());
  ASSERT_TRUE(lida) << lida.error().texto();
  EXPECT_EQ(*lida, c);
  // Compared with a literal as well, so the check does not rest on config_completa alone.
  EXPECT_EQ(lida->planos[0].origens[1], "/home/ana/\"aspas\"\\barra");
  EXPECT_FALSE(fs::exists(pasta_ / "config.json.tmp"));
  // The folder it created is the user's alone.
  EXPECT_EQ(fs::status(pasta_).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(ConfigTest, RegistroPadraoTemSeisLinhas) {
  ASSERT_TRUE(salvar_config(Config{1, "Este computador", {}, ""}, ctx()));
  // Two spaces of indentation, an empty list kept on one line, and no line break after the last
  // brace.
  EXPECT_EQ(ler_bytes(arquivo()),
            "{\n  \"formato\": 1,\n  \"computador\": \"Este computador\",\n  \"planos\": [],\n  \"idioma\": \"\"\n}");
}

TEST_F(ConfigTest, CaminhoNaoUtf8FalhaSemTocarNoArquivo) {
  ASSERT_TRUE(salvar_config(config_completa(), ctx()));
  const std::string antes = ler_bytes(arquivo());
  Config c = config_completa();
  // The byte 0xff cannot occur in UTF-8. The path sits in the second plan, so part of the record
  // is good before the defect is met.
  c.planos[1].origens.push_back("/x\xff");
  auto r = salvar_config(c, ctx());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().tipo, TipoErroIo::Outro);
  EXPECT_EQ(r.error().texto(), "path contains invalid UTF-8 characters");
  EXPECT_EQ(ler_bytes(arquivo()), antes);
}

// The temporary name taken by a folder: the create fails, even for root.
TEST_F(ConfigTest, FalhaAoCriarTemporarioPreservaOArquivo) {
  ASSERT_TRUE(salvar_config(config_completa(), ctx()));
  const std::string antes = ler_bytes(arquivo());
  fs::create_directory(pasta_ / "config.json.tmp");
  // A different record from the saved one, so that any write reaching the old file would show in
  // its bytes.
  auto r = salvar_config(Config{1, "outro", {}, ""}, ctx());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().codigo_os, EISDIR);
  EXPECT_EQ(ler_bytes(arquivo()), antes);
}

// Writes fail (the temporary file leads to /dev/full): the old file stays,
// the temporary one too, and the next good save replaces both.
TEST_F(ConfigTest, FalhaAoEscreverPreservaOArquivo) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ASSERT_TRUE(salvar_config(config_completa(), ctx()));
  const std::string antes = ler_bytes(arquivo());
  // The save opens the temporary name through the link, and each write to /dev/full then fails
  // with ENOSPC.
  fs::create_symlink("/dev/full", pasta_ / "config.json.tmp");
  auto r = salvar_config(Config{1, "outro", {}, ""}, ctx());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().codigo_os, ENOSPC);
  EXPECT_EQ(ler_bytes(arquivo()), antes);
  EXPECT_TRUE(fs::is_symlink(pasta_ / "config.json.tmp"));
  // Taken away by hand, since a further save would follow the link and fail again.
  fs::remove(pasta_ / "config.json.tmp");
  ASSERT_TRUE(salvar_config(Config{1, "outro", {}, ""}, ctx()));
  EXPECT_EQ(carregar_config(ctx())->computador, "outro");
  EXPECT_FALSE(fs::exists(pasta_ / "config.json.tmp"));
}

TEST_F(ConfigTest, PastaImpossivelNaoDeixaTemporario) {
  gravar_bytes(raiz_ / "arquivo", "x");
  // A regular file stands where a parent folder is needed, so the folder cannot be created.
  sis_.config = (raiz_ / "arquivo" / "cfg").string();
  auto r = salvar_config(Config{1, "x", {}, ""}, ctx());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().codigo_os, ENOTDIR);
  // For loading, such a path counts as a missing file: the default record comes back, with the
  // computer's name.
  EXPECT_EQ(carregar_config(ctx())->computador, nome_computador(ctx()));
}

TEST_F(ConfigTest, SalvarQueFalhaDeixaOArquivoIgualByteAByte) {
  ASSERT_TRUE(salvar_config(config_completa(), ctx()));
  const std::string antes = ler_bytes(arquivo());
  struct Caso {
    const char* nome;
    teste::Regra regra;
    TipoErroIo tipo;
  };
  // One case for each step of a save: open, write, sync and rename. EACCES and ENOSPC have kinds
  // of their own, while EIO falls under Outro.
  const Caso casos[] = {
      {"pasta somente leitura", {teste::Chamada::Abrir, "*/config.json.tmp", EACCES},
       TipoErroIo::SemPermissao},
      {"disco cheio", {teste::Chamada::Escrever, "*/config.json.tmp", ENOSPC}, TipoErroIo::SemEspaco},
      {"fsync falha", {teste::Chamada::Sincronizar, "*/config.json.tmp", EIO}, TipoErroIo::Outro},
      {"rename falha", {teste::Chamada::Renomear, "*/config.json.tmp", EIO}, TipoErroIo::Outro},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // A new system for each case, so that a rule armed earlier cannot fire again.
    teste::SistemaComFalhas s;
    s.config = pasta_.string();
    s.armar(c.regra);
    auto r = salvar_config(Config{1, "outro", {}, ""}, s.ctx());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().tipo, c.tipo);
    EXPECT_EQ(ler_bytes(arquivo()), antes);
  }
}

// Version i of writer w: the name says which, the plans make the file span
// several 8192-byte writes.
Config versao(char w, int i) {
  Config c;
  c.computador = std::string(1, w) + "-" + std::to_string(i);
  for (int k = 0; k < 20; ++k) {
    Plano p;
    p.id = c.computador + "/" + std::to_string(k);
    p.nome = std::string(200, w);
    p.origens = {"/origem/" + std::to_string(k)};
    // Makes two versions by the same writer differ inside the plans too, so a mix of them is
    // noticed.
    p.retencao_dias = static_cast<std::uint32_t>(i);
    c.planos.push_back(p);
  }
  return c;
}

TEST_F(ConfigTest, DoisProcessosSalvandoAoMesmoTempo) {
  constexpr int VEZES = 200;
  // Saved before the fork, so the reader cannot meet a missing file and get a default record whose
  // name does not parse.
  ASSERT_TRUE(salvar_config(versao('A', 0), ctx()));
  pid_t filhos[2];
  for (int f = 0; f < 2; ++f) {
    filhos[f] = ::fork();
    ASSERT_GE(filhos[f], 0);
    if (filhos[f] == 0) {
      const char w = f == 0 ? 'A' : 'B';
      for (int i = 0; i < VEZES; ++i) {
        // A test failure recorded in the child would not reach the parent, so the exit status
        // carries it. _exit skips the destructors, which would otherwise delete the temporary
        // folder that both processes share.
        if (!salvar_config(versao(w, i), ctx())) ::_exit(1);
      }
      ::_exit(0);
    }
  }
  int leituras = 0;
  int falhas = 0;
  auto conferir = [&] {
    auto c = carregar_config(ctx());
    ++leituras;
    if (!c) {
      ++falhas;
      ADD_FAILURE() << c.error().texto();
      return;
    }
    // The name tells which record to expect: "B-17" gives writer B and version 17. That version is
    // built again and compared whole, so a file with parts of two saves fails even if it parses.
    const char w = c->computador[0];
    const int i = std::stoi(c->computador.substr(2));
    if (!(*c == versao(w, i))) {
      ++falhas;
      ADD_FAILURE() << "mixed record " << c->computador;
    }
  };
  int restantes = 2;
  // Stops after five failures so that a broken save does not flood the output.
  while (restantes > 0 && falhas < 5) {
    conferir();
    for (pid_t& p : filhos) {
      int st;
      // WNOHANG returns at once while the child is running, so the reads go on between polls.
      if (p > 0 && ::waitpid(p, &st, WNOHANG) == p) {
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
        // Marks the child as collected; neither this loop nor the one below may wait for it again.
        p = -1;
        --restantes;
      }
    }
  }
  // Has work to do when the loop above stopped early on failures and a child is still running.
  for (pid_t p : filhos) {
    int st;
    if (p > 0) ::waitpid(p, &st, 0);
  }
  conferir();
  EXPECT_GT(leituras, 1);
}

// Threads of one process: each save opens the folder anew, so the lock
// separates them as it does processes.
TEST_F(ConfigTest, DuasThreadsSalvandoAoMesmoTempo) {
  ASSERT_TRUE(salvar_config(versao('A', 0), ctx()));
  // Both threads count here, and the result is checked after they have joined.
  std::atomic<int> erros{0};
  auto salvar = [&](char w) {
    for (int i = 0; i < 50; ++i) {
      if (!salvar_config(versao(w, i), ctx())) ++erros;
    }
  };
  std::thread a(salvar, 'A'), b(salvar, 'B');
  a.join();
  b.join();
  EXPECT_EQ(erros.load(), 0);
  auto c = carregar_config(ctx());
  ASSERT_TRUE(c);
  // Either thread may save last, but the last save of each is version 49, so the file must hold
  // one of those two.
  EXPECT_EQ(*c, versao(c->computador[0], 49));
}

TEST(NomeComputador, Regras) {
  teste::SistemaComPastas sis;
  const Contexto ctx = sis.ctx();
  sis.variaveis["COMPUTERNAME"] = " pc da sala ";
  sis.variaveis["HOSTNAME"] = "h";
  // A name that is not blank is returned as it is, outer spaces included.
  EXPECT_EQ(nome_computador(ctx), " pc da sala ");
  sis.variaveis["COMPUTERNAME"] = std::nullopt;
  EXPECT_EQ(nome_computador(ctx), "h");
  // Text that is not valid UTF-8 is treated like an unset variable and passes on to HOSTNAME.
  sis.variaveis["COMPUTERNAME"] = "\xff";
  EXPECT_EQ(nome_computador(ctx), "h");

  // Blank COMPUTERNAME goes to the hostname file (trimmed), never to
  // HOSTNAME; a blank or missing file gives the fixed name.
  teste::PastaTemporaria pasta;
  // A file of the test's own, so the result does not depend on the machine it runs on.
  const std::string arquivo = (*pasta / "hostname").string();
  teste::escrever_arquivo(arquivo, " \t maquina-da-ana\r\n");
  sis.variaveis["COMPUTERNAME"] = " \t ";
  EXPECT_EQ(nome_computador(ctx, arquivo), "maquina-da-ana");
  sis.variaveis["COMPUTERNAME"] = std::nullopt;
  // Blank in the Unicode sense: trimming ASCII spaces alone would take this for a name.
  sis.variaveis["HOSTNAME"] = "\xe2\x80\x83";  // an em space only
  EXPECT_EQ(nome_computador(ctx, arquivo), "maquina-da-ana");
  teste::escrever_arquivo(arquivo, " \n ");
  EXPECT_EQ(nome_computador(ctx, arquivo), "Este computador");
  EXPECT_EQ(nome_computador(ctx, (*pasta / "nao-existe").string()), "Este computador");
}

}  // namespace
