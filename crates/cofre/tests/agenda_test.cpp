/*
 * Tests the task definitions and names made for the Windows Task Scheduler, the calls that create
 * and delete tasks, and the process runner. Definition tests decode the UTF-16 bytes and compare
 * them with a filled template or with the text between two tags. The fixture replaces the
 * scheduler tool with a shell script that records its arguments and copies the definition file;
 * tests steer it by writing its exit status and error text to files beforehand. The moment, time
 * zone, variables and folders come from the fixture too.
 */
#include <ctime>
#include "cofre/agenda.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "backup_util.h"
#include "cofre/nome_seguro.h"
#include "nucleo/idioma.h"
#include "plataforma/processo.h"
#include "fuso_teste.h"
#include "teste_util.h"

namespace {

namespace fs = std::filesystem;
using cofre::Agenda;
using cofre::Plano;

using cofre::teste::escrever_arquivo;
using cofre::teste::ler_arquivo;

// UTF-16LE (after the byte-order mark) back to UTF-8, for comparing texts.
std::string de_utf16le(std::string_view b) {
  std::string s;
  for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
    char32_t c = static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8);
    // A high surrogate joins the next unit: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. The extra step of i skips the second unit.
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < b.size()) {
      const char32_t baixo = static_cast<unsigned char>(b[i + 2]) | (static_cast<unsigned char>(b[i + 3]) << 8);
      c = 0x10000 + ((c - 0xD800) << 10) + (baixo - 0xDC00);
      i += 2;
    }
    // The size of the code point picks the UTF-8 length: U+00E9 takes two bytes, C3 and A9.
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (c >> 18));
      s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return s;
}

// A zero after each byte is right for ASCII only. The five characters of "<?xml" give the ten
// bytes compared below.
std::string utf16le_ascii(std::string_view s) {
  std::string b;
  for (char c : s) {
    b += c;
    b += '\0';
  }
  return b;
}

// The expected definition text with LF line ends; @DESCRICAO@ and @GATILHO@
// are filled in by each test.
constexpr std::string_view MODELO = R"(<?xml version="1.0" encoding="UTF-16"?>
<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">
  <RegistrationInfo>
    <Author>Tavori Backup</Author>
    <Description>@DESCRICAO@</Description>
  </RegistrationInfo>
  <Triggers>@GATILHO@</Triggers>
  <Principals>
    <Principal id="Author">
      <LogonType>InteractiveToken</LogonType>
      <RunLevel>LeastPrivilege</RunLevel>
    </Principal>
  </Principals>
  <Settings>
    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>
    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>
    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>
    <StartWhenAvailable>true</StartWhenAvailable>
    <RunOnlyIfNetworkAvailable>false</RunOnlyIfNetworkAvailable>
    <IdleSettings><StopOnIdleEnd>false</StopOnIdleEnd><RestartOnIdle>false</RestartOnIdle></IdleSettings>
    <AllowStartOnDemand>true</AllowStartOnDemand>
    <Enabled>true</Enabled>
    <Hidden>false</Hidden>
    <RunOnlyIfIdle>false</RunOnlyIfIdle>
    <WakeToRun>false</WakeToRun>
    <ExecutionTimeLimit>PT12H</ExecutionTimeLimit>
    <Priority>7</Priority>
  </Settings>
  <Actions Context="Author">
    <Exec>
      <Command>"@EXE@"</Command>
      <Arguments>--agendado @ID@</Arguments>
    </Exec>
  </Actions>
</Task>
)";

// Replaces the first match only and leaves the text alone when there is none, so a marker must
// stand just once in the template.
std::string substituir(std::string s, std::string_view de, std::string_view para) {
  const auto p = s.find(de);
  if (p != std::string::npos) s.replace(p, de.size(), para);
  return s;
}

