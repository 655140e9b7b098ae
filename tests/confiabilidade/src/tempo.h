// Time: runs across the end and the start of daylight-saving time, a change
// of time zone and a clock set back, with retention; every date restorable.
#pragma once

#include <cstdint>

#include "comum.h"

namespace confiabilidade {

Placar casos_de_tempo(std::uint64_t semente);

}  // namespace confiabilidade
