// The scheduled run through the real program: config.json in a temporary
// configuration folder, real source and destination folders, notifications
// recorded by a service on a private session bus.
#include <gtest/gtest.h>

#include "cofre/nome_seguro.h"
#include "cofre/historico.h"
#include "cofre/hora.h"
#include "cofre/repo.h"
#include "repositorio/trava.h"
#include "programa_teste.h"
#include "teste_util.h"

namespace app::teste {
namespace {

using cofre::TipoExecucao;

// Helpers for the tests of a scheduled run. Each test saves a configuration, starts the program
// with `rodar` and then checks four outcomes: the exit status, the notifications, the history and
// the calls made to the scheduling tool.
class Agendado : public Mundo {
 protected:
  // A source folder holding `arquivos` (name → content).
  std::string origem(const std::map<std::string, std::string>& arquivos, const std::string& nome = "origem") {
    const fs::path p = pasta(nome);
    for (const auto& [n, c] : arquivos) escrever_arquivo(p / n, c);
    return p.string();
  }
  std::string destino(const std::string& nome) { return pasta(nome).string(); }
  // Only composes a path and creates nothing there, so it stands for a disk that is unplugged.
  std::string ausente(const std::string& nome) { return (raiz / nome).string(); }
  fs::path repo(const std::string& destino, const std::string& id) {
    return cofre::caminho_repo(destino, COMPUTADOR, id);
  }
  // Every stored current copy of a repository: relative path → content.
  std::map<std::string, std::string> copias(const fs::path& repo) {
    // The map orders the copies by relative path, so tests can compare contents in a fixed order
    // whatever order the directory walk gives.
    std::map<std::string, std::string> m;
    for (const auto& e : fs::recursive_directory_iterator(repo / "atual"))
      if (e.is_regular_file()) m[fs::relative(e.path(), repo / "atual").string()] = ler_arquivo(e.path());
    return m;
  }
  // Expected texts come from the same phrase table by id, so rewording a phrase does not break the
  // tests.
  static std::string pt(std::string_view id, const nucleo::ArgumentosFrase& a = {}) {
    return frase_em("pt-BR", id, a);
  }
};

TEST_F(Agendado, CopiaOPlanoParaODestinoEAnotaNoHistorico) {
  const auto o = origem({{"a.txt", "primeiro"}, {"sub/b.txt", "segundo"}});
  const auto d = destino("destino");
  salvar({plano("p1", "Documentos", {o}, {d})});

  auto r = rodar({"--agendado", "p1"});

  EXPECT_EQ(r.saida.status, 0) << r.saida.erro;
  EXPECT_TRUE(r.notificacoes.empty());
  EXPECT_TRUE(fs::exists(repo(d, "p1") / "tavori-backup.json"));
  std::vector<std::string> conteudos;
  // Only the contents are compared, not the paths, so the test does not depend on how the
  // repository names the folders of a source. Path order puts "primeiro" before "segundo".
  for (const auto& [rel, c] : copias(repo(d, "p1"))) conteudos.push_back(c);
  EXPECT_EQ(conteudos, (std::vector<std::string>{"primeiro", "segundo"}));
  const auto h = cofre::ler_historico("p1", ctx());
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].tipo, TipoExecucao::Backup);
  EXPECT_EQ(h[0].destino, d);
  EXPECT_TRUE(h[0].ok);
  EXPECT_EQ(h[0].copiados, 2u);
  // A run that finds its plan must leave the scheduled task alone.
  EXPECT_TRUE(chamadas_ferramenta().empty());
}