std::string esperado(std::string_view descricao, std::string_view gatilho, std::string_view exe,
                     std::string_view id) {
  std::string s(MODELO);
  // Filled one after another: a value must not contain a marker that is still to be filled.
  s = substituir(s, "@DESCRICAO@", descricao);
  s = substituir(s, "@GATILHO@", gatilho);
  s = substituir(s, "@EXE@", exe);
  s = substituir(s, "@ID@", id);
  // Line ends are converted after the values are in, so a line feed inside a value gets its CR as
  // well.
  std::string crlf;
  for (char c : s) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

// The moment used by all definition tests. An interval trigger starts at this very second; a daily
// one takes only the date from it.
constexpr cofre::DataHoraLocal AGORA{2026, 3, 5, 7, 8, 9};

// Only the schedule, id and name show up in the expected definitions; the sources, destination and
// retention are fixed filler.
Plano plano(Agenda agenda, std::string id = "p1", std::string nome = "Fotos") {
  Plano p;
  p.id = std::move(id);
  p.nome = std::move(nome);
  p.origens = {"/home/ana/Fotos"};
  p.destinos = {cofre::Destino{cofre::TipoDestino::Disco, "/media/usb", ""}};
  p.agenda = agenda;
  p.retencao_dias = 30;
  return p;
}

// Takes the wording from the message catalogue, so the tests hold no copy of it, and escapes the
// finished phrase together with the plan name.
std::string descricao(const std::string& nome) {
  return cofre::escapar_xml(nucleo::frase("agenda-descricao", {{"plano", nome}}));
}

TEST(EscaparXml, OrdemEApostrofo) {
  EXPECT_EQ(cofre::escapar_xml("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
  // Text that looks escaped is escaped again. The order matters: handling "&" after "<" would turn
  // "<" into "&amp;lt;".
  EXPECT_EQ(cofre::escapar_xml("&amp;"), "&amp;amp;");
  EXPECT_EQ(cofre::escapar_xml("&lt;"), "&amp;lt;");
  EXPECT_EQ(cofre::escapar_xml(""), "");
  // Only the carriage return becomes a reference; line feed and tab pass through.
  EXPECT_EQ(cofre::escapar_xml("a\rb\r\nc\td"), "a&#13;b&#13;\nc\td");
}

TEST(DefinicaoTarefa, IntervaloDourado) {
  const auto bytes = cofre::definicao_tarefa("/opt/Tavori Backup/tavori-backup",
                                             plano(Agenda{Agenda::Horas{6}}), AGORA);
  ASSERT_GE(bytes.size(), 2u);
  // The byte-order mark for little-endian UTF-16; the other checks skip it with substr(2).
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(bytes.substr(2, 10), utf16le_ascii("<?xml"));
  const auto fim = utf16le_ascii("</Task>\r\n");
  // Nothing follows the last line end, not even a terminating zero.
  EXPECT_EQ(bytes.substr(bytes.size() - fim.size()), fim);
  // Six hours become PT6H, and the start is the local time with no zone offset.
  EXPECT_EQ(de_utf16le(bytes.substr(2)),
            esperado(descricao("Fotos"),
                     "<TimeTrigger><StartBoundary>2026-03-05T07:08:09</StartBoundary><Enabled>true</Enabled>"
                     "<Repetition><Interval>PT6H</Interval><StopAtDurationEnd>false</StopAtDurationEnd>"
                     "</Repetition></TimeTrigger>",
                     "/opt/Tavori Backup/tavori-backup", "p1"));
}

TEST(DefinicaoTarefa, DiariaDourada) {
  const auto bytes = cofre::definicao_tarefa("/usr/bin/tavori-backup",
                                             plano(Agenda{Agenda::Diaria{7, 5}}, "abc"), AGORA);
  // The start has the plan's hour and minute with zero seconds, although AGORA is at second 9.
  EXPECT_EQ(de_utf16le(bytes.substr(2)),
            esperado(descricao("Fotos"),
                     "<CalendarTrigger><StartBoundary>2026-03-05T07:05:00</StartBoundary><Enabled>true</Enabled>"
                     "<ScheduleByDay><DaysInterval>1</DaysInterval></ScheduleByDay></CalendarTrigger>",
                     "/usr/bin/tavori-backup", "abc"));
}

// A missing opening tag gives a text that matches no expected value. With no closing tag the count
// wraps to a huge number, and substr then returns everything up to the end.
std::string entre(const std::string& texto, std::string_view antes, std::string_view depois) {
  const auto a = texto.find(antes);
  if (a == std::string::npos) return "<missing>";
  const auto b = texto.find(depois, a + antes.size());
  return texto.substr(a + antes.size(), b - a - antes.size());
}

TEST(DefinicaoTarefa, IntervaloLimitado) {
  // Hours are held within 1 to 24: 0 becomes 1, while 100 and the largest 32-bit value become 24.
  // A full day stays PT24H.
  const std::pair<std::uint32_t, const char*> casos[] = {
      {0, "PT1H"}, {1, "PT1H"}, {23, "PT23H"}, {24, "PT24H"}, {100, "PT24H"}, {UINT32_MAX, "PT24H"}};
  for (const auto& [horas, intervalo] : casos) {
    const auto texto = de_utf16le(cofre::definicao_tarefa("/x", plano(Agenda{Agenda::Horas{horas}}), AGORA).substr(2));
    EXPECT_EQ(entre(texto, "<Interval>", "</Interval>"), intervalo) << horas;
  }
}

TEST(DefinicaoTarefa, HorarioDiarioLimitado) {
  struct Caso {
    // Plain int so that the failure message prints numbers; std::uint8_t would print as a
    // character.
    int hora, minuto;
    const char* inicio;
  };
  // Hour and minute are limited separately: 30:75 gives 23:59, and 23:60 stays on the same day
  // instead of rolling over to midnight. 255 is the largest hour the field can hold.
  const Caso casos[] = {{7, 5, "2026-03-05T07:05:00"}, {30, 75, "2026-03-05T23:59:00"},
                        {0, 0, "2026-03-05T00:00:00"}, {23, 60, "2026-03-05T23:59:00"},
                        {255, 10, "2026-03-05T23:10:00"}};
  for (const auto& c : casos) {
    // 07:05 has already passed at 07:08 and still gives today's date.
    const auto texto = de_utf16le(
        cofre::definicao_tarefa(
            "/x", plano(Agenda{Agenda::Diaria{static_cast<std::uint8_t>(c.hora), static_cast<std::uint8_t>(c.minuto)}}),
            AGORA)
            .substr(2));
    EXPECT_EQ(entre(texto, "<StartBoundary>", "</StartBoundary>"), c.inicio) << c.hora << ":" << c.minuto;
  }
}

TEST(DefinicaoTarefa, EscapesDoNomeDoCaminhoEDoId) {
  // Mixes the special characters, text that already looks escaped and a character of four UTF-8
  // bytes.
  const std::string nome = "A&B <C> \"D\" it's &amp; \xF0\x9F\x98\x80";
  const std::string id = "x<y>&\"z\" w";
  const auto bytes =
      cofre::definicao_tarefa("/opt/a&b \"c\"/tavori-backup", plano(Agenda{Agenda::Horas{2}}, id, nome), AGORA);
  const auto texto = de_utf16le(bytes.substr(2));
  EXPECT_EQ(entre(texto, "<Description>", "</Description>"), descricao(nome));
  // Compares with a literal as well, since descricao calls the same escaping function as the
  // tested code and would share its mistakes.
  EXPECT_NE(descricao(nome).find("A&amp;B &lt;C&gt; &quot;D&quot; it's &amp;amp;"), std::string::npos)
      << "the catalogue text should carry the plan name";
  // The outer quotes belong to the command line and stay raw; those inside the path are escaped.
  EXPECT_EQ(entre(texto, "<Command>", "</Command>"), "\"/opt/a&amp;b &quot;c&quot;/tavori-backup\"");
  EXPECT_EQ(entre(texto, "<Arguments>", "</Arguments>"), "--agendado x&lt;y&gt;&amp;&quot;z&quot; w");
  // A character above U+FFFF travels as a surrogate pair.
  EXPECT_NE(bytes.find(std::string("\x3D\xD8\x00\xDE", 4)), std::string::npos);
}

TEST(DefinicaoTarefa, SoCrLfNoArquivo) {
  // A line feed inside a value also becomes CR LF; no bare LF remains.
  const auto bytes = cofre::definicao_tarefa("/x", plano(Agenda{Agenda::Horas{2}}, "a\nb"), AGORA);
  const auto texto = de_utf16le(bytes.substr(2));
  EXPECT_EQ(entre(texto, "<Arguments>", "</Arguments>"), "--agendado a\r\nb");
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '\n') {
      ASSERT_TRUE(i > 0 && texto[i - 1] == '\r') << "bare LF at " << i;
    }
  }
  // The 35 line ends of the template plus the one inside the id.
  EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), 36);
}

