#include "util/equipe.h"

#include <algorithm>
#include <utility>

namespace cofre {

Equipe::Equipe(Sistema& sistema, unsigned largura)
    : sistema_(sistema), largura_(std::max(largura, 1u)), estado_(std::make_shared<Estado>()) {
  // Taken from the back: place 0 first.
  for (unsigned v = largura_; v-- > 0;) estado_->livres.push_back(v);
}

Equipe::~Equipe() { esperar(); }

void Equipe::enviar(Tarefa tarefa, bool primeiro) {
  Estado& e = *estado_;
  unsigned vaga;
  {
    std::lock_guard trava(e.m);
    if (primeiro)
      e.fila.push_front(std::move(tarefa));
    else
      e.fila.push_back(std::move(tarefa));
    // A thread already working for the share takes it in turn.
    if (e.livres.empty()) return;
    vaga = e.livres.back();
    e.livres.pop_back();
    ++e.ocupadas;
  }
  if (sistema_.executar([estado = estado_, vaga] { trabalhar(*estado, vaga); })) return;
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
  trabalhar(e, vaga);
}

void Equipe::trabalhar(Estado& e, unsigned vaga) {
  std::unique_lock trava(e.m);
  while (!e.fila.empty()) {
    Tarefa t = std::move(e.fila.front());
    e.fila.pop_front();
    trava.unlock();
    t(vaga);
    t = nullptr;
    trava.lock();
  }
  e.livres.push_back(vaga);
  if (--e.ocupadas == 0) e.terminou.notify_all();
}

void Equipe::esperar() {
  Estado& e = *estado_;
  std::unique_lock trava(e.m);
  e.terminou.wait(trava, [&] { return e.ocupadas == 0 && e.fila.empty(); });
}

}  // namespace cofre
