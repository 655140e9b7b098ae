// Loading a shared object whose bytes the executable carries, so that the
// libraries it needs are loaded only by the mode that uses them.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

namespace app {

// Writes `bytes` to an anonymous memory file, loads it (every symbol bound
// now, none of its own made visible to later loads) and returns the address
// of `simbolo`; the loader's reason otherwise. The object stays loaded until
// the process ends.
std::expected<void*, std::string> carregar_da_memoria(std::span<const std::byte> bytes, const char* simbolo);

}  // namespace app
