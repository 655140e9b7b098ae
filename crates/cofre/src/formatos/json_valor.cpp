// The record rules over an already parsed value.
#include "cofre/json.h"
#include "cofre/json_valor.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "formatos/json_interno.h"

namespace cofre::json {

using namespace interno;

// ---------------------------------------------------------------- LeitorValor

std::string LeitorValor::descricao() const {
  using T = nlohmann::json::value_t;
  switch (v_.type()) {
    case T::null: return "null";
    case T::boolean: return inesperado::booleano(v_.get<bool>());
    case T::number_unsigned: return inesperado::inteiro(v_.get<std::uint64_t>());
    case T::number_integer: {
      const auto i = v_.get<std::int64_t>();
      // A non-negative number stored as signed takes the unsigned overload, so 5 is described the
      // same way whichever of the two integer types the tree holds.
      if (i >= 0) return inesperado::inteiro(static_cast<std::uint64_t>(i));
      return inesperado::inteiro(i);
    }
    case T::number_float: return inesperado::flutuante(v_.get<double>());
    case T::string: return inesperado::texto(v_.get_ref<const std::string&>());
    case T::array: return "sequence";
    default: break;
  }
  return "map";
}

bool LeitorValor::e_nulo() const { return v_.is_null(); }

// Passes the table of repeated keys down to the child reader. Without it, a record nested inside
// this value could not detect keys the text gave twice.
LeitorValor LeitorValor::sub(const nlohmann::json& valor) const {
  return repeticoes_ ? LeitorValor(valor, *repeticoes_) : LeitorValor(valor);
}

ErroJson LeitorValor::tipo_invalido_aqui(std::string_view esperado) const {
  return sem_posicao(tipo_invalido(descricao(), esperado));
}

// The type is tested before the assignment, so on a mismatch `destino` keeps its old contents.
Resultado<void> LeitorValor::ler_texto(std::string& destino, std::string_view esperado) {
  if (!v_.is_string()) return std::unexpected(tipo_invalido_aqui(esperado));
  destino = v_.get<std::string>();
  return {};
}

Resultado<void> LeitorValor::ler_booleano(bool& destino) {
  if (!v_.is_boolean()) return std::unexpected(tipo_invalido_aqui("a boolean"));
  destino = v_.get<bool>();
  return {};
}

namespace {

// Gathers any JSON number into a Numero and leaves it to `inteiro_de` to fit it into T, so all the
// integer widths share one path. Only a value that is not a number is refused here.
template <class T>
Resultado<void> inteiro_do_valor(const LeitorValor& l, T& destino) {
  const auto& v = l.valor();
  Numero n;
  // This test must come first: `is_number_integer` is also true for unsigned values, and reading
  // 18446744073709551615 as int64 would give -1.
  if (v.is_number_unsigned()) {
    n.u = v.get<std::uint64_t>();
  } else if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    // Only negatives use the signed member: 7 goes to `n.u` with the default `tipo`, -3 goes to
    // `n.i` marked I64.
    if (i >= 0) {
      n.u = static_cast<std::uint64_t>(i);
    } else {
      n.tipo = Numero::I64;
      n.i = i;
    }
  } else if (v.is_number_float()) {
    n.tipo = Numero::F64;
    n.f = v.get<double>();
  } else {
    return std::unexpected(l.tipo_invalido_aqui(nome_inteiro<T>()));
  }
  return inteiro_de(n, destino);
}

}  // namespace

Resultado<void> LeitorValor::ler_u8(std::uint8_t& d) { return inteiro_do_valor(*this, d); }
Resultado<void> LeitorValor::ler_u16(std::uint16_t& d) { return inteiro_do_valor(*this, d); }
Resultado<void> LeitorValor::ler_u32(std::uint32_t& d) { return inteiro_do_valor(*this, d); }
Resultado<void> LeitorValor::ler_u64(std::uint64_t& d) { return inteiro_do_valor(*this, d); }
Resultado<void> LeitorValor::ler_i32(std::int32_t& d) { return inteiro_do_valor(*this, d); }
Resultado<void> LeitorValor::ler_i64(std::int64_t& d) { return inteiro_do_valor(*this, d); }

