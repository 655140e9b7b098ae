// Status queries of many paths below one folder, asked in an order where
// neighbours share folders (keys in byte order): the folders on the way are
// opened once, each relative to its parent, and kept open while the next
// paths still lie below them, so each query makes the kernel look up one
// name instead of the whole path again. At most `maximo` folders stay open;
// below that depth each is opened for one query only. No link is followed
// on the way.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cofre/sistema.h"

namespace cofre {

class PastasAbertas {
 public:
  // `base` is an open folder, owned by the caller and kept open while this
  // object lives.
  PastasAbertas(Sistema& sistema, int base, std::size_t maximo = 32);
  ~PastasAbertas();
  PastasAbertas(const PastasAbertas&) = delete;
  PastasAbertas& operator=(const PastasAbertas&) = delete;

  // fstatat of the path made of `pecas` (non-empty components, none "." or
  // ".."; the last one is the entry asked about) below `base`, following no
  // link (a folder on the way that is one fails the query). fstatat's result
  // and errno.
  int estado(std::span<const std::string_view> pecas, struct stat* st);

 private:
  struct Aberta {
    std::string nome;
    int fd;
  };
  void fechar_ate(std::size_t n);

  Sistema& sistema_;
  int base_;
  std::size_t maximo_;
  std::vector<Aberta> abertas_;  // base's folders on the way down, in order
  std::string resto_;
};

}  // namespace cofre
