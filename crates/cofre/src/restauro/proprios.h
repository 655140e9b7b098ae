// Which files on the disk a restore request put there itself.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cofre/sistema.h"

namespace cofre {

// The files a restore request wrote or found already identical are its
// own: none of its later names may replace one ("replace" is about the
// user's files), whatever way that name leads to it: a name differing only
// in letter case on a disk that ignores case, or a link on the way at the
// original place. The disk answers by identity: device and inode where it
// gives one inode per file; where it gives each spelling its own (exFAT
// through FUSE), by the names the request recorded and the folder's
// listing, never by content (such a disk may show stale bytes under another
// spelling). The names the two groups are writing, not yet in place, count
// too: a later name that leads to one of them waits for it to land.
class ArquivosDoPedido {
 public:
  // A folder's device and inode; zeros when unknown.
  struct Pasta {
    dev_t dispositivo = 0;
    ino_t inode = 0;
    bool conhecida() const { return dispositivo != 0 || inode != 0; }
  };

  explicit ArquivosDoPedido(Sistema& s) : s_(s) {}

  // The open group writes `nome`, in the folder `pasta`.
  void escrevendo(const std::filesystem::path& nome, Pasta pasta);
  // Whether a file of either group is written at `nome` (in `pasta`).
  bool no_grupo(const std::filesystem::path& nome, Pasta pasta) const;
  // The open group takes off / the group in flight has landed.
  void decolou();
  void pousou();

  // Room for the identities of `n` files, taken once: grown by doubling, the
  // list of a large restore would briefly hold one and a half times its size.
  void reservar(std::size_t n) { ids_.reserve(n); }
  // The file at `nome` (on `dispositivo`, `inode`, with `ligacoes` names on
  // the disk) is the request's; with `com_nome` its name is kept as well,
  // for a disk that gives each spelling its own inode: only for names
  // another of the request's may meet.
  void anotar(const std::filesystem::path& nome, dev_t dispositivo, ino_t inode, bool com_nome,
              nlink_t ligacoes);
  // Whether the file at `nome`, whose status is `st`, is the request's.
  bool do_pedido(const std::filesystem::path& nome, const struct stat& st);

 private:
  using Id = std::pair<dev_t, ino_t>;
  using NomeNaPasta = std::tuple<dev_t, ino_t, std::string>;
  // Whether `a` and `b`, equal ignoring case, name one file on the disk:
  // where they first differ, their folder does not list both spellings.
  bool uma_so_entrada(const std::filesystem::path& a, const std::filesystem::path& b);

  // Whether `nome` is the entry, of those `id` has, that the request
  // recorded as its own.
  bool mesma_entrada(const std::filesystem::path& nome, Id id) const;

  Sistema& s_;
  // The groups' names: the paths lower-cased (a disk that ignores case
  // takes Foto.JPG and foto.jpg for one file), and the folder's identity
  // with the file name lower-cased (a link on the way makes b/x.txt a/x.txt).
  std::set<std::string> nomes_do_lote_, nomes_em_voo_;
  std::set<NomeNaPasta> ids_do_lote_, ids_em_voo_;
  // Files in place: every one's identity (16 bytes a file: ascending up to
  // `ordenados_`, then the latest, merged in by the next look once they are
  // many), and a few names (lower-cased -> as written).
  std::vector<Id> ids_;
  std::size_t ordenados_ = 0;
  std::unordered_map<std::string, std::string> nomes_;
  // Own files the user had given other names too (hard links), found
  // identical: a rename onto another of those names replaces that name
  // alone, never the request's. Each one's folder and lower-cased name.
  std::multimap<Id, NomeNaPasta> ligados_;
  // Folders whose listing told whether they ignore case.
  std::map<std::filesystem::path, bool> sem_caixa_;
};

}  // namespace cofre