// Accepts a record in two shapes: an array matched to `campos` by position, or an object matched
// by name. The order of `campos` therefore matters for arrays.
Resultado<void> LeitorValor::ler_registro(std::string_view nome, const std::vector<Campo>& campos,
                                          std::string_view esperado_tipo) {
  if (v_.is_array()) {
    const std::size_t n = v_.size();
    for (std::size_t i = 0; i < campos.size(); ++i) {
      if (i >= n) {
        // With three fields and an array of two, i = 2 finds no element: a Padrao field is skipped
        // and its target left alone, any other fails with length 2.
        if (campos[i].ausente == Ausente::Padrao) continue;
        return std::unexpected(sem_posicao(tamanho_invalido(i, nome_com_tamanho(nome, campos.size()))));
      }
      LeitorValor l = sub(v_[i]);
      TRY(campos[i].ler(l));
    }
    // Tested after the fields are read, so a bad element is reported before a surplus one.
    if (n > campos.size()) {
      return std::unexpected(sem_posicao(tamanho_invalido(n, "fewer elements in array")));
    }
    return {};
  }
  if (v_.is_object()) {
    // The keys the text gave twice; the tree holds only the later value.
    const std::vector<std::string>* repetidas = nullptr;
    if (repeticoes_) {
      // The table is keyed by the address of the object inside the tree, so a copy of the tree
      // would match no entry.
      const auto it = repeticoes_->find(&v_.get_ref<const nlohmann::json::object_t&>());
      if (it != repeticoes_->end()) repetidas = &it->second;
    }
    std::vector<bool> vistos(campos.size(), false);
    // Members come in sorted key order, not text order, which decides which of several errors is
    // returned.
    for (const auto& [chave, valor] : v_.items()) {
      std::size_t i = 0;
      while (i < campos.size() && campos[i].nome != chave) ++i;
      // Unknown keys are ignored, even when repeated.
      if (i == campos.size()) continue;
      if (vistos[i] || (repetidas && std::ranges::find(*repetidas, chave) != repetidas->end()))
        return std::unexpected(sem_posicao(campo_duplicado(campos[i].nome)));
      LeitorValor l = sub(valor);
      TRY(campos[i].ler(l));
      vistos[i] = true;
    }
    // Runs after all members are read, so an error inside a present field wins over a missing one.
    // Absent fields are reported in `campos` order.
    for (std::size_t i = 0; i < campos.size(); ++i) {
      if (!vistos[i] && campos[i].ausente == Ausente::Obrigatorio) {
        return std::unexpected(sem_posicao(campo_ausente(campos[i].nome)));
      }
    }
    return {};
  }
  return std::unexpected(tipo_invalido_aqui(esperado_tipo.empty() ? nome : esperado_tipo));
}

// Elements are handed over in array order and the first error ends the walk; whatever `elemento`
// stored before that stays.
Resultado<void> LeitorValor::ler_lista(const std::function<Resultado<void>(LeitorValor&)>& elemento,
                                       std::string_view esperado) {
  if (!v_.is_array()) return std::unexpected(tipo_invalido_aqui(esperado));
  for (const auto& e : v_) {
    LeitorValor l = sub(e);
    TRY(elemento(l));
  }
  return {};
}

Resultado<void> LeitorValor::ler_mapa(
    const std::function<Resultado<void>(std::string chave, LeitorValor&)>& membro,
    std::string_view esperado) {
  if (!v_.is_object()) return std::unexpected(tipo_invalido_aqui(esperado));
  // Keys arrive sorted and once each. The repeated-key table is not consulted at this level, so a
  // key given twice yields its later value without an error.
  for (const auto& [chave, valor] : v_.items()) {
    LeitorValor l = sub(valor);
    TRY(membro(chave, l));
  }
  return {};
}

}  // namespace cofre::json
