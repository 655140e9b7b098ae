// The JSON form of InfoCripto: the member `cripto` of tavori-backup.json and
// `info` of a remembered-key file. Seven members in declared order; the
// reader takes the object form (any order, unknown keys skipped, repeats and
// absences refused) or the array form (exactly seven values).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "cofre/cripto.h"
#include "cofre/json.h"

namespace cofre {

// Writes the object at the writer's current position.
void escrever_info_cripto(json::Escritor& escritor, const InfoCripto& info);

// null gives none; an object or array gives the record; anything else fails
// with the reader's text naming "struct InfoCripto".
json::Resultado<std::optional<InfoCripto>> ler_info_cripto(json::Leitor& leitor);

// The field number (0 to 6, declaration order) of a member key, compared
// exactly; none for any other key.
std::optional<std::size_t> campo_info_cripto(std::string_view chave);

}  // namespace cofre
