// The task definition as the stand-in understands it, and the systemd user
// units written for it.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace schtasks {

struct Inicio {
  int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;
};

struct Tarefa {
  std::string descricao;
  bool diaria = false;          // CalendarTrigger by day; else TimeTrigger with repetition
  Inicio inicio;                // StartBoundary
  long intervalo_segundos = 0;  // repetition of the time trigger
  long limite_segundos = 0;     // ExecutionTimeLimit; 0 means none
  std::string comando;          // executable path, quotes removed
  std::string id;               // what follows "--agendado " in the arguments
};

// Reads the definition file's bytes (UTF-16 with byte-order mark, or any
// encoding libxml2 detects). Fails with a one-line English message.
std::expected<Tarefa, std::string> ler_definicao(std::string_view bytes);

// "tavori-backup-" + the part after "Tavori Backup\" escaped as
// systemd-escape does; fails for a name outside that folder or too long.
std::expected<std::string, std::string> nome_unidade(std::string_view nome_tarefa);

// systemd-escape of one text (not a path).
std::string escapar_unidade(std::string_view texto);

// A value in double quotes by systemd's rules: C-style escapes, "%" as
// "%%", and "$" as "$$" when `cifrao` (command lines expand variables).
std::string aspas_systemd(std::string_view valor, bool cifrao);

// The unit texts. `config` is TAVORI_BACKUP_CONFIG of the caller, if set.
std::string texto_servico(const Tarefa& tarefa, const std::optional<std::string>& config);
std::string texto_timer(const Tarefa& tarefa);

}  // namespace schtasks
