// The process entry: which mode a command line asks for, and the removal and
// window modes. Everything here runs on the main thread, once per process.
#pragma once

#include "cofre/sistema.h"

#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "cofre/erro_io.h"

namespace app {

// "--agendado <id>": the headless run of one plan (id "" when the flag ends
// the line).
struct ModoAgendado {
  std::string id;
  bool operator==(const ModoAgendado&) const = default;
};
// "--desinstalar": deletes every plan's scheduled task.
struct ModoRemocao {
  bool operator==(const ModoRemocao&) const = default;
};
// No recognised flag.
struct ModoJanela {
  bool operator==(const ModoJanela&) const = default;
};
using Modo = std::variant<ModoAgendado, ModoRemocao, ModoJanela>;

// Reads the whole argument list (program path included). Flags match whole
// arguments exactly; "--agendado" wins wherever it stands and takes the
// argument after its first occurrence; every other argument is ignored.
Modo escolher_modo(std::span<const std::string> argumentos);

// The current language for this process: idioma.txt, else the system's
// language; returns the code in use.
std::string_view preparar_idioma(const cofre::Contexto& ctx);

// Removal mode: loads config.json and calls `desagendar` for every plan, in
// stored order, ignoring each result; an unreadable configuration deletes
// nothing. Touches no other file and does not set the language. Always 0.
using Desagendador = std::function<std::expected<void, cofre::ErroIo>(std::string_view id)>;
int desinstalar(const Desagendador& desagendar, const cofre::Contexto& ctx);
int desinstalar(const cofre::Contexto& ctx);

// Builds the window, working on the context it is given, and runs it until
// it closes; the error's text when the window cannot be built.
using AbrirJanela = std::function<std::expected<void, std::string>(const cofre::Contexto&)>;

// The fatal message of a window that cannot be built, and its status.
inline constexpr std::string_view MENSAGEM_SEM_JANELA = "não foi possível abrir a janela do Tavori Backup";
inline constexpr int STATUS_SEM_JANELA = 101;

// Window mode: sets the language, writes the first config.json when there is
// none, then opens the window on `ctx`. 0 once it closed; when it cannot be built, the
// fatal message and the reason on standard error, and 101.
int iniciar_janela(const AbrirJanela& abrir, const cofre::Contexto& ctx);

// Runs the mode the arguments ask for and returns the process's exit status.
int executar_entrada(std::span<const std::string> argumentos, const AbrirJanela& abrir_janela,
                     const cofre::Contexto& ctx);

}  // namespace app
