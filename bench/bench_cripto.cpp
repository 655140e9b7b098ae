// Throughput of the container writer and of hashing stored copies, beside
// raw AES-256-GCM and raw SHA-256 measured in the same run. Each reports MB/s
// (10^6 bytes per second, shown as the rate of the counter "MB") over a
// 64 MiB stream.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "formatos/container.h"

namespace {

constexpr std::size_t TOTAL = 64u << 20;
constexpr std::size_t BLOCO = cofre::TAMANHO_BLOCO;

const std::vector<std::uint8_t>& dados() {
  static const std::vector<std::uint8_t> d = [] {
    std::vector<std::uint8_t> v(TOTAL);
    std::mt19937_64 g(42);
    for (std::size_t i = 0; i < v.size(); i += 8) {
      auto x = g();
      std::memcpy(v.data() + i, &x, 8);
    }
    return v;
  }();
  return d;
}

cofre::Chave chave() {
  cofre::Chave c{};
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = static_cast<std::uint8_t>(i);
  return c;
}

void informar(benchmark::State& state, std::size_t bytes_por_volta) {
  state.counters["MB"] = benchmark::Counter(static_cast<double>(bytes_por_volta) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

// Raw EVP AES-256-GCM: the same 1 MiB messages with a fresh nonce each.
void BM_AesGcmBruto(benchmark::State& state) {
  const auto& d = dados();
  const auto k = chave();
  std::vector<std::uint8_t> saida(BLOCO + 16);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, k.data(), nullptr);
  std::uint8_t nonce[12] = {};
  for (auto _ : state) {
    for (std::size_t pos = 0; pos < TOTAL; pos += BLOCO) {
      std::memcpy(nonce + 7, &pos, 4);
      int n = 0;
      EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce);
      EVP_EncryptUpdate(ctx, saida.data(), &n, d.data() + pos, static_cast<int>(BLOCO));
      EVP_EncryptFinal_ex(ctx, saida.data() + n, &n);
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, saida.data() + BLOCO);
      benchmark::DoNotOptimize(saida.data());
    }
  }
  EVP_CIPHER_CTX_free(ctx);
  informar(state, TOTAL);
}
BENCHMARK(BM_AesGcmBruto)->Unit(benchmark::kMillisecond);

// The container writer fed 1 MiB pieces (as the copy step does) into /dev/null.
void BM_EscritorCifrado(benchmark::State& state) {
  const auto& d = dados();
  const auto k = chave();
  int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  for (auto _ : state) {
    auto w = cofre::EscritorCifrado::novo(fd, k, cofre::sistema_real());
    for (std::size_t pos = 0; pos < TOTAL; pos += BLOCO)
      benchmark::DoNotOptimize(w->escrever(std::span(d).subspan(pos, BLOCO)));
    benchmark::DoNotOptimize(w->terminar());
  }
  ::close(fd);
  informar(state, TOTAL);
}
BENCHMARK(BM_EscritorCifrado)->Unit(benchmark::kMillisecond);

// Raw SHA-256 over the same bytes in memory.
void BM_Sha256Bruto(benchmark::State& state) {
  const auto& d = dados();
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::uint8_t md[32];
  for (auto _ : state) {
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    for (std::size_t pos = 0; pos < TOTAL; pos += BLOCO) EVP_DigestUpdate(ctx, d.data() + pos, BLOCO);
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx, md, &n);
    benchmark::DoNotOptimize(md);
  }
  EVP_MD_CTX_free(ctx);
  informar(state, TOTAL);
}
BENCHMARK(BM_Sha256Bruto)->Unit(benchmark::kMillisecond);

struct Arquivos {
  std::filesystem::path pasta, simples, cifrado;
  Arquivos() {
    std::string modelo = (std::filesystem::temp_directory_path() / "bench-cripto-XXXXXX").string();
    pasta = ::mkdtemp(modelo.data());
    simples = pasta / "simples";
    cifrado = pasta / "cifrado.tbk";
    const auto& d = dados();
    int fd = ::open(simples.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    for (std::size_t pos = 0; pos < TOTAL;) pos += static_cast<std::size_t>(::write(fd, d.data() + pos, TOTAL - pos));
    ::close(fd);
    fd = ::open(cifrado.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    auto w = cofre::EscritorCifrado::novo(fd, chave(), cofre::sistema_real());
    (void)w->escrever(d);
    (void)w->terminar();
    ::close(fd);
  }
  ~Arquivos() { std::filesystem::remove_all(pasta); }
};
Arquivos& arquivos() {
  static Arquivos a;
  return a;
}

// SHA-256 of a stored copy of a plain repository (file in the page cache).
void BM_Sha256GuardadoSimples(benchmark::State& state) {
  const auto& caminho = arquivos().simples;
  for (auto _ : state) benchmark::DoNotOptimize(cofre::sha256_guardado(std::nullopt, caminho, cofre::sistema_real()));
  informar(state, TOTAL);
}
BENCHMARK(BM_Sha256GuardadoSimples)->Unit(benchmark::kMillisecond);

// SHA-256 of a stored copy of an encrypted repository: decryption and hash.
void BM_Sha256GuardadoCifrado(benchmark::State& state) {
  const auto& caminho = arquivos().cifrado;
  const auto k = chave();
  for (auto _ : state) benchmark::DoNotOptimize(cofre::sha256_guardado(k, caminho, cofre::sistema_real()));
  informar(state, TOTAL);
}
BENCHMARK(BM_Sha256GuardadoCifrado)->Unit(benchmark::kMillisecond);

// Reading a container back (decryption only), for comparison.
void BM_LeitorCifrado(benchmark::State& state) {
  const auto& caminho = arquivos().cifrado;
  const auto k = chave();
  std::vector<std::uint8_t> buffer(BLOCO);
  for (auto _ : state) {
    auto leitor = cofre::abrir_guardado(k, caminho, cofre::sistema_real());
    while (auto n = (*leitor)->ler(buffer)) {
      if (*n == 0) break;
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  informar(state, TOTAL);
}
BENCHMARK(BM_LeitorCifrado)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
