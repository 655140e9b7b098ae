// The copy phase of a destination's run: verified copies of new or changed
// files, their previous copies moved into the run's version folder, and the
// current copies of vanished files retired the same way. Per-file failures
// become problems; only a failure that endangers the repository's
// bookkeeping (the unfinished-run marker cannot be written) is returned.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cofre/backup.h"
#include "cofre/diario.h"
#include "cofre/erro_io.h"
#include "cofre/estado.h"
#include "cofre/repo.h"
#include "formatos/container.h"
#include "repositorio/temporario.h"
#include "repositorio/versoes.h"
#include "util/equipe.h"
#include "util/hora_arquivo.h"
#include "util/lotes.h"

namespace cofre {

class RegistroEstado;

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

  // Forces the renames done so far to disk and appends what was noted to
  // the log (the checkpoint); called by the copy phase for a group whose
  // copies share no flush, after a lone copy, and at its end (each other
  // group's flush serves as the checkpoint of what came before it). Its
  // failure ends the run.
  std::function<std::expected<void, ErroIo>()> checkpoint;

  // Where the changes to `estado` and `conteudo` are noted for the next
  // checkpoint; none: they are only saved whole.
  RegistroEstado* registro = nullptr;
  void anotar_estado(const std::string& chave);
  void anotar_versao(const std::string& chave);

  // Keys whose copy would land on another key's copy on a destination that
  // ignores letter case; they are reported, never copied or retired.
  std::function<bool(std::string_view)> colide;

  // The plan's sources as given: one that is a link to a file is followed.
  std::vector<std::string> origens_do_plano;

  // Reused across the files copied on the run's own thread.
  Ferramentas ferramentas;
  std::filesystem::path ultima_pasta;  // last folder known to exist
  bool ultima_pasta_nova = false;      // made by this run
  std::filesystem::path ultima_versao;  // last version folder known to exist

  Sistema& sis() const { return repo.ctx.sis(); }
};

// Copies one new or changed key from the source file `origem`.
std::expected<void, ErroIo> copiar_novo(TrabalhoCopia& t, std::string_view chave,
                                        const std::string& origem);

// Copies go in groups. Small files share one flush of the destination
// (syncfs) instead of one flush each: what a flush per file costs on a disk
// dwarfs the copy of a small file; a larger file is flushed alone. Each
// copy is still on the disk, read back and verified before it replaces
// anything. The files of a group are read, written and read back by several
// threads at once; everything the run records or reports (progress,
// problems, state, content list, checkpoints) happens on the run's thread
// in key order. A file's progress report counts the group's copies written
// by then; once a group is in place a report counts it, so the last one of
// the phase holds every copy handled, and its changes reach the run's log
// after the next group's flush (or the closing checkpoint). The bytes of a
// group and the threads that copy are in util/lotes.h.
inline constexpr std::uint64_t LIMITE_LOTE = 1048576;       // largest file of a shared flush
inline constexpr std::size_t ARQUIVOS_LOTE = 128;           // files per group

// One key of a group.
struct Pendente {
  std::string chave;
  std::string origem;
  std::filesystem::path cur, ver, temp;
  bool sozinho = false;                 // flushed alone (a larger file)
  std::optional<std::string> problema;  // preparation noted a problem: nothing to copy
  std::optional<ErroIo> falha;          // the copy failed
  bool de_novo = false;                 // tried again alone before it counts as failed
  int fd = -1;  // the temporary file, open for writing until the shared flush
  std::string hash;
  std::uint64_t n = 0;
  __int128 t0 = 0;
  bool igual = false;  // the source kept its size and write time through the read
  bool movido = false;
};

// The groups of one run. `iniciar` prepares one key on the run's thread
// (progress, previous copy into versoes, folder) and hands its copy to the
// threads. `avancar` closes the open group and finishes the one closed
// before it: waits for its copies, flushes its small ones once, has them
// read back, then places each copy in key order. Meanwhile the threads go
// on with the copies of the group just closed, so the flush, the reading
// back and the placing of one group overlap the copying of the next.
// `concluir` finishes both.
class Lote {
 public:
  explicit Lote(TrabalhoCopia& t) : t_(t), aberto_(std::make_unique<Grupo>()) {}
  Lote(const Lote&) = delete;
  Lote& operator=(const Lote&) = delete;
  ~Lote();
  std::expected<void, ErroIo> iniciar(std::string_view chave, const std::string& origem,
                                      std::uint64_t tamanho);
  bool cheio() const {
    return aberto_->pendentes.size() >= ARQUIVOS_LOTE || aberto_->bytes >= BYTES_LOTE;
  }
  std::expected<void, ErroIo> avancar();
  std::expected<void, ErroIo> concluir();

 private:
  struct Grupo {
    std::vector<std::unique_ptr<Pendente>> pendentes;
    std::uint64_t bytes = 0;
    // Copies written (or failed) so far, and the bytes of those written:
    // they count in the progress before the group is placed.
    std::atomic<std::uint64_t> escritos{0}, bytes_escritos{0};
    std::size_t em_curso = 0;  // its tasks not yet done; under m_
  };
  void copiar(Pendente& p, Ferramentas& f);
  std::expected<void, ErroIo> colocar(Pendente& p);
  std::expected<void, ErroIo> terminar(Grupo& g);
  // What a group left unfinished by a run that ended leaves behind: its open
  // temporary files closed, its temporary copies removed.
  void descartar(Grupo& g);
  // A task of group `g` for the threads (ahead of those waiting when
  // `primeiro`), and the wait for all of g's. A task that throws (memory ran
  // out) still counts as done; the wait then rethrows the first such
  // exception on the run's thread.
  void enviar(Grupo& g, std::function<void(Ferramentas&)> tarefa, bool primeiro = false);
  void esperar(Grupo& g);

  TrabalhoCopia& t_;
  std::unique_ptr<Grupo> aberto_;    // where iniciar adds
  std::unique_ptr<Grupo> anterior_;  // closed, not yet finished
  std::mutex m_;
  std::condition_variable terminou_;
  std::exception_ptr falha_;  // a task's first exception, not yet rethrown; under m_
  std::unique_ptr<Equipe> equipe_;
  std::vector<Ferramentas> ferramentas_;
};

// One copy attempt: the open source (`tamanho` bytes when opened) into the
// temporary file `temp`, forced to disk, its cached pages dropped and read
// back. (SHA-256 hex, bytes).
std::expected<std::pair<std::string, std::uint64_t>, ErroIo> guardar_copia(
    TrabalhoCopia& t, int origem, std::uint64_t tamanho, const std::filesystem::path& temp);

// The problem text of a failed copy.
std::string classificar_problema(const ErroIo& erro);

// Retires the current copy of one vanished key into the version folder and
// drops the key from the state.
std::expected<void, ErroIo> tratar_sumido(TrabalhoCopia& t, std::string_view chave);

}  // namespace cofre