// A configuration that cannot be read does not prove that the plan is gone. The status is 2, as
// for an unknown id, but the task must survive, the broken file must stay byte for byte and no
// history may appear.
TEST_F(Agendado, ConfiguracaoIlegivelTerminaComDoisSemAvisoEDeixaATarefa) {
  const std::string quebrado = "{\"formato\": 1, \"planos\": [";
  escrever_arquivo(config / "config.json", quebrado);

  auto r = rodar({"--agendado", "p1"});

  EXPECT_EQ(r.saida.status, 2);
  EXPECT_TRUE(r.notificacoes.empty());
  EXPECT_TRUE(chamadas_ferramenta().empty());
  EXPECT_EQ(ler_arquivo(config / "config.json"), quebrado);
  EXPECT_FALSE(fs::exists(config / "historico"));
}

// A task whose plan no longer exists would fire forever, so the run removes it. The plan p1 stays
// in the configuration to show that the deletion hits only the id given.
TEST_F(Agendado, IdDesconhecidoApagaASuaPropriaTarefa) {
  salvar({plano("p1", "Documentos", {origem({{"a", "a"}})}, {destino("destino")})});
  struct Caso {
    std::vector<std::string> args;
    std::string id;
  };
  for (const auto& caso : {Caso{{"--agendado", "removido"}, "removido"},
                           Caso{{"--agendado", "P1"}, "P1"}}) {  // ids compare exactly
    // The record of tool calls is cleared first, so that the exact comparison below sees only this
    // case's call.
    fs::remove(registro_ferramenta);
    auto r = rodar(caso.args);
    EXPECT_EQ(r.saida.status, 2) << caso.id;
    EXPECT_TRUE(r.notificacoes.empty()) << caso.id;
    EXPECT_EQ(chamadas_ferramenta(),
              std::vector<std::string>{"/Delete /F /TN Tavori Backup\\" + cofre::nome_seguro(caso.id)})
        << caso.id;
  }
  EXPECT_TRUE(cofre::ler_historico("p1", ctx()).empty());
}

// A missing id, or one that no plan has but whose safe name is a remaining
// plan's ("" and "backup", "a:b" and "a_b"), ends with 2 and deletes no task.
TEST_F(Agendado, IdSemPlanoNaoApagaATarefaDeOutroPlano) {
  // The second plan's id is "a_b" on purpose: it is the safe name that "a:b" turns into, so
  // deleting by safe name would take away this plan's task.
  salvar({plano("backup", "Principal", {origem({{"a", "a"}})}, {destino("destino")}),
          plano("a_b", "Outro", {origem({{"b", "b"}}, "origem2")}, {destino("destino2")})});
  for (const auto& args : {std::vector<std::string>{"--agendado"},
                           std::vector<std::string>{"--agendado", ""},
                           std::vector<std::string>{"--agendado", "a:b"}}) {
    auto r = rodar(args);
    EXPECT_EQ(r.saida.status, 2) << args.size();
    EXPECT_TRUE(r.notificacoes.empty());
    // The record is not cleared between cases: since no case may call the tool, it must stay empty
    // through all three.
    EXPECT_EQ(chamadas_ferramenta(), std::vector<std::string>{});
  }
  EXPECT_TRUE(cofre::ler_historico("backup", ctx()).empty());
}

// Three ways of not being a folder are tried together: a path that does not exist, a regular file
// and a symbolic link whose target is missing. None counts as a destination, so there is one
// notice for the whole plan rather than one for each path.
TEST_F(Agendado, SemNenhumDestinoPresenteAvisaENaoRoda) {
  const auto arquivo = raiz / "um-arquivo";
  escrever_arquivo(arquivo, "nao sou pasta");
  const auto link_quebrado = raiz / "link-quebrado";
  fs::create_directory_symlink(raiz / "sumiu", link_quebrado);
  salvar({plano("p1", "Fotos da família", {origem({{"a", "a"}})},
                {ausente("desligado"), arquivo.string(), link_quebrado.string()})});

  auto r = rodar({"--agendado", "p1"});

  EXPECT_EQ(r.saida.status, 1);
  EXPECT_EQ(r.corpos(), std::vector<std::string>{pt("aviso-sem-destino", {{"plano", "Fotos da família"}})});
  // The history file itself must be missing, which shows that the engine was never started.
  EXPECT_FALSE(fs::exists(cofre::caminho_historico("p1", ctx())));
}

