#include "plataforma/pastas_abertas.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

namespace cofre {

PastasAbertas::PastasAbertas(Sistema& sistema, int base, std::size_t maximo)
    : sistema_(sistema), base_(base), maximo_(maximo) {}

PastasAbertas::~PastasAbertas() { fechar_ate(0); }

void PastasAbertas::fechar_ate(std::size_t n) {
  while (abertas_.size() > n) {
    sistema_.fechar(abertas_.back().fd);
    abertas_.pop_back();
  }
}

int PastasAbertas::estado(std::span<const std::string_view> pecas, struct stat* st) {
  if (pecas.empty()) {
    errno = ENOENT;
    return -1;
  }
  const std::size_t pastas = pecas.size() - 1;
  std::size_t comum = 0;
  while (comum < abertas_.size() && comum < pastas && abertas_[comum].nome == pecas[comum])
    ++comum;
  // Deeper than the bound, two more are open at a time on the way down.
  const std::size_t limite = pastas > maximo_ && maximo_ > 2 ? maximo_ - 2 : maximo_;
  fechar_ate(std::min(comum, limite));
  // No link on the way is followed: a folder that is a link fails to open,
  // and so does the query, with that error.
  constexpr int PASTA = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  while (abertas_.size() < pastas && abertas_.size() < limite) {
    const int pai = abertas_.empty() ? base_ : abertas_.back().fd;
    const std::string nome(pecas[abertas_.size()]);
    const int fd = sistema_.abrir_em(pai, nome.c_str(), PASTA);
    if (fd < 0) return -1;
    abertas_.push_back(Aberta{nome, fd});
  }
  // Below the deepest folder kept open, the rest are opened one at a time
  // and let go.
  int pai = abertas_.empty() ? base_ : abertas_.back().fd;
  int propria = -1;
  for (std::size_t i = abertas_.size(); i < pastas; ++i) {
    resto_.assign(pecas[i]);
    const int fd = sistema_.abrir_em(pai, resto_.c_str(), PASTA);
    const int erro = errno;
    if (propria >= 0) sistema_.fechar(propria);
    if (fd < 0) {
      errno = erro;
      return -1;
    }
    pai = propria = fd;
  }
  resto_.assign(pecas.back());
  const int r = sistema_.estado_em(pai, resto_.c_str(), st, AT_SYMLINK_NOFOLLOW);
  if (propria >= 0) {
    const int erro = errno;
    sistema_.fechar(propria);
    errno = erro;
  }
  return r;
}

}  // namespace cofre