TEST(DefinicaoTarefa, RetornoDeCarroNoIdViraReferencia) {
  // Raw, a reader would fold it into a line feed.
  const auto bytes = cofre::definicao_tarefa("/x", plano(Agenda{Agenda::Horas{2}}, "a\rb"), AGORA);
  const auto texto = de_utf16le(bytes.substr(2));
  EXPECT_EQ(entre(texto, "<Arguments>", "</Arguments>"), "--agendado a&#13;b");
}

TEST(DefinicaoTarefa, Utf8InvalidoViraSubstituto) {
  // The byte FF never occurs in UTF-8; it comes out as a single U+FFFD, bytes EF BF BD.
  const auto bytes = cofre::definicao_tarefa("/opt/\xFF/x", plano(Agenda{Agenda::Horas{2}}), AGORA);
  EXPECT_EQ(entre(de_utf16le(bytes.substr(2)), "<Command>", "</Command>"), "\"/opt/\xEF\xBF\xBD/x\"");
}

TEST(NomeTarefa, PastaEFormaSegura) {
  // The folder and the safe form of the id are joined by one backslash. An empty id still gives a
  // usable name.
  EXPECT_EQ(cofre::nome_tarefa("p1"), "Tavori Backup\\p1");
  EXPECT_EQ(cofre::nome_tarefa("a/b:c"), "Tavori Backup\\a_b_c");
  EXPECT_EQ(cofre::nome_tarefa(""), "Tavori Backup\\backup");
}

