// Comparison of a scan with the repository's last known state: which scanned
// files are new or changed (to copy) and which state keys vanished (to move
// into the run's version folder). Trusts size and last write time; reads no
// content; checks only that each unchanged file's current copy is still a
// plain file. Writes nothing. Runs on the caller's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cofre/diario.h"
#include "cofre/estado.h"
#include "cofre/repo.h"
#include "backup/varredura.h"

namespace cofre {

class PastasAbertas;

struct Comparacao {
  // Positions in the scan of the files to copy, ascending; 32 bits, as a
  // scan of four billion files would not fit in memory anyway.
  std::vector<std::uint32_t> novos;
  std::vector<std::string> sumidos;  // state keys that vanished, ascending
  std::uint64_t bytes_total = 0;     // sum of the scan sizes of novos
};

// Walks the scan in key order, yielding the keys that are new or changed:
// no state entry, another size or last write time, or a current copy under
// atual that is missing or not a plain file (one status query per unchanged
// file, relative to its open folder under atual).
class ProximoAlterado {
 public:
  ProximoAlterado(const Varredura& varredura, const MapaEstado& estado, const Repo& repo);
  ~ProximoAlterado();
  ProximoAlterado(const ProximoAlterado&) = delete;
  ProximoAlterado& operator=(const ProximoAlterado&) = delete;
  // The key stays valid until the next call.
  std::optional<std::string_view> proximo_alterado();
  // The scan position of the key proximo_alterado gave last.
  std::size_t posicao() const { return v_ - 1; }

 private:
  bool copia_e_arquivo(std::string_view chave);

  const Varredura& varredura_;
  const MapaEstado& estado_;
  const Repo& repo_;
  int fd_atual_ = -1;  // the atual folder, for lookups relative to it
  bool atual_e_link_ = false;  // atual is a link: no copy lies in the repository
  std::unique_ptr<PastasAbertas> pastas_;  // its folders on the way to the last copy
  std::vector<std::string_view> pecas_;    // the components of the copy asked about
  std::string ultimo_;                     // the last one with the copy's suffix
  std::string chave_;                      // the key given last
  std::size_t v_ = 0;
  MapaEstado::const_iterator e_;
};

// Walks the state in key order, yielding the keys absent from the scan that
// lie at or below one of the plan's sources and below none of the sources
// found missing by this scan.
class ProximoSumido {
 public:
  ProximoSumido(const MapaEstado& estado, const Varredura& varredura,
                const std::vector<std::string>& origens,
                const std::vector<std::string>& chaves_ausentes);
  std::optional<std::string_view> proximo_sumido();

 private:
  const MapaEstado& estado_;
  const Varredura& varredura_;
  std::vector<std::string> chaves_origens_;
  const std::vector<std::string>& chaves_ausentes_;
  MapaEstado::const_iterator e_;
  std::size_t v_ = 0;
  std::string ultima_;  // the key given last
};

// Both lists, and the journal line "diario-comparar".
Comparacao comparar_estado(const Varredura& varredura, const MapaEstado& estado,
                           const std::vector<std::string>& origens,
                           const std::vector<std::string>& chaves_ausentes, const Repo& repo,
                           Diario& diario);

}  // namespace cofre
