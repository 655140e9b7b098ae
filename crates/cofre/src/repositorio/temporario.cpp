#include "repositorio/temporario.h"

#include <climits>
#include <string>

#include "formatos/container.h"

namespace cofre {

namespace fs = std::filesystem;

fs::path caminho_tmp_copia(const fs::path& caminho) {
  const std::string nome = caminho.filename().string();
  if (1 + nome.size() + 8 <= NAME_MAX)
    return caminho.parent_path() / ("." + nome + ".tbk-tmp");
  // The long form would not fit in a name: a short one in the same folder,
  // still ending in ".tbk-tmp" so the cleanup of unfinished runs finds it.
  Sha256Corrente sha;
  sha.juntar(nome.data(), nome.size());
  return caminho.parent_path() / ("." + sha.hex().substr(0, 16) + ".tbk-tmp");
}

}  // namespace cofre
