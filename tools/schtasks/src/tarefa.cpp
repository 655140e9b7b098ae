/*
 * Turns a scheduled-task XML definition into a Tarefa and renders that as the text of a systemd
 * service and timer. ler_definicao walks the libxml2 tree and stops at the first part it cannot
 * accept; texto_servico and texto_timer only format, so the ranges they depend on are checked
 * while reading. nome_unidade works apart from the definition, from the task name alone. Text
 * reaches systemd through three different escapings: one for unit names, one for Description=, one
 * for quoted values. They are not interchangeable.
 */
#include "tarefa.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

namespace schtasks {

namespace {

// The closing backslash is part of the match, so a longer folder name with the same beginning is
// refused.
constexpr std::string_view PASTA_TAREFAS = "Tavori Backup\\";
constexpr std::string_view PREFIXO_UNIDADE = "tavori-backup-";
constexpr std::string_view ARGUMENTO = "--agendado ";
// How long after login an interval that does not divide a day runs.
constexpr long INICIO_APOS_LOGIN = 120;

std::string_view nome_local(const xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

// A null parent gives null, so lookups can be nested without checks between them. Only direct
// children are searched, the first match wins, and the namespace is not compared.
const xmlNode* filho(const xmlNode* pai, std::string_view nome) {
  if (!pai) return nullptr;
  for (const xmlNode* n = pai->children; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && nome_local(n) == nome) return n;
  }
  return nullptr;
}

// A missing element and an empty one both give "". libxml2 returns an allocated copy, which has to
// be freed here.
std::string texto(const xmlNode* n) {
  if (!n) return {};
  xmlChar* c = xmlNodeGetContent(n);
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return s;
}

std::string aparado(std::string s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// ISO 8601 durations as the Task Scheduler writes them: P[nW][nD][T[nH][nM][nS]].
std::expected<long, std::string> duracao(std::string_view d) {
  if (!d.starts_with('P')) return std::unexpected("invalid duration \"" + std::string(d) + "\"");
  long total = 0;
  bool tempo = false, algum = false;
  // The loop has no step of its own: each pass moves past "T" or past one number with its unit.
  // "PT1H30M" adds 3600 and 1800, giving 5400.
  for (std::size_t i = 1; i < d.size();) {
    if (d[i] == 'T' && !tempo) {
      tempo = true;
      ++i;
      continue;
    }
    long n = 0;
    // The bound on n in the next line stops the number at 999999999. A further digit is then taken
    // for the unit and refused, so n cannot overflow.
    std::size_t j = i;
    while (j < d.size() && d[j] >= '0' && d[j] <= '9' && n < 100000000) n = n * 10 + (d[j++] - '0');
    if (j == i || j >= d.size()) return std::unexpected("invalid duration \"" + std::string(d) + "\"");
    const char u = d[j];
    long fator = 0;
    // "M" counts only after "T", as minutes; "P1M" would be a month, which has no fixed length,
    // and ends as unsupported.
    if (!tempo && u == 'W') fator = 7 * 86400;
    if (!tempo && u == 'D') fator = 86400;
    if (tempo && u == 'H') fator = 3600;
    if (tempo && u == 'M') fator = 60;
    if (tempo && u == 'S') fator = 1;
    if (fator == 0) return std::unexpected("unsupported duration \"" + std::string(d) + "\"");
    total += n * fator;
    algum = true;
    i = j + 1;
  }
  // Reached by "P" and "PT", which name no amount at all.
  if (!algum) return std::unexpected("invalid duration \"" + std::string(d) + "\"");
  return total;
}

std::expected<Inicio, std::string> inicio(const std::string& s) {
  Inicio i;
  char t = 0;
  // All seven conversions must succeed, and text after the seconds is not read. %2d also accepts a
  // sign, so "-1" arrives as a number and only the range checks refuse it. The day is checked
  // against 31 for every month; the timer text uses just the clock fields.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &i.ano, &i.mes, &i.dia, &t, &i.hora, &i.minuto,
                  &i.segundo) != 7 ||
      t != 'T' || i.mes < 1 || i.mes > 12 || i.dia < 1 || i.dia > 31 || i.hora < 0 || i.hora > 23 ||
      i.minuto < 0 || i.minuto > 59 || i.segundo < 0 || i.segundo > 59) {
    return std::unexpected("invalid StartBoundary \"" + s + "\"");
  }
  return i;
}

std::string dois(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// Takes an unsigned char so that bytes from 0x80 up print as two digits and are not sign-extended.
std::string hex(unsigned char c) {
  char b[8];
  std::snprintf(b, sizeof b, "\\x%02x", c);
  return b;
}

// Description= takes specifiers but no quoting: one line, "%" doubled, and
// no trailing backslash (it would join the next line).
std::string descricao_unidade(std::string_view d) {
  std::string s;
  for (unsigned char c : d) {
    // Line breaks become spaces too, so a description cannot begin another directive. UTF-8 bytes
    // pass unchanged.
    if (c < 0x20 || c == 0x7f) {
      s += ' ';
    } else if (c == '%') {
      s += "%%";
    } else {
      s += static_cast<char>(c);
    }
  }
  while (!s.empty() && (s.back() == '\\' || s.back() == ' ')) s.pop_back();
  return s;
}

// Picks the largest unit that divides evenly: 21600 gives "6h", 5400 gives "90min", 61 gives
// "61s".
std::string tempo_systemd(long segundos) {
  if (segundos % 3600 == 0) return std::to_string(segundos / 3600) + "h";
  if (segundos % 60 == 0) return std::to_string(segundos / 60) + "min";
  return std::to_string(segundos) + "s";
}

// Frees the tree on every return path of ler_definicao. Node pointers die with it, so results must
// be copied out; the struct itself must not be copied, or the tree would be freed twice.
struct DocXml {
  xmlDoc* doc;
  ~DocXml() { xmlFreeDoc(doc); }
};

}  // namespace

std::expected<Tarefa, std::string> ler_definicao(std::string_view bytes) {
  // The two NO flags keep libxml2 from printing on standard error, where the caller writes its own
  // single line.
  DocXml d{xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "definition.xml", nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)};
  if (!d.doc) {
    const xmlError* e = xmlGetLastError();
    // libxml2 ends its messages with a line break; trimming keeps ours on one line.
    std::string m = e && e->message ? aparado(e->message) : "unreadable";
    return std::unexpected("the task XML is malformed: " + m);
  }
  const xmlNode* raiz = xmlDocGetRootElement(d.doc);
  if (!raiz || nome_local(raiz) != "Task") return std::unexpected("the task XML has no Task element");

