// Shared by the JSON sources: positionless faults, the number a text gave,
// the integer fields read from it, and the early-return macros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "cofre/json.h"

namespace cofre::json::interno {

inline ErroJson sem_posicao(std::string m) { return ErroJson{std::move(m), 0, 0, false}; }

inline std::string nome_com_tamanho(std::string_view nome, std::size_t n) {
  return std::string(nome) + " with " + std::to_string(n) + (n == 1 ? " element" : " elements");
}

template <class T>
constexpr std::string_view nome_inteiro() {
  if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
  else if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
  else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
  else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
  else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
  else return "i64";
}

// A number as the text gave it: non-negative integer, negative integer, or
// anything else (fraction, exponent, too many digits, "-0").
struct Numero {
  enum Tipo { U64, I64, F64 } tipo = U64;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;

  std::string descricao() const {
    switch (tipo) {
      case U64: return inesperado::inteiro(u);
      case I64: return inesperado::inteiro(i);
      case F64: break;
    }
    return inesperado::flutuante(f);
  }
};

// An integer field from a number: in range, or the invalid-value text.
template <class T>
Resultado<void> inteiro_de(const Numero& n, T& destino) {
  if (n.tipo == Numero::F64) {
    return std::unexpected(sem_posicao(tipo_invalido(n.descricao(), nome_inteiro<T>())));
  }
  if (n.tipo == Numero::U64) {
    if (n.u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return std::unexpected(sem_posicao(valor_invalido(n.descricao(), nome_inteiro<T>())));
    }
    destino = static_cast<T>(n.u);
    return {};
  }
  if (n.i < static_cast<std::int64_t>(std::numeric_limits<T>::min())) {
    return std::unexpected(sem_posicao(valor_invalido(n.descricao(), nome_inteiro<T>())));
  }
  destino = static_cast<T>(n.i);
  return {};
}

}  // namespace cofre::json::interno

// Returns the error of a failed result; otherwise binds its value to `var`.
#define TRY_ASSIGN(var, expr)                                   \
  auto var##_r = (expr);                                        \
  if (!var##_r) return std::unexpected(var##_r.error());        \
  auto var = std::move(*var##_r)

// Returns the error of a failed result.
#define TRY(expr)                                               \
  do {                                                          \
    auto try_r_ = (expr);                                       \
    if (!try_r_) return std::unexpected(std::move(try_r_.error())); \
  } while (0)
