/*
 * Tests the unit texts by calling the functions of tarefa.h, and the whole program by running it
 * with a shell script in place of systemctl. Most definitions come from the engine's own
 * definicao_tarefa at one fixed moment, so writer and reader are checked against each other.
 * Quoted values are decoded by palavras_systemd and compared with the original, not with escaped
 * text. In the program tests, files in the temporary folder carry data both ways: "status" and
 * "erro" steer the script, and "chamadas" records its calls.
 */
#include <ctime>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "backup_util.h"
#include "cofre/agenda.h"
#include "cofre/processo.h"
#include "fuso_teste.h"
#include "tarefa.h"
#include "teste_util.h"

namespace {

namespace fs = std::filesystem;
using cofre::Agenda;
using cofre::Plano;

using cofre::teste::ler_arquivo;
using cofre::teste::escrever_arquivo;
using cofre::teste::Variavel;

// --- systemd's reading of a command line, as the test's own model ---------

// Splits a value into words the way systemd does for ExecStart= and
// Environment=: white space separates words, double and single quotes group,
// C-style escapes are decoded; then "%%" gives "%" (any other specifier
// fails), and for command lines "$$" gives "$" (a variable reference fails).
std::optional<std::vector<std::string>> palavras_systemd(std::string_view v, bool linha_de_comando) {
  // Returns nullopt for text that systemd would refuse or expand, and an empty list for a blank
  // value.
  std::vector<std::string> palavras;
  std::size_t i = 0;
  auto hexa = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Each pass reads one word. Quotes may open in the middle of a word and do not end it, so a"b
  // c"d is the single word ab cd.
  while (true) {
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
    if (i >= v.size()) break;
    std::string w;
    // Holds the quote character that is open, or 0. The other kind of quote is plain text
    // meanwhile.
    char aspas = 0;
    for (; i < v.size(); ++i) {
      const char c = v[i];
      if (!aspas && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        if (++i >= v.size()) return std::nullopt;
        switch (v[i]) {
          case 'n': w += '\n'; break;
          case 't': w += '\t'; break;
          case 'r': w += '\r'; break;
          case 'a': w += '\a'; break;
          case 'b': w += '\b'; break;
          case 'f': w += '\f'; break;
          case 'v': w += '\v'; break;
          case 's': w += ' '; break;
          case '\\': case '"': case '\'': w += v[i]; break;
          case 'x': {
            // i stands on the "x", so both digits must lie within the text.
            if (i + 2 >= v.size() || hexa(v[i + 1]) < 0 || hexa(v[i + 2]) < 0) return std::nullopt;
            const int b = hexa(v[i + 1]) * 16 + hexa(v[i + 2]);
            // A zero byte cannot be part of a program argument.
            if (b == 0) return std::nullopt;
            w += static_cast<char>(b);
            i += 2;
            break;
          }
          default: return std::nullopt;
        }
      } else if (aspas && c == aspas) {
        aspas = 0;
      } else if (!aspas && (c == '"' || c == '\'')) {
        aspas = c;
      } else {
        w += c;
      }
    }
    if (aspas) return std::nullopt;
    // Second pass, over the decoded word: "%" and "$" are judged after the escapes, so a percent
    // sign written as \x25 counts as well.
    std::string e;
    for (std::size_t k = 0; k < w.size(); ++k) {
      if (w[k] == '%') {
        if (k + 1 < w.size() && w[k + 1] == '%') {
          e += '%';
          ++k;
        } else {
          return std::nullopt;  // a specifier would be expanded
        }
      } else if (linha_de_comando && w[k] == '$') {
        if (k + 1 < w.size() && w[k + 1] == '$') {
          e += '$';
          ++k;
        } else if (k + 1 < w.size() && (w[k + 1] == '{' || std::isalpha(static_cast<unsigned char>(w[k + 1])) ||
                                        w[k + 1] == '_')) {
          return std::nullopt;  // a variable would be expanded
        } else {
          // A "$" that begins no variable name stays as it is, for example before "(".
          e += '$';
        }
      } else {
        e += w[k];
      }
    }
    // Also reached for "", which has to count as one empty word; an empty plan id would otherwise
    // vanish from the command line.
    palavras.push_back(e);
  }
  return palavras;
}

// Returns the value of the first line with this key, whatever its section. A missing key gives
// "<absent>", which tells it apart from a key with an empty value. The lines passed on the way are
// checked for a trailing backslash, since systemd would join such a line to the next.
std::string valor_de(const std::string& unidade, std::string_view chave) {
  std::istringstream in(unidade);
  for (std::string l; std::getline(in, l);) {
    EXPECT_FALSE(l.ends_with("\\")) << "a line continues: " << l;
    if (l.starts_with(std::string(chave) + "=")) return l.substr(chave.size() + 1);
  }
  return "<absent>";
}

TEST(AspasSystemd, VoltamIntactas) {
  // The values cover word splitting, both expansions, control bytes, UTF-8 and the empty string.
  // The last one is a literal backslash followed by x41, which must not come back as "A".
  const std::string valores[] = {"meu plano",       "x;$(id)%h", "a\"b\\c'd", "$HOME", "${HOME}", "%%", "$$",
                                 "tab\tnl\ncr\r",   "\xC3\xA7\xC3\xA3o", "\x01\x7f", ";", "", " lead and trail ",
                                 "\\x41"};
  for (const auto& v : valores) {
    const auto q = schtasks::aspas_systemd(v, true);
    // A raw line break would end the directive and turn the rest into a line of its own.
    EXPECT_EQ(q.find('\n'), std::string::npos);
    const auto p = palavras_systemd(q, true);
    ASSERT_TRUE(p) << q;
    // Comparing the whole list also proves that the value remained a single word.
    EXPECT_EQ(*p, std::vector<std::string>{v}) << q;
  }
  // Outside command lines "$" is literal and stays single.
  EXPECT_EQ(schtasks::aspas_systemd("a$b%c", false), "\"a$b%%c\"");
}

TEST(EscaparUnidade, ComoSystemdEscape) {
  const std::pair<std::string, std::string> casos[] = {
      {"meu plano", "meu\\x20plano"}, {"a-b", "a\\x2db"},   {"a/b", "a-b"},
      {".x.y", "\\x2ex.y"},           {"a:b_c.d", "a:b_c.d"}, {"\xC3\xA7", "\\xc3\\xa7"},
      {"a\\b", "a\\x5cb"}};
  for (const auto& [entrada, saida] : casos) EXPECT_EQ(schtasks::escapar_unidade(entrada), saida) << entrada;

  // The fixed table has been checked by now; only the comparison with the real tool depends on it
  // being installed.
  if (::access("/usr/bin/systemd-escape", X_OK) != 0) GTEST_SKIP() << "systemd-escape is not installed";
  for (const auto& [entrada, saida] : casos) {
    auto r = cofre::plataforma::executar("/usr/bin/systemd-escape", {"--", entrada});
    ASSERT_TRUE(r);
    // The tool ends its output with a line break, which escapar_unidade does not add.
    EXPECT_EQ(r->saida, schtasks::escapar_unidade(entrada) + "\n") << entrada;
  }
}

TEST(NomeUnidade, SoNaPastaDoPrograma) {
  EXPECT_EQ(schtasks::nome_unidade("Tavori Backup\\meu plano").value(), "tavori-backup-meu\\x20plano");
  EXPECT_FALSE(schtasks::nome_unidade("Outra\\x"));
  EXPECT_FALSE(schtasks::nome_unidade("Tavori Backup\\"));
  // Each "-" takes four bytes once escaped: 14 for the prefix plus 400 is far beyond the limit,
  // although the raw name is short.
  EXPECT_FALSE(schtasks::nome_unidade("Tavori Backup\\" + std::string(100, '-')));  // too long once escaped
}

// Every field has a different value, so two swapped fields would show in the results.
constexpr cofre::DataHoraLocal AGORA{2026, 3, 5, 7, 8, 9};

Plano plano(Agenda agenda, std::string id = "p1") {
  Plano p;
  p.id = std::move(id);
  // The name needs escaping twice on its way: "&" and "<" for the XML, then "%" for the unit's
  // Description=.
  p.nome = "Fotos 100% & <mais>";
  p.agenda = agenda;
  p.retencao_dias = 30;
  return p;
}

// Sends a plan through the engine's XML writer and back through ler_definicao. A failure is
// recorded with EXPECT, since ASSERT cannot be used in a function that returns a value, and an
// empty Tarefa lets the calling test go on.
schtasks::Tarefa tarefa(Agenda agenda, std::string id = "p1") {
  auto t = schtasks::ler_definicao(cofre::definicao_tarefa("/opt/tavori/tavori-backup", plano(agenda, std::move(id)), AGORA));
  EXPECT_TRUE(t) << t.error();
  return t.value_or(schtasks::Tarefa{});
}

TEST(LerDefinicao, DaDefinicaoDoPrograma) {
  const auto t = tarefa(Agenda{Agenda::Horas{6}}, "um id com espaços & <>");
  EXPECT_FALSE(t.diaria);
  EXPECT_EQ(t.intervalo_segundos, 6 * 3600);
  EXPECT_EQ(t.limite_segundos, 12 * 3600);
  EXPECT_EQ(t.inicio.ano, 2026);
  EXPECT_EQ(t.inicio.segundo, 9);
  EXPECT_EQ(t.comando, "/opt/tavori/tavori-backup");
  EXPECT_EQ(t.id, "um id com espaços & <>");
  // Only the plan's name is searched for, so the wording around it can change freely.
  EXPECT_NE(t.descricao.find("Fotos 100% & <mais>"), std::string::npos) << t.descricao;
}

TEST(LerDefinicao, Recusas) {
  EXPECT_FALSE(schtasks::ler_definicao("not xml"));
  EXPECT_FALSE(schtasks::ler_definicao("<Other/>"));
  // Builds a valid definition, replaces the first occurrence of `de` and parses the result, so
  // each case differs from a good file in one place.
  auto sem = [](std::string_view de, std::string_view para) {
    auto b = cofre::definicao_tarefa("/opt/x", plano(Agenda{Agenda::Horas{6}}), AGORA);
    std::string texto;  // ASCII only here: drop the zero bytes, edit, widen again
    // Starts after the two bytes of the byte-order mark and takes the low byte of each UTF-16
    // little-endian unit.
    for (std::size_t i = 2; i < b.size(); i += 2) texto += b[i];
    // If `de` is not found, replace throws and the test fails. A pattern that no longer matches
    // the writer's text therefore cannot pass unnoticed.
    texto.replace(texto.find(de), de.size(), para);
    std::string r = "\xFF\xFE";
    for (char c : texto) {
      r += c;
      r += '\0';
    }
    return schtasks::ler_definicao(r);
  };
  // The control case: the unedited definition must parse, or the refusals below would prove
  // nothing.
  EXPECT_TRUE(sem("<Command>", "<Command>"));
  EXPECT_FALSE(sem("\"/opt/x\"", "\"x\""));                        // relative command
  EXPECT_FALSE(sem("--agendado ", "--other "));                  // not our arguments
  EXPECT_FALSE(sem("<Interval>PT6H", "<Interval>PTxH"));
  EXPECT_FALSE(sem("2026-03-05T07:08:09", "2026-03-05"));
  // Out-of-range clock fields would reach the timer as they stand.
  EXPECT_FALSE(sem("2026-03-05T07:08:09", "2026-03-05T-1:08:09"));
  // "-8" fits the two-character field and is read as a number, so this case reaches the range
  // check.
  EXPECT_FALSE(sem("2026-03-05T07:08:09", "2026-03-05T07:-8:09"));
  EXPECT_FALSE(sem("2026-03-05T07:08:09", "2026-03-05T07:08:-9"));
}

TEST(TextoTimer, Gatilhos) {
  struct Caso {
    Agenda agenda;
    std::vector<std::string> linhas;
  };
  // Horas{6} with a start at 7 gives 7 % 6 = 1, hence 01, 07, 13, 19. Horas{0} is expected as
  // every hour, Horas{100} as once a day, and an impossible 30:75 as 23:59. Five and seven hours
  // do not divide 24, so those rows expect the counted form and no Persistent line.
  const Caso casos[] = {
      {Agenda{Agenda::Diaria{7, 5}}, {"OnCalendar=*-*-* 07:05:00", "Persistent=true"}},
      {Agenda{Agenda::Diaria{30, 75}}, {"OnCalendar=*-*-* 23:59:00", "Persistent=true"}},
      {Agenda{Agenda::Horas{6}}, {"OnCalendar=*-*-* 01,07,13,19:08:09", "Persistent=true"}},
      {Agenda{Agenda::Horas{0}}, {"OnCalendar=*-*-* *:08:09", "Persistent=true"}},
      {Agenda{Agenda::Horas{8}}, {"OnCalendar=*-*-* 07,15,23:08:09", "Persistent=true"}},
      {Agenda{Agenda::Horas{100}}, {"OnCalendar=*-*-* 07:08:09", "Persistent=true"}},
      // A login starts the count again: it also runs soon after each login.
      {Agenda{Agenda::Horas{5}}, {"OnActiveSec=5h", "OnUnitActiveSec=5h", "OnStartupSec=2min"}},
      {Agenda{Agenda::Horas{7}}, {"OnActiveSec=7h", "OnUnitActiveSec=7h", "OnStartupSec=2min"}},
  };
  for (const auto& c : casos) {
    const auto texto = schtasks::texto_timer(tarefa(c.agenda));
    // 8 is the length of "[Timer]" with its line break, so a points at the section's first
    // directive.
    const auto a = texto.find("[Timer]\n") + 8;
    const auto b = texto.find("\n\n", a);
    std::vector<std::string> linhas;
    std::istringstream in(texto.substr(a, b - a));
    for (std::string l; std::getline(in, l);) linhas.push_back(l);
    // The lists are compared whole: an extra or reordered directive fails too.
    EXPECT_EQ(linhas, c.linhas) << texto;
    EXPECT_TRUE(texto.ends_with("\n[Install]\nWantedBy=timers.target\n")) << texto;
    EXPECT_NE(valor_de(texto, "Description").find("Fotos 100%% & <mais>"), std::string::npos) << texto;
  }
}

// --- the program itself, against a unit folder and a fake systemctl ------

// The system at AGORA in a zone west of UTC: a trigger dated in any other
// zone would show another hour.
fuso_teste::HoraLocalFixa& relogio() {
  static fuso_teste::HoraLocalFixa sistema{"America/Sao_Paulo", AGORA};
  return sistema;
}

// Runs the real program in a temporary folder that holds its unit files, runtime folder and fake
// systemctl. A test writes "status" or "erro" before acting to make systemctl fail, and reads the
// calls afterwards with chamadas().
class Substituto : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(*tmp_ / "run");
    // A runtime folder is meant to be accessible to its owner alone.
    fs::permissions(*tmp_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    const auto falso = *tmp_ / "systemctl";
    // The script finds its folder from its own path, appends its arguments as one line to
    // "chamadas", copies "erro" to standard error if present, and exits with the number in
    // "status", or 0 without that file.
    escrever_arquivo(falso,
             "#!/bin/sh\n"
             "d=$(dirname \"$0\")\n"
             "echo \"$*\" >> \"$d/chamadas\"\n"
             "[ -f \"$d/erro\" ] && cat \"$d/erro\" >&2\n"
             "exit $(cat \"$d/status\" 2>/dev/null || echo 0)\n");
    // Without the execute permission the script could not be started.
    fs::permissions(falso, fs::perms::owner_all);
    ::setenv("XDG_CONFIG_HOME", (*tmp_ / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (*tmp_ / "run").c_str(), 1);
    ::setenv("TAVORI_SYSTEMCTL", falso.c_str(), 1);
    ::setenv("TAVORI_SCHTASKS", SCHTASKS_BIN, 1);
  }

  // The same path that the program derives from XDG_CONFIG_HOME.
  fs::path unidades() const { return *tmp_ / "config" / "systemd" / "user"; }
  std::vector<std::string> chamadas() const {
    std::vector<std::string> linhas;
    std::istringstream in(ler_arquivo(*tmp_ / "chamadas"));
    for (std::string l; std::getline(in, l);) linhas.push_back(l);
    return linhas;
  }
  // Calls the program directly, for command lines that cofre::agendar would not produce, and
  // returns its exit code and output for the test to judge.
  cofre::plataforma::ResultadoProcesso rodar(const std::vector<std::string>& args) {
    auto r = cofre::plataforma::executar(SCHTASKS_BIN, args);
    EXPECT_TRUE(r);
    return r.value_or(cofre::plataforma::ResultadoProcesso{});
  }

  cofre::teste::PastaTemporaria tmp_;
  // SetUp gives values to the first four. TAVORI_BACKUP_CONFIG gets none, which is why
  // CriaServicoETimer can expect no Environment line.
  Variavel v1_{"XDG_CONFIG_HOME", std::nullopt}, v2_{"XDG_RUNTIME_DIR", std::nullopt}, v3_{"TAVORI_SYSTEMCTL", std::nullopt},
      v4_{"TAVORI_SCHTASKS", std::nullopt}, v5_{"TAVORI_BACKUP_CONFIG", std::nullopt};
};

TEST_F(Substituto, CriaServicoETimer) {
  ASSERT_TRUE(cofre::agendar("/opt/tavori/tavori-backup", plano(Agenda{Agenda::Diaria{7, 5}}), relogio()));
  const auto base = unidades() / "tavori-backup-p1";
  const auto servico = ler_arquivo(base.string() + ".service");
  const auto timer = ler_arquivo(base.string() + ".timer");
  EXPECT_EQ(valor_de(servico, "Type"), "exec");
  EXPECT_EQ(valor_de(servico, "ExecStart"), "\"/opt/tavori/tavori-backup\" \"--agendado\" \"p1\"");
  EXPECT_EQ(valor_de(servico, "RuntimeMaxSec"), "12h");
  EXPECT_EQ(valor_de(servico, "Environment"), "<absent>");
  EXPECT_NE(valor_de(servico, "Description").find("Fotos 100%% & <mais>"), std::string::npos);
  EXPECT_EQ(valor_de(timer, "OnCalendar"), "*-*-* 07:05:00");
  EXPECT_EQ(valor_de(timer, "Persistent"), "true");
  EXPECT_EQ(valor_de(timer, "WantedBy"), "timers.target");
  // The order matters: the manager has to reload before it can know the new unit, and the restart
  // makes changed times take effect.
  EXPECT_EQ(chamadas(), (std::vector<std::string>{"--user daemon-reload", "--user enable tavori-backup-p1.timer",
                                                   "--user restart tavori-backup-p1.timer"}));
  EXPECT_TRUE(fs::is_empty(*tmp_ / "run"));  // definition file gone
}

TEST_F(Substituto, BarraFSubstitui) {
  ASSERT_TRUE(cofre::agendar("/opt/t", plano(Agenda{Agenda::Diaria{7, 5}}), relogio()));
  // Moves the same task from the calendar form to the counted form, so a leftover of the old timer
  // would show as an OnCalendar line.
  ASSERT_TRUE(cofre::agendar("/opt/t", plano(Agenda{Agenda::Horas{5}}), relogio()));
  const auto timer = ler_arquivo(unidades() / "tavori-backup-p1.timer");
  EXPECT_EQ(valor_de(timer, "OnCalendar"), "<absent>");
  EXPECT_EQ(valor_de(timer, "OnUnitActiveSec"), "5h");
  EXPECT_EQ(fs::directory_iterator(unidades()) == fs::directory_iterator(), false);
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(unidades())) ++n;
  EXPECT_EQ(n, 2u);  // no temporary files left behind

