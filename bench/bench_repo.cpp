// Writing and reading the state file and a run index of many files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cofre/estado.h"
#include "formatos/indice.h"

namespace {

// Each call makes a new folder, so benchmark runs with different sizes never meet each other's
// files. The caller removes it.
std::filesystem::path pasta_temporaria() {
  std::string modelo = (std::filesystem::temp_directory_path() / "tavori-bench-XXXXXX").string();
  return ::mkdtemp(modelo.data());
}

cofre::MapaEstado mapa(std::int64_t n) {
  cofre::MapaEstado m;
  for (std::int64_t i = 0; i < n; ++i) {
    // The running number keeps keys unique across 100 folders: i = 250 gives "pasta 50/arquivo
    // 250.txt" with size 250,000. The hash is the same in every entry, so only keys, sizes and
    // times vary.
    m["home/ana/Documentos/pasta " + std::to_string(i % 100) + "/arquivo " + std::to_string(i) + ".txt"] =
        {static_cast<std::uint64_t>(i * 1000), 1714557600123456789 + i,
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"};
  }
  return m;
}

void BM_SalvarIndice(benchmark::State& s) {
  const auto repo = pasta_temporaria();
  // Built before the loop, so only saving is timed. Every round saves under the same stamp.
  const cofre::Indice i{"2024-05-01T10-00-00", "pc", "p1", {"/home/ana"}, mapa(s.range(0))};
  for (auto _ : s) benchmark::DoNotOptimize(cofre::salvar_indice(repo, i, cofre::Contexto{cofre::sistema_real()}));
  s.SetItemsProcessed(s.iterations() * s.range(0));
  std::filesystem::remove_all(repo);
}
BENCHMARK(BM_SalvarIndice)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LerIndice(benchmark::State& s) {
  const auto repo = pasta_temporaria();
  (void)cofre::salvar_indice(repo, {"2024-05-01T10-00-00", "pc", "p1", {"/home/ana"}, mapa(s.range(0))}, cofre::Contexto{cofre::sistema_real()});
  // The stamp must be the one saved just above, or there would be no such index to read.
  for (auto _ : s) benchmark::DoNotOptimize(cofre::ler_indice(repo, "2024-05-01T10-00-00", cofre::Contexto{cofre::sistema_real()}));
  s.SetItemsProcessed(s.iterations() * s.range(0));
  std::filesystem::remove_all(repo);
}
BENCHMARK(BM_LerIndice)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Each round reads back the state it has just saved, so the time is the sum of both steps.
void BM_SalvarELerEstado(benchmark::State& s) {
  const auto repo = pasta_temporaria();
  const auto m = mapa(s.range(0));
  for (auto _ : s) {
    benchmark::DoNotOptimize(cofre::salvar_estado(repo, m, cofre::Contexto{cofre::sistema_real()}));
    benchmark::DoNotOptimize(cofre::ler_estado(repo, cofre::Contexto{cofre::sistema_real()}));
  }
  // An entry counts once although it is both written and read: 5 rounds of 10,000 entries are
  // 50,000 items.
  s.SetItemsProcessed(s.iterations() * s.range(0));
  std::filesystem::remove_all(repo);
}
BENCHMARK(BM_SalvarELerEstado)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
