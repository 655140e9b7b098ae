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
#include <vector>

#include "cofre/restauro.h"
#include "formatos/container.h"
#include "formatos/indice.h"
#include "plataforma/montagem.h"
#include "repositorio/versoes.h"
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
// When a group is full it closes: once its files are written and the group
// before has landed, it takes off (one flush of each file system holding
// it, then its renames), while the next group is written. `pousar` waits
// for a group in flight, tries again what failed for a missing copy or a
// full disk, and records every file in key order. `concluir` lands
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
  struct Item {
    std::string chave;
    std::uint64_t tamanho = 0;
    std::optional<std::string> falha;  // found before anything was written
    bool igual = false;
    std::unique_ptr<RestauroPendente> arquivo;
    std::optional<ErroIo> erro;  // of the write or the rename, set on its thread
    bool parado = false;         // the stop came before its write started
    bool escrito() const { return arquivo && !erro && !parado; }
  };
  using Grupo = std::vector<std::unique_ptr<Item>>;

  // Where a key goes: below the chosen folder or at its original place.
  std::filesystem::path alvo_de(std::string_view chave) const;
  // The stored copy named for the key (the current one is not opened here).
  std::optional<std::filesystem::path> localizar(const std::string& chave, const Entrada& entrada);
  // What is at the target decides where the file is written and whether it
  // replaces; false when the item is already settled (identical, failed).
  struct Decisao {
    std::filesystem::path escrito;
    bool substituir = false;     // only a differing file the user asked to replace
    std::optional<mode_t> modo;  // of the user's plain file at the target
  };
  std::optional<Decisao> decidir(Item& item, const std::filesystem::path& alvo,
                                 const Entrada& entrada);
  // The folder of a file, made (or checked) once per folder in key order:
  // the folder to write in (under keep, beside a link in the way), or the
  // failure's text.
  std::expected<std::filesystem::path, std::string> preparar_pasta(
      const std::filesystem::path& pasta);
  // On a thread: the stored copy opened, its content written to the
  // temporary file and checked against the date's hash and size.
  void escrever(Item& item, Ferramentas& f);
  // The stored copy was not there or not the date's content: the date's
  // copy looked for again in the version folders, and the file written
  // alone from it.
  void buscar_outra_copia(Item& item);
  // A file written, flushed and renamed on its own, on this thread.
  void sozinho(Item& item);
  // On the flight thread: the group's file systems flushed, then each file
  // renamed into place.
  void colocar_grupo();
  void pousar();
  void fechar_grupo();
  void registrar(Item& item);
  bool do_lote(const std::filesystem::path& nome) const;
  // Whether the plain file at `nome` (its status `st`, the hash of its
  // content `sha256`) is one the request itself wrote, under a name that
  // differs only in letter case.
  bool do_pedido(const std::filesystem::path& nome, const struct stat& st,
                 std::string_view sha256) const;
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
  // Names the two groups write, lower-cased: a disk that ignores letter
  // case (FAT, exFAT) takes Foto.JPG and foto.jpg for one file, so the
  // second must wait until the first is there, and then goes beside it.
  std::set<std::string> nomes_do_lote_, nomes_em_voo_;
  // A file the request wrote: what tells it from another file that a name
  // differing only in letter case finds.
  struct Escrito {
    dev_t dispositivo = 0;
    ino_t inode = 0;
    Sha256 sha256;  // the content written
  };
  // Hashes of the lower-cased targets that two or more keys of the
  // selection share, ascending; on a disk that ignores letter case they are
  // one file.
  std::vector<std::size_t> gemeos_;
  // The file written last under a lower-cased name (its hash), kept only for
  // those shared names and for files written under a new name (a later name
  // may be one of those ignoring case): a name that lands on such a file
  // goes beside it, even with replace, which is only about the user's files
  // that were there before. It is that file when it has its inode, or its
  // content (a disk through FUSE may give each spelling its own inode); the
  // user's file of that name, on a disk that tells case apart, has neither
  // and is replaced. Names sharing a hash only cost a comparison.
  std::unordered_map<std::size_t, Escrito> escritos_;
  std::uint64_t bytes_lote_ = 0;
  std::uint64_t feitos_ = 0;
  // Folders whose new entries are not known to be on the disk yet.
  std::set<std::pair<dev_t, std::filesystem::path>> pastas_pendentes_;
  std::filesystem::path ultima_pasta_;  // the folder made or found last (keys arrive sorted)
  std::filesystem::path ultima_feita_;  // where it went: beside a link, under keep
  // Folders already cleared of the temporary files a killed restore left.
  std::set<std::filesystem::path> pastas_limpas_;
  std::vector<Ferramentas> ferramentas_;  // one per writing thread
  std::optional<Ferramentas> proprias_;   // this thread's, for files tried again alone
  std::unique_ptr<Equipe> equipe_;        // writes
  std::unique_ptr<Equipe> colocacao_;     // renames
  std::unique_ptr<Equipe> voo_;           // one at a time: the flush, then the renames
};

}  // namespace cofre
