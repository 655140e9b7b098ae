/*
 * Reads a command's JSON argument text into a tree and takes typed values out of it by key.
 * ler_argumentos comes first and its result is handed to the arg_ functions, where the text, index
 * and request readers look their key up through valor and let the engine's LeitorValor check the
 * type. Faults found here in a single argument are worded by erro_argumento, so the page gets the
 * same form of message whichever reader found them.
 */
#include "comandos/argumentos.h"

#include <algorithm>

#include "cofre/erro.h"
#include "cofre/json.h"
#include "cofre/plano_json.h"

namespace app {

namespace {

using cofre::json::LeitorValor;

// The value of `chave`, or the text for a missing key.
std::expected<const nlohmann::json*, std::string> valor(const Argumentos& args,
                                                        std::string_view chave,
                                                        std::string_view comando) {
  if (args.valor.is_object()) {
    auto it = args.valor.find(std::string(chave));
    // Points into the argument tree, so the result must not outlive args.
    if (it != args.valor.end()) return &*it;
  }
  // For key id of command testar the inner message reads "command testar missing required key id".
  return std::unexpected(erro_argumento(
      chave, comando,
      "command " + std::string(comando) + " missing required key " + std::string(chave)));
}

}  // namespace

std::expected<Argumentos, std::string> ler_argumentos(std::string_view texto,
                                                      std::string_view comando) {
  Argumentos args;
  // Blank text never reaches the parser, which would reject it; the default empty object is
  // returned instead.
  if (texto.find_first_not_of(" \t\n\r") == std::string_view::npos) return args;
  auto v = cofre::json::ler_texto_valor(texto, args.repeticoes);
  if (!v || !(v->is_object() || v->is_null()))
    return std::unexpected("os argumentos do comando " + std::string(comando) +
                           " não são um objeto");
  // A null is accepted but not stored, so valor stays an empty object. The tree is moved, not
  // copied, because the noted repetitions refer to its objects.
  if (v->is_object()) args.valor = std::move(*v);
  return args;
}

std::string erro_argumento(std::string_view chave, std::string_view comando,
                           std::string_view mensagem) {
  return cofre::mostrar_erro(cofre::ErroCofre::ArgumentoInvalido{
      std::string(chave), std::string(comando), std::string(mensagem)});
}

std::expected<std::string, std::string> arg_texto(const Argumentos& args,
                                                  std::string_view chave,
                                                  std::string_view comando) {
  auto v = valor(args, chave, comando);
  if (!v) return std::unexpected(v.error());
  std::string r;
  LeitorValor l(**v);
  if (auto ok = l.ler_texto(r); !ok) {
    return std::unexpected(erro_argumento(chave, comando, ok.error().mensagem));
  }
  return r;
}

std::expected<std::optional<std::string>, std::string> arg_texto_opcional(
    const Argumentos& args, std::string_view chave, std::string_view comando) {
  auto v = valor(args, chave, comando);
  // The missing-key error is dropped here on purpose of the optional argument; a value that is
  // present with the wrong type still fails below.
  if (!v || (*v)->is_null()) return std::optional<std::string>();
  auto t = arg_texto(args, chave, comando);
  if (!t) return std::unexpected(t.error());
  return std::optional<std::string>(std::move(*t));
}

std::expected<std::uint64_t, std::string> arg_indice(const Argumentos& args,
                                                     std::string_view chave,
                                                     std::string_view comando) {
  auto v = valor(args, chave, comando);
  if (!v) return std::unexpected(v.error());
  std::uint64_t r = 0;
  LeitorValor l(**v);
  if (auto ok = l.ler_u64(r); !ok) {
    return std::unexpected(erro_argumento(chave, comando, ok.error().mensagem));
  }
  return r;
}

std::expected<cofre::Pedido, std::string> arg_pedido(const Argumentos& args) {
  constexpr std::string_view CHAVE = "pedido", COMANDO = "restaurar";
  auto v = valor(args, CHAVE, COMANDO);
  if (!v) return std::unexpected(v.error());
  cofre::Pedido p;
  using C = LeitorValor::Campo;
  // This reader also gets the noted repetitions, since the request has fields that could be
  // repeated; the readers of single values do not need them.
  LeitorValor l(**v, args.repeticoes);
  auto r = l.ler_registro(
      "struct Pedido",
      {
          C{"id", cofre::json::OBRIGATORIO, [&](LeitorValor& x) { return x.ler_texto(p.id); }},
          C{"destino", cofre::json::OBRIGATORIO,
            [&](LeitorValor& x) { return x.ler_u64(p.destino); }},
          C{"carimbo", cofre::json::OBRIGATORIO,
            [&](LeitorValor& x) { return x.ler_texto(p.carimbo); }},
          C{"itens", cofre::json::OBRIGATORIO,
            [&](LeitorValor& x) {
              return x.ler_lista([&](LeitorValor& item) -> cofre::json::Resultado<void> {
                std::string t;
                // A bad item returns its error before anything is added for it.
                if (auto ok = item.ler_texto(t); !ok) return ok;
                p.itens.push_back(std::move(t));
                return {};
              });
            }},
          C{"para", cofre::json::PADRAO,
            [&](LeitorValor& x) -> cofre::json::Resultado<void> {
              // Null gives the same empty para as leaving the field out, while a string, even an
              // empty one, is kept as a value.
              if (x.e_nulo()) {
                p.para.reset();
                return {};
              }
              std::string t;
              if (auto ok = x.ler_texto(t); !ok) return ok;
              p.para = std::move(t);
              return {};
            }},
          C{"substituir", cofre::json::OBRIGATORIO,
            [&](LeitorValor& x) { return x.ler_booleano(p.substituir); }},
      },
      "struct Pedido");
  // A fault in any field is reported under the key pedido, with the reader's message telling the
  // details.
  if (!r) return std::unexpected(erro_argumento(CHAVE, COMANDO, r.error().mensagem));
  return p;
}

std::expected<cofre::Plano, std::string> arg_plano(const Argumentos& args,
                                                   std::string_view comando) {
  // Takes the whole argument object, not the value of one key.
  auto p = cofre::ler_argumento_plano(comando, args.valor);
  if (!p) return std::unexpected(cofre::mostrar_erro(p.error()));
  if (comando == "salvar_plano" &&
      std::ranges::any_of(p->id, [](char c) {
        // Converted before comparing: where char is signed, a UTF-8 byte such as 0xC3 would be
        // negative, pass as below 0x20 and get an accented id refused.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
      })) {
    return std::unexpected(erro_argumento(
        "plano", comando,
        "invalid value: " + cofre::json::inesperado::texto(p->id) +
            ", expected a plan id without control characters"));
  }
  return std::move(*p);
}

}  // namespace app
