#include "plataforma/pastas_abertas.h"

#include <fcntl.h>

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
  fechar_ate(comum);
  // Links on the way are followed, as a whole-path lookup follows them. A
  // folder that cannot be opened is left to the lookup below, which then
  // fails with the error the whole path gives.
  while (abertas_.size() < pastas && abertas_.size() < maximo_) {
    const int pai = abertas_.empty() ? base_ : abertas_.back().fd;
    const std::string nome(pecas[abertas_.size()]);
    const int fd = sistema_.abrir_em(pai, nome.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) break;
    abertas_.push_back(Aberta{nome, fd});
  }
  const int pai = abertas_.empty() ? base_ : abertas_.back().fd;
  resto_.clear();
  for (std::size_t i = abertas_.size(); i < pecas.size(); ++i) {
    if (!resto_.empty()) resto_.push_back('/');
    resto_.append(pecas[i]);
  }
  return sistema_.estado_em(pai, resto_.c_str(), st, AT_SYMLINK_NOFOLLOW);
}

}  // namespace cofre
