// Injected faults through the engine's file-system seam: ENOSPC, EIO on read
// and on write, short writes, a failing syncfs, a corrupted read-back, a
// source that vanishes or changes between calls, a destination that
// disappears mid-run. Each must give its own problem or error, never blame
// what did not happen, and leave every earlier date restorable.
#pragma once

#include <cstdint>

#include "comum.h"

namespace confiabilidade {

Placar falhas_injetadas(std::uint64_t semente);

}  // namespace confiabilidade
