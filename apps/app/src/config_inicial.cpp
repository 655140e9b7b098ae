#include "config_inicial.h"

#include <sys/stat.h>

#include <cerrno>

#include "cofre/arquivo.h"
#include "cofre/config.h"

namespace app {

void escrever_config_inicial(const cofre::Contexto& ctx) {
  const std::string caminho = cofre::juntar_caminho(cofre::pasta_config(ctx), "config.json");
  struct stat st;
  // Only a file that is truly absent is replaced; an unreadable one is left
  // for the commands to report.
  if (ctx.sis().estado(caminho.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR)) return;
  (void)cofre::salvar_config(cofre::config_padrao(ctx), ctx);
}

}  // namespace app