// The check for a present destination looks at the whole list, while the run stops at the limit.
// The first eight are absent and only the ninth exists, so the run starts, fails eight times and
// never reaches the one that would work.
TEST_F(Agendado, UmDestinoPresenteMesmoQueSejaONonoBastaParaRodar) {
  std::vector<std::string> destinos;
  for (std::size_t i = 1; i <= cofre::MAXIMO_DESTINOS; ++i)
    destinos.push_back(ausente("desligado" + std::to_string(i)));
  destinos.push_back(destino("nono"));
  salvar({plano("p1", "Muitos", {origem({{"a", "a"}})}, destinos)});

  auto r = rodar({"--agendado", "p1"});

  // The notice carries the first failure only, the one of `destinos[0]`, though eight destinations
  // failed.
  EXPECT_EQ(r.saida.status, 1);
  EXPECT_EQ(r.corpos(),
            std::vector<std::string>{pt("aviso-atencao",
                                        {{"plano", "Muitos"},
                                         {"mensagem", pt("erro-destino-ausente", {{"destino", destinos[0]}})}})});
  // Only the first eight destinations run.
  EXPECT_EQ(cofre::ler_historico("p1", ctx()).size(), cofre::MAXIMO_DESTINOS);
  // Indexes start at 0, so with a limit of 8 this is the ninth destination, the only one that
  // exists; it must have received no repository.
  EXPECT_FALSE(fs::exists(repo(destinos[cofre::MAXIMO_DESTINOS], "p1")));
}

// A disk listed in fstab and not mounted leaves its empty mount point: that
// is no destination, so the user hears "no destination" and nothing runs.
TEST_F(Agendado, DiscoDesmontadoComPastaVaziaContaComoAusente) {
  const auto d = destino("disco-externo");
  salvar({plano("p1", "Fotos", {origem({{"a", "a"}})}, {d})});
  const fs::path fstab = raiz / "fstab";
  // The entry names the empty folder as a mount point, which is all that sets it apart from an
  // ordinary empty destination.
  escrever_arquivo(fstab, "UUID=1234-ABCD " + d + " vfat noauto,user 0 0\n");
  Rodada r;
  // The replaced fstab is visible only inside the private mount namespace, so the machine's own is
  // untouched. Each check returns its own number, which tells from the final comparison what
  // failed: 71 the status, 72 the notices, 73 the history, 74 the repository.
  const int rc = cofre::teste::em_montagem_propria([&]() -> int {
    if (::mount(fstab.c_str(), "/etc/fstab", nullptr, MS_BIND, nullptr) != 0) return 70;
    r = rodar({"--agendado", "p1"});
    if (r.saida.status != 1) return 71;
    if (r.corpos() != std::vector<std::string>{pt("aviso-sem-destino", {{"plano", "Fotos"}})})
      return 72;
    if (fs::exists(cofre::caminho_historico("p1", ctx()))) return 73;
    if (fs::exists(repo(d, "p1"))) return 74;
    return 0;
  });
  // A machine that forbids the namespace or the bind mount cannot set the scene, which says
  // nothing about the program: the test is skipped, not failed.
  if (rc == cofre::teste::SEM_NAMESPACE) GTEST_SKIP() << "no private mount namespace here";
  if (rc == 70) GTEST_SKIP() << "/etc/fstab cannot be replaced here (missing?)";
  EXPECT_EQ(rc, 0) << r.saida.erro;
}

