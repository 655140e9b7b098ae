// Shared pieces of the reliability harness: scratch folders, trees and their
// content, a plan with its own configuration folder, forked children that can
// be killed, and the check that every stored date restores as indexed.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cofre/config.h"
#include "cofre/hora.h"
#include "cofre/repo.h"
#include "cofre/sistema.h"
#include "backup_util.h"

namespace confiabilidade {

namespace fs = std::filesystem;

// The engine's system with faults, kills and power loss armed; each run of
// the harness hands one to the engine through its Contexto.
using Falhas = cofre::teste::SistemaComFalhas;

// Figures of one part of the suite, and what went wrong.
struct Placar {
  std::uint64_t tentados = 0;
  std::uint64_t passados = 0;
  std::vector<std::string> falhas;  // the first few, for the report
  void falhou(std::string texto);
};

// Content of one file as the index records it.
struct Conteudo {
  std::string sha256;
  std::uint64_t tamanho = 0;
  bool operator==(const Conteudo&) const = default;
};
// Relative path key -> content.
using Manifesto = std::map<std::string, Conteudo>;

// The key the engine gives an absolute path: its components joined by "/".
std::string chave_de(const fs::path& caminho);
Conteudo conteudo_de(const fs::path& arquivo);
// Every regular file below `pasta`, by key.
Manifesto manifesto(const fs::path& pasta);

class Aleatorio {
 public:
  explicit Aleatorio(std::uint64_t semente) : gerador_(semente) {}
  std::uint64_t ate(std::uint64_t n) { return n == 0 ? 0 : gerador_() % n; }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(gerador_) < p; }
  std::string bytes(std::size_t n);

 private:
  std::mt19937_64 gerador_;
};

// A scratch folder below TMPDIR, removed with everything in it.
class Pasta {
 public:
  explicit Pasta(const std::string& prefixo);
  ~Pasta();
  Pasta(const Pasta&) = delete;
  Pasta& operator=(const Pasta&) = delete;
  const fs::path& operator*() const { return caminho_; }
  fs::path operator/(const fs::path& p) const { return caminho_ / p; }

 private:
  fs::path caminho_;
};

void escrever(const fs::path& arquivo, const std::string& dados);

// How a child ended.
struct Saida {
  bool morto = false;  // by SIGKILL
  int codigo = -1;     // exit status when it exited
};

// Runs `f` in a forked child and waits for it; with `matar_apos`, SIGKILL
// reaches it after that delay unless it ended first.
Saida em_filho(const std::function<int()>& f,
               std::optional<std::chrono::microseconds> matar_apos = std::nullopt);

// One plan, one source, one destination, its own configuration folder and
// TMPDIR, and a fixed clock that moves forward by `passo` per run.
struct Cenario {
  fs::path raiz, origem, destino, config, tmp;
  cofre::Config cfg;
  cofre::Plano plano;
  cofre::Instante hora;
  std::chrono::seconds passo{5 * 3600};

  Cenario(const fs::path& raiz, const std::string& id, bool cifrado, std::uint32_t prazo_dias);
  // Points TAVORI_BACKUP_CONFIG and TMPDIR at this scenario.
  void ativar() const;
  cofre::Instante proxima_hora() { return hora += passo; }
  std::expected<cofre::Repo, std::string> abrir(
      const cofre::Contexto& ctx) const;
  fs::path caminho_repo() const;
};

// The run stamp of a run started at `agora` (local time).
std::string carimbo_de(cofre::Instante agora);

// Child bodies: 0 when the operation ended well, else 1 with the reason on
// standard error. The engine runs on `f` (a plain one when none) with its
// clock set to `agora`.
int rodar_backup(const Cenario& c, cofre::Instante agora, Falhas* f = nullptr);
int rodar_restauro(const Cenario& c, const std::string& data, const fs::path& para,
                   cofre::Instante agora, Falhas* f = nullptr);
int rodar_teste(const Cenario& c, cofre::Instante agora, Falhas* f = nullptr);

// The stamp the last backup that ended (well or with problems) used.
std::string ultimo_carimbo(const Cenario& c);

// A backup run in a child, not killed; the source as it stood is recorded
// under the stamp the run used (files with a problem as the date before
// had them). The keys of the run's problems go to `problemas`.
Saida backup_registrado(const Cenario& c, cofre::Instante agora,
                        std::map<std::string, Manifesto>& por_data,
                        std::vector<std::string>* problemas = nullptr,
                        const std::function<void(Falhas&)>& armar = {});

// The texts the last backup showed: its error (when the destination failed
// with one) and the message of each problem.
std::vector<std::string> ultimas_mensagens(const Cenario& c);

// Names below `pasta` that a finished operation must not leave: temporary
// copies and files, the unfinished-run marker.
std::vector<std::string> restos(const fs::path& pasta);

// After a run that ended well: every index names exactly the content its
// run saw (`por_data`, when known), every date restores into a scratch
// folder with each file's indexed SHA-256 and size, and the repository holds
// no leftovers. Returns what failed.
std::vector<std::string> conferir(const Cenario& c, const std::map<std::string, Manifesto>& por_data);

// Whether the tree below `para` holds every file of `esperado` (keys relative
// to `para`) with that content; with `exato`, nothing else either.
std::vector<std::string> conferir_restaurado(const Manifesto& esperado, const fs::path& para,
                                             bool exato);

}  // namespace confiabilidade

namespace confiabilidade {

// Prints "<nome>: N tried, M passed" and the failures; 0 when all passed.
int relatar(const char* nome, const Placar& p);

// Runs `corpo` in a forked child inside a private mount namespace (and a
// user namespace when not root) and reports its figures. When the kernel
// refuses the namespace, prints "<nome>: skipped: <reason>" and gives 0.
int em_namespace(const char* nome, const std::function<Placar()>& corpo);

// Mounts a tmpfs of `bytes` over `onde` (inside the private namespace).
bool montar_tmpfs(const fs::path& onde, std::uint64_t bytes, std::string& erro);
void desmontar(const fs::path& onde);

}  // namespace confiabilidade