// --- agendar and desagendar against a recording fake tool -----------------

class Agendar : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = tmp_ / "run";
    fs::create_directory(runtime_);
    // Set explicitly because the umask decides the mode of a new folder, and one open to others is
    // not used for definitions.
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    // The script works in its own folder, found through $0: it reads "status" and "erro" there and
    // leaves "argumentos", "copia.xml" and "modo". The copy is needed because the definition file
    // is gone once the tool has run.
    falsa_ = tmp_ / "schtasks-falso";
    // Records each argument on its own line, keeps a copy of the definition
    // file with its mode, and ends as the test asks.
    escrever_arquivo(falsa_,
             "#!/bin/sh\n"
             "d=$(dirname \"$0\")\n"
             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$d/argumentos\"; done\n"
             "echo -- >> \"$d/argumentos\"\n"
             "if [ \"$5\" = /XML ]; then cp \"$6\" \"$d/copia.xml\"; stat -c %a \"$6\" > \"$d/modo\"; fi\n"
             "[ -f \"$d/erro\" ] && cat \"$d/erro\" >&2\n"
             "echo 'output is ignored'\n"
             "exit $(cat \"$d/status\" 2>/dev/null || echo 0)\n");
    // The script is started directly, so it needs the execute bit.
    fs::permissions(falsa_, fs::perms::owner_all);
  }

  // One entry per recorded line. The script closes each call with "--", so comparing the whole
  // list also proves how many calls were made.
  std::vector<std::string> argumentos() const {
    std::vector<std::string> linhas;
    std::istringstream s(ler_arquivo(tmp_ / "argumentos"));
    for (std::string l; std::getline(s, l);) linhas.push_back(l);
    return linhas;
  }

  // Where a definition is expected while the runtime folder is usable; the id goes through the
  // same safe form as in the task name.
  fs::path definicao(const std::string& id) const { return runtime_ / ("tavori-backup-" + cofre::nome_seguro(id) + ".xml"); }

  cofre::teste::PastaTemporaria tmp_;
  fs::path runtime_, falsa_;
  // The engine's system: at AGORA in a zone west of UTC (a trigger dated in
  // any other zone would show another hour), over the test's variables (the
  // tool and the runtime folder, neither set until a test asks) and folders.
  cofre::Contexto sis() { return hora_.ctx(); }
  cofre::teste::SistemaComPastas pastas_ = [] {
    cofre::teste::SistemaComPastas p;
    p.variaveis = {{"TAVORI_SCHTASKS", std::nullopt}, {"XDG_RUNTIME_DIR", std::nullopt}};
    return p;
  }();
  // Must stay below pastas_: members are initialised in the order of declaration, and this one is
  // built from it.
  fuso_teste::HoraLocalFixa hora_{"America/Sao_Paulo", AGORA, pastas_};
  // Tests call this before sis(); until then neither the tool nor the runtime folder is set.
  void usar_falsa() {
    pastas_.variaveis["TAVORI_SCHTASKS"] = falsa_.string();
    pastas_.variaveis["XDG_RUNTIME_DIR"] = runtime_.string();
  }
};

TEST_F(Agendar, ManualSoApaga) {
  usar_falsa();
  escrever_arquivo(tmp_ / "status", "1");  // a task that never existed
  ASSERT_TRUE(cofre::agendar("/x/tavori-backup", plano(Agenda{Agenda::Manual{}}, "p1"), sis()));
  // A manual plan needs no task, so the single call is a delete, and its exit status 1 still
  // counts as success.
  EXPECT_EQ(argumentos(), (std::vector<std::string>{"/Delete", "/F", "/TN", "Tavori Backup\\p1", "--"}));
  EXPECT_FALSE(fs::exists(tmp_ / "copia.xml"));
  EXPECT_TRUE(fs::is_empty(runtime_));
}

