// Scan of a plan's sources: every plain file to protect, with its size and
// last write time, under its relative key; exclusion patterns, the backup's
// own folders skipped, missing sources and unreadable entries reported.
//
// Reads directory listings and file status only; writes nothing. Runs on the
// caller's thread; the cancel flag may be set from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cofre/diario.h"
#include "cofre/sistema.h"
#include "util/minusculas.h"

namespace cofre {

// One scanned file, as the scan hands it out.
struct ArquivoVisto {
  std::string caminho;      // the source path joined with the names below it
  __int128 modificado = 0;  // last write, ns since 1970-01-01 UTC; 0 for earlier
  std::uint64_t tamanho = 0;
  bool operator==(const ArquivoVisto&) const = default;
};

// The scan: keys unique, in ascending byte order. A million files are held
// flat: each file is a fixed-size record (key position, source, size, last
// write) and one shared buffer holds, of each key, only the part below its
// source's key, which every key of a source repeats. A file's key and path
// are built from its source's only when asked for.
class Varredura {
 public:
  // Registers a source (its path as given and its key); returns the number
  // that acrescentar takes.
  std::uint32_t acrescentar_origem(std::string caminho, std::string chave);
  // Appends a file found under source `origem`, whose key `chave` is the
  // source's key or lies below it. Keys appended after the last
  // ordenar_desde may come in any order.
  void acrescentar(std::uint32_t origem, std::string_view chave, std::uint64_t tamanho,
                   __int128 modificado);
  // Sorts the files from position `inicio` on and merges them into those
  // before it; a key present in both keeps the later file.
  void ordenar_desde(std::size_t inicio);
  // Gives back the room the buffers grew beyond what they hold.
  void compactar();

  std::size_t size() const { return registros_.size(); }
  bool empty() const { return registros_.empty(); }
  // The key of file i, into `destino` (whose room is reused), or returned.
  void chave(std::size_t i, std::string& destino) const;
  std::string chave(std::size_t i) const;
  // The key of file i against `k`: negative, 0 or positive as it sorts
  // before, equal or after; no key is built.
  int comparar_chave(std::size_t i, std::string_view k) const;
  std::uint64_t tamanho(std::size_t i) const { return registros_[i].tamanho; }
  __int128 modificado(std::size_t i) const;
  ArquivoVisto arquivo(std::size_t i) const;
  // The position of a key among the first `ate` files (all by default), or
  // `ate` when absent. Binary search.
  std::size_t posicao(std::string_view chave, std::size_t ate = SIZE_MAX) const;

 private:
  struct Registro {
    std::uint64_t inicio = 0;       // in chaves_ of the key's part below its source's
    std::uint32_t comprimento = 0;  // of that part; 0: the key is the source's own
    std::uint32_t origem = 0;
    std::uint64_t tamanho = 0;
    // The last write when it fits (until the year 2262); else -1 minus its
    // position in largos_. 128 bits here would add half to the record.
    std::int64_t modificado = 0;
  };
  struct Origem {
    std::string caminho, chave;
    std::string prefixo;  // what each key below it starts with: chave and "/"
  };
  // The key as two pieces, the source's and the file's own.
  std::pair<std::string_view, std::string_view> partes(const Registro& r) const;
  int comparar(const Registro& a, const Registro& b) const;

  std::string chaves_;
  std::vector<Registro> registros_;
  std::vector<__int128> largos_;
  std::vector<Origem> origens_;
};

// The entry of a key, or none. Binary search.
std::optional<ArquivoVisto> procurar_visto(const Varredura& varredura, std::string_view chave);

// Patterns always excluded, in this order, before the plan's own.
inline constexpr std::array<std::string_view, 15> PADROES_EXCLUSAO = {
    "Thumbs.db", "desktop.ini", ".DS_Store", "~$*", "*.tmp",
    "*.temp", "*.crdownload", "*.part", "*.partial", "*.tbk-tmp",
    "$RECYCLE.BIN", "System Volume Information", "hiberfil.sys", "pagefile.sys",
    "swapfile.sys"};

// The defaults followed by the plan's patterns (each trimmed of white space,
// blanks dropped), all lower-cased.
std::vector<std::string> padroes_exclusao(const std::vector<std::string>& excluir);

// Anchored wildcard match over bytes: "*" any run of bytes, "?" exactly one
// byte, anything else itself. Case is not folded here.
bool casa_padrao(std::string_view padrao, std::string_view nome);

// The tree the scan skips: the second ancestor of the repository folder (the
// destination's "Tavori Backup" folder), canonical when it exists.
std::filesystem::path raiz_ignorada(const std::filesystem::path& pasta_repo,
                                    Sistema& sistema);

struct ResultadoVarredura {
  Varredura varredura;
  std::vector<std::string> chaves_ausentes;  // keys of the missing sources
};

// Per-file problems: (relative key, translated message).
using ProblemasVarredura = std::vector<std::pair<std::string, std::string>>;

// Walks every source in order. Writes "diario-lendo" and one
// "diario-origem-sumiu" per missing source; reports Lendo every 500 distinct
// files and once at the end. Unreadable entries and names that are not valid
// UTF-8 append "prob-nao-leu" to `problemas`; missing sources append their
// text to `origens_ausentes`. A source that is a link is followed; below a
// source, links, FIFOs, sockets, devices and other mounted file systems are
// skipped. A file reached through two overlapping sources keeps the later
// source's entry. The cancel flag is read before
// every entry: once seen set the scan returns std::nullopt at once, leaving
// what it appended so far.
std::optional<ResultadoVarredura> varrer_origens(
    const std::filesystem::path& pasta_repo, const std::vector<std::string>& origens,
    const std::vector<std::string>& excluir, Diario& diario, const OuvinteProgresso& progresso,
    std::uint64_t destino, const std::atomic<bool>& cancelar, ProblemasVarredura& problemas,
    std::vector<std::string>& origens_ausentes, Sistema& sistema);

}  // namespace cofre
