// The times of files as the engine keeps them: nanoseconds since 1970-01-01
// UTC in 128 bits (state, indices, the scan). Pure; any thread.
#pragma once

#include <ctime>

namespace cofre {

// Nanoseconds since 1970 of a stat time; 0 for earlier times.
__int128 nanossegundos(const struct timespec& t);

}  // namespace cofre
