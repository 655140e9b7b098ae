// The state file `estado.json` of a repository: for every file whose current
// copy lies under atual, its size, last-write time and SHA-256.
// Synchronous; nothing is kept between calls; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <string>

#include "cofre/erro.h"
#include "cofre/sistema.h"
#include "cofre/erro_io.h"

namespace cofre {

// One file's state; also the file record of an index.
struct Entrada {
  std::uint64_t tamanho = 0;  // content size in bytes (plaintext)
  __int128 modificado = 0;    // last write, nanoseconds since 1970-01-01 UTC
  std::string sha256;         // 64 lowercase hex digits of the content
  bool operator==(const Entrada&) const = default;
};

// Relative path key -> state, in ascending byte order of the keys.
using MapaEstado = std::map<std::string, Entrada>;

// Reads estado.json in the repository folder. A missing file (or folder)
// gives the empty map; any other failure gives ErroCofre::Mensagem with the
// "erro-lista-danificada" text. Takes no lock: the file is only ever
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
