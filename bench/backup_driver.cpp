// Runs one backup of a one-source, one-destination plan, for bench/backup.sh:
//   backup_driver SOURCE DESTINATION [PASSWORD]
// With a password the plan is encrypted; its key is remembered (in the
// configuration folder of TAVORI_BACKUP_CONFIG) on the first run. Prints the
// seconds the run took, then what it copied.
#include <atomic>
#include <chrono>
#include <cstdio>

#include "cofre/backup.h"
#include "cofre/chaves.h"
#include "cofre/config.h"
#include "cofre/cripto.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SOURCE DESTINATION [PASSWORD]\n", argv[0]);
    return 2;
  }
  cofre::Config config;
  config.computador = "bench";
  cofre::Plano plano;
  plano.id = argc > 3 ? "bench-cifrado" : "bench";
  plano.nome = plano.id;
  plano.origens = {argv[1]};
  plano.destinos = {cofre::Destino{cofre::TipoDestino::Disco, argv[2], ""}};
  plano.retencao_dias = 30;
  plano.criptografado = argc > 3;
  if (plano.criptografado && !cofre::carregar_chave_guardada(plano.id, cofre::Contexto{cofre::sistema_real()})) {
    auto c = cofre::criar_cripto(argv[3], cofre::sistema_real());
    if (!c || !cofre::salvar_chave(plano.id, c->info, c->chave, cofre::Contexto{cofre::sistema_real()})) {
      std::fprintf(stderr, "cannot set up the key\n");
      return 1;
    }
  }

  cofre::Diario diario;
  cofre::OuvinteProgresso progresso;
  std::atomic<bool> cancelar{false};
  auto t0 = std::chrono::steady_clock::now();
  auto r = cofre::executar_plano(config, plano, diario, progresso, cancelar, cofre::Contexto{cofre::sistema_real()});
  std::chrono::duration<double> s = std::chrono::steady_clock::now() - t0;
  if (r.empty() || !r[0].resultado) {
    std::fprintf(stderr, "failed: %s\n", r.empty() ? "no result" : r[0].mensagem.c_str());
    return 1;
  }
  const auto& b = *r[0].resultado;
  std::printf("%.2f copied=%llu bytes=%llu problems=%zu\n", s.count(),
              static_cast<unsigned long long>(b.copiados),
              static_cast<unsigned long long>(b.bytes_copiados), b.problemas.size());
  return b.problemas.empty() ? 0 : 1;
}
