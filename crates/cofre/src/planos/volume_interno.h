// The bounded queries behind consultar_destinos, with the query itself
// passed in so that tests can make it hang.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "cofre/volume.h"

namespace cofre {

using ConsultaFs = std::function<ConsultaDestino(const std::filesystem::path&)>;

// Queries still waiting for the file system, by path. A helper stays here
// until its query returns, however many callers gave up on it meanwhile, and
// a later caller of the same path waits for that helper instead of starting
// another: a mount that stopped answering holds one blocked thread, not one
// more per dashboard refresh. Shared with the helpers, which may outlive
// every caller.
struct ConsultasEmCurso {
  struct Pendente {
    bool pronta = false;  // answered, or no helper could be started
    std::optional<ConsultaDestino> resposta;
  };
  std::mutex m;  // guards everything here and in every Pendente
  std::condition_variable cv;
  std::map<std::filesystem::path, std::shared_ptr<Pendente>> pendentes;
};

// Runs `consulta` for each path as a task on the threads of `sistema` (or
// joins the one still running for that path in `em_curso`) and waits at
// most `limite` in all, measured on the system's monotonic clock; a late
// answer (or a task that cannot be started) gives "absent, space unknown".
// The tasks may outlive the call: `sistema` must outlive them.
std::vector<ConsultaDestino> consultar_com_limite(const std::vector<std::filesystem::path>& caminhos,
                                                  std::chrono::milliseconds limite,
                                                  const ConsultaFs& consulta,
                                                  const std::shared_ptr<ConsultasEmCurso>& em_curso,
                                                  Sistema& sistema);

// The query itself, unbounded.
ConsultaDestino consultar_agora(const std::filesystem::path& caminho,
                                Sistema& sistema);

}  // namespace cofre
