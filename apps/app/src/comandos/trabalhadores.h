// The job runner of the long commands: each job a task on the process's
// worker threads (Sistema::executar), answering exactly once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include "cofre/sistema.h"
#include "comandos/despacho.h"

namespace app {

// The work of one long command, run once on a worker thread; what it
// holds (the single-job guard above all) is released before the answer.
using Corpo = std::move_only_function<Resposta()>;

// The long commands' jobs, each holding a worker thread until it has
// answered.
class Trabalhadores {
 public:
  explicit Trabalhadores(cofre::Sistema& sistema);
  Trabalhadores(const Trabalhadores&) = delete;
  Trabalhadores& operator=(const Trabalhadores&) = delete;
  // Waits for every job, also those an answer started meanwhile.
  ~Trabalhadores();

  // Starts `corpo` and answers its result through `responder`; an exception
  // from the body becomes a failure's text; a job that cannot be started
  // answers at once.
  void iniciar(Corpo corpo, Responder responder);

 private:
  // Shared with the jobs: the last one may still unlock it after the
  // destructor has stopped waiting.
  struct Estado {
    std::mutex m;
    std::condition_variable terminou;
    std::size_t em_curso = 0;
  };

  cofre::Sistema& sistema_;
  std::shared_ptr<Estado> estado_;
};

}  // namespace app
