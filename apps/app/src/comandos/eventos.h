// The page events of a long job: `progresso` (where a backup stands),
// `diario` (each journal line) and `restauro` (where a restore stands). The
// frequent ones are throttled to one per 100 ms on the monotonic clock; the
// senders run synchronously on the job's thread and ignore delivery.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "cofre/diario.h"
#include "cofre/restauro.h"
#include "cofre/sistema.h"
#include "comandos/despacho.h"

namespace app {

using InstanteMonotonico = std::chrono::steady_clock::time_point;

// The reference instant of one throttled sender: the last event it sent,
// on the monotonic clock of `sistema` (which must outlive it). Belongs to
// one job's thread.
class Limitador {
 public:
  explicit Limitador(cofre::Sistema& sistema);
  // Whether an update may be dropped now: less than 100 whole milliseconds
  // since the reference (a clock reading earlier than it counts as 0).
  bool dispensavel() const;
  // The update is sent: the reference becomes now, read after the decision.
  void marcar();

 private:
  cofre::Sistema& sistema_;
  InstanteMonotonico ultimo_;
};

// A journal with no lines whose listener sends each line as `diario`.
cofre::Diario criar_relator(SaidaEventos& saida);

// The progress callback of a plan's backup run: sends `progresso` for plan
// `plano`, dropping a Copiando that comes within 100 ms of the last event
// sent (the reference starts now), unless it has feitos == total; Lendo and
// Limpando always go.
cofre::OuvinteProgresso emitir_progresso(SaidaEventos& saida, std::string plano,
                                         cofre::Sistema& sistema);

// The progress callback of a restore: sends `restauro`, dropping an update
// within 100 ms of the last one sent (the reference starts now) unless
// `feitos` equals `total`, so the final count always arrives.
cofre::OuvinteRestauro emitir_restauro(SaidaEventos& saida, cofre::Sistema& sistema);

}  // namespace app
