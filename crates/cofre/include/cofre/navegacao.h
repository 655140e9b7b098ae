// Browsing a repository before a restore: the dates that can be restored,
// and what one date holds at one folder level or which of its files match a
// search. Only the indices are read (streamed, one pass each); nothing is
// written, no lock is taken and nothing is kept between calls.
// Synchronous; run on a worker thread; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cofre/erro.h"
#include "cofre/estado.h"
#include "cofre/repo.h"

namespace cofre {

// One restorable date.
struct DataBackup {
  std::string carimbo;         // index file name without ".json.gz"
  std::uint64_t arquivos = 0;  // files in the index
  std::uint64_t bytes = 0;     // sum of their sizes
  bool operator==(const DataBackup&) const = default;
};

// One row of a listing or of a search.
struct ItemLista {
  std::string nome;            // one path component
  std::string rel;             // the file's key, or the folder's key prefix (no "/" at the end)
  bool pasta = false;
  std::uint64_t tamanho = 0;   // a file's size, or the sum over all files below the folder
  std::uint64_t arquivos = 0;  // 1 for a file, else the files at any depth below
  __int128 modificado = 0;     // a file's, or the greatest below the folder
  bool operator==(const ItemLista&) const = default;
};

// Rows a search gives at most.
inline constexpr std::size_t MAX_BUSCA = 500;

// Every readable index of the repository, newest stamp first; unreadable or
// damaged ones are left out. Never fails.
std::vector<DataBackup> listar_datas(const Repo& repo);

// The rows of folder `pasta` ("/" at either end ignored; "" is the top
// level) in the index of `carimbo`: folders first, then files, each group by
// lower-cased name (Unicode full mapping, UTF-8 bytes), then by name, so
// siblings differing only in letter case stay two rows. When `busca`,
// trimmed of white space, is longer than one byte, it is a search instead:
// the files (at most MAX_BUSCA, in key order) whose lower-cased name
// contains the lower-cased text, `pasta` ignored. Fails only with the
// index's own error (DataSumiu, ListaDataDanificada).
std::expected<std::vector<ItemLista>, ErroCofre> listar_pasta(
    const Repo& repo, std::string_view carimbo, std::string_view pasta,
    std::optional<std::string_view> busca);

// The search text that listar_pasta would search for, lower-cased; none
// when `busca` lists the folder instead (none, blank or one byte).
std::optional<std::string> agulha_busca(std::optional<std::string_view> busca);

// The search step over files in ascending key order: the first MAX_BUSCA
// whose lower-cased name (after the last "/") contains `agulha`.
std::vector<ItemLista> filtro_busca(std::string_view agulha, const MapaEstado& arquivos);

}  // namespace cofre
