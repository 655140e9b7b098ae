// Browsing one date of an index of 1,000,000 files: a folder listing, a
// search and the date list, beside inflating the same index file alone with
// zlib and with ISA-L (the floor of any reader of it), measured in the same
// run.
#include <benchmark/benchmark.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cofre/indice.h"
#include "cofre/navegacao.h"
#include "cofre/repo.h"

namespace {

namespace fs = std::filesystem;

constexpr int ANOS = 10;
constexpr int ALBUNS = 100;    // per year
constexpr int FOTOS = 1000;    // per album: 10 x 100 x 1000 = 1,000,000 files
const std::string CARIMBO = "2024-03-01T10-00-00";

std::uint64_t misturar(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// A hash-like text, as incompressible as a real SHA-256.
std::string sha_falso(std::uint64_t i) {
  std::string s;
  char buf[17];
  for (std::uint64_t k = 0; k < 4; ++k) {
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(misturar(i * 4 + k)));
    s += buf;
  }
  return s;
}

struct Base {
  fs::path raiz;
  cofre::Repo repo;

  Base() {
    std::string modelo = (fs::temp_directory_path() / "tavori-bench-listar-XXXXXX").string();
    raiz = ::mkdtemp(modelo.data());
    repo.caminho = raiz / "repo";
    cofre::Indice indice{CARIMBO, "PC", "p1", {"/home/ana/Fotos"}, {}};
    std::uint64_t n = 0;
    for (int a = 0; a < ANOS; ++a)
      for (int b = 0; b < ALBUNS; ++b)
        for (int f = 0; f < FOTOS; ++f, ++n) {
          char chave[96];
          std::snprintf(chave, sizeof chave, "home/ana/Fotos/%d/album%03d/IMG_%06d.jpg", 2015 + a,
                        b, f);
          indice.arquivos.emplace(chave, cofre::Entrada{2'000'000 + misturar(n) % 4'000'000,
                                                        static_cast<__int128>(1'600'000'000'000'000'000LL +
                                                                              static_cast<long long>(n) * 1'000'000'000LL),
                                                        sha_falso(n)});
        }
    if (!cofre::salvar_indice(repo.caminho, indice)) std::abort();
  }
  ~Base() {
    std::error_code ec;
    fs::remove_all(raiz, ec);
  }
  fs::path arquivo() const { return repo.caminho / "indices" / (CARIMBO + ".json.gz"); }
};

Base& base() {
  static Base b;
  return b;
}

void BM_gunzip(benchmark::State& state) {
  const std::string caminho = base().arquivo().string();
  static char buf[1 << 16];
  for (auto _ : state) {
    gzFile f = gzopen(caminho.c_str(), "rb");
    std::size_t total = 0;
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) total += static_cast<std::size_t>(n);
    gzclose(f);
    benchmark::DoNotOptimize(total);
    state.counters["MB_json"] = static_cast<double>(total) / 1e6;
  }
}
BENCHMARK(BM_gunzip)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_inflar_isal(benchmark::State& state) {
  const std::string caminho = base().arquivo().string();
  static std::uint8_t entrada[1 << 16], saida[1 << 18];
  for (auto _ : state) {
    std::FILE* f = std::fopen(caminho.c_str(), "rb");
    inflate_state z;
    isal_inflate_init(&z);
    z.crc_flag = ISAL_GZIP;
    std::size_t total = 0;
    while (z.block_state != ISAL_BLOCK_FINISH) {
      if (z.avail_in == 0) {
        z.next_in = entrada;
        z.avail_in = static_cast<std::uint32_t>(std::fread(entrada, 1, sizeof entrada, f));
        if (z.avail_in == 0) break;
      }
      z.next_out = saida;
      z.avail_out = sizeof saida;
      if (isal_inflate(&z) < 0) break;
      total += sizeof saida - z.avail_out;
    }
    std::fclose(f);
    benchmark::DoNotOptimize(total);
    state.counters["MB_json"] = static_cast<double>(total) / 1e6;
  }
}
BENCHMARK(BM_inflar_isal)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_listar_pasta(benchmark::State& state, const char* pasta) {
  const auto& b = base();
  for (auto _ : state) {
    auto r = cofre::listar_pasta(b.repo, CARIMBO, pasta, std::nullopt);
    if (!r) state.SkipWithError(r.error().c_str());
    else state.counters["linhas"] = static_cast<double>(r->size());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK_CAPTURE(BM_listar_pasta, topo, "")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_listar_pasta, anos, "home/ana/Fotos")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_listar_pasta, album, "home/ana/Fotos/2020/album050")
    ->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_busca(benchmark::State& state, const char* busca) {
  const auto& b = base();
  for (auto _ : state) {
    auto r = cofre::listar_pasta(b.repo, CARIMBO, "", busca);
    if (!r) state.SkipWithError(r.error().c_str());
    else state.counters["linhas"] = static_cast<double>(r->size());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK_CAPTURE(BM_busca, rara, "img_000123")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_busca, acentuada, "fotografía")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_listar_datas(benchmark::State& state) {
  const auto& b = base();
  for (auto _ : state) {
    auto r = cofre::listar_datas(b.repo);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_listar_datas)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
