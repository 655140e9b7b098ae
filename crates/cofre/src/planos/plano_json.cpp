/*
 * Reads and writes backup plans as JSON, with one set of field tables for two sources: Leitor over
 * text and LeitorValor over a value already parsed. The templates um_plano and destinos hold the
 * tables; where the two sources differ, small overloads pick the function for the reader in hand.
 * A schedule is read in two steps, the tag and loose members first and the typed fields after,
 * because the tag may come last. Faults built from names carry no position, and the text readers
 * add one where they can. serializar_plano emits the same names that the readers accept.
 */
#include "cofre/plano_json.h"

#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

namespace cofre {

using json::Ausente;
using json::ErroJson;
using json::Leitor;
using json::LeitorValor;
using json::Resultado;
using json::OBRIGATORIO;
using json::PADRAO;

namespace {

// A fault with line and column left at zero. The text readers pass it through posicionar or hand
// it to the enclosing record to be placed.
ErroJson sem_posicao(std::string m) { return ErroJson{std::move(m), 0, 0, false}; }

// What both schedule readers say they expected when the value is neither an object nor an array.
constexpr std::string_view AGENDA = "internally tagged enum Agenda";

// Matches exactly, case included. The words must stay equal to those of nome_do_tipo, or a plan
// written here could not be read back, and the list in the fault must follow the comparisons.
Resultado<TipoDestino> tipo_pelo_nome(std::string_view nome) {
  if (nome == "disco") return TipoDestino::Disco;
  if (nome == "rede") return TipoDestino::Rede;
  if (nome == "nuvem") return TipoDestino::Nuvem;
  return std::unexpected(sem_posicao(json::variante_desconhecida(nome, {"disco", "rede", "nuvem"})));
}

// The tag words are also written literally in serializar_plano, so a new variant has to be added
// in both places.
Resultado<TagAgenda> tag_pelo_nome(std::string_view nome) {
  if (nome == "manual") return TagAgenda::Manual;
  if (nome == "horas") return TagAgenda::Horas;
  if (nome == "diaria") return TagAgenda::Diaria;
  return std::unexpected(
      sem_posicao(json::variante_desconhecida(nome, {"manual", "horas", "diaria"})));
}

// The members of a schedule other than "tipo", gathered before the variant
// is known: by key in the order met (repeats kept), or by position.
using Membros = std::vector<std::pair<std::string, nlohmann::json>>;
using Elementos = std::vector<nlohmann::json>;

// Gives "1 element in sequence" but "0 elements in sequence" and "2 elements in sequence".
std::string elementos_na_sequencia(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " element in sequence" : " elements in sequence");
}

// Reads the variant's fields out of the gathered members; shared by both
// readers, so the texts agree. Its faults carry no position.
Resultado<Agenda> agenda_da_variante(TagAgenda tag, const std::variant<Membros, Elementos>& resto) {
  // One numeric field of a variant. With u8 set it goes through the 8-bit reader, otherwise
  // through the 32-bit one.
  struct CampoU {
    std::string_view nome;
    bool u8;
  };
  std::vector<CampoU> campos;
  std::string_view nome_variante;
  switch (tag) {
    // Without fields the object form ignores whatever other members were gathered, while the array
    // form still refuses extra elements in the length check below. The empty nome_variante is not
    // used, as the loop that needs it does not run.
    case TagAgenda::Manual: break;
    case TagAgenda::Horas:
      campos = {{"horas", false}};
      nome_variante = "struct variant Agenda::Horas with 1 element";
      break;
    case TagAgenda::Diaria:
      campos = {{"hora", true}, {"minuto", true}};
      nome_variante = "struct variant Agenda::Diaria with 2 elements";
      break;
  }
  // Slot i belongs to campos[i]. Two slots are enough for the largest variant, Diaria; a variant
  // with three fields needs a larger array.
  std::uint32_t valores[2] = {0, 0};
  auto ler_campo = [&](std::size_t i, const nlohmann::json& v) -> Resultado<void> {
    LeitorValor l(v);
    if (campos[i].u8) {
      // Read into a real 8-bit variable and then widened, so the casts back to uint8_t at the end
      // lose nothing. After a fault the slot is meaningless, but the callers return before using
      // it.
      std::uint8_t x = 0;
      auto r = l.ler_u8(x);
      valores[i] = x;
      return r;
    }
    return l.ler_u32(valores[i]);
  };

  if (const auto* membros = std::get_if<Membros>(&resto)) {
    std::vector<bool> vistos(campos.size(), false);
    // A key that matches no field falls through the inner loop and is ignored, even when repeated.
    for (const auto& [chave, valor] : *membros) {
      for (std::size_t i = 0; i < campos.size(); ++i) {
        if (campos[i].nome != chave) continue;
        // Checked before the value is read: for "horas" given twice, the second one is reported as
        // a duplicate whatever its value.
        if (vistos[i]) return std::unexpected(sem_posicao(json::campo_duplicado(chave)));
        if (auto r = ler_campo(i, valor); !r) return std::unexpected(r.error());
        vistos[i] = true;
      }
    }
    for (std::size_t i = 0; i < campos.size(); ++i) {
      // Missing fields are reported in table order, so a daily schedule with neither field names
      // "hora".
      if (!vistos[i]) return std::unexpected(sem_posicao(json::campo_ausente(campos[i].nome)));
    }
  } else {
    const auto& elementos = std::get<Elementos>(resto);
    for (std::size_t i = 0; i < campos.size(); ++i) {
      // The count leaves out the tag: ["diaria", 7] arrives as one element, 7 fills the hour, and
      // i = 1 fails with length 1 against "2 elements".
      if (i >= elementos.size()) {
        return std::unexpected(sem_posicao(json::tamanho_invalido(i, nome_variante)));
      }
      if (auto r = ler_campo(i, elementos[i]); !r) return std::unexpected(r.error());
    }
    // Checked after the fields, so a bad field value is reported before a surplus. ["horas", 6, 1]
    // arrives as two elements for one field and fails with length 2.
    if (elementos.size() > campos.size()) {
      return std::unexpected(sem_posicao(
          json::tamanho_invalido(elementos.size(), elementos_na_sequencia(campos.size()))));
    }
  }
  Agenda a;
  switch (tag) {
    case TagAgenda::Manual: a.valor = Agenda::Manual{}; break;
    case TagAgenda::Horas: a.valor = Agenda::Horas{valores[0]}; break;
    case TagAgenda::Diaria:
      a.valor = Agenda::Diaria{static_cast<std::uint8_t>(valores[0]),
                               static_cast<std::uint8_t>(valores[1])};
      break;
  }
  return a;
}

// The reader-specific pieces of a plan, chosen by overload.
Resultado<std::vector<Destino>> destinos_de(Leitor& l) { return ler_destinos(l); }
Resultado<std::vector<Destino>> destinos_de(LeitorValor& l) { return ler_destino_ipc(l); }
Resultado<Agenda> agenda_de(Leitor& l) { return ler_agenda(l); }
Resultado<Agenda> agenda_de(LeitorValor& l) { return ler_agenda_ipc(l); }
Resultado<TipoDestino> tipo_de(Leitor& l) { return ler_tipo_destino(l); }
Resultado<TipoDestino> tipo_de(LeitorValor& l) { return ler_tipo_destino_ipc(l); }

// With `caminhos` the elements go through the path reader, which um_plano asks for on "origens";
// "excluir" is read as plain text. The writer makes the same split with caminho and texto. An
// element is added only once it has been read without fault.
template <class L>
Resultado<void> lista_de_textos(L& l, std::vector<std::string>& destino, bool caminhos) {
  destino.clear();
  return l.ler_lista([&](L& e) -> Resultado<void> {
    std::string s;
    auto r = caminhos ? e.ler_caminho(s) : e.ler_texto(s);
    if (r) destino.push_back(std::move(s));
    return r;
  });
}

// The record reader calls back into these lambdas, which fill `p` in place. A PADRAO field whose
// lambda is not called keeps the value a new Plano starts with. On a fault the half-filled plan is
// dropped and only the error is returned.
template <class L>
Resultado<Plano> um_plano(L& l) {
  Plano p;
  using C = json::CampoDe<L>;
  auto r = l.ler_registro(
      "struct Plano",
      {
          C{"id", OBRIGATORIO, [&](L& x) { return x.ler_texto(p.id); }},
          C{"nome", OBRIGATORIO, [&](L& x) { return x.ler_texto(p.nome); }},
          C{"origens", OBRIGATORIO, [&](L& x) { return lista_de_textos(x, p.origens, true); }},
          C{"excluir", PADRAO, [&](L& x) { return lista_de_textos(x, p.excluir, false); }},
          C{"destinos", OBRIGATORIO,
            [&](L& x) -> Resultado<void> {
              auto d = destinos_de(x);
              if (!d) return std::unexpected(d.error());
              p.destinos = std::move(*d);
              return {};
            }},
          C{"agenda", OBRIGATORIO,
            [&](L& x) -> Resultado<void> {
              auto a = agenda_de(x);
              if (!a) return std::unexpected(a.error());
              p.agenda = std::move(*a);
              return {};
            }},
          C{"retencao_dias", OBRIGATORIO, [&](L& x) { return x.ler_u32(p.retencao_dias); }},
          C{"criptografado", PADRAO, [&](L& x) { return x.ler_booleano(p.criptografado); }},
          C{"teste_automatico", PADRAO, [&](L& x) { return x.ler_booleano(p.teste_automatico); }},
          C{"criado", PADRAO, [&](L& x) { return x.ler_texto(p.criado); }},
      });
  if (!r) return std::unexpected(r.error());
  return p;
}

// Each element gets a new Destino, so a "rotulo" left out does not inherit the one before it. A
// single bad element fails the whole list.
template <class L>
Resultado<std::vector<Destino>> destinos(L& l) {
  std::vector<Destino> lista;
  using C = json::CampoDe<L>;
  auto r = l.ler_lista([&](L& e) -> Resultado<void> {
    Destino d;
    auto rr = e.ler_registro(
        "struct Destino",
        {
            C{"tipo", OBRIGATORIO,
              [&](L& x) -> Resultado<void> {
                auto t = tipo_de(x);
                if (!t) return std::unexpected(t.error());
                d.tipo = *t;
                return {};
              }},
            C{"caminho", OBRIGATORIO, [&](L& x) { return x.ler_caminho(d.caminho); }},
            C{"rotulo", PADRAO, [&](L& x) { return x.ler_texto(d.rotulo); }},
        });
    if (rr) lista.push_back(std::move(d));
    return rr;
  });
  if (!r) return std::unexpected(r.error());
  return lista;
}

}  // namespace

