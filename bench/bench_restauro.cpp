// Throughput of restoring one stored copy (read, hash while writing, flush,
// rename), plain and encrypted, beside hashing the same stored copy alone:
// a restore should cost about one read pass plus the write, never a second
// read. Reports MB/s (10^6 bytes per second, the rate of the counter "MB")
// over a 64 MiB file in a temporary folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "formatos/container.h"
#include "cofre/repo.h"
#include "cofre/restauro.h"

namespace {

namespace fs = std::filesystem;
constexpr std::size_t TOTAL = 64u << 20;

struct Bancada {
  fs::path pasta;
  fs::path simples;
  fs::path cifrado;
  cofre::Chave chave{};
  cofre::Entrada entrada;

  Bancada() {
    std::string modelo = (fs::temp_directory_path() / "tavori-bench-XXXXXX").string();
    pasta = ::mkdtemp(modelo.data());
    std::vector<std::uint8_t> d(TOTAL);
    std::mt19937_64 g(7);
    for (std::size_t i = 0; i < d.size(); i += 8) {
      auto x = g();
      std::memcpy(d.data() + i, &x, 8);
    }
    for (std::size_t i = 0; i < chave.size(); ++i) chave[i] = static_cast<std::uint8_t>(i);

    simples = pasta / "simples.bin";
    int fd = ::open(simples.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (::write(fd, d.data(), d.size()) != static_cast<ssize_t>(d.size())) std::abort();
    ::close(fd);

    cifrado = pasta / "cifrado.bin.tbk";
    fd = ::open(cifrado.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    auto w = cofre::EscritorCifrado::novo(fd, chave, cofre::sistema_real());
    if (!w || !w->escrever(d) || !w->terminar()) std::abort();
    ::close(fd);

    auto h = cofre::sha256_guardado(std::optional<cofre::Chave>{}, simples, cofre::sistema_real());
    entrada = cofre::Entrada{TOTAL, 0, h->first};
  }
  ~Bancada() {
    std::error_code ec;
    fs::remove_all(pasta, ec);
  }
};

Bancada& bancada() {
  static Bancada b;
  return b;
}

void informar(benchmark::State& state) {
  state.counters["MB"] = benchmark::Counter(static_cast<double>(TOTAL) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Sha256Guardado(benchmark::State& state) {
  auto& b = bancada();
  for (auto _ : state) benchmark::DoNotOptimize(cofre::sha256_guardado(std::nullopt, b.simples, cofre::sistema_real()));
  informar(state);
}
BENCHMARK(BM_Sha256Guardado)->Unit(benchmark::kMillisecond);

void BM_RestaurarSimples(benchmark::State& state) {
  auto& b = bancada();
  cofre::Repo repo{{}, {}, {}, cofre::Contexto{cofre::sistema_real()}};
  repo.caminho = b.pasta;
  for (auto _ : state) {
    auto r = cofre::restaurar_arquivo(repo, b.simples, b.entrada, b.pasta / "volta.bin");
    if (!r) state.SkipWithError(r.error().texto().c_str());
  }
  informar(state);
}
BENCHMARK(BM_RestaurarSimples)->Unit(benchmark::kMillisecond);

void BM_RestaurarCifrado(benchmark::State& state) {
  auto& b = bancada();
  cofre::Repo repo{{}, {}, {}, cofre::Contexto{cofre::sistema_real()}};
  repo.caminho = b.pasta;
  repo.chave = b.chave;
  for (auto _ : state) {
    auto r = cofre::restaurar_arquivo(repo, b.cifrado, b.entrada, b.pasta / "volta.bin");
    if (!r) state.SkipWithError(r.error().texto().c_str());
  }
  informar(state);
}
BENCHMARK(BM_RestaurarCifrado)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
