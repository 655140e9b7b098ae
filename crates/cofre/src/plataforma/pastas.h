// Where the program keeps its files. Pure functions over the environment (a
// lookup of one variable) or a home folder; they touch no file. The real
// Sistema answers its folder calls with them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cofre::pastas {

// One environment variable; none when unset.
using Variavel = std::function<std::optional<std::string>(const char*)>;

// TAVORI_BACKUP_CONFIG (as is, even empty), else APPDATA/"Tavori Backup",
// else XDG_CONFIG_HOME/"tavori-backup", else (HOME, else USERPROFILE, else
// "")/".config"/"tavori-backup".
std::string pasta_config(const Variavel& variavel);

// <home>/.local/share/tavori-backup.
std::string pasta_dados(std::string_view casa);

// TMPDIR when it is an absolute path, else "/tmp".
std::string pasta_temporaria(const Variavel& variavel);

}  // namespace cofre::pastas
