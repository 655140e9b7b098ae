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
  // Files of the open group already written, and their bytes: they count in
  // the progress before the group is flushed and placed.
  std::uint64_t feitos_no_lote = 0;
  std::uint64_t bytes_no_lote = 0;

  // Called before every rename inside the repository; the first call writes
  // the unfinished-run marker. Its failure ends the run.
  std::function<std::expected<void, ErroIo>()> antes_de_mudar;

  // Called each time `feitos` reaches a multiple of 500 (the checkpoint);
  // its failure ends the run.
  std::function<std::expected<void, ErroIo>()> checkpoint;

  // Keys whose copy would land on another key's copy on a destination that
  // ignores letter case; they are reported, never copied or retired.
  std::function<bool(std::string_view)> colide;

  // The plan's sources as given: one that is a link to a file is followed.
  std::vector<std::string> origens_do_plano;

  // Reused across files.
  std::vector<std::uint8_t> buffer;
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> sha;
  std::filesystem::path ultima_pasta;  // last folder known to exist

  Sistema& sis() const { return repo.ctx.sis(); }
};

// Copies one new or changed key from the source file `origem`.
std::expected<void, ErroIo> copiar_novo(TrabalhoCopia& t, std::string_view chave,
                                        const std::string& origem);

// Small files are copied in groups that share one flush of the destination
// (syncfs) instead of one flush each: what a flush per file costs on a disk
// dwarfs the copy of a small file. Each copy is still on the disk, read
// back and verified before it replaces anything.
inline constexpr std::uint64_t LIMITE_LOTE = 1048576;       // largest file of a group
inline constexpr std::size_t ARQUIVOS_LOTE = 128;           // files per group
inline constexpr std::uint64_t BYTES_LOTE = 32 * 1048576;   // bytes per group

// A copy written to its temporary file, not yet flushed.
struct Pendente {
  std::string chave;
  std::string origem;
  std::filesystem::path cur, ver, temp;
  int fd = -1;  // the temporary file, open for writing
  std::string hash;
  std::uint64_t n = 0;
  __int128 t0 = 0;
  bool movido = false;
};

// The groups of one run. `iniciar` starts the copy of one key (progress,
// previous copy into versoes, data into the temporary file); `concluir`
// flushes the group once, then verifies and places each copy in order.
class Lote {
 public:
  explicit Lote(TrabalhoCopia& t) : t_(t) {}
  Lote(const Lote&) = delete;
  Lote& operator=(const Lote&) = delete;
  ~Lote();
  std::expected<void, ErroIo> iniciar(std::string_view chave, const std::string& origem,
                                      std::uint64_t tamanho);
  bool cheio() const { return pendentes_.size() >= ARQUIVOS_LOTE || bytes_ >= BYTES_LOTE; }
  std::expected<void, ErroIo> concluir();

 private:
  TrabalhoCopia& t_;
  std::vector<Pendente> pendentes_;
  std::uint64_t bytes_ = 0;
};

// One copy attempt: the open source into the temporary file `temp`, forced
// to disk, its cached pages dropped and read back. (SHA-256 hex, bytes).
std::expected<std::pair<std::string, std::uint64_t>, ErroIo> guardar_copia(
    TrabalhoCopia& t, int origem, const std::filesystem::path& temp);

// SHA-256 (hex) and size of a stored copy's content, read through the
// stored-copy reader (decrypting in an encrypted repository) into a buffer
// the caller reuses.
std::expected<std::pair<std::string, std::uint64_t>, ErroIo> ler_guardado(
    const Repo& repo, const std::filesystem::path& caminho, std::vector<std::uint8_t>& buffer,
    EVP_MD_CTX* sha);

// The problem text of a failed copy.
std::string classificar_problema(const ErroIo& erro);

// Retires the current copy of one vanished key into the version folder and
// drops the key from the state.
std::expected<void, ErroIo> tratar_sumido(TrabalhoCopia& t, std::string_view chave);


// Nanoseconds since 1970 of a stat time; 0 for earlier times.
__int128 nanossegundos(const struct timespec& t);

}  // namespace cofre
