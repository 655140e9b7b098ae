#include "util/chave.h"

#include <vector>

#include "nucleo/utf8.h"

namespace cofre {

std::string chave_relativa(const std::filesystem::path& caminho) {
  std::vector<std::string> partes;
  for (const auto& componente : caminho) {
    const std::string& nome = componente.native();
    // The root ("/") and "." give nothing; a trailing "/" gives an empty one.
    if (nome.empty() || nome == "/" || nome == ".") continue;
    if (nome == "..") {
      if (!partes.empty()) partes.pop_back();
      continue;
    }
    partes.push_back(nucleo::utf8_substituir(nome));
  }
  std::string chave;
  for (std::size_t i = 0; i < partes.size(); ++i) {
    if (i) chave += '/';
    chave += partes[i];
  }
  return chave;
}

void pecas_relativas(std::string_view chave, std::vector<std::string_view>& pecas) {
  pecas.clear();
  std::size_t inicio = 0;
  while (inicio <= chave.size()) {
    std::size_t fim = chave.find('/', inicio);
    if (fim == std::string_view::npos) fim = chave.size();
    std::string_view peca = chave.substr(inicio, fim - inicio);
    // ":" and "\" are ordinary name characters here, so they are kept; only
    // pieces that could climb out, restart the path or cut it are skipped.
    if (!peca.empty() && peca != "." && peca != ".." &&
        peca.find('\0') == std::string_view::npos) {
      pecas.push_back(peca);
    }
    inicio = fim + 1;
  }
}

std::filesystem::path juntar_relativo(const std::filesystem::path& base, std::string_view chave) {
  std::filesystem::path r = base;
  std::vector<std::string_view> pecas;
  pecas_relativas(chave, pecas);
  for (std::string_view peca : pecas) r /= std::filesystem::path(std::string(peca));
  return r;
}

}  // namespace cofre
