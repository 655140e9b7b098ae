// Suggestions for the plan wizard: the user's personal folders as sources,
// mounted external volumes and cloud-synchronised folders as destinations,
// and what a picked folder holds (free space, backups already there). The
// environment, the files and the mount table are read through the Sistema
// handed in.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cofre/sistema.h"
#include "comandos/escrita.h"

namespace app {

// The home folder: USERPROFILE, else HOME, else "" (candidates then become
// relative to the working folder).
std::string pasta_pessoal(cofre::Sistema& s);

// The folder the XDG user-dirs file ($XDG_CONFIG_HOME, else home/.config,
// then "user-dirs.dirs") names for `chave` (e.g. "XDG_DOCUMENTS_DIR"), with
// "$HOME" expanded; none when it is unset, relative or the home itself.
std::optional<std::string> pasta_xdg(std::string_view chave,
                                     cofre::Sistema& s);

// One volume mounted from outside the system disk.
struct VolumeMontado {
  std::string ponto;  // mount point
  std::string fonte;  // what is mounted (e.g. "/dev/sdb1")
  bool operator==(const VolumeMontado&) const = default;
};

// The mounts of a mountinfo text that are external volumes: mounted under
// /media/<usuario>, /run/media/<usuario> or /mnt, or from a block device
// that `removivel` says is removable; sorted by mount point, each once.
std::vector<VolumeMontado> volumes_externos(std::string_view mountinfo, std::string_view usuario,
                                            const std::function<bool(std::string_view)>& removivel);

// The commands' bodies. Existence and space of destinations are asked
// within `limite` in all, off the calling thread.
std::vector<DestinoSugerido> pastas_sugeridas(cofre::Sistema& s);
std::vector<DestinoSugerido> destinos_sugeridos(std::chrono::milliseconds limite,
                                                cofre::Sistema& s);
// Fails with the text of "app-pasta-inexistente".
std::expected<InfoPasta, std::string> info_pasta(
    const std::string& caminho, std::chrono::milliseconds limite,
    const cofre::Contexto& ctx);

}  // namespace app