TEST_F(Agendar, CriaComIdQueNomeSeguroMuda) {
  usar_falsa();
  const std::string id = "meu plano/1";
  const auto p = plano(Agenda{Agenda::Diaria{7, 5}}, id);
  ASSERT_TRUE(cofre::agendar("/opt/t b/tavori-backup", p, sis()));
  const auto arquivo = definicao(id);
  // Only the slash changes; the space is kept.
  EXPECT_EQ(arquivo.filename(), "tavori-backup-meu plano_1.xml");
  // /F makes the tool replace an existing task without asking.
  EXPECT_EQ(argumentos(), (std::vector<std::string>{"/Create", "/F", "/TN", "Tavori Backup\\meu plano_1", "/XML",
                                                     arquivo.string(), "--"}));
  // The tool saw the exact bytes, in a file closed to others; now it is gone.
  EXPECT_EQ(ler_arquivo(tmp_ / "copia.xml"), cofre::definicao_tarefa("/opt/t b/tavori-backup", p, AGORA));
  // Read and write for the owner only, as printed by stat while the tool ran.
  EXPECT_EQ(ler_arquivo(tmp_ / "modo"), "600\n");
  EXPECT_FALSE(fs::exists(arquivo));
  // File and task names use the safe form, but the argument carries the id unchanged, slash
  // included.
  EXPECT_NE(de_utf16le(ler_arquivo(tmp_ / "copia.xml")).find("<Arguments>--agendado meu plano/1</Arguments>"),
            std::string::npos);
}

TEST_F(Agendar, RecusaLevaErroAparado) {
  usar_falsa();
  escrever_arquivo(tmp_ / "status", "1");
  // White space at both ends and one invalid byte: the message must come back trimmed, with the
  // byte replaced by U+FFFD.
  escrever_arquivo(tmp_ / "erro", " \n\tERROR: bad \xFF task.\r\n  \n");
  const auto r = cofre::agendar("/x", plano(Agenda{Agenda::Horas{3}}), sis());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().tipo, cofre::TipoErroIo::Outro);
  EXPECT_EQ(r.error().texto(), nucleo::frase("agenda-recusou", {{"erro", "ERROR: bad \xEF\xBF\xBD task."}}));
  // A refusal by the tool still removes the definition file.
  EXPECT_FALSE(fs::exists(definicao("p1")));
}

TEST_F(Agendar, SubstituiArquivoAntigoDeMesmoNome) {
  usar_falsa();
  // Far longer than a definition: if the old file were overwritten without being cut, its tail
  // would show up in the copy.
  escrever_arquivo(definicao("p1"), std::string(100000, 'x'));
  ASSERT_TRUE(cofre::agendar("/x", plano(Agenda{Agenda::Horas{3}}), sis()));
  EXPECT_EQ(ler_arquivo(tmp_ / "copia.xml"), cofre::definicao_tarefa("/x", plano(Agenda{Agenda::Horas{3}}), AGORA));
}

TEST_F(Agendar, FerramentaQueNaoIniciaDeixaODefinicao) {
  usar_falsa();
  // Overrides only the tool, so the runtime folder stays usable and the definition can still be
  // written.
  pastas_.variaveis["TAVORI_SCHTASKS"] = (tmp_ / "nao-existe").string();
  const auto r = cofre::agendar("/x", plano(Agenda{Agenda::Horas{3}}), sis());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().tipo, cofre::TipoErroIo::NaoEncontrado);
  EXPECT_EQ(r.error().codigo_os, ENOENT);
  // Unlike after a refusal, the file stays when the tool could not be started.
  EXPECT_TRUE(fs::exists(definicao("p1")));

  // Deleting ignores what the tool answers, but not a failure to start it.
  const auto d = cofre::desagendar("p1", sis());
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().codigo_os, ENOENT);
}

TEST_F(Agendar, DesagendarIgnoraCodigoDeSaida) {
  usar_falsa();
  escrever_arquivo(tmp_ / "status", "1");
  escrever_arquivo(tmp_ / "erro", "ERROR: The system cannot find the file specified.");
  // The tool ran, and that is enough: neither exit status 1 nor the error text makes this a
  // failure.
  EXPECT_TRUE(cofre::desagendar("a:b", sis()));
  EXPECT_EQ(argumentos(), (std::vector<std::string>{"/Delete", "/F", "/TN", "Tavori Backup\\a_b", "--"}));
}

