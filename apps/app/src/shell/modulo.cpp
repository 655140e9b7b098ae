// The window's entry as the executable sees it: a C symbol it looks up once
// it has loaded this shared object (see modulo_memoria.h).
#include <string>

#include "cofre/sistema.h"
#include "shell/janela.h"

// Runs the window on the process's context `ctx` until it closes; null then.
// When the window cannot be built, the reason, valid until the next call.
extern "C" __attribute__((visibility("default"))) const char* tavori_abrir_janela(
    const cofre::Contexto* ctx) {
  static std::string motivo;
  auto aberta = app::shell::abrir_janela(*ctx);
  if (aberta) return nullptr;
  motivo = std::move(aberta.error());
  return motivo.c_str();
}
