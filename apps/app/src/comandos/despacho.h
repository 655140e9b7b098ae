// The page's commands: one dispatcher that knows nothing of the window. The
// shell hands it each call (name, argument text, a way to answer once) and
// gives it somewhere to send events; everything below runs without GTK.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cofre/sistema.h"

namespace app {

// The one answer of a call: a compact JSON text on success, or the error text
// the page shows unchanged.
struct Resposta {
  bool ok = false;
  std::string texto;
};

// Called exactly once per handled call: on the calling thread for a short
// command, on a worker thread for a long one.
using Responder = std::function<void(Resposta)>;

// Where events leave: the name ("progresso", "diario", "restauro") and the
// compact JSON payload. Called from worker threads; the shell moves them to
// its own thread before they touch the page.
class SaidaEventos {
 public:
  virtual ~SaidaEventos() = default;
  virtual void emitir(std::string_view nome, std::string payload) = 0;
};

class Despachante {
 public:
  virtual ~Despachante() = default;
  // False, with nothing answered, when no command has that exact name.
  // Otherwise a short command has answered before this returns, or a long
  // one's work has started on a worker thread and will answer from there.
  // `args` is the argument object's JSON text as the page sent it (empty or
  // "null": no arguments); it is read once, by the command.
  virtual bool despachar_comando(std::string_view nome, std::string_view args,
                                 Responder responder) = 0;
};

// What the commands take from outside besides the files.
struct OpcoesDespacho {
  explicit OpcoesDespacho(cofre::Contexto ctx) : contexto(ctx) {}

  // The system the engine and the commands work on (files, clocks, threads),
  // handed to the engine by every command.
  cofre::Contexto contexto;
  // The program that scheduled tasks start; empty: the running executable.
  std::filesystem::path executavel;
  // How long a folder query may take before it counts as absent.
  std::chrono::milliseconds limite_consulta{2000};
};

// The dispatcher, sending its events to `eventos`, which must outlive it.
// Destroying it asks a running backup or restore to stop and waits until
// every long command has answered.
std::unique_ptr<Despachante> criar_despachante(SaidaEventos& eventos, OpcoesDespacho opcoes);

}  // namespace app
