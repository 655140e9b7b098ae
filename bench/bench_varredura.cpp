// Scan of a generated tree of 20,000 files, beside a plain recursive
// readdir + lstat walk of the same tree, and the comparison of that scan
// with a state in which every file is unchanged.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "backup/comparacao.h"
#include "backup/varredura.h"
#include "repositorio/versoes.h"

namespace {

namespace fs = std::filesystem;

constexpr int PASTAS = 100;
constexpr int POR_PASTA = 200;  // 100 x 200 = 20,000 files

// A failed open is skipped without a word; the file then never exists, and the count checks in the
// benchmarks report it.
void tocar(const std::string& caminho) {
  int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    (void)!::write(fd, "x", 1);
    ::close(fd);
  }
}

// Owns the whole temporary folder. The source tree and the repository path are siblings below
// raiz, so copies written under dest never turn up in a scan of fonte.
struct Arvore {
  fs::path raiz;
  std::string fonte;
  cofre::Repo repo{{}, {}, {}, cofre::Contexto{cofre::sistema_real()}};

  Arvore() {
    std::string modelo = (fs::temp_directory_path() / "tavori-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why it gets the string's own writable buffer.
    raiz = ::mkdtemp(modelo.data());
    fonte = (raiz / "fonte").string();
    repo.caminho = raiz / "dest/Tavori Backup/pc/plano";
    // Folder 37, for example, becomes fonte/grupo3/pasta37 and receives arquivo-0.dat to
    // arquivo-199.dat.
    for (int p = 0; p < PASTAS; ++p) {
      // Two levels: ten groups of ten folders.
      std::string pasta = fonte + "/grupo" + std::to_string(p / 10) + "/pasta" + std::to_string(p);
      fs::create_directories(pasta);
      for (int i = 0; i < POR_PASTA; ++i) tocar(pasta + "/arquivo-" + std::to_string(i) + ".dat");
    }
  }
  ~Arvore() {
    std::error_code ec;
    fs::remove_all(raiz, ec);
  }
};

// Built on the first call and shared by the benchmarks, which call it before their timed loops;
// the destructor removes the tree at program exit.
Arvore& arvore() {
  static Arvore a;
  return a;
}

// Counts regular files depth first. A folder that cannot be opened adds 0, and lstat keeps
// symbolic links from being followed, so a link cannot cause a loop.
std::size_t caminhar(const std::string& pasta) {
  std::size_t n = 0;
  DIR* d = ::opendir(pasta.c_str());
  if (!d) return 0;
  while (struct dirent* e = ::readdir(d)) {
    const char* nome = e->d_name;
    // Without this skip the recursion would re-enter the same folder through "." or climb through
    // ".."; other names with a leading dot still count.
    if (nome[0] == '.' && (nome[1] == 0 || (nome[1] == '.' && nome[2] == 0))) continue;
    std::string caminho = pasta + "/" + nome;
    struct stat st;
    if (::lstat(caminho.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      n += caminhar(caminho);
    } else if (S_ISREG(st.st_mode)) {
      ++n;
    }
  }
  ::closedir(d);
  return n;
}

void BM_ReaddirLstatSimples(benchmark::State& state) {
  Arvore& a = arvore();
  for (auto _ : state) {
    std::size_t n = caminhar(a.fonte);
    if (n != PASTAS * POR_PASTA) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(n);
  }
  // 50 iterations, for example, report 50 x 100 x 200 = 1,000,000 items, so the rate reads as
  // files per second.
  state.SetItemsProcessed(state.iterations() * PASTAS * POR_PASTA);
}
BENCHMARK(BM_ReaddirLstatSimples)->Unit(benchmark::kMillisecond);

void BM_VarrerOrigens(benchmark::State& state) {
  Arvore& a = arvore();
  std::atomic<bool> cancelar{false};
  for (auto _ : state) {
    // Fresh outputs in each iteration, so no scan adds to the lists of the one before; building
    // them is part of the measured time.
    cofre::Diario diario;
    cofre::ProblemasVarredura problemas;
    std::vector<std::string> ausentes;
    // The generated names end in .dat, so the *.iso pattern excludes none and the full 20,000 must
    // come back.
    auto r = cofre::varrer_origens(a.repo.caminho, {a.fonte}, {"*.iso"}, diario, {}, 0, cancelar,
                                   problemas, ausentes, cofre::sistema_real());
    if (!r || r->varredura.size() != PASTAS * POR_PASTA) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * PASTAS * POR_PASTA);
}
BENCHMARK(BM_VarrerOrigens)->Unit(benchmark::kMillisecond);

// The scan, the state and the copies are prepared once, outside the timed loop; only
// comparar_estado is measured.
void BM_CompararTudoIgual(benchmark::State& state) {
  Arvore& a = arvore();
  std::atomic<bool> cancelar{false};
  cofre::Diario diario;
  cofre::ProblemasVarredura problemas;
  std::vector<std::string> ausentes;
  auto r = cofre::varrer_origens(a.repo.caminho, {a.fonte}, {}, diario, {}, 0, cancelar,
                                 problemas, ausentes, cofre::sistema_real());
  cofre::MapaEstado estado;
  const cofre::Varredura& v = r->varredura;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // Size and time are taken from the scan itself, so each entry agrees with the file it
    // describes.
    estado.insert_or_assign(v.chave(i), cofre::Entrada{v.tamanho(i), v.modificado(i), "h"});
    // Each key also gets a one-byte file at its current path in the repository, the same size as
    // its source.
    fs::path copia = cofre::caminho_atual(a.repo, v.chave(i));
    fs::create_directories(copia.parent_path());
    tocar(copia.string());
  }
  for (auto _ : state) {
    auto c = cofre::comparar_estado(r->varredura, estado, {a.fonte}, {}, a.repo, diario);
    if (!c.novos.empty() || !c.sumidos.empty()) state.SkipWithError("should be unchanged");
    benchmark::DoNotOptimize(c);
  }
  state.SetItemsProcessed(state.iterations() * PASTAS * POR_PASTA);
}
BENCHMARK(BM_CompararTudoIgual)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