// ---------------------------------------------------------------- writing

std::string_view nome_do_tipo(TipoDestino tipo) {
  switch (tipo) {
    case TipoDestino::Disco: return "disco";
    case TipoDestino::Rede: return "rede";
    case TipoDestino::Nuvem: return "nuvem";
  }
  // Reached only with a value outside the three enumerators.
  return "disco";
}

void escrever_tipo_destino(json::Escritor& e, TipoDestino tipo) {
  e.campo_texto("tipo", nome_do_tipo(tipo));
}

// The key is sent before the path is tried, so after a fault the output ends in a key without its
// value and must not be used as a document.
std::expected<void, ErroIo> escrever_caminho(json::Escritor& e, std::string_view caminho) {
  e.chave("caminho");
  return e.caminho(caminho);
}

// An early return for a path that fails leaves the open lists and objects unclosed, so the caller
// has to discard the output. The calls that return nothing are covered by the final resultado().
std::expected<void, ErroIo> serializar_plano(const Plano& p, json::Escritor& e) {
  e.inicio_objeto();
  e.campo_texto("id", p.id);
  e.campo_texto("nome", p.nome);
  e.chave("origens");
  e.inicio_lista();
  for (const auto& o : p.origens) {
    if (auto r = e.caminho(o); !r) return r;
  }
  e.fim_lista();
  e.chave("excluir");
  e.inicio_lista();
  for (const auto& x : p.excluir) e.texto(x);
  e.fim_lista();
  e.chave("destinos");
  e.inicio_lista();
  for (const auto& d : p.destinos) {
    e.inicio_objeto();
    escrever_tipo_destino(e, d.tipo);
    if (auto r = escrever_caminho(e, d.caminho); !r) return r;
    e.campo_texto("rotulo", d.rotulo);
    e.fim_objeto();
  }
  e.fim_lista();
  e.chave("agenda");
  e.inicio_objeto();
  // The tag goes first, then the variant's fields, as in {"tipo":"horas","horas":6}. The last
  // branch takes every alternative that is not Manual or Horas, so a new one needs a branch of its
  // own.
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Agenda::Manual>) {
          e.campo_texto("tipo", "manual");
        } else if constexpr (std::is_same_v<T, Agenda::Horas>) {
          e.campo_texto("tipo", "horas");
          e.campo_numero("horas", v.horas);
        } else {
          e.campo_texto("tipo", "diaria");
          e.campo_numero("hora", v.hora);
          e.campo_numero("minuto", v.minuto);
        }
      },
      p.agenda.valor);
  e.fim_objeto();
  e.campo_numero("retencao_dias", p.retencao_dias);
  e.campo_booleano("criptografado", p.criptografado);
  e.campo_booleano("teste_automatico", p.teste_automatico);
  e.campo_texto("criado", p.criado);
  e.fim_objeto();
  return e.resultado();
}

