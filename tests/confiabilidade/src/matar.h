// Kill points: backups (plain and encrypted) of a changing tree, restores and
// restore tests killed with SIGKILL at random moments and at chosen file
// operations; after each kill the next run must end well and every stored
// date must restore as indexed.
#pragma once

#include <chrono>
#include <cstdint>

#include "comum.h"

namespace confiabilidade {

struct OpcoesMatar {
  std::uint64_t maximo = 0;  // kill points to try; 0: until the time is up
  std::chrono::steady_clock::time_point fim;
  std::uint64_t semente = 1;
};

Placar pontos_de_morte(const OpcoesMatar& opcoes);

// A tree that changes between runs: files changed, added, deleted and
// renamed, folders renamed.
class Arvore {
 public:
  Arvore(fs::path raiz, Aleatorio& aleatorio) : raiz_(std::move(raiz)), al_(aleatorio) {}
  void criar(std::size_t arquivos);
  void mudar();

 private:
  std::vector<fs::path> arquivos() const;
  std::string conteudo();
  fs::path raiz_;
  Aleatorio& al_;
  std::uint64_t serie_ = 0;
};

}  // namespace confiabilidade