// The absent destination comes first, to show that its failure does not stop the next one. The
// file is copied to the second, and the history holds one entry for each in plan order: failed,
// then good.
TEST_F(Agendado, UmDeDoisDestinosAusenteAvisaComAMensagemDele) {
  const auto fora = ausente("pendrive");
  const auto d = destino("disco");
  salvar({plano("p1", "Trabalho", {origem({{"a.txt", "a"}})}, {fora, d})});

  auto r = rodar({"--agendado", "p1"});

  EXPECT_EQ(r.saida.status, 1);
  EXPECT_EQ(r.corpos(),
            std::vector<std::string>{pt("aviso-atencao",
                                        {{"plano", "Trabalho"},
                                         {"mensagem", pt("erro-destino-ausente", {{"destino", fora}})}})});
  EXPECT_EQ(copias(repo(d, "p1")).size(), 1u);
  const auto h = cofre::ler_historico("p1", ctx());
  ASSERT_EQ(h.size(), 2u);
  EXPECT_FALSE(h[0].ok);
  EXPECT_TRUE(h[1].ok);
}

// A locked destination means that another run is already doing the work. It counts neither as
// success nor as failure: status 0, no notice and no new history entry.
TEST_F(Agendado, DestinoTravadoPorOutraExecucaoNaoEFalha) {
  const auto o = origem({{"a.txt", "a"}});
  const auto d = destino("disco");
  salvar({plano("p1", "Casa", {o}, {d})});
  // The first run creates the repository, so that there is something to lock, and leaves the
  // single entry that the later counts start from.
  ASSERT_EQ(rodar({"--agendado", "p1"}).saida.status, 0);
  ASSERT_EQ(cofre::ler_historico("p1", ctx()).size(), 1u);

  // The lock is held until `trava` goes out of scope at the end of the test, so it covers both
  // runs below.
  auto trava = cofre::travar_repo(repo(d, "p1"), ctx());  // the window's run, say
  ASSERT_TRUE(trava);
  auto r = rodar({"--agendado", "p1"});
  EXPECT_EQ(r.saida.status, 0);
  EXPECT_TRUE(r.notificacoes.empty());
  EXPECT_EQ(cofre::ler_historico("p1", ctx()).size(), 1u);

  // Behind a locked destination, the next failure is the one reported.
  const auto fora = ausente("pendrive");
  // The locked destination now comes first and the absent one second. Skipping the first must not
  // hide the second, which alone decides the status and the notice.
  salvar({plano("p1", "Casa", {o}, {d, fora})});
  r = rodar({"--agendado", "p1"});
  EXPECT_EQ(r.saida.status, 1);
  EXPECT_EQ(r.corpos(),
            std::vector<std::string>{pt("aviso-atencao",
                                        {{"plano", "Casa"},
                                         {"mensagem", pt("erro-destino-ausente", {{"destino", fora}})}})});
}

TEST_F(Agendado, ProblemasPorArquivoPedemAtencao) {
  const auto o = origem({{"a.txt", "versao 1"}, {"b.txt", "fica"}});
  const auto d = destino("disco");
  salvar({plano("p1", "Casa", {o}, {d})});
  ASSERT_EQ(rodar({"--agendado", "p1"}).saida.status, 0);
  // The old copy of a changed file cannot be moved aside: a per-file problem
  // even for root.
  fs::remove_all(repo(d, "p1") / "versoes");
  // A plain file takes the place of the folder for old versions, so the previous a.txt has nowhere
  // to go.
  escrever_arquivo(repo(d, "p1") / "versoes", "bloqueia");
  // The new text also differs in length, so noticing the change does not hang on the modification
  // time alone.
  escrever_arquivo(fs::path(o) / "a.txt", "versao 2, maior");

  auto r = rodar({"--agendado", "p1"});

  EXPECT_EQ(r.saida.status, 1);
  // Only a.txt changed, so exactly one problem is expected; b.txt needs no move. The count is
  // passed as a number, 1.0, for the phrase to use.
  EXPECT_EQ(r.corpos(), std::vector<std::string>{pt(
                            "aviso-atencao", {{"plano", "Casa"}, {"mensagem", pt("execucao-parcial", {{"n", 1.0}})}})});
  const auto h = cofre::ler_historico("p1", ctx());
  ASSERT_EQ(h.size(), 2u);
  // Entry 0 is the good first run, entry 1 the one under test. It is recorded as partial, not
  // merely as failed.
  EXPECT_TRUE(h[1].parcial);
  EXPECT_EQ(h[1].problemas, 1u);
}

