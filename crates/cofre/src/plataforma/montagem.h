// Destinations on removable or separately mounted disks. On Linux the mount
// point of a disk that is not connected is often still an empty folder on
// the system disk; a backup written there would fill the system disk and
// look like a destination that works. These checks tell such a folder from
// the real destination, and a destination that ignores letter case.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cofre/sistema.h"

namespace cofre::plataforma {

// True when `destino` lies at or below a mount point listed in fstab (other
// than "/") that is not mounted now, or lies below /media, /run/media or
// /mnt while the mount that holds it now is the one above those folders (the
// system disk, /run). The mount tables come from the Sistema (fstab and
// mountinfo); unreadable ones count as "nothing listed". Never fails.
bool destino_desmontado(const std::filesystem::path& destino, Sistema& sistema);

// Where a folder lies on its file system, whatever path reached it.
struct LugarNoDisco {
  std::string dispositivo;  // "major:minor" of the mount
  std::filesystem::path caminho;  // path from the root of that file system
};

// One line of the mount table.
struct Montagem {
  std::string dispositivo;  // "major:minor"
  std::filesystem::path raiz;   // the folder of the file system mounted
  std::filesystem::path ponto;  // where it is mounted
};

// The mounts of this process (the Sistema's mount table), in table order;
// empty when unreadable.
std::vector<Montagem> ler_montagens(Sistema& sistema);

// The place of the absolute, resolved path `real` (it need not exist yet):
// the deepest mount holding it (of equal ones the last), its device and its
// root joined with the rest of the path. A bind mount of a folder thus gives
// the folder's own path. None when no mount holds it.
std::optional<LugarNoDisco> lugar_no_disco(const std::filesystem::path& real,
                                           const std::vector<Montagem>& montagens);

// True when the folder ignores letter case (FAT, exFAT, many network
// shares): a probe file created there is also found under its name with the
// case swapped. The probe is removed. False when the probe cannot be made.
bool pasta_ignora_caixa(const std::filesystem::path& pasta, Sistema& sistema);

}  // namespace cofre::plataforma
