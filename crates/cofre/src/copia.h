// The copy phase of a destination's run: verified copies of new or changed
// files, their previous copies moved into the run's version folder, and the
// current copies of vanished files retired the same way. Per-file failures
// become problems; only a failure that endangers the repository's
// bookkeeping (the unfinished-run marker cannot be written) is returned.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cofre/backup.h"
#include "cofre/diario.h"
#include "cofre/erro_io.h"
#include "cofre/estado.h"
#include "cofre/repo.h"
#include "cofre/versoes.h"

namespace cofre {

inline constexpr std::size_t TAMANHO_BUFFER_COPIA = 1048576;

// Working data of one run's copy phase; owned by the run.
struct TrabalhoCopia {
  TrabalhoCopia(const Repo& repo, std::string carimbo, MapaEstado& estado,
                ResultadoBackup& resultado, ProgressoDestino progresso);

  const Repo& repo;
  std::string carimbo;
  MapaEstado& estado;
  MapaConteudo conteudo;       // keys moved into versoes/<carimbo> -> SHA-256
  ResultadoBackup& resultado;  // counters and problems
  ProgressoDestino progresso;

  std::uint64_t feitos = 0;
  std::uint64_t total = 0;
  std::uint64_t bytes_feitos = 0;
  std::uint64_t bytes_total = 0;

  // Called before every rename inside the repository; the first call writes
  // the unfinished-run marker. Its failure ends the run.
  std::function<std::expected<void, ErroIo>()> antes_de_mudar;

  // Keys whose copy would land on another key's copy on a destination that
  // ignores letter case; they are reported, never copied or retired.
  std::function<bool(std::string_view)> colide;

  // Reused across files.
  std::vector<std::uint8_t> buffer;
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> sha;
  std::filesystem::path ultima_pasta;  // last folder known to exist
};

// Copies one new or changed key from the source file `origem`.
std::expected<void, ErroIo> copiar_novo(TrabalhoCopia& t, std::string_view chave,
                                        const std::string& origem);

// One copy attempt: the open source into the temporary file `temp`, forced
// to disk, its cached pages dropped and read back. (SHA-256 hex, bytes).
std::expected<std::pair<std::string, std::uint64_t>, ErroIo> guardar_copia(
    TrabalhoCopia& t, int origem, const std::filesystem::path& temp);

// The problem text of a failed copy.
std::string classificar_problema(const ErroIo& erro);

// Retires the current copy of one vanished key into the version folder and
// drops the key from the state.
std::expected<void, ErroIo> tratar_sumido(TrabalhoCopia& t, std::string_view chave);

// Nanoseconds since 1970 of a stat time; 0 for earlier times.
__int128 nanossegundos(const struct timespec& t);

}  // namespace cofre
