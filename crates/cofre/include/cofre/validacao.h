// Plan validation: whether an edited plan may be stored.
#pragma once

#include <string>
#include <vector>

#include "cofre/plano.h"

namespace cofre {

// The plan's problems as translated texts (nucleo::frase, current language),
// in a fixed order; empty means valid. Looks at the plan alone, touches no
// file. Message ids: plano-sem-nome, plano-sem-origem, plano-sem-destino,
// plano-destinos-demais, plano-prazo-minimo, plano-prazo-maximo,
// plano-horario, plano-destino-dentro ($destino), plano-destino-igual.
// Paths are compared by components (POSIX rules, no resolving). Never
// fails; any thread.
std::vector<std::string> validar_plano(const Plano& plano);

}  // namespace cofre
