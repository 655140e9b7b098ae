// The job runner of the long commands: each job on a worker thread of its
// own, answering exactly once.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "comandos/despacho.h"

namespace app {

// The work of one long command, run once on a worker thread; what it
// holds (the single-job guard above all) is released before the answer.
using Corpo = std::move_only_function<Resposta()>;

// The worker threads of long commands: one per job, joined when it has
// answered (at the next start) or when the runner goes.
class Trabalhadores {
 public:
  Trabalhadores() = default;
  Trabalhadores(const Trabalhadores&) = delete;
  Trabalhadores& operator=(const Trabalhadores&) = delete;
  // Joins every job, also those an answer started meanwhile.
  ~Trabalhadores();

  // Starts `corpo` and answers its result through `responder`; an exception
  // from the body becomes a failure's text; a thread that cannot be started
  // answers at once.
  void iniciar(Corpo corpo, Responder responder);

 private:
  struct Fio {
    std::thread fio;
    std::shared_ptr<std::atomic<bool>> feito;
  };

  // Joins the threads that have answered.
  void colher();

  std::mutex m_;
  std::list<Fio> fios_;
};

}  // namespace app
