/*
 * Sets up and removes the scheduled task of a plan by running schtasks. agendar builds an XML
 * definition from the plan and the current local time, writes it to a private file, has the tool
 * import it and deletes the file again; a manual plan goes to desagendar instead. Both use
 * nome_tarefa, so a task is always removed under the name it was created with. The text is put
 * together in UTF-8 and converted to UTF-16 at the very end.
 */
#include "cofre/agenda.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "cofre/nome_seguro.h"
#include "nucleo/idioma.h"
#include "plataforma/processo.h"

namespace cofre {

namespace {

// The tool: TAVORI_SCHTASKS (tests), else beside our executable, else PATH.
std::filesystem::path ferramenta(Sistema& s) {
  if (auto f = s.variavel("TAVORI_SCHTASKS"); f && !f->empty()) return *f;
  if (auto pasta = plataforma::pasta_do_executavel(); !pasta.empty()) {
    auto ao_lado = pasta / "schtasks";
    // A neighbour that may not be executed is passed over, and the bare name below leaves the
    // search to PATH.
    if (s.acessar(ao_lado.c_str(), X_OK) == 0) return ao_lado;
  }
  return "schtasks";
}

std::string dois_digitos(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02u", v % 100);
  return b;
}

std::string data(const DataHoraLocal& t) {
  char b[32];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", t.ano, t.mes, t.dia);
  return b;
}

// Builds the trigger with local times that carry no zone. A daily plan starts from today's date at
// its chosen time, even if that has already passed; an hourly one starts at the present second and
// repeats. Out-of-range values are pulled in: 25:75 becomes 23:59, and 30 hours becomes PT24H.
std::string gatilho(const Agenda& agenda, const DataHoraLocal& agora) {
  if (const auto* d = std::get_if<Agenda::Diaria>(&agenda.valor)) {
    const unsigned hora = std::min<unsigned>(d->hora, 23);
    const unsigned minuto = std::min<unsigned>(d->minuto, 59);
    return "<CalendarTrigger><StartBoundary>" + data(agora) + "T" + dois_digitos(hora) + ":" +
           dois_digitos(minuto) +
           ":00</StartBoundary><Enabled>true</Enabled><ScheduleByDay><DaysInterval>1</DaysInterval>"
           "</ScheduleByDay></CalendarTrigger>";
  }
  // The fallback for an alternative that is neither daily nor hourly. agendar sends manual plans
  // away before they get here.
  std::uint32_t horas = 1;
  if (const auto* h = std::get_if<Agenda::Horas>(&agenda.valor)) {
    horas = std::clamp<std::uint32_t>(h->horas, 1, 24);
  }
  char inicio[64];
  std::snprintf(inicio, sizeof inicio, "%sT%02d:%02d:%02d", data(agora).c_str(), agora.hora, agora.minuto,
                agora.segundo);
  return std::string("<TimeTrigger><StartBoundary>") + inicio +
         "</StartBoundary><Enabled>true</Enabled><Repetition><Interval>PT" + std::to_string(horas) +
         "H</Interval><StopAtDurationEnd>false</StopAtDurationEnd></Repetition></TimeTrigger>";
}

// UTF-8 to UTF-16LE bytes; an invalid sequence becomes U+FFFD.
void utf16le(std::string_view texto, std::string& saida) {
  const auto* s = reinterpret_cast<const uint8_t*>(texto.data());
  const auto n = static_cast<int32_t>(texto.size());
  for (int32_t i = 0; i < n;) {
    UChar32 c;
    // Advances i past the sequence and sets c to a negative value if it is ill-formed.
    U8_NEXT(s, i, n, c);
    if (c < 0) c = 0xFFFD;
    UChar u[2];
    int32_t k = 0;
    UBool erro = false;
    U16_APPEND(u, k, 2, c, erro);
    (void)erro;  // two units always fit
    // Low byte first. U+1F600 gives the units D83D DE00 and so the bytes 3D D8 00 DE.
    for (int32_t j = 0; j < k; ++j) {
      saida.push_back(static_cast<char>(u[j] & 0xFF));
      saida.push_back(static_cast<char>(u[j] >> 8));
    }
  }
}

// Decodes UTF-8 with U+FFFD for invalid sequences and trims White_Space.
std::string texto_aparado(std::string_view bytes) {
  std::string texto;
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto n = static_cast<int32_t>(bytes.size());
  // Length of texto up to its last character that isn't white space. Inner blanks are kept and
  // trailing ones cut at the end: " a b \n" is gathered as "a b \n" and then shortened to 3 bytes.
  std::size_t fim_util = 0;
  for (int32_t i = 0; i < n;) {
    const int32_t inicio = i;
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (c < 0) {
      texto += "\xEF\xBF\xBD";
    } else {
      const bool branco = u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
      if (branco && texto.empty()) continue;
      texto.append(bytes.substr(static_cast<std::size_t>(inicio), static_cast<std::size_t>(i - inicio)));
      if (branco) continue;
    }
    fim_util = texto.size();
  }
  texto.resize(fim_util);
  return texto;
}

// Calls for one plan share the definition file name; one at a time.
std::mutex trava_definicao;

}  // namespace

// A raw carriage return would reach the reader as a line feed (XML folds
// CR and CR LF into LF), so it travels as a character reference. Line feeds
// and tabs survive element content as they are; the other control
// characters have no form in XML 1.0, so a text holding one makes the
// definition unreadable and the task is refused rather than set up with
// another text.
std::string escapar_xml(std::string_view texto) {
  // Working byte by byte is enough for UTF-8, since the bytes of a multi-byte character are all
  // 0x80 or above and match none of these cases.
  std::string saida;
  saida.reserve(texto.size());
  for (char c : texto) {
    switch (c) {
      case '&': saida += "&amp;"; break;
      case '<': saida += "&lt;"; break;
      case '>': saida += "&gt;"; break;
      case '"': saida += "&quot;"; break;
      case '\r': saida += "&#13;"; break;
      default: saida.push_back(c);
    }
  }
  return saida;
}

DataHoraLocal data_hora_local(Instante instante, const Contexto& ctx) {
  return campos_locais(segundos_locais(instante, ctx.sis()));
}

// The backslash puts the task in a scheduler folder of its own. Changing this name would leave
// tasks already set up out of desagendar's reach.
std::string nome_tarefa(std::string_view id) { return "Tavori Backup\\" + nome_seguro(id); }

std::string definicao_tarefa(const std::filesystem::path& executavel, const Plano& plano,
                             const DataHoraLocal& agora) {
  // Escaped after the plan's name has been put into the phrase, so markup characters in either are
  // covered.
  const std::string descricao = escapar_xml(nucleo::frase("agenda-descricao", {{"plano", plano.nome}}));
  std::string texto;
  texto += "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n";
  texto += "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n";
  texto += "  <RegistrationInfo>\n";
  texto += "    <Author>Tavori Backup</Author>\n";
  texto += "    <Description>" + descricao + "</Description>\n";
  texto += "  </RegistrationInfo>\n";
  texto += "  <Triggers>" + gatilho(plano.agenda, agora) + "</Triggers>\n";
  texto += "  <Principals>\n";
  texto += "    <Principal id=\"Author\">\n";
  // The task runs only while the user is logged on, so no password has to be stored with it.
  texto += "      <LogonType>InteractiveToken</LogonType>\n";
  texto += "      <RunLevel>LeastPrivilege</RunLevel>\n";
  texto += "    </Principal>\n";
  texto += "  </Principals>\n";
  texto += "  <Settings>\n";
  // A trigger that fires while the previous run is still going is dropped.
  texto += "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n";
  texto += "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n";
  texto += "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n";
  // A start that was missed, for example because the machine was off, is made up for later.
  texto += "    <StartWhenAvailable>true</StartWhenAvailable>\n";
  texto += "    <RunOnlyIfNetworkAvailable>false</RunOnlyIfNetworkAvailable>\n";
  texto +=
      "    <IdleSettings><StopOnIdleEnd>false</StopOnIdleEnd><RestartOnIdle>false</RestartOnIdle>"
      "</IdleSettings>\n";
  texto += "    <AllowStartOnDemand>true</AllowStartOnDemand>\n";
  texto += "    <Enabled>true</Enabled>\n";
  texto += "    <Hidden>false</Hidden>\n";
  texto += "    <RunOnlyIfIdle>false</RunOnlyIfIdle>\n";
  texto += "    <WakeToRun>false</WakeToRun>\n";
  // The scheduler stops a run that takes longer than 12 hours.
  texto += "    <ExecutionTimeLimit>PT12H</ExecutionTimeLimit>\n";
  texto += "    <Priority>7</Priority>\n";
  texto += "  </Settings>\n";
  texto += "  <Actions Context=\"Author\">\n";
  texto += "    <Exec>\n";
  // The literal quotes keep a path with spaces together as one command.
  texto += "      <Command>\"" + escapar_xml(executavel.string()) + "\"</Command>\n";
  texto += "      <Arguments>--agendado " + escapar_xml(plano.id) + "</Arguments>\n";
  texto += "    </Exec>\n";
  texto += "  </Actions>\n";
  texto += "</Task>\n";

  // Every line feed, also one inside an inserted value, becomes CR LF.
  std::string crlf;
  crlf.reserve(texto.size() + 64);
  for (char c : texto) {
    // Inserted values had their own carriage returns turned into references by escapar_xml, so a
    // line feed here never follows a raw one.
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }

  // The byte order mark for little-endian UTF-16, matching the encoding declared in the XML
  // header.
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + crlf.size() * 2);
  utf16le(crlf, bytes);
  return bytes;
}

