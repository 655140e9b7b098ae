// The engine error: the one failure type of the operations that work on a
// repository (preparing and opening it, reading its state and its indices)
// and of the backup engine itself.
#pragma once

#include <concepts>
#include <string>
#include <utility>
#include <variant>

#include "cofre/erro_io.h"

namespace cofre {

struct ErroCofre {
  // The destination folder is not connected or does not exist; carries the
  // path exactly as written in the plan.
  struct DestinoAusente {
    std::string destino;
  };
  // The repository or plan is encrypted and no password or key was given.
  struct SenhaNecessaria {};
  // The key at hand does not pass the repository's password verifier.
  struct SenhaErrada {};
  // Another backup run holds the repository's lock file.
  struct EmAndamento {};
  // Any other failure with its own message, translated when it was raised.
  struct Mensagem {
    std::string texto;
  };
  // A file-system or cryptographic failure passed on unchanged.
  struct Io {
    ErroIo erro;
  };

  using Valor = std::variant<DestinoAusente, SenhaNecessaria, SenhaErrada, EmAndamento,
                             Mensagem, Io>;
  Valor valor;

  template <class T>
    requires std::constructible_from<Valor, T&&>
  ErroCofre(T&& v) : valor(std::forward<T>(v)) {}
  ErroCofre(ErroIo e) : valor(Io{std::move(e)}) {}

  template <class T>
  bool e() const {
    return std::holds_alternative<T>(valor);
  }
  template <class T>
  const T* se() const {
    return std::get_if<T>(&valor);
  }
};

// The user-visible text of an error. The fixed variants are looked up in the
// current language at each call; Mensagem and the text inside Io stay as they
// were made. Never fails; any thread.
std::string mostrar_erro(const ErroCofre& erro);

}  // namespace cofre