// ---------------------------------------------------------------- config.json

Resultado<std::vector<Plano>> ler_plano(Leitor& l) {
  // All or nothing: one faulty plan fails the list, and the plans read before it are not returned.
  std::vector<Plano> planos;
  auto r = l.ler_lista([&](Leitor& e) -> Resultado<void> {
    auto p = um_plano(e);
    if (!p) return std::unexpected(p.error());
    planos.push_back(std::move(*p));
    return {};
  });
  if (!r) return std::unexpected(r.error());
  return planos;
}

Resultado<std::vector<Destino>> ler_destinos(Leitor& l) { return destinos(l); }

// An unknown name is placed here, while the reader is still just after the tag, unlike the faults
// of the variant's fields.
Resultado<TagAgenda> ler_tag_agenda(Leitor& l) {
  std::string nome;
  if (auto r = l.ler_texto(nome, "variant identifier"); !r) return std::unexpected(r.error());
  auto t = tag_pelo_nome(nome);
  if (!t) return std::unexpected(l.posicionar(t.error()));
  return t;
}

// Object or array; the tag first (or anywhere among the members), the other
// members gathered as values, then the variant read from them. Faults of
// the variant's fields come back without position: the enclosing record
// places them.
Resultado<Agenda> ler_agenda(Leitor& l) {
  // Empty until the tag is met, which is how both a repeated and a missing "tipo" are noticed.
  std::optional<TagAgenda> tag;
  std::variant<Membros, Elementos> resto;
  // Wrapped in a lambda so that every failing exit passes through the one posicionar call after
  // it.
  auto r = [&]() -> Resultado<void> {
    auto p = l.espiar();
    if (!p) return std::unexpected(p.error());
    if (!*p) return std::unexpected(l.erro("EOF while parsing a value"));
    if (**p == '{') {
      if (auto e = l.entrar(); !e) return e;
      l.consumir();
      Membros membros;
      // A second lambda, so that a fault among the members still reaches sair below and the entrar
      // above keeps its pair.
      auto visita = [&]() -> Resultado<void> {
        bool primeiro = true;
        for (;;) {
          auto chave = l.proxima_chave(primeiro);
          if (!chave) return std::unexpected(chave.error());
          if (!*chave) break;
          if (**chave == "tipo") {
            if (tag) return std::unexpected(sem_posicao(json::campo_duplicado("tipo")));
            if (auto c = l.dois_pontos(); !c) return c;
            auto t = ler_tag_agenda(l);
            if (!t) return std::unexpected(t.error());
            tag = *t;
          } else {
            if (auto c = l.dois_pontos(); !c) return c;
            auto v = l.ler_valor();
            if (!v) return std::unexpected(v.error());
            // Values wait here until the tag is known. For {"horas":6,"tipo":"horas"} the pair
            // ("horas", 6) is stored first, and agenda_da_variante turns it into the field once
            // the tag has been read.
            membros.emplace_back(std::move(**chave), std::move(*v));
          }
        }
        if (!tag) return std::unexpected(sem_posicao(json::campo_ausente("tipo")));
        return {};
      }();
      l.sair();
      auto fim = l.fechar_objeto();
      resto = std::move(membros);
      // A fault among the members takes precedence over one from closing the object.
      if (!visita) return visita;
      return fim;
    }
    if (**p == '[') {
      if (auto e = l.entrar(); !e) return e;
      l.consumir();
      Elementos elementos;
      auto visita = [&]() -> Resultado<void> {
        // The same flag serves the tag and the elements after it, so the later calls know that
        // they are no longer at the start of the list.
        bool primeiro = true;
        auto tem = l.proximo_elemento(primeiro);
        if (!tem) return std::unexpected(tem.error());
        // An empty array has no place for the tag, so it is reported as a missing "tipo", like an
        // object without that key.
        if (!*tem) return std::unexpected(sem_posicao(json::campo_ausente("tipo")));
        auto t = ler_tag_agenda(l);
        if (!t) return std::unexpected(t.error());
        tag = *t;
        for (;;) {
          auto mais = l.proximo_elemento(primeiro);
          if (!mais) return std::unexpected(mais.error());
          if (!*mais) return {};
          auto v = l.ler_valor();
          if (!v) return std::unexpected(v.error());
          elementos.push_back(std::move(*v));
        }
      }();
      l.sair();
      auto fim = l.fechar_lista();
      resto = std::move(elementos);
      if (!visita) return visita;
      return fim;
    }
    return std::unexpected(l.tipo_invalido_aqui(AGENDA));
  }();
  if (!r) return std::unexpected(l.posicionar(r.error()));
  // Both successful paths above have set the tag, so it can be dereferenced here.
  return agenda_da_variante(*tag, resto);
}

