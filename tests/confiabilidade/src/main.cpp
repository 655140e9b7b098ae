// The reliability harness:
//   tavori_confiabilidade PART [--segundos N] [--maximo N] [--semente N]
// PART: matar (kill points), queda (power loss), tempo (time), disco (full disks: --maximo
// points of free space), hostil (hostile trees), falhas
// (injected faults). Prints the part's figures as
// "<name>: N tried, M passed" and the first failures; exits 1 when any
// check failed.
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "matar.h"
#include "tempo.h"
#include "disco.h"
#include "hostil.h"
#include "falhas.h"
#include "queda.h"

namespace {

int uso(const char* prog) {
  std::fprintf(stderr, "usage: %s matar|queda|tempo|disco|hostil|falhas [--segundos N] [--maximo N] [--semente N]\n", prog);
  return 2;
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
    return confiabilidade::relatar("kill points", confiabilidade::pontos_de_morte({maximo, fim, semente}));
  }
  if (parte == "queda") {
    return confiabilidade::relatar("power-loss points",
                                   confiabilidade::quedas_de_energia({maximo, fim, semente}));
  }
  if (parte == "disco") {
    // `maximo` points from 0 to 4 MiB of free space.
    std::vector<std::uint64_t> livres;
    unsigned long long pontos = maximo < 2 ? 4 : maximo;
    for (unsigned long long i = 0; i < pontos; ++i) livres.push_back(i * (4ull << 20) / (pontos - 1));
    return confiabilidade::em_namespace("full disks", [&] { return confiabilidade::casos_de_disco(livres, semente); });
  }
  if (parte == "hostil")
    return confiabilidade::em_namespace("hostile trees", [&] { return confiabilidade::casos_hostis(semente); });
  if (parte == "falhas") return confiabilidade::relatar("injected faults", confiabilidade::falhas_injetadas(semente));
  if (parte == "tempo") return confiabilidade::relatar("time cases", confiabilidade::casos_de_tempo(semente));
  return uso(argv[0]);
}
