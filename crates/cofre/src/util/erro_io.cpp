/*
 * Sorts system error numbers into a few kinds and turns errors into text. The builders fill the
 * same three fields: a non-zero codigo_os marks an error from the system, zero one described by
 * its own message. texto() relies on that mark to choose where the words come from.
 */
#include "cofre/erro_io.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace cofre {

TipoErroIo tipo_do_errno(int codigo) {
  switch (codigo) {
    case ENOENT:
    case ENOTDIR:
      return TipoErroIo::NaoEncontrado;
    case EACCES:
    case EPERM:
      return TipoErroIo::SemPermissao;
    case ENOSPC:
    case EDQUOT:
      return TipoErroIo::SemEspaco;
    case EBUSY:
    case ETXTBSY:
      return TipoErroIo::EmUso;
    case ENOSYS:
    case EOPNOTSUPP:
      return TipoErroIo::NaoSuportado;
    default:
      return TipoErroIo::Outro;
  }
}

// The message stays empty because texto() asks the system for it, from the code.
ErroIo ErroIo::do_sistema(int codigo) { return ErroIo{tipo_do_errno(codigo), codigo, {}}; }

ErroIo ErroIo::dados_invalidos(std::string mensagem) {
  return ErroIo{TipoErroIo::DadosInvalidos, 0, std::move(mensagem)};
}

ErroIo ErroIo::outro(std::string mensagem) {
  return ErroIo{TipoErroIo::Outro, 0, std::move(mensagem)};
}

namespace {

std::string descricao_do_tipo(TipoErroIo tipo) {
  switch (tipo) {
    case TipoErroIo::NaoEncontrado: return "entity not found";
    case TipoErroIo::SemPermissao: return "permission denied";
    case TipoErroIo::SemEspaco: return "no storage space";
    case TipoErroIo::EmUso: return "resource busy";
    case TipoErroIo::DadosInvalidos: return "invalid data";
    case TipoErroIo::NaoSuportado: return "unsupported";
    case TipoErroIo::Outro: break;
  }
  return "other error";
}

}  // namespace

std::string ErroIo::texto() const {
  if (codigo_os != 0) {
    char buf[256];
    // GNU strerror_r may return a static string instead of filling buf.
    std::string s = strerror_r(codigo_os, buf, sizeof buf);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r')) s.pop_back();
    // Sixteen characters hold any 32-bit int, at most eleven with the sign, so to_chars has room.
    char num[16];
    auto [fim, ec] = std::to_chars(num, num + sizeof num, codigo_os);
    (void)ec;
    // With English system messages on Linux, code 2 gives "No such file or directory (os error
    // 2)".
    return s + " (os error " + std::string(num, fim) + ")";
  }
  if (!mensagem.empty()) return mensagem;
  return descricao_do_tipo(tipo);
}

}  // namespace cofre
