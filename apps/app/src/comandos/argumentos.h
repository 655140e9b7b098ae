// Reading command arguments from the argument object the shell parsed: each
// by its key, with the shell's invalid-argument text on any fault:
//   "invalid args `<key>` for command `<command>`: <reader's text>".
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cofre/plano.h"
#include "cofre/restauro.h"

namespace app {

// A required text.
std::expected<std::string, std::string> arg_texto(const nlohmann::json& args,
                                                  std::string_view chave,
                                                  std::string_view comando);
// A text, or none when the key is missing or null.
std::expected<std::optional<std::string>, std::string> arg_texto_opcional(
    const nlohmann::json& args, std::string_view chave, std::string_view comando);
// A required unsigned 64-bit index (negative: invalid value; fractional or
// another type: invalid type).
std::expected<std::uint64_t, std::string> arg_indice(const nlohmann::json& args,
                                                     std::string_view chave,
                                                     std::string_view comando);
// The restore request `pedido` of `restaurar`: an object by key (unknown keys
// ignored) or an array of its six values in order; `para` may be missing or
// null.
std::expected<cofre::Pedido, std::string> arg_pedido(const nlohmann::json& args);
// `plano` of `comando` (ler_argumento_plano). For `salvar_plano` an id with
// a control character is refused too: it goes into a scheduled task.
std::expected<cofre::Plano, std::string> arg_plano(const nlohmann::json& args,
                                                   std::string_view comando);

// The shell's invalid-argument text for `chave` of `comando`.
std::string erro_argumento(std::string_view chave, std::string_view comando,
                           std::string_view mensagem);

}  // namespace app
