// Test seam of the scan: lets a test make a folder unlistable or change an
// entry's status without needing permissions that root ignores.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>

#include "backup/varredura.h"

namespace cofre::detalhe {

struct GanchoVarredura {
  // Called before a folder below a source is opened; a non-zero errno makes
  // the open fail with it.
  std::function<int(const std::string& caminho)> ao_abrir_pasta;
  // Called after an entry's status was read; may change it, or return a
  // non-zero errno to make the query fail with it.
  std::function<int(const std::string& caminho, struct stat& st)> ao_ler_status;
};

std::optional<ResultadoVarredura> varrer_origens_com(
    const std::filesystem::path& pasta_repo, const std::vector<std::string>& origens,
    const std::vector<std::string>& excluir, Diario& diario, const OuvinteProgresso& progresso,
    std::uint64_t destino, const std::atomic<bool>& cancelar, ProblemasVarredura& problemas,
    std::vector<std::string>& origens_ausentes, const GanchoVarredura* gancho,
    Sistema& sistema);

}  // namespace cofre::detalhe