// A word ("rede") or an object with one member whose value is null
// ({"rede": null}).
Resultado<TipoDestino> ler_tipo_destino(Leitor& l) {
  auto p = l.espiar();
  if (!p) return std::unexpected(p.error());
  if (!*p) return std::unexpected(l.erro("EOF while parsing a value"));
  if (**p == '"') {
    std::string nome;
    if (auto r = l.ler_texto(nome); !r) return std::unexpected(r.error());
    auto t = tipo_pelo_nome(nome);
    if (!t) return std::unexpected(l.posicionar(t.error()));
    return t;
  }
  if (**p != '{') return std::unexpected(l.erro("expected value"));
  if (auto e = l.entrar(); !e) return std::unexpected(e.error());
  l.consumir();
  auto q = l.espiar();
  if (!q) return std::unexpected(q.error());
  if (!*q) return std::unexpected(l.erro("EOF while parsing a value"));
  if (**q == '}') return std::unexpected(l.erro("expected value"));
  if (**q != '"') return std::unexpected(l.erro("key must be a string"));
  std::string nome;
  if (auto r = l.ler_texto(nome); !r) return std::unexpected(r.error());
  // The name is judged before the colon and the value, so an unknown kind is the first thing
  // reported.
  auto t = tipo_pelo_nome(nome);
  if (!t) return std::unexpected(l.posicionar(t.error()));
  if (auto c = l.dois_pontos(); !c) return std::unexpected(c.error());
  // The value must be null ("unit").
  auto v = l.espiar();
  if (!v) return std::unexpected(v.error());
  if (!*v) return std::unexpected(l.erro("EOF while parsing a value"));
  // The first letter separates two faults: {"rede": 1} is a wrong type, while a misspelt null is
  // left to ler_nulo.
  if (**v != 'n') return std::unexpected(l.tipo_invalido_aqui("unit"));
  auto nulo = l.ler_nulo();
  if (!nulo) return std::unexpected(l.posicionar(nulo.error()));
  l.sair();
  auto fim = l.espiar();
  if (!fim) return std::unexpected(fim.error());
  if (!*fim) return std::unexpected(l.erro("EOF while parsing an object"));
  // A second member is refused here: after {"rede": null the next character would be a comma, not
  // the closing brace.
  if (**fim != '}') return std::unexpected(l.erro("expected value"));
  l.consumir();
  return t;
}

