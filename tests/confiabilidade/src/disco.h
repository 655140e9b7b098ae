// Full disks: a backup and a restore onto a small file system (a tmpfs with
// a size limit in a private mount namespace) with a tree larger than it,
// sweeping the free space from 0 to a few MiB.
#pragma once

#include <cstdint>
#include <vector>

#include "comum.h"

namespace confiabilidade {

Placar casos_de_disco(const std::vector<std::uint64_t>& livres, std::uint64_t semente);

}  // namespace confiabilidade
