// Reading an index in one pass, without holding it: the files of its
// "arquivos" are handed over one at a time while the file is inflated and
// parsed, so memory stays flat however many files a run listed. The same
// reader and the same error texts as ler_indice (indice.h).
// Synchronous; no lock; any thread.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string_view>

#include "cofre/erro.h"
#include "cofre/estado.h"

namespace cofre {

// Receives the files of an index in ascending byte order of their keys; the
// arguments are valid during the call only.
using VisitaArquivo = std::function<void(std::string_view chave, const Entrada& entrada)>;

// Walks the files of the index of stamp `data` in ascending byte order of
// their keys, each key once. An index whose keys are not stored in strictly
// ascending order (never written so by this program) is read whole with
// ler_indice instead; `recomecar` is then called before the files are
// handed over again from the first, and the visitor must forget what it
// gathered. Fails as ler_indice does (DataSumiu,
// ListaDataDanificada); files may have been visited before a
// fault late in the file is found.
std::expected<void, ErroCofre> percorrer_indice(const std::filesystem::path& repo,
                                                std::string_view data,
                                                const VisitaArquivo& visitar,
                                                const std::function<void()>& recomecar,
                                                const Contexto& ctx);

}  // namespace cofre
