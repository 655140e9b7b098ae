// What a backup run takes at its start on a repository: its run stamp and the
// repository lock `.trava`.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <utility>

#include "cofre/descritor.h"
#include "cofre/erro.h"
#include "cofre/sistema.h"

namespace cofre {

// The local time `instante` in the context's time zone as
// "%Y-%m-%dT%H-%M-%S" (19 characters).
std::string formatar_carimbo(std::chrono::system_clock::time_point instante,
                             const Contexto& ctx);

// The stamp of a run that starts at `inicio` on the repository folder `repo`:
// formatar_carimbo(inicio, ctx) with one more "b" appended while an entry of that
// name exists under versoes or listar_indices lists it. It may sort before
// stamps already there when the clock went back. Reads only.
std::string carimbo_da_execucao(const std::filesystem::path& repo,
                                std::chrono::system_clock::time_point inicio,
                                const Contexto& ctx);

// The held lock of one repository; released when destroyed (the file stays).
// Movable.
class TravaRepo {
 public:
  explicit TravaRepo(Descritor fd) : fd_(std::move(fd)) {}

 private:
  Descritor fd_;
};

// Opens (creating, never truncating) `.trava` in the repository folder and
// takes an exclusive lock on it without waiting. Another holder (any process,
// or another open of the same file) gives ErroCofre::EmAndamento; a failure
// to open or lock for any other reason gives ErroCofre::Io.
std::expected<TravaRepo, ErroCofre> travar_repo(const std::filesystem::path& repo,
                                                const Contexto& ctx);

}  // namespace cofre
