// Run indices: the list of one backup run, one gzip file of compact JSON per
// run in the folder indices of a repository, named "<stamp>.json.gz".
// Synchronous; readers take no lock (an index appears by a rename, whole).
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cofre/erro.h"
#include "cofre/erro_io.h"
#include "cofre/estado.h"
#include "cofre/hora.h"
#include "cofre/repo.h"

namespace cofre {

struct Indice {
  std::string carimbo;               // run stamp; "0000" for the fallback index
  std::string computador;            // from the repository description
  std::string plano;                 // plan id, from the description
  std::vector<std::string> origens;  // the plan's source folders, in order
  MapaEstado arquivos;               // the repository's whole state after the run
  bool operator==(const Indice&) const = default;
};

// Writes indices/<carimbo>.json.gz (through "<carimbo>.tmp", forced to disk,
// renamed), replacing a file of that name. Returns the first I/O error; a
// left-over temporary file stays.
std::expected<void, ErroIo> salvar_indice(const std::filesystem::path& repo,
                                          const Indice& indice,
                                          const Contexto& ctx);

// The compact JSON text that salvar_indice compresses.
std::string texto_indice(const Indice& indice);

// The instant of a run stamp: the first 19 bytes of `nome` read as
// "%Y-%m-%dT%H-%M-%S", a local time of the context's time zone. None
// when the name is shorter, the 19th byte does not end a character, or the
// text is no real date and time. A local time that occurred twice gives the
// earlier instant; one that was skipped here (the hour lost when
// daylight-saving time starts, for a stamp written under another zone) is
// read with the offset in force before the skip. What follows the 19th
// byte is not looked at. Only retention needs this instant.
std::optional<Instante> ler_carimbo(std::string_view nome, const Contexto& ctx);

// The first 19 bytes of `nome` as the calendar date and time they write, in
// no time zone. None when the name is shorter, the 19th byte does not end a
// character, or the text is no real date and time.
std::optional<std::chrono::local_seconds> ler_carimbo_local(std::string_view nome);

// "%Y-%m-%dT%H-%M-%S" of a calendar date and time.
std::string texto_carimbo(std::chrono::local_seconds hora);

// ler_carimbo_local(nome) has a value: a real calendar date and time, in
// whatever zone it was written.
bool carimbo_valido(std::string_view nome);

// The stems of the "*.json.gz" names under indices that begin with a run
// stamp, ascending by bytes. Never fails: an unreadable folder gives [].
std::vector<std::string> listar_indices(const std::filesystem::path& repo,
                                        const Contexto& ctx);

// Of the stamps `datas` (as listar_indices gives them), the one of the
// latest run as seen at `agora`: the latest instant not after `agora`
// (among stamps of one second, the last name); when every stamp lies after
// `agora`, the last name. Stamps are true local times, so once the clock was
// set back (or ahead, then right again) the last name need not be the
// latest run; a stamp after the run start is one a clock ahead wrote. None
// for an empty list.
std::optional<std::string> indice_mais_recente(const std::vector<std::string>& datas,
                                               Instante agora, const Contexto& ctx);

// Reads the index of stamp `data`. A file that cannot be opened (or a `data`
// holding "/", "\" or ":") gives DataSumiu; any gzip or JSON fault gives
// ListaDataDanificada with the reader's text.
std::expected<Indice, ErroCofre> ler_indice(const std::filesystem::path& repo,
                                            std::string_view data,
                                            const Contexto& ctx);

// The index of `data`; without it, indice_mais_recente of the listed ones at
// the system's time now; without any, the
// index built from the state file (stamp "0000", computer and plan of the
// description, no sources), which is never written.
std::expected<Indice, ErroCofre> carregar_indice(const Repo& repo,
                                                 std::optional<std::string_view> data);

}  // namespace cofre
