// The groups of one restore request, as Lote is for a backup's copies.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "cofre/restauro.h"
#include "formatos/container.h"
#include "formatos/indice.h"
#include "plataforma/montagem.h"
#include "repositorio/versoes.h"
#include "restauro/proprios.h"
#include "restauro/restauro_interno.h"
#include "util/equipe.h"

namespace cofre {

// Whether folders lie in the repository. A folder is resolved first (links
// and ".." followed), then compared by path and also by identity: the
// repository folder's device and inode among the resolved folder's existing
// ancestors catch a second path to it that no link explains (a bind mount,
// a disk that ignores letter case). Answers are remembered per folder.
class GuardaRepo {
 public:
  GuardaRepo(Sistema& s, const std::filesystem::path& repo);
  bool proibida(const std::filesystem::path& pasta);

 private:
  bool montagem_do_repo(const std::filesystem::path& real) const;
  bool abaixo_do_repo(const std::filesystem::path& real);

  Sistema& s_;
  std::filesystem::path repo_real_;
  std::vector<plataforma::Montagem> montagens_;
  std::optional<plataforma::LugarNoDisco> repo_lugar_;
  std::optional<std::pair<dev_t, ino_t>> id_;
  std::map<std::filesystem::path, bool> pastas_;
  std::map<std::filesystem::path, bool> ancestrais_;
};

// Files of a restore go in groups. `iniciar` takes one selected key on the
// request's thread: its target, its stored copy, what is at the target now
// and the decision, its folder; then hands its content to the threads.
// When a group is full the group before lands (`pousar`: waited for, what
// failed for a missing copy or a full disk tried again, every file recorded
// in key order), then the full group takes off (`decolar`: one flush of
// each file system holding it, then its renames) while the next group is
// written. `concluir` lands
// everything and forces the folders written into to disk. Everything
// recorded or reported stays on the request's thread.
class LoteRestauro {
 public:
  LoteRestauro(const Repo& repo, const Pedido& pedido, const Indice& indice, Localizador& loc,
               GuardaRepo& guarda, const std::atomic<bool>& cancelar, ResultadoRestauro& r);
  ~LoteRestauro();
  LoteRestauro(const LoteRestauro&) = delete;
  LoteRestauro& operator=(const LoteRestauro&) = delete;

  void iniciar(const std::string& chave, const Entrada& entrada);
  void concluir();
  // Files recorded so far.
  std::uint64_t feitos() const { return feitos_; }

 private:
  // What became of one selected file, one value at a time: being written
  // (handed to the threads, not yet in place), then written (under its own
  // name or beside it), identical (nothing written), failed (its error),
  // or stopped (the stop came before its write started).
  struct Escrevendo {};
  struct Escrito {};
  struct AoLado {};
  struct Igual {};
  struct Parado {};
  struct Falhou {
    ErroIo erro;
  };
  using Desfecho = std::variant<Escrevendo, Escrito, AoLado, Igual, Parado, Falhou>;
  struct Item {
    std::string chave;
    std::uint64_t tamanho = 0;
    Desfecho desfecho;
    bool ao_lado = false;  // written under a new name
    std::unique_ptr<RestauroPendente> arquivo;
    // Written and not yet failed: waiting for its flush and rename.
    bool escrevendo() const { return arquivo && std::holds_alternative<Escrevendo>(desfecho); }
    // Its write or rename failed; it may be tried again.
    const ErroIo* erro() const {
      auto* f = std::get_if<Falhou>(&desfecho);
      return arquivo && f ? &f->erro : nullptr;
    }
    void falhar(std::string texto) { desfecho = Falhou{ErroIo::outro(std::move(texto))}; }
    void colocado() { desfecho = ao_lado ? Desfecho{AoLado{}} : Desfecho{Escrito{}}; }
  };
  using Grupo = std::vector<std::unique_ptr<Item>>;

