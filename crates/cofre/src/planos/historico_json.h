// The journal entry's JSON form, kept out of cofre/historico.h so that the
// program's headers do not pull in nlohmann.
#pragma once

#include <nlohmann/json.hpp>

#include "cofre/historico.h"

namespace cofre {

// The entry as a JSON object with the keys in member order (also the form
// sent to the page). Texts are not checked here: dumping a value whose text
// is not valid UTF-8 throws, as nlohmann's dump does.
nlohmann::ordered_json json_execucao(const Execucao& execucao);

}  // namespace cofre