  // Without /F an existing task is refused.
  escrever_arquivo(*tmp_ / "def.xml", cofre::definicao_tarefa("/opt/t", plano(Agenda{Agenda::Horas{2}}), AGORA));
  const auto r = rodar({"/Create", "/TN", "Tavori Backup\\p1", "/XML", (*tmp_ / "def.xml").string()});
  EXPECT_NE(r.codigo_saida, 0);
  // The refused definition asked for two hours; finding 5h shows that the refusal came before
  // anything was written.
  EXPECT_EQ(valor_de(ler_arquivo(unidades() / "tavori-backup-p1.timer"), "OnUnitActiveSec"), "5h");
}

TEST_F(Substituto, IdChegaComoUmSoArgumento) {
  // An XML parser turns a raw "\r\n" or "\r" into "\n", so the ids with "\r" survive only if the
  // definition writes them as character references. The others try quoting, variables and
  // specifiers.
  for (const std::string id : {"meu plano", "x;$(id)%h", "a\"b\\c $HOME ${X} 'q' %%", "a\rb", "a\r\nb",
                                "a\nb", "a\tb", "\rfim\r"}) {
    ASSERT_TRUE(cofre::agendar("/opt/Tavori Backup/tavori-backup", plano(Agenda{Agenda::Horas{3}}, id), relogio()));
    // The file name is computed through both naming functions, as it holds the escaped id.
    const auto arquivo = unidades() / (*schtasks::nome_unidade(cofre::nome_tarefa(id)) + ".service");
    const auto linha = valor_de(ler_arquivo(arquivo), "ExecStart");
    const auto palavras = palavras_systemd(linha, true);
    ASSERT_TRUE(palavras) << linha;
    EXPECT_EQ(*palavras, (std::vector<std::string>{"/opt/Tavori Backup/tavori-backup", "--agendado", id})) << linha;
  }
}

