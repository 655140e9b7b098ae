// Pieces of a backup run that scale with the tree: the state text written
// at every checkpoint, and one verified copy (hash while copying, flush,
// read-back from the disk).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cofre/estado.h"
#include "backup/copia.h"

namespace {

namespace fs = std::filesystem;

void BM_TextoEstado(benchmark::State& st) {
  cofre::MapaEstado estado;
  for (int i = 0; i < st.range(0); ++i) {
    char chave[64];
    std::snprintf(chave, sizeof chave, "home/ana/Documentos/pasta%03d/arquivo%05d.txt", i / 100, i);
    estado[chave] = cofre::Entrada{static_cast<std::uint64_t>(i) * 37, 1760000000000000000 + i,
                                   std::string(64, 'a' + i % 6)};
  }
  for (auto _ : st) benchmark::DoNotOptimize(cofre::texto_estado(estado));
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_TextoEstado)->Arg(20000)->Unit(benchmark::kMillisecond);

// One verified copy of a file of range(0) bytes into a plain repository in
// TMPDIR (so on the disk that TMPDIR names).
void BM_GuardarCopia(benchmark::State& st) {
  fs::path base = fs::temp_directory_path() / ("tavori-bench-copia-" + std::to_string(::getpid()));
  fs::create_directories(base / "atual");
  const fs::path origem = base / "origem.bin";
  {
    std::ofstream f(origem, std::ios::binary);
    std::string bloco(1 << 16, 'x');
    for (std::int64_t n = 0; n < st.range(0); n += static_cast<std::int64_t>(bloco.size()))
      f.write(bloco.data(), std::min<std::int64_t>(static_cast<std::int64_t>(bloco.size()), st.range(0) - n));
  }
  cofre::Repo repo{base, {}, std::nullopt, {}};
  cofre::MapaEstado estado;
  cofre::ResultadoBackup resultado;
  cofre::TrabalhoCopia t(repo, "2026-01-01T00-00-00", estado, resultado, {});
  for (auto _ : st) {
    int fd = ::open(origem.c_str(), O_RDONLY | O_CLOEXEC);
    auto r = cofre::guardar_copia(t, fd, base / "atual" / ".copia.tbk-tmp");
    ::close(fd);
    if (!r) st.SkipWithError(r.error().texto().c_str());
  }
  st.SetBytesProcessed(st.iterations() * st.range(0));
  fs::remove_all(base);
}
BENCHMARK(BM_GuardarCopia)->Arg(4096)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
