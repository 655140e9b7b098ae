// The change log of a run, "estado.log" beside estado.json.
//
// Rewriting the whole state at every checkpoint costs more as the repository
// grows. A run instead appends, at each checkpoint, the state entries and
// content-list entries it changed since the last one, and forces the log to
// disk; estado.json and the content list are written whole once, at the end
// of the run, and the log is then removed. A run that dies leaves the log
// with its unfinished-run marker; the repair of the next run (or of a
// reader) applies it over estado.json before anything else.
//
// One JSON object per line: first {"carimbo": stamp, "base": {"tamanho": n,
// "sha256": hash}}, the estado.json the log extends (BaseEstado); then, per
// checkpoint,
// {"antes": ns} (the log's write time two checkpoints before, so the repair
// knows from when on copies may be missing from it; 0 for the first two,
// when that is the marker's time) followed by the changes:
// {"chave": key, "entrada": {...}} (set), {"chave": key} (removed),
// {"versao": key, "sha256": hash} (listed in the run's version folder),
// {"versao": key} (no longer listed). A torn last line (power loss during
// an append) is ignored, and so is everything after a damaged line. A log
// whose base is not the estado.json beside it (a stale log put back, or one
// from before the base was recorded) is never applied.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cofre/erro_io.h"
#include "cofre/estado.h"
#include "cofre/sistema.h"
#include "repositorio/versoes.h"

namespace cofre {

inline constexpr const char* NOME_REGISTRO = "estado.log";

// The log of one run. It is made by the first checkpoint that has changes
// to write, so a run that never reaches one leaves none.
class RegistroEstado {
 public:
  RegistroEstado(Sistema& s, std::filesystem::path repo, std::string carimbo, BaseEstado base)
      : s_(s), repo_(std::move(repo)), carimbo_(std::move(carimbo)), base_(std::move(base)) {}
  RegistroEstado(const RegistroEstado&) = delete;
  RegistroEstado& operator=(const RegistroEstado&) = delete;
  ~RegistroEstado();

  // Changes noted for the next checkpoint (null: removed).
  void entrada(std::string_view chave, const Entrada* e);
  void versao(std::string_view chave, const std::string* sha256);
  bool vazio() const { return pendente_.empty(); }

  // Appends what was noted and forces it to disk; the first time, makes the
  // log (replacing a stale one) and forces its folder to disk too.
  std::expected<void, ErroIo> gravar();

  // What was noted so far, taken out: the renames it describes are those
  // done until now. Once a flush of the file system has put them on the
  // disk, gravar_notas appends it (a checkpoint); `forcar` forces the log
  // to disk too, else the next flush does. A failed flush gives the notes
  // back (devolver) for a later checkpoint.
  std::string tirar();
  void devolver(std::string notas);
  std::expected<void, ErroIo> gravar_notas(const std::string& notas, bool forcar);

  // Closes and removes the log (once what it holds is saved whole).
  void remover();

 private:
  Sistema& s_;
  std::filesystem::path repo_;
  std::string carimbo_;
  BaseEstado base_;
  bool criado_ = false;
  int fd_ = -1;
  __int128 visto_antes_ = 0;  // the log's write time seen at the last checkpoint
  std::string pendente_;
};

// What a log held beyond the state entries.
struct RegistroLido {
  std::string carimbo;
  // Its base is not the state it was read over: nothing of it was applied.
  bool alheio = false;
  // For a log `alheio`: whether its state records would have changed that
  // state (one whose run saved the state whole before dying changes nothing).
  bool muda = false;
  // Content-list changes of the run's version folder, in order.
  std::vector<std::pair<std::string, std::optional<std::string>>> versoes;
  // Copies written from this time on (ns) may be missing from the log; 0
  // when no checkpoint was logged.
  __int128 desde = 0;
};

// Applies the log of `repo` (when there is one) to `estado`, read from the
// estado.json of `base`; a log of another base is only read (`alheio`). A
// log without a whole line holds nothing and applies as empty. None when
// there is no log; an error when it cannot be read.
std::expected<std::optional<RegistroLido>, ErroIo> aplicar_registro(
    const std::filesystem::path& repo, MapaEstado& estado, const BaseEstado& base, Sistema& s);

// Whether a log `alheio` would change nothing: its state records already
// hold in `estado` and its content-list records in `conteudo`.
bool registro_sem_efeito(const RegistroLido& registro, const MapaConteudo& conteudo);

// Renames the log aside, never over another file: "estado.log.alheio", else
// "estado.log.alheio.2", and so on. The name given.
std::expected<std::string, ErroIo> por_registro_de_lado(const std::filesystem::path& repo,
                                                        Sistema& s);

// The content-list changes of a log applied to a list.
void aplicar_versoes(const RegistroLido& registro, MapaConteudo& conteudo);

bool registro_existe(const std::filesystem::path& repo, Sistema& s);
void remover_registro(const std::filesystem::path& repo, Sistema& s);

}  // namespace cofre