TEST_F(Substituto, LevaAPastaDeConfiguracao) {
  const std::string pasta = "/home/ana/minha config/%h \"$x\"";
  Variavel c("TAVORI_BACKUP_CONFIG", pasta);
  ASSERT_TRUE(cofre::agendar("/opt/t", plano(Agenda{Agenda::Horas{3}}), relogio()));
  const auto linha = valor_de(ler_arquivo(unidades() / "tavori-backup-p1.service"), "Environment");
  // Read with false because systemd expands no variables in Environment=, so a single "$" is
  // correct here.
  const auto palavras = palavras_systemd(linha, false);
  ASSERT_TRUE(palavras) << linha;
  EXPECT_EQ(*palavras, std::vector<std::string>{"TAVORI_BACKUP_CONFIG=" + pasta}) << linha;
}

TEST_F(Substituto, ApagaTarefa) {
  ASSERT_TRUE(cofre::agendar("/opt/t", plano(Agenda{Agenda::Horas{3}}), relogio()));
  fs::create_directories(unidades() / "timers.target.wants");
  // The fake systemctl creates no links on "enable", so the test puts the enabling link there
  // itself.
  fs::create_symlink(unidades() / "tavori-backup-p1.timer", unidades() / "timers.target.wants" / "tavori-backup-p1.timer");
  // Clears the calls of the creation, leaving only those of the deletion to compare.
  fs::remove(*tmp_ / "chamadas");

  // A manual plan deletes its task.
  ASSERT_TRUE(cofre::agendar("/opt/t", plano(Agenda{Agenda::Manual{}}), relogio()));
  EXPECT_FALSE(fs::exists(unidades() / "tavori-backup-p1.timer"));
  EXPECT_FALSE(fs::exists(unidades() / "tavori-backup-p1.service"));
  // symlink_status looks at the link itself. A plain exists would follow it to the deleted timer
  // and report it gone even if it were still there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(unidades() / "timers.target.wants" / "tavori-backup-p1.timer")));
  // Disabling comes first, while the unit files still exist; the reload then lets the manager
  // forget them.
  EXPECT_EQ(chamadas(), (std::vector<std::string>{"--user disable --now tavori-backup-p1.timer",
                                                   "--user daemon-reload"}));
}