// ---------------------------------------------------------------- command argument

std::expected<Plano, ErroCofre> ler_argumento_plano(std::string_view comando,
                                                    const nlohmann::json& argumentos) {
  auto invalido = [&](std::string detalhe) {
    return std::unexpected(
        ErroCofre::ArgumentoInvalido{"plano", std::string(comando), std::move(detalhe)});
  };
  // Has to come before at(), which throws when the key is absent or the value is not an object.
  if (!argumentos.is_object() || !argumentos.contains("plano"))
    return invalido("command " + std::string(comando) + " missing required key plano");
  LeitorValor l(argumentos.at("plano"));
  auto p = ler_plano_valor(l);
  // Only the message goes on; any position in the fault is dropped.
  if (!p) return invalido(std::move(p.error().mensagem));
  return std::move(*p);
}

Resultado<Plano> ler_plano_valor(LeitorValor& l) { return um_plano(l); }

Resultado<std::vector<Destino>> ler_destino_ipc(LeitorValor& l) { return destinos(l); }

// `valor` is a null pointer for the plain word form and points at the member's value for the
// object form. There JSON null is the only value accepted, and an unknown name is reported before
// a wrong value.
Resultado<TipoDestino> nome_tipo_destino(std::string_view nome, const nlohmann::json* valor) {
  auto t = tipo_pelo_nome(nome);
  if (!t) return t;
  if (valor && !valor->is_null()) {
    return std::unexpected(LeitorValor(*valor).tipo_invalido_aqui("unit"));
  }
  return t;
}

