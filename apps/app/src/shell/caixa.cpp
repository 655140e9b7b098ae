#include "shell/caixa.h"

#include <glib.h>

namespace app::shell {

void Caixa::postar(std::function<void()> f) {
  std::lock_guard trava(mutex_);
  itens_.push_back(std::move(f));
  if (!agendado_) {
    agendado_ = true;
    // Always through the loop, never run in place: a worker must not
    // become the loop's owner by accident.
    g_idle_add_full(G_PRIORITY_DEFAULT, &Caixa::drenar, this, nullptr);
  }
}

int Caixa::drenar(void* p) {
  auto* c = static_cast<Caixa*>(p);
  for (;;) {
    std::function<void()> f;
    {
      std::lock_guard trava(c->mutex_);
      if (c->itens_.empty()) {
        c->agendado_ = false;
        break;
      }
      f = std::move(c->itens_.front());
      c->itens_.pop_front();
    }
    f();
  }
  c->depois_();
  return G_SOURCE_REMOVE;
}

}  // namespace app::shell