TEST_F(Substituto, ApagarTarefaQueNaoExisteDaCerto) {
  // With this status any call to systemctl would fail, and the missing "chamadas" below shows that
  // none was made.
  escrever_arquivo(*tmp_ / "status", "1");  // not even asked
  const auto r = rodar({"/Delete", "/F", "/TN", "Tavori Backup\\nunca"});
  EXPECT_EQ(r.codigo_saida, 0) << r.erro;
  EXPECT_FALSE(fs::exists(*tmp_ / "chamadas"));
}

TEST_F(Substituto, SemGerenteSystemd) {
  escrever_arquivo(*tmp_ / "status", "1");
  // Two lines, because only the first may reach the user's message; "more" must not appear.
  escrever_arquivo(*tmp_ / "erro", "Failed to connect to bus: No medium found\nmore\n");
  const auto r = cofre::agendar("/opt/t", plano(Agenda{Agenda::Horas{3}}), relogio());
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().texto().find("Failed to connect to bus: No medium found"), std::string::npos) << r.error().texto();
  EXPECT_EQ(r.error().texto().find("more"), std::string::npos);

  // /Create writes both unit files before it calls systemctl, so this failed run still leaves
  // files for the deletion below to remove.
  escrever_arquivo(*tmp_ / "def.xml", cofre::definicao_tarefa("/opt/t", plano(Agenda{Agenda::Horas{2}}), AGORA));
  const auto s = rodar({"/Create", "/F", "/TN", "Tavori Backup\\p1", "/XML", (*tmp_ / "def.xml").string()});
  EXPECT_NE(s.codigo_saida, 0);
  EXPECT_EQ(std::count(s.erro.begin(), s.erro.end(), '\n'), 1) << s.erro;

  // Deleting still removes the files, and says the manager did not answer.
  const auto d = rodar({"/Delete", "/F", "/TN", "Tavori Backup\\p1"});
  EXPECT_NE(d.codigo_saida, 0);
  EXPECT_EQ(std::count(d.erro.begin(), d.erro.end(), '\n'), 1) << d.erro;
  EXPECT_FALSE(fs::exists(unidades() / "tavori-backup-p1.timer"));
}

TEST_F(Substituto, LinhasDeComandoErradas) {
  // Covers no arguments, an unknown command, /Create without /XML, /Delete without /TN, a task
  // outside the program's folder, and a definition file that does not exist. The last two pass the
  // argument parsing and fail later.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"/Query"}, {"/Create", "/F", "/TN", "Tavori Backup\\p1"}, {"/Delete", "/F"},
           {"/Delete", "/F", "/TN", "Outra pasta\\p1"}, {"/Create", "/F", "/TN", "Tavori Backup\\p1", "/XML", "/nao/existe"}}) {
    const auto r = rodar(args);
    EXPECT_NE(r.codigo_saida, 0);
    EXPECT_TRUE(r.erro.starts_with("ERROR: ")) << r.erro;
    EXPECT_EQ(std::count(r.erro.begin(), r.erro.end(), '\n'), 1) << r.erro;
  }
  // None of these cases may get as far as systemctl.
  EXPECT_FALSE(fs::exists(*tmp_ / "chamadas"));
}

}  // namespace
