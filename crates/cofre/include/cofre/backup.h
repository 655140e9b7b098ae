// The backup engine: the run of a plan over its destinations, the run of one
// destination (lock, scan, comparison, verified copies, versions, state,
// index, retention) and the naming of temporary copies.
//
// Everything runs synchronously on the caller's thread. The cancel flag is
// the only value another thread may touch meanwhile (relaxed loads here).
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cofre/diario.h"
#include "cofre/erro.h"
#include "cofre/hora.h"
#include "cofre/plano.h"
#include "cofre/repo.h"

namespace cofre {

struct Config;

// A per-file problem: (relative path key, translated message).
using Problema = std::pair<std::string, std::string>;

// Parameters of one destination's run; all but fim_anterior the same for
// every destination of a plan run.
struct ParametrosBackup {
  std::vector<std::string> origens;  // the plan's sources, in its order
  std::vector<std::string> excluir;  // the plan's extra exclusion patterns
  std::optional<std::uint32_t> prazo;  // retention in days; none skips retention
  // When the destination's latest run in the plan's history ended; retention
  // takes no date stamped after it as the one it counts from.
  std::optional<Instante> fim_anterior = std::nullopt;
};

// Outcome of one destination's run.
struct ResultadoBackup {
  std::string carimbo;               // the run stamp, suffix included
  std::uint64_t arquivos = 0;        // entries of the state when the run ends
  std::uint64_t bytes = 0;           // their summed sizes
  std::uint64_t copiados = 0;        // files copied and verified now
  std::uint64_t bytes_copiados = 0;  // their summed sizes
  std::uint64_t versionados = 0;     // copied files whose old copy went to versoes
  std::uint64_t apagados = 0;        // vanished keys dropped from the state
  std::vector<Problema> problemas;   // in the order they occurred
  std::vector<std::string> origens_ausentes;  // sources missing at the scan
  bool cancelado = false;            // the run saw the cancel flag
  std::uint64_t segundos = 0;        // whole seconds the run took
  bool operator==(const ResultadoBackup&) const = default;
};

// Outcome of one destination of a plan run, as the caller reports it.
struct ResultadoDestino {
  std::string destino;   // the destination folder (never the label)
  bool ok = false;       // ended normally, not stopped, no problem
  std::string mensagem;  // "" when ok, else the reason (mostrar_erro of `erro` when there is one)
  std::optional<ErroCofre> erro;             // the error the destination failed with, if any
  std::optional<ResultadoBackup> resultado;  // none when the destination failed with an error
};

// The context's clock gives the run's start (its stamp, retention) and the
// history times; tests fix it.

// Runs the backup of one destination on a prepared repository, on the
// system the repository was opened on. Takes the
// repository lock for the whole run (another holder: ErroCofre::EmAndamento,
// nothing written). Per-file failures become problems; a stop seen on the
// cancel flag ends the run early with `cancelado`. Fails with the error of
// the lock, of reading the state, or ErroCofre::Io when the state, a content
// list, the index or retention cannot be written.
std::expected<ResultadoBackup, ErroCofre> executar_backup_destino(
    const Repo& repo, const ParametrosBackup& parametros, Diario& diario,
    const ProgressoDestino& progresso, const std::atomic<bool>& cancelar);

// Runs the plan on its first MAXIMO_DESTINOS destinations, in order,
// appending one history entry per destination (none for a destination locked
// by another run) and trimming the plan's history at the end. A stopped
// destination ends the loop. Never fails as a whole: every failure is inside
// the list.
std::vector<ResultadoDestino> executar_plano(const Config& config, const Plano& plano,
                                             Diario& diario, OuvinteProgresso& progresso,
                                             const std::atomic<bool>& cancelar,
                                             const Contexto& ctx);

// Removes every empty folder below `pasta` (never `pasta` itself), deepest
// first, without following links; every failure is ignored.
void remover_pastas_vazias(const std::filesystem::path& pasta, Sistema& sistema);

// The sources as display texts; invalid UTF-8 becomes U+FFFD.
std::vector<std::string> origens_como_texto(const std::vector<std::string>& origens);

}  // namespace cofre
