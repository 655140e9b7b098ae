#include "util/equipe.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace cofre {

Equipe::Equipe(Sistema& sistema, unsigned largura)
    : sistema_(sistema), largura_(std::max(largura, 1u)), estado_(std::make_shared<Estado>()) {
  // Taken from the back: place 0 first.
  for (unsigned v = largura_; v-- > 0;) estado_->livres.push_back(v);
}

Equipe::~Equipe() {
  aguardar();
  Estado& e = *estado_;
  std::lock_guard trava(e.m);
  e.encerrada = true;
  e.tem_tarefa.notify_all();
}

void Equipe::enviar(Tarefa tarefa, bool primeiro) {
  Estado& e = *estado_;
  unsigned vaga;
  {
    std::lock_guard trava(e.m);
    if (primeiro)
      e.fila.push_front(std::move(tarefa));
    else
      e.fila.push_back(std::move(tarefa));
    // A thread of the share waiting for work takes it: no new thread asked
    // of the system for each burst of tasks.
    if (e.ociosas >= e.fila.size()) {
      e.tem_tarefa.notify_one();
      return;
    }
    // A thread already working for the share takes it in turn.
    if (e.livres.empty()) return;
    vaga = e.livres.back();
    e.livres.pop_back();
    ++e.ocupadas;
  }
  if (sistema_.executar([estado = estado_, vaga] { trabalhar(*estado, vaga, true); })) return;
  bool sozinha;
  {
    std::lock_guard trava(e.m);
    sozinha = e.ocupadas == 1;
    if (!sozinha) {
      // The threads still working take the queue.
      --e.ocupadas;
      e.livres.push_back(vaga);
      return;
    }
  }
  // No thread to be had and none working: the queue runs here.
  trabalhar(e, vaga, false);
}

void Equipe::trabalhar(Estado& e, unsigned vaga, bool ficar) {
  std::unique_lock trava(e.m);
  for (;;) {
    while (!e.fila.empty()) {
      Tarefa t = std::move(e.fila.front());
      e.fila.pop_front();
      ++e.em_curso;
      trava.unlock();
      // Out of the thread's loop an exception would end the process (or,
      // run here, leave the task counted as running for ever).
      std::exception_ptr falha;
      try {
        t(vaga);
      } catch (...) {
        falha = std::current_exception();
      }
      t = nullptr;
      trava.lock();
      if (falha && !e.falha) e.falha = std::move(falha);
      if (--e.em_curso == 0 && e.fila.empty()) e.terminou.notify_all();
    }
    if (!ficar || e.encerrada) break;
    // The place stays with this thread until the share ends: the share's
    // next tasks find it waiting, with whatever it keeps per thread (the
    // stored-copy readers' buffers) still at hand.
    ++e.ociosas;
    e.tem_tarefa.wait(trava, [&] { return !e.fila.empty() || e.encerrada; });
    --e.ociosas;
  }
  e.livres.push_back(vaga);
  --e.ocupadas;
}

void Equipe::aguardar() {
  Estado& e = *estado_;
  std::unique_lock trava(e.m);
  e.terminou.wait(trava, [&] { return e.em_curso == 0 && e.fila.empty(); });
}

void Equipe::esperar() {
  aguardar();
  // Called from a destructor while another exception goes up, a second one
  // would end the process: the task's waits for a later call.
  if (std::uncaught_exceptions() > 0) return;
  std::exception_ptr falha;
  {
    std::lock_guard trava(estado_->m);
    falha = std::exchange(estado_->falha, nullptr);
  }
  if (falha) std::rethrow_exception(falha);
}

}  // namespace cofre
