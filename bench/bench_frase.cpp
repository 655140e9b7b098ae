// Cost of rendering a message with two plural selects, beside a plain hash-map
// lookup with a string copy measured in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "nucleo/idioma.h"

namespace {

void BM_FraseDuasSelecoes(benchmark::State& state) {
  nucleo::usar_idioma("pt-BR");
  const nucleo::ArgumentosFrase args{{"n", 12.0}, {"iguais", 1.0}};
  benchmark::DoNotOptimize(nucleo::frase("diario-restaurados", args));  // builds the bundles
  for (auto _ : state) benchmark::DoNotOptimize(nucleo::frase("diario-restaurados", args));
}
BENCHMARK(BM_FraseDuasSelecoes);

void BM_FraseTextoSimples(benchmark::State& state) {
  nucleo::usar_idioma("pt-BR");
  benchmark::DoNotOptimize(nucleo::frase("erro-senha-errada"));
  for (auto _ : state) benchmark::DoNotOptimize(nucleo::frase("erro-senha-errada"));
}
BENCHMARK(BM_FraseTextoSimples);

// Baseline: one lookup in a map of 129 texts and a copy of the result.
void BM_MapaECopia(benchmark::State& state) {
  std::unordered_map<std::string, std::string> mapa;
  for (int i = 0; i < 129; ++i)
    mapa["diario-id-" + std::to_string(i)] = "12 arquivos restaurados e conferidos; 1 já estava igual.";
  mapa["diario-restaurados"] = "12 arquivos restaurados e conferidos; 1 já estava igual.";
  const std::string_view id = "diario-restaurados";
  for (auto _ : state) {
    const auto it = mapa.find(std::string(id));
    std::string copia = it->second;
    benchmark::DoNotOptimize(copia);
  }
}
BENCHMARK(BM_MapaECopia);

}  // namespace

BENCHMARK_MAIN();