TEST_F(Agendar, NaoSegueLinkSimbolico) {
  usar_falsa();
  const auto alvo = tmp_ / "alvo";
  escrever_arquivo(alvo, "intocado");
  // The link sits exactly where the definition would be written; following it would overwrite the
  // target.
  fs::create_symlink(alvo, definicao("p1"));
  const auto r = cofre::agendar("/x", plano(Agenda{Agenda::Horas{3}}), sis());
  ASSERT_FALSE(r);
  EXPECT_EQ(ler_arquivo(alvo), "intocado");
  EXPECT_FALSE(fs::exists(tmp_ / "argumentos"));  // the tool never ran
}

// Without a usable XDG_RUNTIME_DIR the file goes to a private folder of ours
// under TMPDIR; a folder there that is a link is refused.
TEST_F(Agendar, PastaPrivadaSobTmpdir) {
  usar_falsa();
  fs::permissions(runtime_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::replace);  // open to others: not usable
  const auto tmpdir = tmp_ / "tmp";
  fs::create_directory(tmpdir);
  // With the runtime folder unusable, the private folder is made under this one.
  pastas_.temporaria = tmpdir.string();

  auto s = sis();
  const auto pasta = cofre::plataforma::pasta_privada(s.sis());
  ASSERT_TRUE(pasta);
  // The effective user id in the name keeps users who share a temporary folder apart.
  EXPECT_EQ(*pasta, tmpdir / ("tavori-backup-" + std::to_string(::geteuid())));
  struct stat st {};
  // lstat looks at the entry itself, so a link could not pass for the folder.
  ASSERT_EQ(::lstat(pasta->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  ASSERT_TRUE(cofre::agendar("/x", plano(Agenda{Agenda::Horas{3}}), sis()));
  // Index 5 is the file, after /Create, /F, /TN, the task name and /XML.
  EXPECT_EQ(argumentos().at(5), (*pasta / "tavori-backup-p1.xml").string());

  // An existing folder of ours left open to others is closed again.
  fs::permissions(*pasta, fs::perms::owner_all | fs::perms::group_all, fs::perm_options::replace);
  ASSERT_TRUE(cofre::plataforma::pasta_privada(s.sis()));
  ASSERT_EQ(::lstat(pasta->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The real folder has to go before a link can take its name.
  fs::remove_all(*pasta);
  const auto outra = tmp_ / "outra";
  fs::create_directory(outra);
  fs::create_directory_symlink(outra, *pasta);
  EXPECT_FALSE(cofre::plataforma::pasta_privada(s.sis()));
  // Scheduling fails as well, rather than writing the definition somewhere else.
  EXPECT_FALSE(cofre::agendar("/x", plano(Agenda{Agenda::Horas{3}}), sis()));
}

// The child writes to both streams at once, so a runner that read one to its end before the other
// would leave it blocked on a full pipe. The script's read also needs an input that ends at once.
TEST(Executar, DrenaSaidasGrandesSemTravar) {
  // 1 MiB on each stream, interleaved: more than a pipe holds.
  const auto r = cofre::plataforma::executar(
      "/bin/sh", {"-c", "head -c 1048576 /dev/zero | tr '\\0' a >&2 & head -c 1048576 /dev/zero | tr '\\0' b; wait; "
                        "read x; echo \"[$x]\" >&2; exit 7"});
  ASSERT_TRUE(r);
  // A nonzero exit is not a failed call; the result carries the status.
  EXPECT_EQ(r->codigo_saida, 7);
  EXPECT_EQ(r->saida.size(), 1048576u);
  EXPECT_EQ(r->erro.size(), 1048576u + 3u);  // stdin is empty: "[]\n"
  EXPECT_TRUE(r->erro.ends_with("[]\n"));
}

TEST(Executar, ProcuraNoPathSemShell) {
  // A name without a slash is looked up in PATH. printf repeats its format for each argument, so
  // the bars show that "a b" stayed whole and $HOME was not expanded.
  const auto r = cofre::plataforma::executar("printf", {"%s|", "a b", "$HOME", ";"});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->saida, "a b|$HOME|;|");
  // A program that cannot be found makes the call itself fail.
  EXPECT_FALSE(cofre::plataforma::executar("programa-que-nao-existe-tavori", {}));
}

}  // namespace