Resultado<TipoDestino> ler_tipo_destino_ipc(LeitorValor& l) {
  const auto& v = l.valor();
  if (v.is_string()) return nome_tipo_destino(v.get_ref<const std::string&>(), nullptr);
  if (v.is_object()) {
    // Refuses the empty object as well as two or more members, so begin() below does point at a
    // member.
    if (v.size() != 1) {
      return std::unexpected(sem_posicao(json::valor_invalido("map", "map with a single key")));
    }
    const auto it = v.begin();
    return nome_tipo_destino(it.key(), &it.value());
  }
  return std::unexpected(l.tipo_invalido_aqui("string or map"));
}

Resultado<Agenda> ler_agenda_ipc(LeitorValor& l) {
  const auto& v = l.valor();
  auto tag_de = [](const nlohmann::json& t) -> Resultado<TagAgenda> {
    if (!t.is_string()) return std::unexpected(LeitorValor(t).tipo_invalido_aqui("variant identifier"));
    return tag_pelo_nome(t.get_ref<const std::string&>());
  };
  if (v.is_object()) {
    // Members in key order; the tag is read when met, the rest gathered.
    std::optional<TagAgenda> tag;
    Membros membros;
    // The parsed object holds each key once, so no check for a repeated "tipo" is needed. Keys
    // come sorted, so "hora" and "minuto" are met before "tipo" and have to be kept until the tag
    // is known.
    for (const auto& [chave, valor] : v.items()) {
      if (chave == "tipo") {
        auto t = tag_de(valor);
        if (!t) return std::unexpected(t.error());
        tag = *t;
      } else {
        membros.emplace_back(chave, valor);
      }
    }
    if (!tag) return std::unexpected(sem_posicao(json::campo_ausente("tipo")));
    return agenda_da_variante(*tag, membros);
  }
  if (v.is_array()) {
    // Must precede v[0] and begin() + 1, neither of which is valid on an empty array.
    if (v.empty()) return std::unexpected(sem_posicao(json::campo_ausente("tipo")));
    auto t = tag_de(v[0]);
    if (!t) return std::unexpected(t.error());
    // Drops the tag, so positions match the field table: ["diaria", 7, 30] leaves 7 for the hour
    // and 30 for the minute.
    Elementos elementos(v.begin() + 1, v.end());
    return agenda_da_variante(*t, elementos);
  }
  return std::unexpected(l.tipo_invalido_aqui(AGENDA));
}

}  // namespace cofre
