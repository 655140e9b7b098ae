// The first window start writes the default config.json.
#pragma once

#include "cofre/sistema.h"

namespace app {

// When config.json does not exist, saves the default record (formato 1, this
// computer's name, no plans). Any failure is ignored: the program runs on
// with the default record in memory. Call on the main thread at start-up.
void escrever_config_inicial(const cofre::Contexto& ctx);

}  // namespace app
