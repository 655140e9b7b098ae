// A caller's share of the process's worker threads (Sistema::executar):
// its own queue, at most `largura` of its tasks at once, and a wait for its
// own tasks only. Several shares (a backup's copies, a restore's writes) run
// side by side in one process without waiting for each other. A thread that
// joins a share stays with it, waiting for its next task, until the share is
// destroyed; then it goes back to the system's threads.
// A task that throws (the engine's tasks do so only when memory runs out)
// still ends as a task; the first exception goes to the next esperar().
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "cofre/sistema.h"

namespace cofre {

class Equipe {
 public:
  using Tarefa = std::move_only_function<void(unsigned vaga)>;

  // `largura` of at least 1; 1 runs the tasks one after another, in order.
  Equipe(Sistema& sistema, unsigned largura);
  Equipe(const Equipe&) = delete;
  Equipe& operator=(const Equipe&) = delete;
  // Waits for every task sent; the share's threads then leave it. An
  // exception no esperar() took is dropped.
  ~Equipe();

  unsigned tamanho() const { return largura_; }
  // Queues a task; it runs with `vaga` (below tamanho()) telling which of the
  // share's places it holds, no two running tasks holding the same one.
  // `primeiro` puts it ahead of the tasks waiting. When the system has no
  // thread to give and none of the share's tasks is running, it runs here.
  void enviar(Tarefa tarefa, bool primeiro = false);
  // Returns once every task sent has run. When a task threw since the last
  // call, rethrows the first such exception here, on the waiting thread
  // (the other tasks still ran); not while another exception is being
  // thrown (a wait in a destructor then), which keeps it for a later call.
  void esperar();

 private:
  // Shared with the threads working for the share, so the last one may
  // still unlock it after the owner has stopped waiting.
  struct Estado {
    std::mutex m;
    std::condition_variable terminou;
    std::condition_variable tem_tarefa;  // for the share's idle threads
    std::deque<Tarefa> fila;         // taken from the front
    std::vector<unsigned> livres;    // places no thread works in
    unsigned ocupadas = 0;           // places a thread works in
    unsigned ociosas = 0;            // of those, waiting for a task
    unsigned em_curso = 0;           // tasks running
    bool encerrada = false;          // the share is gone: its threads leave
    std::exception_ptr falha;        // the first task's exception not yet rethrown
  };

  // Until no task is queued or running.
  void aguardar();

  // In place `vaga`: the queue's tasks until it is empty; then, when
  // `ficar` (a thread of the system), waits for more until the share ends.
  // The place is given back when it leaves.
  static void trabalhar(Estado& e, unsigned vaga, bool ficar);

  Sistema& sistema_;
  unsigned largura_;
  std::shared_ptr<Estado> estado_;
};

}  // namespace cofre
