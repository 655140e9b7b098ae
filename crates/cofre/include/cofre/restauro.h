// Bringing stored copies back: one stored file written to a target after its
// content was checked, the restore test of a plan's destinations, and the
// restore of a chosen selection of one stored date.
//
// Everything runs synchronously on the caller's thread (a blocking worker of
// the command layer, or the main thread of a scheduled run). The cancel flag
// is the only value another thread may touch meanwhile.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cofre/backup.h"
#include "cofre/diario.h"
#include "cofre/erro.h"
#include "cofre/erro_io.h"
#include "cofre/estado.h"
#include "cofre/hora.h"
#include "cofre/plano.h"
#include "cofre/repo.h"

namespace cofre {

struct Config;

// ---- One stored file

// Writes the stored copy `guardado` of `repo` (plain, or the encrypted
// container) to `destino`. The content goes to the temporary sibling
// caminho_tmp_copia(destino), is hashed while it is written and must match
// `esperado` (SHA-256 text and size) before the sibling is renamed over the
// target, so a copy that does not match never reaches it; the rename replaces
// an existing file atomically and leaves it as it was when it fails. Missing
// folders above `destino` are created. A `modificado` above 0 becomes the
// file's modification time, and a file replaced passes its access rights
// on (failures of either are ignored).
// Fails with the first failing step's I/O error; a mismatch is invalid data
// with the "erro-guardado-nao-confere" text. On every failure the temporary
// file is removed and `destino` is untouched.
std::expected<void, ErroIo> restaurar_arquivo(const Repo& repo,
                                              const std::filesystem::path& guardado,
                                              const Entrada& esperado,
                                              const std::filesystem::path& destino);

// ---- Restore test

// What the test of one destination found.
struct DesfechoTeste {
  std::vector<Problema> problemas;  // (key, message), in sample order
  std::uint64_t conferidos = 0;     // files restored and verified
  std::uint64_t bytes = 0;          // their summed index sizes
  bool ok = false;                  // conferidos > 0 and no problem
  bool operator==(const DesfechoTeste&) const = default;
};

struct ResultadoTeste {
  std::string destino;  // the destination folder as text (never the label)
  // The outcome, or the error that stopped this destination.
  std::expected<DesfechoTeste, ErroCofre> desfecho;
};

// Tests the first MAXIMO_DESTINOS destinations of the plan, in order:
// restores the largest file of the newest stored date and up to 29 more drawn
// at random (30 at most, all different) into a private temporary folder (mode 0700, a new
// one each time, removed whole afterwards), checking each against the index.
// Writes one journal line per tested destination and appends one "teste"
// entry per destination to the plan's history (none for a destination that
// is absent). Never fails as a whole. Takes the repository lock only to
// repair what an unfinished run left (its marker present; while another run
// holds the lock, the state is read with that run's change log applied in
// memory and nothing is repaired or written), and changes no stored data
// otherwise. Does not look at the cancel flag.
std::vector<ResultadoTeste> executar_teste(const Config& config, const Plano& plano,
                                           Diario& diario,
                                           const Contexto& ctx);

// True when the plan's newest "teste" history entry is missing, its `fim`
// cannot be read, or it ended more than 7 days (604800 s) before now.
bool teste_devido(std::string_view plano_id, const Contexto& ctx);

// ---- Restoring a selection

// A restore request of the page; fields in the order of its array form.
struct Pedido {
  std::string id;                   // plan id
  std::uint64_t destino = 0;        // position of the destination in the plan
  std::string carimbo;              // run stamp of the chosen date
  std::vector<std::string> itens;   // keys of files or folders; empty: everything
  std::optional<std::string> para;  // target folder; none: the original places ("/" + key)
  bool substituir = false;          // replace differing files instead of writing beside them
  bool operator==(const Pedido&) const = default;
};

struct ResultadoRestauro {
  std::uint64_t restaurados = 0;        // files written, new names included
  std::uint64_t bytes = 0;              // their summed index sizes
  std::uint64_t iguais = 0;             // identical files left alone
  std::vector<std::string> renomeados;  // full paths of files written under a new name
  std::vector<Problema> falhas;         // (key, message), in restore order
  bool cancelado = false;               // the cancel flag stopped the loop
  bool operator==(const ResultadoRestauro&) const = default;
};

// Progress of a restore: `feitos` of `total` files handled, `atual` the key
// about to be restored ("" in the final report).
struct ProgressoRestauro {
  std::uint64_t feitos = 0;
  std::uint64_t total = 0;
  std::string atual;
  bool operator==(const ProgressoRestauro&) const = default;
};

// Called before each file and once at the end with feitos == total; the
// listener throttles what it passes on. Must be quick, must not throw.
using OuvinteRestauro = std::function<void(const ProgressoRestauro&)>;

// Whether the entry of `chave` belongs to the selection `itens`: yes when
// `itens` is empty, or some item without its trailing "/" is empty, equals
// the key, or is followed in the key by "/". Byte for byte.
bool filtro_selecao(const std::vector<std::string>& itens, std::string_view chave);

// Restores the selection of `pedido` from the date `pedido.carimbo` of the
// opened repository `repo` (the caller opened it for pedido.id and
// pedido.destino and holds the single-job guard for the whole call).
// Whole-request errors, returned before anything is written: the index
// errors, NadaRestaurar, the errors of the repair of an unfinished run (run
// first under the repository lock when its marker is there; while another
// run holds the lock, the state is read with that run's change log applied
// in memory, and nothing is repaired or written), PastaInexistente for a `para` that is
// not an absolute path, RestaurarDentro for a `para` that resolves (links
// and ".." followed) to the repository folder or below it, also through a
// second mount of it, the I/O error of creating `para`, the state error. A
// target whose folder is in the repository that way is a per-file failure
// with the text of RestaurarDentro. Per-file failures are
// collected in `falhas`; only a differing file with `substituir` is ever
// replaced: a name that was free when looked at and is taken by the time
// the restored file is in place stays as the other program left it, and
// that file fails. Reads the cancel flag before each file. Writes a
// journal line at the start and at the end and appends one "restauro" entry
// to the plan's history.
std::expected<ResultadoRestauro, ErroCofre> restaurar_selecao(
    const Repo& repo, const Pedido& pedido, Diario& diario, const OuvinteRestauro& progresso,
    const std::atomic<bool>& cancelar);

}  // namespace cofre