  Tarefa t;
  t.descricao = texto(filho(filho(raiz, "RegistrationInfo"), "Description"));

  const xmlNode* gatilhos = filho(raiz, "Triggers");
  const xmlNode* g = nullptr;
  // g stays on the trigger that was chosen, because StartBoundary is read from it below. A
  // CalendarTrigger wins when both kinds are present.
  if ((g = filho(gatilhos, "CalendarTrigger"))) {
    t.diaria = true;
    const auto dias = aparado(texto(filho(filho(g, "ScheduleByDay"), "DaysInterval")));
    if (dias != "1") return std::unexpected("only a CalendarTrigger by day with DaysInterval 1 is supported");
  } else if ((g = filho(gatilhos, "TimeTrigger"))) {
    const xmlNode* intervalo = filho(filho(g, "Repetition"), "Interval");
    if (!intervalo) return std::unexpected("only a TimeTrigger with a Repetition Interval is supported");
    auto s = duracao(aparado(texto(intervalo)));
    if (!s) return std::unexpected(s.error());
    // This also keeps out zero ("PT0S"), by which texto_timer would otherwise divide.
    if (*s < 60) return std::unexpected("the repetition interval is too short");
    t.intervalo_segundos = *s;
  } else {
    return std::unexpected("the task has no CalendarTrigger or TimeTrigger");
  }
  auto i = inicio(aparado(texto(filho(g, "StartBoundary"))));
  if (!i) return std::unexpected(i.error());
  t.inicio = *i;

  // Without the element the limit stays 0, and a "PT0S" limit gives the same: no RuntimeMaxSec
  // line.
  if (const xmlNode* limite = filho(filho(raiz, "Settings"), "ExecutionTimeLimit")) {
    auto s = duracao(aparado(texto(limite)));
    if (!s) return std::unexpected(s.error());
    t.limite_segundos = *s;
  }

  const xmlNode* exec = filho(filho(raiz, "Actions"), "Exec");
  std::string comando = aparado(texto(filho(exec, "Command")));
  // The size check keeps a lone quote from counting as both the opening and the closing one.
  if (comando.size() >= 2 && comando.front() == '"' && comando.back() == '"') {
    comando = comando.substr(1, comando.size() - 2);
  }
  if (!comando.starts_with('/')) return std::unexpected("the task's Command is not an absolute path");
  // systemd takes only normalized paths; ".." is resolved on disk, not by text.
  std::filesystem::path p(comando);
  // If /opt/app links to /srv/app, "/opt/app/../x" is /srv/x, while plain text folding would give
  // /opt/x. When resolving fails, the textual form is used.
  if (comando.find("/..") != std::string::npos) {
    std::error_code ec;
    auto c = std::filesystem::weakly_canonical(p, ec);
    if (!ec) p = c;
  }
  t.comando = p.lexically_normal().string();
  while (t.comando.size() > 1 && t.comando.back() == '/') t.comando.pop_back();

  // The plan id is everything after "--agendado ", spaces included: it must
  // reach the program as one argument.
  const std::string argumentos = texto(filho(exec, "Arguments"));
  // The arguments are not trimmed: blanks at the end belong to the id.
  if (!argumentos.starts_with(ARGUMENTO)) {
    return std::unexpected("the task's Arguments do not start with \"--agendado \"");
  }
  t.id = argumentos.substr(ARGUMENTO.size());
  return t;
}

