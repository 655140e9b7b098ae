// Throughput of restoring one stored copy (read, hash while writing, flush,
// rename), plain and encrypted, beside hashing the same stored copy alone:
// a restore should cost about one read pass plus the write, never a second
// read. Reports MB/s (10^6 bytes per second, the rate of the counter "MB")
// over a 64 MiB file in a temporary folder.
//
// Then the whole restore of a date of 1,000 files in a repository with 300
// version folders, with every current copy in place, beside the same restore
// with 400 current copies missing (no copy of their content anywhere: each
// is looked for in the version folders before it is reported) and with 400
// damaged (one byte flipped: each is refused, then looked for). The missing
// and damaged ones should cost about as much as the restore of the copies
// that are there: well within twice the restore with none missing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "formatos/container.h"
#include "formatos/indice.h"
#include "cofre/diario.h"
#include "cofre/estado.h"
#include "cofre/plano.h"
#include "cofre/repo.h"
#include "cofre/restauro.h"
#include "repositorio/versoes.h"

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

// A repository made by hand: one date of ARQUIVOS files, all in atual, and
// VERSOES version folders (of earlier stamps) whose copies are of other
// keys. `estragar(n, apagar)` gives a copy of it with n current copies
// deleted (or, without `apagar`, with one byte flipped).
constexpr int ARQUIVOS = 1000, VERSOES = 300, ESTRAGADOS = 400;

struct RepoDeDatas {
  fs::path pasta;
  std::string carimbo = "2026-06-01T00-00-00";

  RepoDeDatas() {
    std::string modelo = (fs::temp_directory_path() / "tavori-bench-XXXXXX").string();
    pasta = ::mkdtemp(modelo.data());
    const cofre::Contexto ctx{cofre::sistema_real()};
    auto repo = abrir(pasta / "inteiro");
    cofre::MapaEstado estado;
    cofre::Indice indice{carimbo, "pc", "p1", {}, {}};
    for (int i = 0; i < ARQUIVOS; ++i) {
      const std::string chave = "home/u/d" + std::to_string(i / 100) + "/f" + std::to_string(i);
      const fs::path atual = cofre::caminho_atual(repo, chave);
      escrever(atual, "conteudo do arquivo " + std::to_string(i) + std::string(2000, 'x'));
      auto h = cofre::sha256_guardado(repo, atual);
      const cofre::Entrada e{h->second, 1700000000LL * 1000000000, h->first};
      estado.insert_or_assign(chave, e);
      indice.arquivos[chave] = e;
    }
    for (int v = 0; v < VERSOES; ++v) {
      char c[32];
      std::snprintf(c, sizeof c, "2025-%02d-%02dT%02d-00-00", 1 + v / 28, 1 + v % 28, v % 24);
      const std::string chave = "home/u/velho/v" + std::to_string(v);
      const fs::path copia = cofre::caminho_versao(repo, c, chave);
      escrever(copia, "antigo " + std::to_string(v));
      auto h = cofre::sha256_guardado(repo, copia);
      if (!cofre::salvar_conteudo_versao(repo.caminho, c, {{chave, h->first}}, ctx)) std::abort();
    }
    if (!cofre::salvar_estado(repo.caminho, estado, ctx) || !cofre::salvar_indice(repo.caminho, indice, ctx))
      std::abort();
  }
  ~RepoDeDatas() {
    std::error_code ec;
    fs::remove_all(pasta, ec);
  }

  static void escrever(const fs::path& p, const std::string& texto) {
    fs::create_directories(p.parent_path());
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, texto.data(), texto.size()) != static_cast<ssize_t>(texto.size()))
      std::abort();
    ::close(fd);
  }

  cofre::Repo abrir(const fs::path& destino) {
    cofre::Plano plano;
    plano.id = "p1";
    plano.nome = "Plano";
    plano.destinos = {cofre::Destino{cofre::TipoDestino::Disco, destino.string(), ""}};
    fs::create_directories(destino);
    auto repo = cofre::preparar_repo("pc", plano, 0, cofre::Contexto{cofre::sistema_real()});
    if (!repo) std::abort();
    return *repo;
  }

  // A copy of the repository with `n` current copies spoiled, every
  // ARQUIVOS / n-th.
  cofre::Repo estragar(int n, bool apagar, const std::string& nome) {
    const fs::path destino = pasta / nome;
    if (!fs::exists(destino)) {
      fs::copy(pasta / "inteiro", destino, fs::copy_options::recursive);
      auto repo = abrir(destino);
      for (int k = 0; k < n; ++k) {
        const int i = k * ARQUIVOS / std::max(n, 1);
        const std::string chave = "home/u/d" + std::to_string(i / 100) + "/f" + std::to_string(i);
        const fs::path atual = cofre::caminho_atual(repo, chave);
        if (apagar) {
          fs::remove(atual);
        } else {
          std::fstream f(atual, std::ios::in | std::ios::out | std::ios::binary);
          f.seekp(5);
          f.put('#');
        }
      }
    }
    return abrir(destino);
  }
};

RepoDeDatas& repo_de_datas() {
  static RepoDeDatas r;
  return r;
}

// The whole date restored to a new folder each time (its removal untimed).
void restaurar_data(benchmark::State& state, const cofre::Repo& repo, std::size_t falhas) {
  auto& r = repo_de_datas();
  cofre::Diario diario;
  const std::atomic<bool> cancelar{false};
  int vez = 0;
  for (auto _ : state) {
    cofre::Pedido pedido;
    pedido.id = "p1";
    pedido.carimbo = r.carimbo;
    const fs::path para = r.pasta / ("volta" + std::to_string(vez++));
    pedido.para = para.string();
    auto res = cofre::restaurar_selecao(repo, pedido, diario, {}, cancelar);
    if (!res || res->falhas.size() != falhas) state.SkipWithError("unexpected restore outcome");
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(para, ec);
    state.ResumeTiming();
  }
  state.counters["arquivos"] = ARQUIVOS;
}

void BM_RestaurarDataInteira(benchmark::State& state) {
  auto& r = repo_de_datas();
  restaurar_data(state, r.estragar(0, true, "sem-falta"), 0);
}
BENCHMARK(BM_RestaurarDataInteira)->Unit(benchmark::kMillisecond);

void BM_RestaurarDataComCopiasAusentes(benchmark::State& state) {
  auto& r = repo_de_datas();
  restaurar_data(state, r.estragar(ESTRAGADOS, true, "ausentes"), ESTRAGADOS);
}
BENCHMARK(BM_RestaurarDataComCopiasAusentes)->Unit(benchmark::kMillisecond);

void BM_RestaurarDataComCopiasDanificadas(benchmark::State& state) {
  auto& r = repo_de_datas();
  restaurar_data(state, r.estragar(ESTRAGADOS, false, "danificadas"), ESTRAGADOS);
}
BENCHMARK(BM_RestaurarDataComCopiasDanificadas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
