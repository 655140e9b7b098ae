// Hostile trees: links out of a source and into the destination, a
// destination inside a source (also through a bind mount), FIFOs, sockets,
// devices, names of 255 bytes, names that are not UTF-8, names with a
// newline, 1,000 levels of folders, a file growing while read, and restore
// targets holding links or mounts into the repository.
#pragma once

#include <cstdint>

#include "comum.h"

namespace confiabilidade {

Placar casos_hostis(std::uint64_t semente);

}  // namespace confiabilidade
