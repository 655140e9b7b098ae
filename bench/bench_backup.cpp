// Pieces of a backup run that scale with the tree: the state text written
// at every checkpoint, and the verified copy of one file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cofre/backup.h"
#include "cofre/erro.h"
#include "cofre/estado.h"
#include "cofre/repo.h"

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

// A first backup of a folder holding one file of range(0) bytes into a new
// plain repository in TMPDIR (so on the disk that TMPDIR names). For a large
// file nearly all of it is the verified copy: hashed while copied, flushed,
// read back from the disk.
void BM_CopiaVerificada(benchmark::State& st) {
  const fs::path base =
      fs::temp_directory_path() / ("tavori-bench-copia-" + std::to_string(::getpid()));
  const fs::path origem = base / "origem";
  const fs::path destino = base / "destino";
  fs::create_directories(origem);
  {
    std::ofstream f(origem / "arquivo.bin", std::ios::binary);
    std::string bloco(1 << 16, 'x');
    for (std::int64_t n = 0; n < st.range(0); n += static_cast<std::int64_t>(bloco.size()))
      f.write(bloco.data(), std::min<std::int64_t>(static_cast<std::int64_t>(bloco.size()), st.range(0) - n));
  }
  cofre::Plano plano;
  plano.id = "bench";
  plano.origens = {origem.string()};
  plano.destinos = {cofre::Destino{cofre::TipoDestino::Disco, destino.string(), ""}};
  const cofre::ParametrosBackup parametros{plano.origens, {}, std::nullopt};
  const std::atomic<bool> cancelar{false};
  for (auto _ : st) {
    st.PauseTiming();
    fs::remove_all(destino);
    fs::create_directories(destino);
    auto repo = cofre::preparar_repo("bench", plano, 0, cofre::Contexto{cofre::sistema_real()});
    st.ResumeTiming();
    if (!repo) {
      st.SkipWithError(cofre::mostrar_erro(repo.error()).c_str());
      break;
    }
    cofre::Diario diario;
    auto r = cofre::executar_backup_destino(*repo, parametros, diario, {}, cancelar);
    if (!r || r->copiados != 1) {
      st.SkipWithError(r ? "the file was not copied" : cofre::mostrar_erro(r.error()).c_str());
      break;
    }
  }
  st.SetBytesProcessed(st.iterations() * st.range(0));
  fs::remove_all(base);
}
BENCHMARK(BM_CopiaVerificada)->Arg(4096)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
