/*
 * Builds the paths of stored files in a repository and lists its version folders. A file sits
 * under "atual" or under a stamp's folder in "versoes", with the same relative key and suffix rule
 * in both.
 */
#include "cofre/versoes.h"

#include <algorithm>

#include "cofre/chave.h"
#include "cofre/indice.h"
#include "pasta.h"
#include "utf8.h"

namespace cofre {

namespace {

// With repo.chave set, "a/b.txt" becomes "a/b.txt.tbk"; += adds no separator, as / would.
std::filesystem::path com_sufixo(const Repo& repo, std::filesystem::path caminho) {
  // The suffix goes onto the path text, so onto whatever component is last.
  if (repo.chave) caminho += ".tbk";
  return caminho;
}

}  // namespace

std::filesystem::path caminho_atual(const Repo& repo, std::string_view chave) {
  return com_sufixo(repo, juntar_relativo(repo.caminho / "atual", chave));
}

std::filesystem::path caminho_versao(const Repo& repo, std::string_view carimbo,
                                     std::string_view chave) {
  auto pasta = repo.caminho / "versoes" / std::filesystem::path(std::string(carimbo));
  return com_sufixo(repo, juntar_relativo(pasta, chave));
}

std::vector<std::string> listar_versoes(const std::filesystem::path& repo) {
  const auto pasta = repo / "versoes";
  auto nomes = listar_nomes(pasta);
  std::vector<std::string> r;
  // A folder that cannot be listed gives an empty list, not an error.
  if (!nomes) return r;
  for (auto& nome : *nomes) {
    if (!utf8_valido(nome) || !carimbo_valido(nome)) continue;
    if (!e_pasta(pasta / nome)) continue;
    r.push_back(std::move(nome));
  }
  // Text order, whatever order the folder was read in.
  std::sort(r.begin(), r.end());
  return r;
}

}  // namespace cofre
