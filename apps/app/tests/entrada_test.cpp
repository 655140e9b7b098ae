// Mode selection, the removal of scheduled tasks and the start without flags.
#include "entrada.h"

#include <gtest/gtest.h>

#include "agendado.h"
#include "cofre/erro.h"
#include "cofre/historico.h"
#include "programa_teste.h"

namespace app::teste {
namespace {

// The table fixes the order of precedence: the first --agendado wins wherever it stands, even
// after --desinstalar. The argument after it is taken as it is, so {"--agendado", "--desinstalar"}
// gives the id "--desinstalar", and with nothing after it the id is empty.
TEST(EscolherModo, AgendadoVenceOndeEstiverEPegaOArgumentoSeguinte) {
  struct Caso {
    std::vector<std::string> args;  // after the program path
    Modo modo;
  };
  // Flags match by exact text. Another letter case, a single dash, a slash or the "=p1" form is no
  // flag, and the result is the window.
  const std::vector<Caso> casos = {
      {{}, ModoJanela{}},
      {{"--agendado", "p1"}, ModoAgendado{"p1"}},
      {{"--agendado"}, ModoAgendado{""}},
      {{"--desinstalar"}, ModoRemocao{}},
      {{"--desinstalar", "--agendado", "p1"}, ModoAgendado{"p1"}},
      {{"--agendado", "p1", "--desinstalar"}, ModoAgendado{"p1"}},
      {{"--agendado", "a", "--agendado", "b"}, ModoAgendado{"a"}},
      {{"--agendado", "--desinstalar"}, ModoAgendado{"--desinstalar"}},
      {{"x", "--agendado", "p 1"}, ModoAgendado{"p 1"}},
      {{"--Agendado", "p1"}, ModoJanela{}},
      {{"-agendado", "p1"}, ModoJanela{}},
      {{"--agendado=p1"}, ModoJanela{}},
      {{"/desinstalar"}, ModoJanela{}},
      {{"--desinstalar", "extra"}, ModoRemocao{}},
  };
  for (const auto& c : casos) {
    // Puts a program path first, as in a real start, so the flags of each case begin at the second
    // position.
    std::vector<std::string> argv = {"/opt/tavori/tavori-backup"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(escolher_modo(argv), c.modo) << ::testing::PrintToString(c.args);
  }
  // The program path itself is scanned too.
  EXPECT_EQ(escolher_modo(std::vector<std::string>{"--agendado", "p9"}), Modo(ModoAgendado{"p9"}));
}

TEST(AcharFalhaRelevante, PulaOsBonsEOsTravadosPorOutraExecucao) {
  // Recognised by the error's kind, never by its text.
  const cofre::ErroCofre travado = cofre::ErroCofre::EmAndamento{};
  // Carries the same text as the lock error above but as an input/output error, so a search that
  // compared texts would wrongly skip "/d".
  const cofre::ErroCofre outro = cofre::ErroIo::outro(cofre::mostrar_erro(travado));
  const std::vector<cofre::ResultadoDestino> r = {
      {"/a", true, "", std::nullopt, std::nullopt},
      {"/b", false, "", travado, std::nullopt},
      {"/c", false, "faltou espaço", std::nullopt, std::nullopt},
      {"/d", false, "", outro, std::nullopt},  // the same text, another kind: relevant
      {"/e", true, "", std::nullopt, std::nullopt},
  };
  // pos is both input and output: the search starts there and leaves it just past the item found.
  // From 0 it skips "/a" and "/b", finds "/c" at index 2 and leaves 3. The next call starts at
  // index 3 and finds "/d"; the one after finds nothing and leaves pos at the size, 5. A caller
  // can therefore loop until it gets null.
  std::size_t pos = 0;
  const auto* f = achar_falha_relevante(r, pos);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->destino, "/c");
  EXPECT_EQ(pos, 3u);
  f = achar_falha_relevante(r, pos);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->destino, "/d");
  EXPECT_EQ(achar_falha_relevante(r, pos), nullptr);
  EXPECT_EQ(pos, r.size());
  std::size_t zero = 0;
  EXPECT_EQ(achar_falha_relevante({}, zero), nullptr);
}

class Remocao : public Mundo {};

// The plans' order is the order of removal, and a refused removal changes neither the calls that
// follow nor the exit status.
TEST_F(Remocao, TentaTodasAsTarefasMesmoQuandoUmaFalha) {
  salvar({plano("p1", "Um", {}, {}), plano("p2", "Dois", {}, {}), plano("p3", "Tres", {}, {})});
  std::vector<std::string> chamadas;
  // The return type is written out because it cannot be deduced from a braced empty return and an
  // unexpected value.
  const int status = desinstalar([&](std::string_view id) -> std::expected<void, cofre::ErroIo> {
    chamadas.emplace_back(id);
    // The id is recorded before this check, so a size of 1 means the first call: p1 fails, p2 and
    // p3 succeed.
    if (chamadas.size() == 1) return std::unexpected(cofre::ErroIo::do_sistema(ENOENT));
    return {};
  }, ctx());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(chamadas, (std::vector<std::string>{"p1", "p2", "p3"}));
}

// With no readable plan list there are no ids to remove, so the callback is not called and the
// status is still 0. The one counter is checked at the end and covers both calls.
TEST_F(Remocao, SemConfiguracaoOuIlegivelNaoApagaNada) {
  int chamadas = 0;
  auto contar = [&](std::string_view) -> std::expected<void, cofre::ErroIo> {
    ++chamadas;
    return {};
  };
  EXPECT_EQ(desinstalar(contar, ctx()), 0);
  // Looking for the configuration must not create it as a side effect.
  EXPECT_FALSE(fs::exists(config / "config.json"));
  escrever_arquivo(config / "config.json", "não é json");
  EXPECT_EQ(desinstalar(contar, ctx()), 0);
  EXPECT_EQ(chamadas, 0);
}

// Every file below `pasta`: relative path → content.
std::map<std::string, std::string> arvore(const fs::path& pasta) {
  // Folders are entered too, with a fixed mark as content, so a new empty folder also makes two
  // snapshots differ. The folder has to exist, because the iterator throws otherwise.
  std::map<std::string, std::string> m;
  for (const auto& e : fs::recursive_directory_iterator(pasta))
    m[fs::relative(e.path(), pasta).string()] = e.is_regular_file() ? ler_arquivo(e.path()) : "<pasta>";
  return m;
}

TEST_F(Remocao, OProgramaApagaAsTresTarefasENadaMais) {
  salvar({plano("p1", "Um", {}, {}), plano("p2", "Dois", {}, {}), plano("p3", "Tres", {}, {})});
  // These files sit beside the configuration: the language choice, a key and a history. Removing
  // the tasks has to leave them as they are.
  escrever_arquivo(config / "idioma.txt", "fr\n");
  escrever_arquivo(config / "chaves" / "p2.json", "{\"chave\": \"guardada\"}");
  escrever_arquivo(config / "historico" / "p1.jsonl", "{\"tipo\":\"backup\"}\n");
  // Taken after the last write and before the program runs, so a difference can only come from the
  // run.
  const auto antes = arvore(config);
  falhar_ferramenta(1);

  auto r = rodar({"--desinstalar"});

  EXPECT_EQ(r.saida.status, 0) << r.saida.erro;
  // The three deletions are expected in plan order although a tool failure was requested above. /F
  // stops schtasks from asking for confirmation, and the task name is a folder, one backslash and
  // the plan id.
  EXPECT_EQ(chamadas_ferramenta(),
            (std::vector<std::string>{"/Delete /F /TN Tavori Backup\\p1",
                                      "/Delete /F /TN Tavori Backup\\p2",
                                      "/Delete /F /TN Tavori Backup\\p3"}));
  EXPECT_EQ(arvore(config), antes);
  EXPECT_TRUE(r.notificacoes.empty());
  EXPECT_TRUE(r.saida.saida.empty());
}

TEST_F(Remocao, SemConfiguracaoOProgramaTerminaComZeroSemCriarNada) {
  for (const auto& args : {std::vector<std::string>{"--desinstalar"},
                           std::vector<std::string>{"--desinstalar", "--outro"}}) {
    auto r = rodar(args);
    EXPECT_EQ(r.saida.status, 0);
    EXPECT_TRUE(chamadas_ferramenta().empty());
    // Checks the folder itself, not just config.json: a removal with nothing to remove must not
    // even create the folder. The extra flag in the second round changes nothing.
    EXPECT_FALSE(fs::exists(config));
  }
}

// Runs the precedence rule from EscolherModo through the whole program. The empty tool log shows
// that no task was removed, and the single history entry shows that the plan ran once.
TEST_F(Remocao, AgendadoDepoisDeDesinstalarRodaOPlano) {
  const auto o = pasta("origem");
  escrever_arquivo(o / "a.txt", "a");
  salvar({plano("p1", "Um", {o.string()}, {pasta("destino").string()})});

  auto r = rodar({"--desinstalar", "--agendado", "p1"});

  EXPECT_EQ(r.saida.status, 0) << r.saida.erro;
  EXPECT_TRUE(chamadas_ferramenta().empty());
  EXPECT_EQ(cofre::ler_historico("p1", ctx()).size(), 1u);
}

class Janela : public Mundo {};

TEST_F(Janela, SemTelaEscreveAConfiguracaoPadraoEParaComAMensagemFatal) {
  // The test's environment has no DISPLAY or WAYLAND_DISPLAY.
  auto r = rodar({}, Barramento::Nenhum);

  EXPECT_EQ(r.saida.status, 101) << r.saida.erro;
  EXPECT_TRUE(r.saida.erro.starts_with("não foi possível abrir a janela do Tavori Backup: ")) << r.saida.erro;
  EXPECT_GT(r.saida.erro.size(), std::string_view(MENSAGEM_SEM_JANELA).size() + 3) << "the reason follows";
  // GTK's own reason: the window's shared object loaded, with every symbol
  // it takes from the executable bound, and ran.
  EXPECT_NE(r.saida.erro.find("Cannot open display"), std::string::npos) << r.saida.erro;
  EXPECT_TRUE(r.saida.saida.empty()) << r.saida.saida;
  // Reads back what the start wrote before the window failed. The ASSERT is needed because the
  // lines below dereference the result.
  const auto c = cofre::carregar_config(ctx());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->formato, 1u);
  EXPECT_EQ(c->computador, COMPUTADOR);
  EXPECT_TRUE(c->planos.empty());
  EXPECT_EQ(c->idioma, "");
  EXPECT_TRUE(chamadas_ferramenta().empty());

