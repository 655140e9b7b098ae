// The engine error: the one failure type of the operations that work on a
// repository (preparing and opening it, reading its state and its indices),
// of the backup engine, restore and browsing, and of reading the
// configuration and the commands' arguments. Kinds stay kinds up to the
// program's edge; mostrar_erro makes the text there.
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
  // The destination's position is past the plan's destinations.
  struct DestinoInexistente {};
  // No repository description in the folder (`pasta` as text).
  struct SemBackupEm {
    std::string pasta;
  };
  // The repository description cannot be read or parsed.
  struct DescricaoDanificada {
    std::string pasta;
    ErroIo erro;
  };
  // The repository was made by a newer format.
  struct VersaoNova {};
  // The repository's state file cannot be read or parsed.
  struct ListaDanificada {
    ErroIo erro;
  };
  // No index of that date (missing, or a name that is not a bare stem).
  struct DataSumiu {
    std::string data;
  };
  // The index of that date is damaged; `detalhe` is the reader's own text
  // (with its position).
  struct ListaDataDanificada {
    std::string data;
    std::string detalhe;
  };
  // config.json cannot be read or parsed.
  struct ConfigIlegivel {
    ErroIo erro;
  };
  // A restore selection that matches no stored file.
  struct NadaRestaurar {};
  // A target folder that is not an absolute path.
  struct PastaInexistente {};
  // A restore target inside the repository folder.
  struct RestaurarDentro {};
  // A command argument that cannot be read: the member `chave` of command
  // `comando`, with the reader's own text in `detalhe`. Not translated: it
  // is the shell's message for a malformed call.
  struct ArgumentoInvalido {
    std::string chave;
    std::string comando;
    std::string detalhe;
  };
  // A file-system or cryptographic failure passed on unchanged.
  struct Io {
    ErroIo erro;
  };

  using Valor = std::variant<DestinoAusente, SenhaNecessaria, SenhaErrada, EmAndamento,
                             DestinoInexistente, SemBackupEm, DescricaoDanificada, VersaoNova,
                             ListaDanificada, DataSumiu, ListaDataDanificada, ConfigIlegivel,
                             NadaRestaurar, PastaInexistente, RestaurarDentro, ArgumentoInvalido,
                             Io>;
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

// The user-visible text of an error, looked up in the current language at
// each call; the system's and the readers' texts inside are passed on as
// they were made. Only where a message leaves the process (a command answer,
// a notification, the journal and the history). Never fails; any thread.
std::string mostrar_erro(const ErroCofre& erro);

}  // namespace cofre
