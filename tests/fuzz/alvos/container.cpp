// A stored copy read through the container reader (encrypted) and plain.
#include <vector>

#include "formatos/container.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  // The key the seeds of the corpus were sealed with.
  cofre::Chave chave{};
  for (std::size_t i = 0; i < chave.size(); ++i) chave[i] = static_cast<std::uint8_t>(i);
  const auto arquivo = fuzz::pasta() / "copia.tbk";
  fuzz::gravar(arquivo, dados, n);
  for (const auto& k : {std::optional<cofre::Chave>(chave), std::optional<cofre::Chave>()}) {
    auto leitor = cofre::abrir_guardado(k, arquivo, fuzz::contexto().sis());
    if (!leitor) continue;
    std::vector<std::uint8_t> tudo;
    (void)(*leitor)->ler_ate_o_fim(tudo);
  }
  (void)cofre::sha256_guardado(std::optional<cofre::Chave>(chave), arquivo, fuzz::contexto().sis());
  return 0;
}
