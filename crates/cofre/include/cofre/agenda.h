// Scheduled tasks: one task per plan whose schedule is not manual, which
// starts the program with "--agendado <plan id>". Driven only through the
// `schtasks` tool (here our stand-in, tools/schtasks, which keeps a systemd
// user timer) with a task definition file.
//
// The tool is the one named by TAVORI_SCHTASKS when set (tests), else
// "schtasks" beside the running executable, else "schtasks" on PATH.
// All calls are synchronous: they block until the tool has ended. Any thread.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "cofre/erro_io.h"
#include "cofre/hora.h"
#include "cofre/plano.h"
#include "cofre/sistema.h"

namespace cofre {

// "&", "<", ">" and the quotation mark as entities (in that order), and a
// carriage return as "&#13;"; the apostrophe stays.
std::string escapar_xml(std::string_view texto);

// The local date and time of an instant, in the context's time zone.
DataHoraLocal data_hora_local(Instante instante, const Contexto& ctx);

// "Tavori Backup\" followed by nome_seguro(id).
std::string nome_tarefa(std::string_view id);

// The definition file's bytes for a plan with a daily or interval schedule
// (byte-order mark, UTF-16LE, CR LF line ends), its trigger dated by `agora`.
// A manual plan gets the interval form of 1 hour; agendar never asks for it.
std::string definicao_tarefa(const std::filesystem::path& executavel, const Plano& plano,
                             const DataHoraLocal& agora);

// Creates or replaces the plan's task (a manual plan: desagendar(plano.id)).
// Fails with the write's or the tool start's I/O error unchanged, or with
// kind Outro and frase("agenda-recusou", {erro: tool's trimmed stderr}) when
// the tool ends non-zero. The definition file is written in a folder only
// this user can enter and is deleted once the tool has run.
std::expected<void, ErroIo> agendar(const std::filesystem::path& executavel, const Plano& plano,
                                    const Contexto& ctx);

// Deletes the plan's task; succeeds whatever the tool's exit code (a task
// that does not exist is fine). Fails only when the tool cannot be started.
std::expected<void, ErroIo> desagendar(std::string_view id, const Contexto& ctx);

}  // namespace cofre
