// Owns one file descriptor and closes it on every path out, through the
// Sistema that opened it.
// Movable; never copied.
#pragma once

#include <utility>

#include "cofre/sistema.h"

namespace cofre {

class Descritor {
 public:
  Descritor() = default;
  Descritor(Sistema& sistema, int fd) : sistema_(&sistema), fd_(fd) {}
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  Descritor(Descritor&& outro) noexcept
      : sistema_(outro.sistema_), fd_(std::exchange(outro.fd_, -1)) {}
  Descritor& operator=(Descritor&& outro) noexcept {
    if (this != &outro) {
      fechar();
      sistema_ = outro.sistema_;
      fd_ = std::exchange(outro.fd_, -1);
    }
    return *this;
  }
  ~Descritor() { fechar(); }

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Gives the descriptor away; this object no longer closes it.
  int soltar() { return std::exchange(fd_, -1); }
  // Closes now; close(2)'s result, 0 when nothing was open.
  int fechar() {
    if (fd_ < 0) return 0;
    const int f = soltar();
    return sistema_->fechar(f);
  }

 private:
  Sistema* sistema_ = nullptr;  // set whenever fd_ is
  int fd_ = -1;
};

}  // namespace cofre
