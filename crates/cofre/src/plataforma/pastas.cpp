/*
 * Builds paths from environment lookups handed in by the caller, taking the first variable that is
 * set; nothing checks that the resulting folder exists.
 */
#include "plataforma/pastas.h"

#include "cofre/arquivo.h"

namespace cofre::pastas {

std::string pasta_config(const Variavel& variavel) {
  if (auto v = variavel("TAVORI_BACKUP_CONFIG")) return *v;
  if (auto v = variavel("APPDATA")) return juntar_caminho(*v, "Tavori Backup");
  if (auto v = variavel("XDG_CONFIG_HOME")) return juntar_caminho(*v, "tavori-backup");
  std::string casa;
  if (auto v = variavel("HOME")) {
    // A HOME that is set but empty still wins over USERPROFILE, and the path is then built on an
    // empty home.
    casa = *v;
  } else if (auto u = variavel("USERPROFILE")) {
    casa = *u;
  }
  return juntar_caminho(juntar_caminho(casa, ".config"), "tavori-backup");
}

std::string pasta_dados(std::string_view casa) {
  return juntar_caminho(juntar_caminho(juntar_caminho(casa, ".local"), "share"), "tavori-backup");
}

std::string pasta_temporaria(const Variavel& variavel) {
  if (auto v = variavel("TMPDIR"); v && !v->empty() && (*v)[0] == '/') return *v;
  return "/tmp";
}

}  // namespace cofre::pastas