// "/" becomes "-", so a real "-" has to be escaped: "a/b" gives "a-b" and "a-b" gives "a\x2db".
// UTF-8 is escaped byte by byte.
std::string escapar_unidade(std::string_view texto) {
  std::string s;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(texto[i]);
    const bool valido = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == ':' || c == '_' || c == '.';
    if (c == '/') {
      s += '-';
    } else if (!valido || (i == 0 && c == '.')) {
      s += hex(c);
    } else {
      s += static_cast<char>(c);
    }
  }
  return s;
}

std::expected<std::string, std::string> nome_unidade(std::string_view nome_tarefa) {
  if (!nome_tarefa.starts_with(PASTA_TAREFAS) || nome_tarefa.size() == PASTA_TAREFAS.size()) {
    return std::unexpected("the task name must lie in the folder \"Tavori Backup\"");
  }
  auto nome = std::string(PREFIXO_UNIDADE) + escapar_unidade(nome_tarefa.substr(PASTA_TAREFAS.size()));
  // Measured with ".service", the longer of the two suffixes, so the ".timer" name fits as well.
  // That leaves 247 bytes for the base name.
  if (nome.size() + std::string_view(".service").size() > 255) {
    return std::unexpected("the task name is too long for a systemd unit");
  }
  return nome;
}

std::string aspas_systemd(std::string_view valor, bool cifrao) {
  std::string s = "\"";
  for (unsigned char c : valor) {
    switch (c) {
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      case '%': s += "%%"; break;
      case '\n': s += "\\n"; break;
      case '\t': s += "\\t"; break;
      case '\r': s += "\\r"; break;
      case '$':
        s += cifrao ? "$$" : "$";
        break;
      default:
        // Bytes outside printable ASCII are written one escape per byte, and systemd joins them
        // again when it decodes.
        if (c < 0x20 || c >= 0x7f) {
          s += hex(c);
        } else {
          s += static_cast<char>(c);
        }
    }
  }
  return s + "\"";
}

std::string texto_servico(const Tarefa& t, const std::optional<std::string>& config) {
  std::string s = "# Tavori Backup scheduled task, written by its schtasks stand-in.\n";
  s += "[Unit]\n";
  s += "Description=" + descricao_unidade(t.descricao) + "\n";
  s += "\n[Service]\n";
  // With exec, a start succeeds only once the program has really been executed, so a missing
  // binary shows as a failed start.
  s += "Type=exec\n";
  s += "ExecStart=" + aspas_systemd(t.comando, true) + " \"--agendado\" " + aspas_systemd(t.id, true) + "\n";
  // The quotes enclose the whole assignment; an unquoted space would begin a second one.
  if (config) s += "Environment=" + aspas_systemd("TAVORI_BACKUP_CONFIG=" + *config, false) + "\n";
  if (t.limite_segundos > 0) s += "RuntimeMaxSec=" + tempo_systemd(t.limite_segundos) + "\n";
  return s;
}

std::string texto_timer(const Tarefa& t) {
  std::string s = "# Tavori Backup scheduled task, written by its schtasks stand-in.\n";
  s += "[Unit]\n";
  s += "Description=" + descricao_unidade(t.descricao) + "\n";
  s += "\n[Timer]\n";
  const auto& i = t.inicio;
  const std::string mmss = dois(i.minuto) + ":" + dois(i.segundo);
  if (t.diaria) {
    s += "OnCalendar=*-*-* " + dois(i.hora) + ":" + mmss + "\n";
    // Persistent= acts only on OnCalendar=, which is why the last branch does not write it.
    s += "Persistent=true\n";
  } else if (t.intervalo_segundos % 3600 == 0 && 86400 % t.intervalo_segundos == 0) {
    // Whole hours that divide a day: the wall-clock grid through the start
    // boundary, so runs keep their times across reboots and missed runs are
    // caught up.
    const int passo = static_cast<int>(t.intervalo_segundos / 3600);
    std::string horas;
    if (passo == 1) {
      horas = "*";
    } else {
      std::set<int> grade;
      // Starts at the earliest hour of the day on the grid: 7 with a step of 6 gives 1, 7, 13, 19.
      // A step of 24 leaves just the start hour.
      for (int h = i.hora % passo; h < 24; h += passo) grade.insert(h);
      for (int h : grade) horas += (horas.empty() ? "" : ",") + dois(h);
    }
    s += "OnCalendar=*-*-* " + horas + ":" + mmss + "\n";
    s += "Persistent=true\n";
  } else {
    // Other intervals have no calendar form: count from the timer's start
    // (now, the start boundary) and then from each run. That count starts
    // again at each login, so a computer never on for N hours at a stretch
    // would never back up: also run shortly after the user manager starts.
    s += "OnActiveSec=" + tempo_systemd(t.intervalo_segundos) + "\n";
    s += "OnUnitActiveSec=" + tempo_systemd(t.intervalo_segundos) + "\n";
    s += "OnStartupSec=" + tempo_systemd(INICIO_APOS_LOGIN) + "\n";
  }
  s += "\n[Install]\n";
  s += "WantedBy=timers.target\n";
  return s;
}

}  // namespace schtasks
