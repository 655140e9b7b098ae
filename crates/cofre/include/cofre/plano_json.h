// The JSON form of plans: one writer (compact for command answers, pretty
// inside config.json) and two readers with the same record rules: the
// configuration-file reader (texts with " at line L column C") and the
// command-argument reader (over the tree read from the command's argument
// text, where a repeated key keeps its later value; texts without position,
// wrapped in the invalid-argument text).
//
// Synchronous, stateless; any thread.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cofre/erro.h"
#include "cofre/erro_io.h"
#include "cofre/json.h"
#include "cofre/json_valor.h"
#include "cofre/plano.h"

namespace cofre {

// ---- writing

// "disco", "rede", "nuvem".
std::string_view nome_do_tipo(TipoDestino tipo);

// Writes the plan object with all ten keys in declared order. Fails only
// when a path is not valid UTF-8 ("path contains invalid UTF-8
// characters"); writing stops there.
std::expected<void, ErroIo> serializar_plano(const Plano& plano, json::Escritor& escritor);
// The member "tipo" with the kind's word, in the object being written.
void escrever_tipo_destino(json::Escritor& escritor, TipoDestino tipo);
// The member "caminho" with the path's text; fails like serializar_plano.
std::expected<void, ErroIo> escrever_caminho(json::Escritor& escritor, std::string_view caminho);

// ---- reading config.json (the reader stands at the value of "planos")

json::Resultado<std::vector<Plano>> ler_plano(json::Leitor& leitor);
json::Resultado<std::vector<Destino>> ler_destinos(json::Leitor& leitor);
json::Resultado<Agenda> ler_agenda(json::Leitor& leitor);
json::Resultado<TipoDestino> ler_tipo_destino(json::Leitor& leitor);
// The variant a tag names; the leitor stands at the tag's value.
enum class TagAgenda { Manual, Horas, Diaria };
json::Resultado<TagAgenda> ler_tag_agenda(json::Leitor& leitor);

// ---- reading a command argument

// The member "plano" of the argument object of command `comando`
// ("salvar_plano", "validar"). Fails with ArgumentoInvalido for "plano",
// the reader's text as its detail.
std::expected<Plano, ErroCofre> ler_argumento_plano(std::string_view comando,
                                                      const nlohmann::json& argumentos);
json::Resultado<std::vector<Destino>> ler_destino_ipc(json::LeitorValor& leitor);
json::Resultado<TipoDestino> ler_tipo_destino_ipc(json::LeitorValor& leitor);
// A variant name and, for the object form, the value after it.
json::Resultado<TipoDestino> nome_tipo_destino(std::string_view nome,
                                               const nlohmann::json* valor);
json::Resultado<Agenda> ler_agenda_ipc(json::LeitorValor& leitor);
// One plan from a parsed value (the reader without the shell's wrapping).
json::Resultado<Plano> ler_plano_valor(json::LeitorValor& leitor);

}  // namespace cofre