  // Later starts never rewrite it, even when it is not valid JSON; an
  // unrecognised flag is a window start too.
  escrever_arquivo(config / "config.json", "{ quebrado");
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"--Agendado", "p1"}}) {
    // The status is 101 again, so a configuration that cannot be parsed does not stop the start
    // before the window is tried.
    r = rodar(args, Barramento::Nenhum);
    EXPECT_EQ(r.saida.status, 101);
    EXPECT_EQ(ler_arquivo(config / "config.json"), "{ quebrado");
  }
  EXPECT_TRUE(chamadas_ferramenta().empty());
}

// What the window saw when it was opened.
struct Abertura {
  // Filled by the callback during iniciar_janela. vezes adds up over the calls, while the other
  // fields are overwritten each time and have to be checked before the next call.
  int vezes = 0;
  std::string idioma;
  bool config_existia = false;
  bool mesmo_sistema = false;
};

TEST_F(Janela, IdiomaEConfiguracaoProntosAntesDaJanela) {
  const char* antes = std::getenv("TAVORI_BACKUP_IDIOMA");
  // Copied before setenv, which may invalidate the pointer from getenv. After that, antes only
  // tells whether the variable was set.
  const std::string idioma_antes = antes ? antes : "";
  ::setenv("TAVORI_BACKUP_IDIOMA", "de", 1);
  Abertura a;
  const cofre::Contexto dado = ctx();
  auto abrir = [&](const cofre::Contexto& recebido) -> std::expected<void, std::string> {
    ++a.vezes;
    // Compares addresses, so an equal copy of the system would not pass. This is why the context
    // is kept in dado instead of being made anew for each call.
    a.mesmo_sistema = &recebido.sis() == &dado.sis();
    // Language and file are looked at inside the callback, since a check after the return could
    // not tell whether they were ready before the window opened.
    a.idioma = std::string(nucleo::idioma_atual());
    a.config_existia = fs::exists(config / "config.json");
    return {};
  };

  escrever_arquivo(config / "idioma.txt", "es\n");
  EXPECT_EQ(iniciar_janela(abrir, dado), 0);
  EXPECT_EQ(a.idioma, "es");  // the saved choice wins over the environment
  EXPECT_TRUE(a.config_existia);
  EXPECT_TRUE(a.mesmo_sistema);  // the window works on the context it was handed
  fs::remove(config / "idioma.txt");
  EXPECT_EQ(iniciar_janela(abrir, dado), 0);
  EXPECT_EQ(a.idioma, "de");
  EXPECT_EQ(a.vezes, 2);

  ::testing::internal::CaptureStderr();
  const int status = iniciar_janela(
      [](const cofre::Contexto&) { return std::expected<void, std::string>(std::unexpect, "sem tela"); },
      ctx());
  const std::string erro = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 101);
  // The language in force is "de", yet the text is Portuguese: the fatal message does not follow
  // the chosen language.
  EXPECT_EQ(erro, "não foi possível abrir a janela do Tavori Backup: sem tela\n");

  if (antes)
    ::setenv("TAVORI_BACKUP_IDIOMA", idioma_antes.c_str(), 1);
  else
    ::unsetenv("TAVORI_BACKUP_IDIOMA");
  // iniciar_janela leaves its choice of language in force, so it is set back for the tests that
  // run later in the same process.
  nucleo::usar_idioma("pt-BR");
}

}  // namespace
}  // namespace app::teste
