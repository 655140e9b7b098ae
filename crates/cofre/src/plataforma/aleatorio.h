// Test seam for the system random source.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace cofre::detalhe {

// Replaces the system random source until called again with an empty
// function. The function fills the whole span or returns false.
void substituir_aleatorio(std::function<bool(std::span<std::uint8_t>)> fonte);

}  // namespace cofre::detalhe
