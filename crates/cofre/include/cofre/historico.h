// The run history of a plan: one JSON Lines file per plan under "historico"
// in the configuration folder, one compact `Execucao` object per line,
// oldest first. Writers (append, trim) of any process take a lock on the
// folder; readers take none and read the whole file each time.
// Synchronous; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cofre/erro_io.h"
#include "cofre/json.h"
#include "cofre/sistema.h"

namespace cofre {

enum class TipoExecucao { Backup, Teste, Restauro };

// "backup", "teste" or "restauro".
std::string_view texto_tipo_execucao(TipoExecucao tipo);

// One entry; the members are in the order of the keys on every line.
struct Execucao {
  TipoExecucao tipo = TipoExecucao::Backup;
  std::string destino;   // the destination as its writer shows it to the user
  std::string inicio;    // RFC 3339 local time with offset (formatar_rfc3339)
  std::string fim;       // same form; kept as read, never parsed here
  bool ok = false;       // succeeded without any problem
  bool parcial = false;  // finished, but some files had problems
  std::uint64_t arquivos = 0;
  std::uint64_t bytes = 0;
  std::uint64_t copiados = 0;
  std::uint64_t problemas = 0;
  std::string mensagem;  // translated text, "" when there is nothing to say
  bool operator==(const Execucao&) const = default;
};

// Entries kept by the trim and returned by ler_historico.
inline constexpr std::size_t MAX_HISTORICO = 500;

// <the context's configuration folder>/historico/<nome_seguro(plano_id)>.jsonl. Builds the path only.
std::filesystem::path caminho_historico(std::string_view plano_id,
                                        const Contexto& ctx);

// The compact JSON line of the entry, without line end. Fails when a text is
// not valid UTF-8 (an I/O error of kind invalid data).
std::expected<std::string, ErroIo> escrever_execucao(const Execucao& execucao);
// The same object written into `escritor` (texts passed through unchecked).
void escrever_execucao(json::Escritor& escritor, const Execucao& execucao);

// One line of a history file (its line end already removed) read as an
// entry: an object (keys in any order, unknown keys skipped with their value,
// a key of the entry given twice refused) or an array of the values in key
// order; tipo, destino, inicio, fim and ok are required, the rest default to
// false, 0 and "". tipo is "backup", "teste" or "restauro", or an object
// whose only key is one of them with the value null. Counts are integers of
// 0..2^64-1 without fraction or exponent; no field takes null. White space
// may surround the value, nothing else. None when the line is no entry.
std::optional<Execucao> ler_execucao(std::string_view linha);

// Appends one entry at the end of the plan's file, creating the folder and
// the file as needed. When the file does not end with a line end (a line cut
// by a crash), a line end is written first so both lines stay separate.
// Waits while another process trims a history. Not forced to disk.
std::expected<void, ErroIo> anexar_historico(std::string_view plano_id, const Execucao& execucao,
                                             const Contexto& ctx);

// The newest MAX_HISTORICO valid entries, oldest first. Lines that are not a
// valid entry are skipped; reading stops at a line that is not valid UTF-8
// or at a read error, keeping what came before. A missing or unopenable file
// gives []. Never fails.
std::vector<Execucao> ler_historico(std::string_view plano_id,
                                   const Contexto& ctx);

// Rewrites the plan's file with its newest MAX_HISTORICO valid entries, in
// order, through "<name>.jsonl.tmp" forced to disk and renamed over it (the
// folder is then forced to disk too). Called once at the end of every plan
// run. It holds an exclusive lock (flock) on the "historico" folder from the
// reading to the rename, and anexar_historico takes the same lock, so an
// entry appended meanwhile by another process is not lost. Unlike ler_historico, a line that is
// not valid UTF-8 is skipped, not an end, so no later entry is lost; a read
// error abandons the trim. On any failure the file stays as it was (a
// temporary file may be left). A missing file is left missing.
std::expected<void, ErroIo> aparar_historico(std::string_view plano_id,
                                             const Contexto& ctx);

// Deletes the plan's file; every error is ignored.
void remover_historico(std::string_view plano_id, const Contexto& ctx);

}  // namespace cofre
