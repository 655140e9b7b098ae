// Stored copies: where the copy of a key lies under atual and under the
// version folder of a run, the version folders of a repository with their
// content lists `.conteudo.json`, and the lookup of a stored copy with a
// given content. Synchronous; a Localizador is used by one thread at a time.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cofre/erro_io.h"
#include "cofre/estado.h"
#include "cofre/repo.h"

namespace cofre {

// Relative path key -> SHA-256 text of the copy a run moved out of atual.
using MapaConteudo = std::map<std::string, std::string>;

// repo/atual/<key pieces>, plus ".tbk" on the last component when the
// repository is encrypted. No disk access.
std::filesystem::path caminho_atual(const Repo& repo, std::string_view chave);

// repo/versoes/<carimbo>/<key pieces>, ".tbk" as above. No disk access.
std::filesystem::path caminho_versao(const Repo& repo, std::string_view carimbo,
                                     std::string_view chave);

// The names under versoes that are folders (links followed), valid UTF-8 and
// begin with a run stamp, ascending by bytes. Never fails: an unreadable
// folder gives the empty list.
std::vector<std::string> listar_versoes(const std::filesystem::path& repo,
                                        const Contexto& ctx);

// Replaces versoes/<carimbo>/.conteudo.json by the map (pretty JSON, through
// .conteudo.json.tmp, forced to disk, renamed). An empty map writes nothing
// and creates nothing.
std::expected<void, ErroIo> salvar_conteudo_versao(const std::filesystem::path& repo,
                                                   std::string_view carimbo,
                                                   const MapaConteudo& conteudo,
                                                   const Contexto& ctx);

// The content list of versoes/<carimbo>; missing or damaged reads as empty
// (its copies can then never be found).
MapaConteudo ler_conteudo_versao(const std::filesystem::path& repo, std::string_view carimbo,
                                 Sistema& sistema);

// The pretty JSON text of a content list.
std::string texto_conteudo(const MapaConteudo& conteudo);

// What versoes/ itself looked like just before it was last listed: a
// listing is taken again only when that changed, or when a change might
// still share its time stamp (see procurar_copia).
struct VistaVersoes {
  bool tomada = false;
  bool existe = false;
  dev_t dispositivo = 0;
  ino_t inode = 0;
  nlink_t ligacoes = 0;
  struct timespec modificada = {}, mudada = {};  // st_mtim, st_ctim
  // When this look was first seen, and when versoes/ was last listed with it
  // (the monotonic clock).
  std::chrono::steady_clock::time_point vista_em = {}, listada_em = {};
};

// Lookup state of one restore or restore test on one repository.
struct Localizador {
  std::vector<std::string> versoes;          // listar_versoes, ascending (procurar_copia adds)
  const Repo& repo;                          // borrowed
  MapaEstado estado;                         // ler_estado
  std::map<std::string, MapaConteudo> cache; // content lists read so far
  // Folders that may hold copies their content list does not name: one
  // whose list was missing or damaged when read (a run still at work, or
  // one that died before saving it), or given with a running run's log
  // applied. A finished run's list names every copy its folder holds.
  std::set<std::string> incompletas = {};
  VistaVersoes vista = {};
};

// The path of a stored copy of `chave` whose content has exactly the hash
// `sha256`, for the index of stamp `data` ("0000" for the fallback index):
// the current copy when the state says so and it exists as a file, else the
// copy in the first version folder whose content list maps the key to the
// hash and whose copy exists, the folders after `data` searched first in
// ascending order, then the others in descending order (a clock set back
// gives later runs earlier stamps). None when there is no such copy. Never
// fails; a missing or damaged content list counts as empty. Without
// `conferir_atual` the current copy is named without looking at the disk:
// the caller opens it, and asks again with the check when it is not there.
std::optional<std::filesystem::path> localizar_guardado(Localizador& loc, std::string_view chave,
                                                        std::string_view sha256,
                                                        std::string_view data,
                                                        bool conferir_atual = true);

// The copy of `chave` whose content has the hash `sha256`, in the version
// folders only, none of `recusadas` (copies the caller found missing or not
// holding that content): first one whose folder's content list names that
// hash, in localizar_guardado's order; then, in the same order among the
// folders `loc.incompletas`, one that no content list names and whose
// content, read, has that hash. A backup running beside the caller moves
// copies into its version folder before its change log names them, and one
// that died never lists them. When neither finds one and versoes/ may have
// changed since it was last listed, it is listed again: folders made since
// (by a backup that started after the caller) join `loc.versoes`, in its
// order, and are searched the same way. versoes/ counts as unchanged when
// its inode, link count and times are those seen before the last listing
// and that look had then already lasted longer than the coarsest time
// stamp tick (so a change in the same tick as the listing is never
// missed); folders already known are not looked at again. None when no
// such copy exists.
std::optional<std::filesystem::path> procurar_copia(Localizador& loc, std::string_view chave,
                                                    std::string_view sha256,
                                                    std::string_view data,
                                                    const std::set<std::filesystem::path>& recusadas);

// sha256_guardado(repo, path) is declared in formatos/container.h.

}  // namespace cofre
