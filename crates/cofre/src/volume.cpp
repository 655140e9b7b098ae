/*
 * Finds out whether destinations are present and how much space they have, without waiting past a
 * limit when a file system hangs. Each path is queried on its own detached thread, which stores
 * its answer by index in a shared state and lowers the count of open queries. The caller waits for
 * that count to reach zero or for the deadline, then copies what has arrived.
 */
#include "cofre/volume.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "plataforma/montagem.h"
#include "volume_interno.h"

namespace cofre {

std::expected<EspacoVolume, ErroIo> espaco_volume(const std::filesystem::path& caminho) {
  struct statvfs s {};
  int r;
  do {
    r = ::statvfs(caminho.c_str(), &s);
  } while (r != 0 && errno == EINTR);
  if (r != 0) return std::unexpected(ErroIo::do_sistema(errno));
  // statvfs counts blocks in f_frsize units; f_bavail leaves out blocks reserved for the
  // superuser.
  const std::uint64_t bloco = s.f_frsize ? s.f_frsize : s.f_bsize;
  return EspacoVolume{static_cast<std::uint64_t>(s.f_bavail) * bloco,
                      static_cast<std::uint64_t>(s.f_blocks) * bloco};
}

ConsultaDestino consultar_agora(const std::filesystem::path& caminho) {
  ConsultaDestino r;
  std::error_code ec;
  const bool pasta = !caminho.empty() && std::filesystem::is_directory(caminho, ec) && !ec;
  // The backup run's rule: the empty mount point of a disk that is not
  // connected is not the destination, and its space is the system disk's.
  if (plataforma::destino_desmontado(caminho)) return r;
  r.presente = pasta;
  // A failure here leaves only the space unknown; presente keeps its value.
  if (auto e = espaco_volume(caminho)) r.espaco = *e;
  return r;
}

std::vector<ConsultaDestino> consultar_com_limite(const std::vector<std::filesystem::path>& caminhos,
                                                  std::chrono::milliseconds limite,
                                                  const ConsultaFs& consulta) {
  // Shared with the helpers, which may outlive this call when a file system
  // hangs; the last owner frees it.
  struct Compartilhado {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::optional<ConsultaDestino>> respostas;
    std::size_t faltam = 0;
  };
  auto estado = std::make_shared<Compartilhado>();
  estado->respostas.resize(caminhos.size());
  // Set before any thread starts, since a fast helper may lower it at once.
  estado->faltam = caminhos.size();
  const auto prazo = std::chrono::steady_clock::now() + limite;
  for (std::size_t i = 0; i < caminhos.size(); ++i) {
    try {
      // Everything is captured by value: a late helper can run after the caller's vectors and
      // function are gone.
      std::thread([estado, i, caminho = caminhos[i], consulta] {
        ConsultaDestino r = consulta(caminho);
        // Locked only after the query returns, so a hung query blocks neither the other helpers
        // nor the caller.
        std::lock_guard trava(estado->m);
        estado->respostas[i] = r;
        --estado->faltam;
        estado->cv.notify_one();
      }).detach();
    } catch (const std::system_error&) {
      // No helper: this one stays unanswered, hence absent.
      std::lock_guard trava(estado->m);
      --estado->faltam;
    }
  }
  std::vector<ConsultaDestino> r(caminhos.size());
  std::unique_lock trava(estado->m);
  // One deadline serves all paths: three hung disks with a limit of 2 s cost 2 s, not 6. The
  // condition also covers answers that came before the wait.
  estado->cv.wait_until(trava, prazo, [&] { return estado->faltam == 0; });
  // Still under the lock, because a late helper may be writing its answer.
  for (std::size_t i = 0; i < caminhos.size(); ++i)
    if (estado->respostas[i]) r[i] = *estado->respostas[i];
  return r;
}

ConsultaDestino consultar_destino(const std::filesystem::path& caminho,
                                  std::chrono::milliseconds limite) {
  return consultar_com_limite({caminho}, limite, consultar_agora).front();
}

std::vector<ConsultaDestino> consultar_destinos(const std::vector<std::filesystem::path>& caminhos,
                                                std::chrono::milliseconds limite) {
  return consultar_com_limite(caminhos, limite, consultar_agora);
}

}  // namespace cofre