// Checks when a scheduled run also tests the restore, and what the user then hears. Each row gives
// the starting state and the expected status, notices and number of new test entries.
TEST_F(Agendado, TesteDeRestauracaoAutomatico) {
  struct Caso {
    std::string nome;
    std::map<std::string, std::string> arquivos;  // of the source
    bool teste_automatico;
    bool teste_recente;     // the history already holds a test of an hour ago
    bool segundo_ausente;   // a second, absent destination
    int status;
    std::vector<std::string> avisos;  // message ids, in order
    std::size_t testes_novos;         // "teste" entries this run adds
  };
  // The rows "ainda-nao-devido" and "desligado" have an empty source on purpose: as "vazio" shows,
  // a test on an empty repository fails with a notice, so a test run by mistake would be seen at
  // once.
  const std::vector<Caso> casos = {
      {"passa", {{"a.txt", "a"}, {"b.txt", "bb"}}, true, false, false, 0, {}, 1},
      // An empty repository cannot be tested: the test fails, the status stays.
      {"vazio", {}, true, false, false, 0, {"aviso-teste"}, 1},
      {"ainda-nao-devido", {}, true, true, false, 0, {}, 0},
      {"desligado", {}, false, false, false, 0, {}, 0},
      // The absent destination fails both the backup and the test.
      {"com-ausente", {{"a.txt", "a"}}, true, false, true, 1, {"aviso-teste", "aviso-atencao"}, 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Ids and folders carry the case's name, because all cases share one temporary world and the
    // history of one must not make a test due, or not due, in another.
    const std::string id = "plano-" + c.nome;
    std::vector<std::string> destinos = {destino("destino-" + c.nome)};
    if (c.segundo_ausente) destinos.push_back(ausente("fora-" + c.nome));
    salvar({plano(id, "Plano " + c.nome, {origem(c.arquivos, "origem-" + c.nome)}, destinos,
                  c.teste_automatico)});
    // The entry is written straight into the history, dated one hour back, so that the program
    // finds a recent test without having run one.
    if (c.teste_recente) {
      cofre::Execucao e;
      e.tipo = TipoExecucao::Teste;
      e.destino = destinos[0];
      e.inicio = e.fim =
          cofre::rfc3339_local(std::chrono::system_clock::now() - std::chrono::hours(1), ctx().sis());
      ASSERT_TRUE(cofre::anexar_historico(id, e, ctx()));
    }
    // Counted beforehand because the row with a recent test already holds one entry: 1 before and
    // 1 after makes 0 new.
    const auto testes_antes = std::ranges::count(cofre::ler_historico(id, ctx()), TipoExecucao::Teste,
                                                 &cofre::Execucao::tipo);

    auto r = rodar({"--agendado", id});

    EXPECT_EQ(r.saida.status, c.status);
    std::vector<std::string> esperados;
    // The attention notice names `destinos.back()`, which is the absent destination in the only
    // row that expects this notice.
    for (const auto& aviso : c.avisos)
      esperados.push_back(aviso == "aviso-teste"
                              ? pt(aviso, {{"plano", "Plano " + c.nome}})
                              : pt(aviso, {{"plano", "Plano " + c.nome},
                                           {"mensagem", pt("erro-destino-ausente", {{"destino", destinos.back()}})}}));
    // The order counts too: the notice of the restore test comes before the one about the backup.
    EXPECT_EQ(r.corpos(), esperados);
    const auto testes = std::ranges::count(cofre::ler_historico(id, ctx()), TipoExecucao::Teste,
                                           &cofre::Execucao::tipo);
    EXPECT_EQ(static_cast<std::size_t>(testes - testes_antes), c.testes_novos);
  }
}

// With the only destination locked, no backup is made in this run, so a test that is due must not
// run either. Status 0 and silence are expected, as for any locked destination.
TEST_F(Agendado, TodosOsDestinosFalharamNaoTestam) {
  const auto d = destino("disco");
  salvar({plano("p1", "Casa", {origem({{"a.txt", "a"}})}, {d}, true)});
  ASSERT_EQ(rodar({"--agendado", "p1"}).saida.status, 0);  // backs up and tests once
  const auto antes = cofre::ler_historico("p1", ctx());
  // Make the test due again, then lock the only destination.
  cofre::remover_historico("p1", ctx());
  auto trava = cofre::travar_repo(repo(d, "p1"), ctx());
  ASSERT_TRUE(trava);

  auto r = rodar({"--agendado", "p1"});

  EXPECT_EQ(r.saida.status, 0);
  EXPECT_TRUE(r.notificacoes.empty());
  // The history was removed before the run, so an empty one now shows that neither a backup nor a
  // test was recorded.
  EXPECT_TRUE(cofre::ler_historico("p1", ctx()).empty());
}

// The saved file says English and the environment German, so the language of the notice shows
// which one won. The spaces and the line break around "en" check that the saved value is trimmed.
TEST_F(Agendado, AvisaNoIdiomaEscolhidoNaJanela) {
  escrever_arquivo(config / "idioma.txt", "  en\n");
  salvar({plano("p1", "Photos", {origem({{"a", "a"}})}, {ausente("usb")})});

  auto r = rodar({"--agendado", "p1"}, Barramento::Ouvinte, {{"TAVORI_BACKUP_IDIOMA", "de"}});

  EXPECT_EQ(r.saida.status, 1);
  EXPECT_EQ(r.corpos(), std::vector<std::string>{frase_em("en", "aviso-sem-destino", {{"plano", "Photos"}})});

  // Without a saved choice, the environment decides.
  fs::remove(config / "idioma.txt");
  // The same plan and environment as before; only the saved file is gone, so the change to German
  // can come from nothing else.
  r = rodar({"--agendado", "p1"}, Barramento::Ouvinte, {{"TAVORI_BACKUP_IDIOMA", "de"}});
  EXPECT_EQ(r.corpos(), std::vector<std::string>{frase_em("de", "aviso-sem-destino", {{"plano", "Photos"}})});
}

// ---- The notification itself

class Notificacao : public Agendado {
 protected:
  // The plan's only destination is absent, so each run of it gives exactly one notice with a known
  // text and ends with status 1. Tests here need no plan of their own unless they want more than
  // that.
  void SetUp() override {
    Agendado::SetUp();
    salvar({plano("p1", nome, {origem({{"a", "a"}})}, {ausente("usb")})});
  }
  std::string texto() const { return pt("aviso-sem-destino", {{"plano", nome}}); }
  // Holds the five characters that have a meaning in markup, to show whether the text arrives raw
  // or escaped.
  std::string nome = "Fotos & <Vídeos> 'de' \"casa\"";
};

TEST_F(Notificacao, CurtaSilenciosaComTituloEAplicativo) {
  auto r = rodar({"--agendado", "p1"});

  ASSERT_EQ(r.notificacoes.size(), 1u);
  const auto& n = r.notificacoes[0];
  EXPECT_EQ(n["titulo"], "Tavori Backup");
  // This listener does not read markup, so the text must arrive raw, with its & and < as typed.
  EXPECT_EQ(n["corpo"], texto());
  EXPECT_EQ(n["app"], fs::path(TAVORI_EXE).stem().string());
  EXPECT_EQ(n["icone"], "");
  EXPECT_TRUE(n["acoes"].empty());
  EXPECT_EQ(n["urgency"], 1);  // normal
  EXPECT_EQ(n["transient"], true);
  EXPECT_EQ(n["suppress-sound"], true);
  // No sound file may be named either: the notice asks for silence and must not contradict itself.
  EXPECT_TRUE(n["sound-file"].is_null());
  // Short: a few seconds, neither the server's default (-1) nor "never" (0).
  EXPECT_GT(n["expira"].get<int>(), 0);
  // The limit is in milliseconds, so the notice may stay for ten seconds at most.
  EXPECT_LE(n["expira"].get<int>(), 10000);
  EXPECT_EQ(r.saida.status, 1);
  EXPECT_EQ(r.saida.erro.find(texto()), std::string::npos) << "shown, so not on stderr";
}

TEST_F(Notificacao, AchaOBarramentoDaSessaoSemEndereco) {
  // As under a user's systemd service: no address, only the bus socket in
  // the runtime folder.
  auto r = rodar({"--agendado", "p1"}, Barramento::OuvinteNoSoquete);

  EXPECT_EQ(r.saida.status, 1) << r.saida.erro;
  EXPECT_EQ(r.corpos(), std::vector<std::string>{texto()});
}

TEST_F(Notificacao, ServidorQueLeMarcacaoRecebeOTextoEscapado) {
  auto r = rodar({"--agendado", "p1"}, Barramento::OuvinteMarcacao);

  std::string escapado;
  // Escapes one character at a time, so the & of an entity just written is not escaped again: "&
  // <" becomes "&amp; &lt;".
  for (char ch : texto()) {
    switch (ch) {
      case '&': escapado += "&amp;"; break;
      case '<': escapado += "&lt;"; break;
      case '>': escapado += "&gt;"; break;
      case '"': escapado += "&quot;"; break;
      case '\'': escapado += "&apos;"; break;
      default: escapado += ch;
    }
  }
  EXPECT_EQ(r.corpos(), std::vector<std::string>{escapado});
}

// Whatever keeps the notice from being shown, from no bus at all to a service that never answers,
// the user's text must land on the error output and the status must stay that of the run.
TEST_F(Notificacao, SemServicoOTextoVaiParaASaidaDeErroELogo) {
  for (auto b : {Barramento::Nenhum, Barramento::Morto, Barramento::SemServico,
                 Barramento::OuvinteSemResposta}) {
    // The failure message shows the bus kind as a number, its position in the enumeration.
    SCOPED_TRACE(static_cast<int>(b));
    auto r = rodar({"--agendado", "p1"}, b);
    EXPECT_FALSE(r.saida.estourou);
    EXPECT_EQ(r.saida.status, 1);
    EXPECT_NE(r.saida.erro.find(texto()), std::string::npos) << r.saida.erro;
  }
}

TEST_F(Notificacao, ServicoTravadoNaoSeguraOSegundoAviso) {
  // Two notices (test and attention) while the service never answers: both
  // texts reach stderr and the run still ends with its status.
  const auto d = destino("disco");
  const auto fora = ausente("pendrive");
  // One destination exists and one is absent, with the automatic test on. As in the row
  // "com-ausente" above, that gives both notices in a single run, so the second is sent after the
  // first went unanswered.
  salvar({plano("p2", "Dois", {origem({{"a", "a"}}, "o2")}, {d, fora}, true)});

  auto r = rodar({"--agendado", "p2"}, Barramento::OuvinteSemResposta);

  EXPECT_FALSE(r.saida.estourou);
  EXPECT_EQ(r.saida.status, 1);
  EXPECT_NE(r.saida.erro.find(pt("aviso-teste", {{"plano", "Dois"}})), std::string::npos);
  EXPECT_NE(r.saida.erro.find(pt("aviso-atencao", {{"plano", "Dois"},
                                                   {"mensagem", pt("erro-destino-ausente", {{"destino", fora}})}})),
            std::string::npos);
}

}  // namespace
}  // namespace app::teste
