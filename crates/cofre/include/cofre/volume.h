// Presence and free space of destination folders. A destination on a network
// mount that stops answering would block stat(2) for minutes; the queries
// here give up after a bound and then report "absent" / "unknown".
// Synchronous for the caller; any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <vector>

#include "cofre/erro_io.h"
#include "cofre/sistema.h"

namespace cofre {

// Free bytes available to this user and total bytes of the volume holding a
// path (statvfs: f_bavail * f_frsize and f_blocks * f_frsize).
struct EspacoVolume {
  std::uint64_t livre = 0;
  std::uint64_t total = 0;
  bool operator==(const EspacoVolume&) const = default;
};

// Queries the volume holding `caminho`; the system's error on failure. Not
// bounded in time: it blocks as long as the file system does.
std::expected<EspacoVolume, ErroIo> espaco_volume(const std::filesystem::path& caminho,
                                                   Sistema& sistema);

// How long the bounded queries wait for the file system.
inline constexpr std::chrono::milliseconds LIMITE_CONSULTA{2000};

// What the dashboard shows of one destination folder.
struct ConsultaDestino {
  bool presente = false;  // an existing folder (links followed) and not an
                          // unmounted mount point, by the backup run's rule
  std::optional<EspacoVolume> espaco;  // none on failure or timeout
};

// Both questions about `caminho`, asked on a detached helper thread; when
// the answer does not come within `limite`, the folder counts as absent and
// its space as unknown (the helper finishes, or stays blocked, on its own
// and then frees what it holds). While a helper for a path is still
// blocked, later queries of that path wait for it instead of starting
// another, so a dead mount costs one thread, not one per query.
// The helpers ask `sistema` and run on its threads, so it must outlive them,
// also a helper still blocked after the call has returned (the program's own
// system lives as long as the process).
ConsultaDestino consultar_destino(const std::filesystem::path& caminho, Sistema& sistema,
                                  std::chrono::milliseconds limite = LIMITE_CONSULTA);

// The same for several folders at once, one helper each, all within one
// `limite`; answers in the order of `caminhos`.
std::vector<ConsultaDestino> consultar_destinos(const std::vector<std::filesystem::path>& caminhos,
                                                Sistema& sistema,
                                                std::chrono::milliseconds limite = LIMITE_CONSULTA);

}  // namespace cofre
