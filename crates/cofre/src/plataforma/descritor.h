// Owns one file descriptor and closes it on every path out.
#pragma once

#include <unistd.h>

namespace cofre {

class Descritor {
 public:
  Descritor() = default;
  explicit Descritor(int fd) : fd_(fd) {}
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  ~Descritor() { fechar(); }

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Gives the descriptor away; this object no longer closes it.
  int soltar() {
    const int f = fd_;
    fd_ = -1;
    return f;
  }
  // Closes now; close(2)'s result, 0 when nothing was open.
  int fechar() { return fd_ < 0 ? 0 : ::close(soltar()); }

 private:
  int fd_ = -1;
};

}  // namespace cofre
