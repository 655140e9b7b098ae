// The reliability harness:
//   tavori_confiabilidade PART [--segundos N] [--maximo N] [--semente N]
// PART: matar (kill points), tempo (time). Prints the part's figures as
// "<name>: N tried, M passed" and the first failures; exits 1 when any
// check failed.
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "matar.h"
#include "tempo.h"

namespace {

int uso(const char* prog) {
  std::fprintf(stderr, "usage: %s matar|tempo [--segundos N] [--maximo N] [--semente N]\n", prog);
  return 2;
}

int relatar(const char* nome, const confiabilidade::Placar& p) {
  std::printf("%s: %llu tried, %llu passed\n", nome, static_cast<unsigned long long>(p.tentados),
              static_cast<unsigned long long>(p.passados));
  for (const auto& f : p.falhas) std::printf("  FAILED %s\n", f.c_str());
  std::fflush(stdout);
  return p.falhas.empty() && p.tentados == p.passados ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return uso(argv[0]);
  std::string parte = argv[1];
  long segundos = 30;
  unsigned long long maximo = 0, semente = 1;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--segundos") == 0) segundos = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--maximo") == 0) maximo = std::strtoull(argv[i + 1], nullptr, 10);
    else if (std::strcmp(argv[i], "--semente") == 0) semente = std::strtoull(argv[i + 1], nullptr, 10);
    else return uso(argv[0]);
  }
  // Scratch trees on tmpfs when there is one: syncfs of a busy disk would
  // make every run slow.
  if (!std::getenv("TAVORI_CONFIABILIDADE_DISCO") && ::access("/dev/shm", W_OK) == 0)
    ::setenv("TMPDIR", "/dev/shm", 1);
  // Stamps and history times in UTC unless a part sets its own zone.
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
  if (parte == "matar") {
    return relatar("kill points", confiabilidade::pontos_de_morte({maximo, fim, semente}));
  }
  if (parte == "tempo") return relatar("time cases", confiabilidade::casos_de_tempo(semente));
  return uso(argv[0]);
}
