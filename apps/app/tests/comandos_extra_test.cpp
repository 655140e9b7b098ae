// Event throttling, the file manager opener, suggestions, and config.json
// changed by two processes at once.
#include <unistd.h>

#include <thread>

#include "comandos/eventos.h"
#include "comandos/sugestoes.h"
#include "comandos_util.h"

// Checks event emitters, commands and parsing against inputs the tests control. A clock moved by
// hand and a recorder in place of the event output let each expected payload follow from chosen
// times. The opener tests put a shell script named xdg-open first in PATH and read back what it
// wrote. The suggestion tests build folders, environment variables or a mount table and compare
// the answer. The last test runs this same executable twice at once; variables in the children's
// environment make them register an extra test that saves into the parent's configuration folder,
// where the parent then counts the ids.
extern char** environ;

namespace app::teste {
namespace {

using namespace std::chrono_literals;

// ------------------------------------------------------------------ throttle

class Gravacao final : public SaidaEventos {
 public:
  // Both vectors grow together, so the same index gives an event's name and its payload.
  void emitir(std::string_view nome, std::string payload) override {
    nomes.emplace_back(nome);
    payloads.push_back(std::move(payload));
  }
  std::vector<std::string> nomes, payloads;
};

// The real system with a monotonic clock that reads `agora`.
class RelogioParado final : public cofre::SistemaEnvolvido {
 public:
  explicit RelogioParado(std::chrono::milliseconds inicio)
      : SistemaEnvolvido(cofre::sistema_real()), agora(inicio) {}
  // Computed from the field on each call, so a test moves time by assigning to it, backwards too.
  std::chrono::steady_clock::time_point monotonico() override {
    return std::chrono::steady_clock::time_point(agora);
  }
  std::chrono::milliseconds agora;
};

// The total is fixed at 10, so a value of 10 is a finished copy and anything lower is one still
// under way.
cofre::Andamento copiando(std::uint64_t feitos) {
  return {cofre::Andamento::Copiando{feitos, 10, 0, 0, "a"}};
}

// The interval counts from the last event sent, or from the emitter's creation, and not from a
// dropped one. The copy at 1220 shows it: 120 ms after the one sent at 1100, but only 70 ms after
// the one dropped at 1150.
TEST(Eventos, ProgressoDescartaCopiasDentroDe100ms) {
  RelogioParado relogio(1000ms);
  auto& agora = relogio.agora;
  Gravacao g;
  auto progresso = emitir_progresso(g, "p", relogio);  // reference: 1000
  agora = 1060ms;
  progresso(0, copiando(1));  // 60 ms after the start: dropped
  agora = 1099ms;
  progresso(0, copiando(2));  // 99 ms: dropped
  agora = 1100ms;
  progresso(0, copiando(3));  // 100 ms: sent
  agora = 1150ms;
  progresso(0, copiando(4));  // 50 ms after: dropped
  agora = 1220ms;
  progresso(0, copiando(5));  // 120 ms after: sent
  agora = 1225ms;
  progresso(1, {cofre::Andamento::Lendo{7}});  // never dropped
  agora = 1235ms;
  progresso(1, copiando(6));  // 10 ms after the reading: dropped
  agora = 1236ms;
  progresso(1, {cofre::Andamento::Limpando{}});
  // The difference here is 900 - 1236 = -336 ms. Taken as a large unsigned number it would let
  // this copy through and make five payloads.
  agora = 900ms;  // a clock reading before the reference counts as 0 ms
  progresso(1, copiando(7));
  // The four are copies 3 and 5, the reading and the cleaning. Stopping here on another count
  // keeps the indexes below within range.
  ASSERT_EQ(g.payloads.size(), 4u);
  EXPECT_EQ(g.payloads[0],
            R"({"plano":"p","destino":0,"andamento":{"etapa":"copiando","feitos":3,"total":10,)"
            R"("bytes_feitos":0,"bytes_total":0,"atual":"a"}})");
  EXPECT_NE(g.payloads[1].find("\"feitos\":5"), std::string::npos);
  EXPECT_EQ(g.payloads[2], R"({"plano":"p","destino":1,"andamento":{"etapa":"lendo","arquivos":7}})");
  EXPECT_EQ(g.payloads[3], R"({"plano":"p","destino":1,"andamento":{"etapa":"limpando"}})");
  EXPECT_EQ(g.nomes, std::vector<std::string>(4, "progresso"));
}

// The report that closes the copy phase goes even right after another one.
TEST(Eventos, ProgressoDeCopiaCompletaNuncaEDescartado) {
  RelogioParado relogio(0ms);
  auto& agora = relogio.agora;
  Gravacao g;
  auto progresso = emitir_progresso(g, "p", relogio);
  agora = 5ms;
  progresso(0, copiando(9));   // dropped
  agora = 10ms;
  progresso(0, copiando(10));  // all ten handled: sent
  ASSERT_EQ(g.payloads.size(), 1u);
  EXPECT_NE(g.payloads[0].find("\"feitos\":10,\"total\":10"), std::string::npos) << g.payloads[0];
}

// The reports at 0, 5 and 10 ms fall inside the first interval and are dropped. The one at 20 ms
// does too, but it goes out because 3 of 3 are done.
TEST(Eventos, RestauroSoAFinalQuandoTudoCabeEm100ms) {
  RelogioParado relogio(0ms);
  auto& agora = relogio.agora;
  Gravacao g;
  auto restauro = emitir_restauro(g, relogio);
  for (std::uint64_t i = 0; i < 3; ++i) {
    agora = std::chrono::milliseconds(5 * i);
    restauro({i, 3, "k" + std::to_string(i)});
  }
  agora = 20ms;
  restauro({3, 3, ""});
  ASSERT_EQ(g.payloads.size(), 1u);
  EXPECT_EQ(g.nomes[0], "restauro");
  EXPECT_EQ(g.payloads[0], R"({"feitos":3,"total":3,"atual":""})");
}

TEST(Eventos, DiarioSaiComAsQuatroChavesEUmaEntregaQueFalhaNaoPara) {
  class Quebrada final : public SaidaEventos {
   public:
    void emitir(std::string_view, std::string) override { throw std::runtime_error("sem página"); }
  } quebrada;
  auto d = criar_relator(quebrada);
  // An exception that left this call would fail the test here; the line must also stay in the
  // journal although its delivery failed.
  cofre::registrar_diario(d, cofre::sistema_real(), cofre::NivelDiario::Aviso, "fim", "x");
  ASSERT_EQ(d.linhas.size(), 1u);
  Gravacao g;
  auto d2 = criar_relator(g);
  cofre::registrar_diario(d2, cofre::sistema_real(), cofre::NivelDiario::Aviso, "fim", "cuidado \"a\"");
  ASSERT_EQ(g.payloads.size(), 1u);
  const auto j = nlohmann::ordered_json::parse(g.payloads[0]);
  EXPECT_EQ(g.nomes[0], "diario");
  EXPECT_EQ(j["nivel"], "aviso");
  EXPECT_EQ(j["etapa"], "fim");
  EXPECT_EQ(j["mensagem"], "cuidado \"a\"");
  // Three values are compared above; the fourth key is only counted.
  EXPECT_EQ(j.size(), 4u);
}

// ------------------------------------------------------------------ opener

class Abridor : public Comandos {
 protected:
  void SetUp() override {
    Comandos::SetUp();
    const fs::path bin = pasta("bin");
    registro = raiz / "aberturas.txt";
    // The script records its argument count and first argument in a .tmp file and then renames it.
    // The record thus appears already complete, which matters because the waiting side checks only
    // that it exists.
    escrever_arquivo(bin / "xdg-open", "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" +
                                           registro.string() + ".tmp'\nmv '" + registro.string() +
                                           ".tmp' '" + registro.string() + "'\n");
    // Without the execute permission the PATH search would not run the script.
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // The script's folder comes first so that its xdg-open wins; the system folders stay because
    // the script itself calls mv.
    definir("PATH", bin.string() + ":/usr/bin:/bin");
  }
  // The opener is not waited for: wait for its record here.
  std::string aberto() {
    // Gives up after 600 waits of 50 ms, about 30 seconds.
    for (int i = 0; i < 600 && !fs::exists(registro); ++i) std::this_thread::sleep_for(50ms);
    std::string r = ler_arquivo(registro);
    // Removed so that the next call waits for a new record instead of reading this one again.
    fs::remove(registro);
    return r;
  }
  fs::path registro;
};

TEST_F(Abridor, AbrirAceitaSoPastaAbsolutaQueExiste) {
  const fs::path p = pasta("com espaço");
  escrever_arquivo(p / "a.txt", "x");
  EXPECT_EQ(ok("abrir", {{"caminho", p.string()}}), nullptr);
  // The path arrives as one argument, percent-encoded byte by byte: the space is %20 and ç, two
  // bytes in UTF-8, is %C3%A7.
  EXPECT_EQ(aberto(), "1|file://" + raiz.string() + "/com%20espa%C3%A7o\n");
  for (const std::string& c : {std::string("rel/pasta"), (p / "a.txt").string(), (raiz / "nada").string(),
                              std::string("")})
    EXPECT_EQ(erro("abrir", {{"caminho", c}}), frase("app-pasta-inexistente")) << c;
}

TEST_F(Abridor, MostrarAbreAPastaDoItem) {
  const fs::path p = pasta("x");
  escrever_arquivo(p / "a\"b.txt", "x");
  EXPECT_EQ(ok("mostrar", {{"caminho", (p / "a\"b.txt").string()}}), nullptr);
  EXPECT_EQ(aberto(), "1|file://" + p.string() + "\n");
  // With the trailing slash the item is still x, so its parent opens. A plain parent_path() of
  // "x/" would give x itself.
  EXPECT_EQ(ok("mostrar", {{"caminho", p.string() + "/"}}), nullptr);
  EXPECT_EQ(aberto(), "1|file://" + raiz.string() + "\n");
  EXPECT_EQ(erro("mostrar", {{"caminho", (p / "nada").string()}}), frase("app-caminho-inexistente"));
  EXPECT_EQ(erro("mostrar", {{"caminho", "x/a.txt"}}), frase("app-caminho-inexistente"));
}

TEST_F(Abridor, SemAbridorOErroDoSistema) {
  // The opener is not waited for, yet a failure to start it must still reach the caller as the
  // command's error.
  definir("PATH", (raiz / "vazio").string());
  EXPECT_EQ(erro("abrir", {{"caminho", raiz.string()}}), "No such file or directory (os error 2)");
}

// ------------------------------------------------------------------ suggestions

TEST_F(Comandos, PastasSugeridas) {
  // Both spellings exist but only one documents entry is expected, the one for Documents.
  fs::create_directories(home / "Documents");
  fs::create_directories(home / "Documentos");
  fs::create_directories(home / "Imagens");
  fs::create_directories(home / "Fotos de família");
  // The pictures line wins over the existing Imagens folder. The music line names the home folder
  // itself, which must not be suggested.
  escrever_arquivo(home / ".config/user-dirs.dirs",
                   "# comentário\nXDG_PICTURES_DIR=\"$HOME/Fotos de família\"\nXDG_MUSIC_DIR=\"$HOME/\"\n");
  // The home folder has no Downloads here, so the entry has to come from the folder the OneDrive
  // variable names.
  const fs::path onedrive = pasta("OneDrive");
  fs::create_directories(onedrive / "Downloads");
  definir("OneDrive", onedrive.string());
  const auto r = ok("pastas_sugeridas");
  ASSERT_EQ(r.size(), 3u) << r;
  EXPECT_EQ(r[0], nlohmann::ordered_json::parse(
                      R"({"nome":")" + frase("pasta-documentos") + R"(","caminho":")" +
                      (home / "Documents").string() + R"(","tipo":null,"livre":null,"total":null})"));
  EXPECT_EQ(r[1]["caminho"], (home / "Fotos de família").string());
  EXPECT_EQ(r[2]["nome"], frase("pasta-downloads"));
  EXPECT_EQ(r[2]["caminho"], (onedrive / "Downloads").string());
}

TEST_F(Comandos, DestinosSugeridosNaNuvem) {
  fs::create_directories(home / "Dropbox");
  fs::create_directories(home / "OneDrive");
  // The variable names a missing folder, and the OneDrive folder in the home is then not offered
  // either: Dropbox is the one cloud entry expected.
  definir("OneDrive", (raiz / "nao-existe").string());
  const auto r = ok("destinos_sugeridos");
  std::vector<nlohmann::ordered_json> nuvem;
  for (const auto& s : r)
    if (s["tipo"] == "nuvem") nuvem.push_back(s);
  ASSERT_EQ(nuvem.size(), 1u) << r;
  EXPECT_EQ(chaves(nuvem[0]), (std::vector<std::string>{"nome", "caminho", "tipo", "livre", "total"}));
  EXPECT_EQ(nuvem[0]["nome"], "Dropbox");
  EXPECT_EQ(nuvem[0]["caminho"], (home / "Dropbox").string());
  // The sizes depend on the disk the test runs on, so only their type is checked.
  EXPECT_TRUE(nuvem[0]["livre"].is_number_unsigned());
  EXPECT_TRUE(nuvem[0]["total"].is_number_unsigned());
}

TEST(Sugestoes, VolumesExternosDaTabelaDeMontagens) {
  // The table writes a space in a path as the octal escape \040, which must come back decoded. The
  // root, another user's /media folder and the malformed last line must give no entry.
  const std::string tabela =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 22 8:17 / /media/ana/PEN\\040AZUL rw shared:2 - vfat /dev/sdb1 rw\n"
      "41 22 8:33 / /run/media/ana/Disco rw shared:3 - exfat /dev/sdc1 rw\n"
      "42 22 0:50 / /mnt/nas rw shared:4 - cifs //nas/backup rw\n"
      "43 22 8:49 / /srv/usb rw shared:5 - ext4 /dev/sdd1 rw\n"
      "44 22 8:65 / /media/bia/Outro rw shared:6 - ext4 /dev/sde1 rw\n"
      "45 22 0:51 / /mnt rw shared:7 - tmpfs tmpfs rw\n"
      "linha quebrada\n";
  // The callback accepts only /dev/sdd1, which is what brings in /srv/usb; the other expected
  // volumes are listed by where they are mounted.
  const auto r = volumes_externos(tabela, "ana", [](std::string_view f) { return f == "/dev/sdd1"; });
  // Sorted by path and not in table order: /mnt is the last valid row but comes before /mnt/nas.
  EXPECT_EQ(r, (std::vector<VolumeMontado>{{"/media/ana/PEN AZUL", "/dev/sdb1"},
                                          {"/mnt", "tmpfs"},
                                          {"/mnt/nas", "//nas/backup"},
                                          {"/run/media/ana/Disco", "/dev/sdc1"},
                                          {"/srv/usb", "/dev/sdd1"}}));
}

TEST_F(Comandos, InfoPasta) {
  const fs::path d = pasta("d");
  const fs::path o = origem("o", 1);
  // Beta is saved and backed up first, so the expected Alfa, Beta order shows that the answer is
  // sorted.
  salvar({plano("b", "Beta", {o}, {d}), plano("a", "Alfa", {o}, {d})});
  ASSERT_EQ(ok("fazer_backup", {{"id", "b"}})[0]["ok"], true);
  ASSERT_EQ(ok("fazer_backup", {{"id", "a"}})[0]["ok"], true);
  const auto r = ok("info_pasta", {{"caminho", d.string() + "/"}});
  EXPECT_EQ(chaves(r), (std::vector<std::string>{"caminho", "livre", "total", "backups"}));
  EXPECT_EQ(r["caminho"], d.string() + "/");
  EXPECT_TRUE(r["livre"].is_number_unsigned());
  EXPECT_EQ(r["backups"], nlohmann::ordered_json::array({"pc-teste · Alfa", "pc-teste · Beta"}));
  EXPECT_EQ(erro("info_pasta", {{"caminho", (o / "d0/f0.txt").string()}}), frase("app-pasta-inexistente"));
  EXPECT_EQ(erro("info_pasta", {{"caminho", (raiz / "nada").string()}}), frase("app-pasta-inexistente"));
}

// ------------------------------------------------------------------ two processes

// The child: saves 100 new plans whose ids start with TAVORI_TESTE_PREFIXO.
// It exists only in a process started with that variable set, so a test
// listing (and CTest) never sees it.
class FilhoSalvaCemPlanos final : public Comandos {
 public:
  void TestBody() override {
    // Must come before the first save: both children have to write to the parent's configuration,
    // or its count of ids would miss their plans.
    usar_config(std::getenv("TAVORI_TESTE_CONFIG"));
    const fs::path o = pasta("o"), d = pasta("d");
    const std::string prefixo = std::getenv("TAVORI_TESTE_PREFIXO");
    for (int i = 0; i < 100; ++i) {
      auto p = plano(prefixo + "-" + std::to_string(i), "P", {o}, {d});
      const auto r = chamar("salvar_plano", {{"plano", arg_plano(p)}});
      // A refused save ends the child's test as failed, which the parent sees as a nonzero exit
      // status.
      ASSERT_TRUE(r.ok) << r.texto;
    }
  }
};

// Runs during static initialization, before the tests start, since a test registered later would
// not be run.
[[maybe_unused]] const bool FILHO_REGISTRADO = [] {
  if (!std::getenv("TAVORI_TESTE_PREFIXO")) return false;
  ::testing::RegisterTest("ComandosFilho", "SalvaCemPlanos", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> Comandos* { return new FilhoSalvaCemPlanos(); });
  return true;
}();

TEST_F(Comandos, DoisProcessosSalvandoNaoPerdemPlanos) {
  std::string exe = fs::read_symlink("/proc/self/exe").string();
  auto rodar = [&](const std::string& prefixo, Saida& saida) {
    std::map<std::string, std::string> env;
    // Each entry is split at its first equals sign, so a value may contain more of them: A=b=c
    // gives A the value b=c.
    for (char** e = environ; *e; ++e) {
      std::string_view v(*e);
      const auto igual = v.find('=');
      if (igual != std::string_view::npos) env[std::string(v.substr(0, igual))] = std::string(v.substr(igual + 1));
    }
    // Set after the copy, so these replace inherited values of the same name.
    env["TAVORI_TESTE_PREFIXO"] = prefixo;
    env["TAVORI_TESTE_CONFIG"] = config.string();
    saida = executar({exe, "--gtest_filter=ComandosFilho.SalvaCemPlanos"}, env, std::chrono::seconds(300));
  };
  Saida a, b;
  // A thread copies its arguments, so std::ref is needed for the results to reach a and b. They
  // may be read only after both joins.
  std::thread ta(rodar, "a", std::ref(a)), tb(rodar, "b", std::ref(b));
  ta.join();
  tb.join();
  ASSERT_EQ(a.status, 0) << a.saida << a.erro;
  ASSERT_EQ(b.status, 0) << b.saida << b.erro;
  // A filter that matches no test can also exit with 0, so the summary line is what proves that
  // the child's test ran.
  ASSERT_NE(a.saida.find("[  PASSED  ] 1 test"), std::string::npos) << a.saida;
  ASSERT_NE(b.saida.find("[  PASSED  ] 1 test"), std::string::npos) << b.saida;
  const auto c = cofre::carregar_config(ctx);
  ASSERT_TRUE(c);
  std::set<std::string> ids;
  for (const auto& p : c->planos) ids.insert(p.id);
  // Two saves that both started from the same old config.json would leave only the later one's
  // plan, and the total would fall below 2 x 100.
  EXPECT_EQ(ids.size(), 200u);
  // Looks up each id by name, so a failure tells which child's plan was lost and at which step.
  for (int i = 0; i < 100; ++i) {
    EXPECT_TRUE(ids.contains("a-" + std::to_string(i))) << i;
    EXPECT_TRUE(ids.contains("b-" + std::to_string(i))) << i;
  }
}

}  // namespace
}  // namespace app::teste
