// The I/O error value of the low-level operations (files, JSON readers and
// writers, key derivation, the container): a kind plus either the system's
// error number or an already translated message.
#pragma once

#include <string>

namespace cofre {

enum class TipoErroIo {
  NaoEncontrado,   // ENOENT, ENOTDIR: the file or a folder on its path is missing
  SemPermissao,    // EACCES, EPERM
  SemEspaco,       // ENOSPC, EDQUOT
  EmUso,           // EBUSY, ETXTBSY
  DadosInvalidos,  // damaged or foreign stored data, JSON faults
  NaoSuportado,    // ENOSYS, EOPNOTSUPP: this system cannot do it at all
  Outro,
};

struct ErroIo {
  TipoErroIo tipo = TipoErroIo::Outro;
  int codigo_os = 0;     // errno when the system reported it, else 0
  std::string mensagem;  // used when codigo_os is 0

  // From errno; the kind follows the number.
  static ErroIo do_sistema(int codigo);
  static ErroIo dados_invalidos(std::string mensagem);
  static ErroIo outro(std::string mensagem);

  // What the user sees: "<system message> (os error N)" for a system error,
  // else the message, else a fixed English description of the kind.
  std::string texto() const;
};

TipoErroIo tipo_do_errno(int codigo);

}  // namespace cofre
