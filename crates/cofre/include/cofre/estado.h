// The state file `estado.json` of a repository: for every file whose current
// copy lies under atual, its size, last-write time and SHA-256.
// Synchronous; nothing is kept between calls; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "cofre/erro.h"
#include "cofre/sistema.h"
#include "cofre/erro_io.h"

namespace cofre {

// A content hash as the lists write it: 64 lowercase hex digits. Held as its
// 32 bytes (a million of them are held at once); a text that is no such
// hash (a hand-edited or damaged list) is kept as it was read, so whatever
// is read is written back unchanged.
class Sha256 {
 public:
  Sha256() = default;  // the empty text
  Sha256(std::string_view texto);
  Sha256(const char* texto) : Sha256(std::string_view(texto)) {}
  Sha256(const std::string& texto) : Sha256(std::string_view(texto)) {}

  // The text: the hex digits, or the text kept as read.
  std::string texto() const;
  operator std::string() const { return texto(); }
  bool operator==(const Sha256&) const = default;
  friend bool operator==(const Sha256& a, std::string_view texto) { return a == Sha256(texto); }
  friend bool operator==(const Sha256& a, const std::string& texto) {
    return a == std::string_view(texto);
  }
  friend bool operator==(const Sha256& a, const char* texto) {
    return a == std::string_view(texto);
  }

 private:
  std::variant<std::string, std::array<std::uint8_t, 32>> valor_;
};

// One file's state; also the file record of an index.
struct Entrada {
  std::uint64_t tamanho = 0;  // content size in bytes (plaintext)
  __int128 modificado = 0;    // last write, nanoseconds since 1970-01-01 UTC
  Sha256 sha256;              // of the content
  bool operator==(const Entrada&) const = default;
};

// Relative path key -> state, in ascending byte order of the keys.
using MapaEstado = std::map<std::string, Entrada>;

// Reads estado.json in the repository folder. A missing file (or folder)
// gives the empty map; any other failure gives ListaDanificada with the
// reader's error. Takes no lock: the file is only ever
// replaced by a rename.
std::expected<MapaEstado, ErroCofre> ler_estado(const std::filesystem::path& repo,
                                               const Contexto& ctx = contexto_padrao());

// Replaces estado.json in the repository folder by the map (pretty JSON,
// through estado.json.tmp, forced to disk, renamed). On failure the previous
// file stays and the error of the first failing step is returned.
std::expected<void, ErroIo> salvar_estado(const std::filesystem::path& repo,
                                          const MapaEstado& estado,
                                          const Contexto& ctx = contexto_padrao());

// The pretty JSON text that salvar_estado writes.
std::string texto_estado(const MapaEstado& estado);

}  // namespace cofre
