// The commands the page calls most on large data, through the dispatcher
// (argument reading, a worker thread, the JSON answer), each beside the
// engine's own call in the same run: `listar` on one date of an index of
// 1,000,000 files, and `painel` over 8 plans of 2 destinations and 60 runs
// of history each.
#include <benchmark/benchmark.h>

#include <future>
#include <memory>

#include <nlohmann/json.hpp>

#include "cofre/config.h"
#include "cofre/historico.h"
#include "cofre/navegacao.h"
#include "cofre/sistema.h"
#include "cofre/situacao.h"
#include "comandos/despacho.h"
#include "comandos/eventos.h"
#include "indice_grande.h"

namespace {

namespace fs = std::filesystem;

// Drops whatever the dispatcher and the restore listener emit, so the timings hold no cost of
// delivering events. It keeps no state, so one object can serve a whole run.
class Nenhum final : public app::SaidaEventos {
 public:
  void emitir(std::string_view, std::string) override {}
};

// The real system with the benchmark's own configuration folder.
class PastaPropria final : public cofre::SistemaEnvolvido {
 public:
  explicit PastaPropria(fs::path config) : SistemaEnvolvido(cofre::sistema_real()), config_(std::move(config)) {}
  // Code that asks for the configuration folder through ctx() gets the one under Mundo's temporary
  // root, not the user's own.
  std::string pasta_config() override { return config_.string(); }

 private:
  fs::path config_;
};

// Data on disk shared by the command benchmarks and the engine benchmarks, so both sides of a
// comparison read the same files. Member order matters: despachante is built from eventos and
// sistema, so it is declared after them and destroyed before them.
struct Mundo {
  fs::path raiz;
  std::unique_ptr<PastaPropria> sistema;
  std::unique_ptr<bench::Base> base;
  Nenhum eventos;
  std::unique_ptr<app::Despachante> despachante;

  Mundo() {
    // mkdtemp writes the unique suffix over the X's in place, so it needs a mutable buffer.
    // sistema must be set before the first ctx(), which dereferences it.
    std::string modelo = (fs::temp_directory_path() / "tavori-bench-cmd-XXXXXX").string();
    raiz = ::mkdtemp(modelo.data());
    sistema = std::make_unique<PastaPropria>(raiz / "config");
    const fs::path destino = raiz / "destino";
    fs::create_directories(destino);
    cofre::Config config;
    config.computador = "PC";
    for (int i = 0; i < 8; ++i) {
      cofre::Plano p;
      p.id = "p" + std::to_string(i + 1);
      p.nome = "Plano " + std::to_string(i + 1);
      p.origens = {"/home/ana/Fotos"};
      // The first destination exists, while "desligado" is never created here, so each plan also
      // has a disk that is absent.
      p.destinos = {{cofre::TipoDestino::Disco, destino.string(), ""},
                    {cofre::TipoDestino::Disco, (raiz / "desligado").string(), "USB"}};
      p.retencao_dias = 30;
      config.planos.push_back(p);
      for (int k = 0; k < 60; ++k) {
        cofre::Execucao e;
        // Every k ending in 9 is a Teste: 6 of the 60 runs, leaving 54 of type Backup.
        e.tipo = k % 10 == 9 ? cofre::TipoExecucao::Teste : cofre::TipoExecucao::Backup;
        e.destino = destino.string();
        // Three runs share each day: k = 0 to 2 give day 01, k = 26 gives 09, k = 27 is the first
        // without the added zero and gives 10, and k = 59 gives 20.
        e.inicio = "2026-12-" + std::string(k / 3 < 9 ? "0" : "") + std::to_string(k / 3 + 1) +
                   "T10:00:00+00:00";
        e.fim = e.inicio;
        e.ok = true;
        e.arquivos = 1000;
        (void)cofre::anexar_historico(p.id, e, ctx());
      }
    }
    if (!cofre::salvar_config(config, ctx())) std::abort();
    // "PC" and "p1" must equal config.computador and the first plan's id: the command receives
    // only the plan's id and has to arrive at this same folder.
    const fs::path repo = cofre::caminho_repo(destino.string(), "PC", "p1");
    base = std::make_unique<bench::Base>(repo);
    base->repo.info.computador = "PC";
    base->repo.info.plano = "p1";
    // Written after computador and plano are set, so the file on disk agrees with base->repo in
    // memory.
    std::FILE* f = std::fopen((repo / "tavori-backup.json").c_str(), "wb");
    const std::string texto = cofre::texto_info_repo(base->repo.info);
    std::fwrite(texto.data(), 1, texto.size(), f);
    std::fclose(f);
    despachante = app::criar_despachante(eventos, app::OpcoesDespacho{ctx()});
  }
  ~Mundo() {
    // The dispatcher goes before the folders it works on are removed. The error_code overload
    // keeps a failed removal from throwing out of the destructor.
    despachante.reset();
    std::error_code ec;
    fs::remove_all(raiz, ec);
  }

