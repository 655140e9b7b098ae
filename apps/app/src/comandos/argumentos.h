// Reading command arguments from the argument text as the page sent it: the
// engine's reader reads the text once into a tree, and each argument is then
// read by its key, with the invalid-argument text on any fault:
//   "invalid args `<key>` for command `<command>`: <reader's text>".
// Of a key the argument object repeats the later value counts; a field
// repeated inside the restore request is refused.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cofre/json.h"
#include "cofre/json_valor.h"
#include "cofre/plano.h"
#include "cofre/restauro.h"

namespace app {

// The arguments of one call, read from their text. Move-only: the noted
// repetitions refer to the tree's objects.
struct Argumentos {
  Argumentos() = default;
  Argumentos(Argumentos&&) = default;
  Argumentos& operator=(Argumentos&&) = default;
  Argumentos(const Argumentos&) = delete;
  Argumentos& operator=(const Argumentos&) = delete;

  nlohmann::json valor = nlohmann::json::object();
  cofre::json::Repeticoes repeticoes;
};

// The argument text of `comando`: a JSON object; an empty text or null is an
// empty object. Anything else fails with the text for arguments that are
// not an object.
std::expected<Argumentos, std::string> ler_argumentos(std::string_view texto,
                                                      std::string_view comando);

// A required text.
std::expected<std::string, std::string> arg_texto(const Argumentos& args,
                                                  std::string_view chave,
                                                  std::string_view comando);
// A text, or none when the key is missing or null.
std::expected<std::optional<std::string>, std::string> arg_texto_opcional(
    const Argumentos& args, std::string_view chave, std::string_view comando);
// A required unsigned 64-bit index (negative: invalid value; fractional or
// another type: invalid type).
std::expected<std::uint64_t, std::string> arg_indice(const Argumentos& args,
                                                     std::string_view chave,
                                                     std::string_view comando);
// The restore request `pedido` of `restaurar`: an object by key (unknown keys
// ignored) or an array of its six values in order; `para` may be missing or
// null.
std::expected<cofre::Pedido, std::string> arg_pedido(const Argumentos& args);
// `plano` of `comando` (ler_argumento_plano). For `salvar_plano` an id with
// a control character is refused too: it goes into a scheduled task.
std::expected<cofre::Plano, std::string> arg_plano(const Argumentos& args,
                                                   std::string_view comando);

// The shell's invalid-argument text for `chave` of `comando`.
std::string erro_argumento(std::string_view chave, std::string_view comando,
                           std::string_view mensagem);

}  // namespace app
