#include "comandos/argumentos.h"

#include <algorithm>

#include "cofre/json.h"
#include "cofre/plano_json.h"

namespace app {

namespace {

using cofre::json::LeitorValor;

// The value of `chave`, or the text for a missing key.
std::expected<const nlohmann::json*, std::string> valor(const nlohmann::json& args,
                                                        std::string_view chave,
                                                        std::string_view comando) {
  if (args.is_object()) {
    auto it = args.find(std::string(chave));
    if (it != args.end()) return &*it;
  }
  return std::unexpected(erro_argumento(
      chave, comando,
      "command " + std::string(comando) + " missing required key " + std::string(chave)));
}

}  // namespace

std::string erro_argumento(std::string_view chave, std::string_view comando,
                           std::string_view mensagem) {
  return "invalid args `" + std::string(chave) + "` for command `" + std::string(comando) +
         "`: " + std::string(mensagem);
}

std::expected<std::string, std::string> arg_texto(const nlohmann::json& args,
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
    const nlohmann::json& args, std::string_view chave, std::string_view comando) {
  auto v = valor(args, chave, comando);
  if (!v || (*v)->is_null()) return std::optional<std::string>();
  auto t = arg_texto(args, chave, comando);
  if (!t) return std::unexpected(t.error());
  return std::optional<std::string>(std::move(*t));
}

std::expected<std::uint64_t, std::string> arg_indice(const nlohmann::json& args,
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

std::expected<cofre::Pedido, std::string> arg_pedido(const nlohmann::json& args) {
  constexpr std::string_view CHAVE = "pedido", COMANDO = "restaurar";
  auto v = valor(args, CHAVE, COMANDO);
  if (!v) return std::unexpected(v.error());
  cofre::Pedido p;
  using C = LeitorValor::Campo;
  LeitorValor l(**v);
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
                if (auto ok = item.ler_texto(t); !ok) return ok;
                p.itens.push_back(std::move(t));
                return {};
              });
            }},
          C{"para", cofre::json::PADRAO,
            [&](LeitorValor& x) -> cofre::json::Resultado<void> {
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
  if (!r) return std::unexpected(erro_argumento(CHAVE, COMANDO, r.error().mensagem));
  return p;
}

std::expected<cofre::Plano, std::string> arg_plano(const nlohmann::json& args,
                                                   std::string_view comando) {
  auto p = cofre::ler_argumento_plano(comando, args);
  if (!p) return p;
  if (comando == "salvar_plano" &&
      std::ranges::any_of(p->id, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
      })) {
    return std::unexpected(erro_argumento(
        "plano", comando,
        "invalid value: " + cofre::json::inesperado::texto(p->id) +
            ", expected a plan id without control characters"));
  }
  return p;
}

}  // namespace app