std::expected<void, ErroIo> agendar(const std::filesystem::path& executavel, const Plano& plano,
                                    const Contexto& ctx) {
  Sistema& s = ctx.sis();
  // A plan switched to manual thereby loses the task it had before.
  if (std::holds_alternative<Agenda::Manual>(plano.agenda.valor)) return desagendar(plano.id, ctx);

  const std::string bytes = definicao_tarefa(executavel, plano, data_hora_local(s.agora(), ctx));

  // Held until the function returns, so another thread can't replace the definition between its
  // writing and the tool's reading. It is one mutex for all plans and covers this process only.
  std::lock_guard trava(trava_definicao);
  auto pasta = plataforma::pasta_privada(s);
  if (!pasta) return std::unexpected(pasta.error());
  const auto arquivo = *pasta / ("tavori-backup-" + nome_seguro(plano.id) + ".xml");
  if (auto gravou = plataforma::gravar_arquivo_privado(arquivo, bytes, s); !gravou) {
    return std::unexpected(gravou.error());
  }

  // /F overwrites a task of the same name, so scheduling a plan again replaces its old times.
  auto r = plataforma::executar(ferramenta(s),
                                {"/Create", "/F", "/TN", nome_tarefa(plano.id), "/XML", arquivo.string()});
  if (!r) return std::unexpected(r.error());
  // The tool has finished by now, so the definition is no longer needed whether it was accepted or
  // refused.
  s.apagar(arquivo.c_str());

  // The tool did run but turned the task down; its error output goes into the message.
  if (r->codigo_saida != 0) {
    return std::unexpected(
        ErroIo::da_frase(TipoErroIo::Outro, "agenda-recusou", texto_aparado(r->erro)));
  }
  return {};
}

// Only a failure to run the tool is an error. The exit code is ignored, so removing a task that
// doesn't exist succeeds. /F suppresses the tool's confirmation question.
std::expected<void, ErroIo> desagendar(std::string_view id, const Contexto& ctx) {
  auto r = plataforma::executar(ferramenta(ctx.sis()), {"/Delete", "/F", "/TN", nome_tarefa(id)});
  if (!r) return std::unexpected(r.error());
  return {};
}

}  // namespace cofre
