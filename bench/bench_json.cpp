// Reading and writing a state-like map (path -> {tamanho, modificado,
// sha256}) of many entries: the largest JSON the system handles.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "cofre/json.h"

namespace {

using namespace cofre::json;

// Target of the reading benchmark, with one member for each field that escrever_mapa writes.
struct Entrada {
  std::uint64_t tamanho = 0;
  __int128 modificado = 0;
  std::string sha256;
};

// Counts the bytes, as a file's 8192-byte buffer would take them.
class SaidaContada final : public Saida {
 public:
  // Discards the bytes and cannot fail, so BM_EscreverMapa times the formatting without a growing
  // string or a disk.
  std::expected<void, cofre::ErroIo> escrever(std::string_view b) override {
    n += b.size();
    return {};
  }
  std::size_t n = 0;
};

// Both benchmarks get their data here, so the field names must stay equal to those BM_LerMapa
// requires.
void escrever_mapa(Saida& s, int n) {
  Escritor e(s, Forma::Bonita);
  e.inicio_objeto();
  for (int i = 0; i < n; ++i) {
    // The running number keeps keys unique while 97 folders repeat: i = 100 gives "pasta 3/arquivo
    // 100.txt".
    e.chave("C/Users/ana/Documentos/pasta " + std::to_string(i % 97) + "/arquivo " + std::to_string(i) + ".txt");
    e.inicio_objeto();
    e.campo_numero("tamanho", static_cast<std::uint64_t>(i) * 1000);
    e.campo_numero("modificado", static_cast<__int128>(133000000000000000) + i);
    e.campo_texto("sha256", std::string(64, 'a'));
    e.fim_objeto();
  }
  e.fim_objeto();
}

std::string texto_do_mapa(int n) {
  SaidaTexto s;
  escrever_mapa(s, n);
  // A member is not moved implicitly on return; without std::move the whole text would be copied.
  return std::move(s.texto);
}

void BM_LerMapa(benchmark::State& st) {
  const std::string t = texto_do_mapa(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    // Reading consumes the source, so each round needs a new source and reader over the same text.
    // The map is also filled and destroyed inside the timed round.
    FonteMemoria f(t);
    Leitor l(f);
    std::map<std::string, Entrada> mapa;
    auto r = l.ler_mapa([&](std::string chave, Leitor& x) {
      Entrada en;
      auto rr = x.ler_registro("struct Entrada",
                               {
                                   {"tamanho", OBRIGATORIO, [&](Leitor& y) { return y.ler_u64(en.tamanho); }},
                                   {"modificado", OBRIGATORIO, [&](Leitor& y) { return y.ler_i128(en.modificado); }},
                                   {"sha256", OBRIGATORIO, [&](Leitor& y) { return y.ler_texto(en.sha256); }},
                               });
      // The entry is stored even when its record failed; returning rr passes the error on to
      // ler_mapa. A repeated key would replace the earlier entry.
      mapa[std::move(chave)] = std::move(en);
      return rr;
    });
    if (!r) st.SkipWithError(r.error().texto().c_str());
    benchmark::DoNotOptimize(mapa);
  }
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * t.size()));
}
BENCHMARK(BM_LerMapa)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_EscreverMapa(benchmark::State& st) {
  for (auto _ : st) {
    SaidaContada s;
    escrever_mapa(s, static_cast<int>(st.range(0)));
    benchmark::DoNotOptimize(s.n);
  }
}
BENCHMARK(BM_EscreverMapa)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