  // Where a key goes: below the chosen folder or at its original place.
  std::filesystem::path alvo_de(std::string_view chave) const;
  // The stored copy named for the key (the current one is not opened here).
  std::optional<std::filesystem::path> localizar(const std::string& chave, const Entrada& entrada);
  // What is at the target decides where the file is written and whether it
  // replaces; false when the item is already settled (identical, failed).
  // `da_chave` is the key's own target: `alvo` differs where its folder went
  // beside a link, and the selection's twins are known by the key's.
  struct Decisao {
    std::filesystem::path escrito;
    bool substituir = false;     // only a differing file the user asked to replace
    std::optional<mode_t> modo;  // of the user's plain file at the target
  };
  std::optional<Decisao> decidir(Item& item, const std::filesystem::path& alvo,
                                 const std::filesystem::path& da_chave,
                                 ArquivosDoPedido::Pasta pasta, const Entrada& entrada);
  // The folder of a file, made (or checked) once per folder in key order:
  // the folder to write in (under keep, beside a link in the way), or the
  // failure's text.
  std::expected<std::filesystem::path, std::string> preparar_pasta(
      const std::filesystem::path& pasta);
  // On a thread: the stored copy opened, its content written to the
  // temporary file and checked against the date's hash and size.
  void escrever(Item& item, Ferramentas& f);
  // The stored copy was not there or not the date's content: every other
  // copy with that content, in the version folders, tried alone until one
  // holds.
  void buscar_outra_copia(Item& item);
  // A file written, flushed and renamed on its own, on this thread.
  void sozinho(Item& item);
  // A file written on its own (`escrito`, the write's result) is flushed and
  // renamed at once; a failure of either leaves it failed.
  void assentar(Item& item, std::expected<void, ErroIo> escrito);
  // On the flight thread: the group's file systems flushed, then each file
  // renamed into place.
  void colocar_grupo();
  // Lands the group in flight: waits for the open group's writes and for
  // the flight, tries again what failed for a missing copy or a full disk,
  // and records every file of it in key order.
  void pousar();
  // The open group, its writes waited for, takes off; the group before has
  // landed.
  void decolar();
  // Both groups landed and recorded: what the request wrote is on the disk.
  void esvaziar();
  void registrar(Item& item);
  // The identity of a folder made or checked, looked up once per path.
  ArquivosDoPedido::Pasta pasta_de(const std::filesystem::path& pasta);
  // Whether `temporario` is the temporary file of a file the groups write.
  bool temporario_do_pedido(const std::filesystem::path& temporario) const;
  // Whether another key of the selection shares the lower-cased target.
  bool gemeo(const std::filesystem::path& alvo) const;
  void adicionar(std::unique_ptr<Item> item) { lote_.push_back(std::move(item)); }

  const Repo& repo_;
  Sistema& s_;
  const Pedido& pedido_;
  const Indice& indice_;
  Localizador& loc_;
  GuardaRepo& guarda_;
  const std::atomic<bool>& cancelar_;
  ResultadoRestauro& r_;
  std::optional<std::filesystem::path> raiz_;  // the chosen folder, if any

  Grupo lote_;    // the open group, being written
  Grupo em_voo_;  // the group before, being flushed and renamed
  // What the request wrote or found identical, and what its groups are
  // writing: a later name that leads to one of those waits for it to land,
  // then goes beside it, even with replace.
  ArquivosDoPedido proprios_;
  // Hashes of the lower-cased targets that two or more keys of the
  // selection share, ascending; on a disk that ignores letter case they are
  // one file, so their names are kept in proprios_.
  std::vector<std::size_t> gemeos_;
  // A folder of the selection that a file's target meets ignoring case
  // (the file Caixa, the folder caixa/): the hash of its lower-cased path ->
  // the folder as its first key spells it.
  std::unordered_map<std::size_t, std::filesystem::path> pastas_gemeas_;
  std::uint64_t bytes_lote_ = 0;
  std::uint64_t feitos_ = 0;
  // Folders whose new entries are not known to be on the disk yet.
  std::set<std::pair<dev_t, std::filesystem::path>> pastas_pendentes_;
  std::filesystem::path ultima_pasta_;  // the folder made or found last (keys arrive sorted)
  std::filesystem::path ultima_feita_;  // where it went: beside a link, under keep
  // Folders made or checked, with their identity; those (by identity)
  // already cleared of the temporary files a killed restore left.
  std::map<std::filesystem::path, ArquivosDoPedido::Pasta> pastas_;
  std::set<std::pair<dev_t, ino_t>> pastas_limpas_;
  std::vector<Ferramentas> ferramentas_;  // one per writing thread
  std::optional<Ferramentas> proprias_;   // this thread's, for files tried again alone
  std::unique_ptr<Equipe> equipe_;        // writes
  std::unique_ptr<Equipe> colocacao_;     // renames
  std::unique_ptr<Equipe> voo_;           // one at a time: the flush, then the renames
};

}  // namespace cofre