  cofre::Contexto ctx() const { return cofre::Contexto{*sistema}; }

  // Turns the asynchronous dispatcher into a blocking call: the callback moves the answer into the
  // promise and get() waits for it. The measured time therefore includes serialising the arguments
  // and the handover between threads. The callback must run exactly once: without it get() never
  // returns, and a second set_value throws.
  app::Resposta chamar(std::string_view nome, const nlohmann::json& args) {
    std::promise<app::Resposta> p;
    auto f = p.get_future();
    despachante->despachar_comando(nome, args.dump(), [&p](app::Resposta r) { p.set_value(std::move(r)); });
    return f.get();
  }
};

// The first caller builds everything. Each benchmark calls this before its loop, so the
// construction stays out of the timings.
Mundo& mundo() {
  static Mundo m;
  return m;
}

void BM_comando_listar(benchmark::State& state, const char* pasta) {
  auto& m = mundo();
  const nlohmann::json args = {{"id", "p1"}, {"destino", 0}, {"carimbo", bench::CARIMBO}, {"pasta", pasta}};
  for (auto _ : state) {
    auto r = m.chamar("listar", args);
    if (!r.ok) state.SkipWithError(r.texto.c_str());
    // Overwritten in each round, so the last answer's size is reported: 2,500 bytes show as 2.5.
    state.counters["KB_resposta"] = static_cast<double>(r.texto.size()) / 1e3;
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK_CAPTURE(BM_comando_listar, anos, "home/ana/Fotos")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_comando_listar, album, "home/ana/Fotos/2020/album050")
    ->Unit(benchmark::kMillisecond)->Iterations(3);

// Uses the same stamp and folders as BM_comando_listar but calls the engine on the repository
// already held in memory, so the difference between the two is what the command path adds.
void BM_motor_listar_pasta(benchmark::State& state, const char* pasta) {
  auto& m = mundo();
  for (auto _ : state) {
    auto r = cofre::listar_pasta(m.base->repo, bench::CARIMBO, pasta, std::nullopt);
    if (!r) state.SkipWithError(cofre::mostrar_erro(r.error()).c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK_CAPTURE(BM_motor_listar_pasta, anos, "home/ana/Fotos")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_motor_listar_pasta, album, "home/ana/Fotos/2020/album050")
    ->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_comando_painel(benchmark::State& state) {
  auto& m = mundo();
  for (auto _ : state) {
    auto r = m.chamar("painel", nlohmann::json::object());
    if (!r.ok) state.SkipWithError(r.texto.c_str());
    state.counters["KB_resposta"] = static_cast<double>(r.texto.size()) / 1e3;
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_comando_painel)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_motor_montar_painel(benchmark::State& state) {
  auto& m = mundo();
  for (auto _ : state) {
    auto r = cofre::montar_painel(m.ctx());
    if (!r) state.SkipWithError(cofre::mostrar_erro(r.error()).c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_motor_montar_painel)->Unit(benchmark::kMillisecond)->Iterations(20);

// What the restore's report before each file costs when the command layer's
// throttle drops it (nearly always): the report built as the engine builds
// it, one reading of the monotonic clock. Set beside the time of restoring
// one file (bench_restauro) it shows the engine may report every file.
void BM_progresso_restauro_descartado(benchmark::State& state) {
  Nenhum eventos;
  // One listener serves all rounds, because a throttle has to remember earlier reports in order to
  // drop later ones.
  const auto ouvinte = app::emitir_restauro(eventos, cofre::sistema_real());
  const std::string chave = "home/ana/Fotos/2020/album050/IMG_20200101_120000.jpg";
  std::uint64_t feitos = 0;
  for (auto _ : state) {
    ouvinte(cofre::ProgressoRestauro{feitos++, 1000000, chave});
  }
}
BENCHMARK(BM_progresso_restauro_descartado)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
