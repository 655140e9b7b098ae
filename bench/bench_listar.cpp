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

#include "cofre/navegacao.h"
#include "indice_grande.h"

namespace {

namespace fs = std::filesystem;

using bench::Base;
using bench::CARIMBO;

// Builds the large index on first use and shares it with all benchmarks here, so they read the
// same data. The calls come before the timed loops.
Base& base() {
  static Base b;
  return b;
}

// Opens the file again in each round, so a round covers one whole inflation through a 64 KiB
// buffer. Both the end of the data (0) and an error (negative) end the reading loop.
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
    // Set after isal_inflate_init, which resets the state. It makes the inflater handle the gzip
    // header and trailer instead of expecting raw deflate data.
    z.crc_flag = ISAL_GZIP;
    std::size_t total = 0;
    while (z.block_state != ISAL_BLOCK_FINISH) {
      // Refill only when the input is used up: a call can also stop because the output is full,
      // and the unread input must then be kept. A read of 0 bytes leaves the loop, so a file that
      // ends early cannot spin forever.
      if (z.avail_in == 0) {
        z.next_in = entrada;
        z.avail_in = static_cast<std::uint32_t>(std::fread(entrada, 1, sizeof entrada, f));
        if (z.avail_in == 0) break;
      }
      z.next_out = saida;
      z.avail_out = sizeof saida;
      if (isal_inflate(&z) < 0) break;
      // avail_out is the space left over, so the difference is what this call produced: with
      // 62,144 left of 262,144 bytes, 200,000 are added.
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
    // The empty folder is the index's top, so the term is looked for from there; BM_listar_pasta
    // passes nullopt to list without a search.
    auto r = cofre::listar_pasta(b.repo, CARIMBO, "", busca);
    if (!r) state.SkipWithError(r.error().c_str());
    else state.counters["linhas"] = static_cast<double>(r->size());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK_CAPTURE(BM_busca, rara, "img_000123")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_busca, acentuada, "fotografía")->Unit(benchmark::kMillisecond)->Iterations(3);

// Takes neither a stamp nor a folder, unlike the listings above, so it times the step that comes
// before a date is chosen.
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
