#include "repositorio/trava.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <set>

#include "formatos/indice.h"
#include "cofre/descritor.h"

namespace cofre {

std::string formatar_carimbo(std::chrono::system_clock::time_point instante,
                             const Contexto& ctx) {
  return texto_carimbo(segundos_locais(instante, ctx.sis()));
}

std::string carimbo_da_execucao(const std::filesystem::path& repo,
                                std::chrono::system_clock::time_point inicio, const Contexto& ctx) {
  std::string carimbo = formatar_carimbo(inicio, ctx);
  const auto indices = listar_indices(repo, ctx);
  // The local time as it is, even when it sorts before stamps already
  // there (a clock set back, a zone further west, the repeated autumn hour,
  // or an earlier run under a clock ahead): stored copies are looked up by
  // their hash in every version folder, and retention keeps the folders a
  // kept date still needs, so the order of the names matters to neither.
  const std::set<std::string> datas(indices.begin(), indices.end());
  const std::filesystem::path versoes = repo / "versoes";
  for (;;) {
    struct stat st;
    bool existe = ctx.sis().estado_link((versoes / carimbo).c_str(), &st) == 0;
    if (!existe && !datas.contains(carimbo)) return carimbo;
    carimbo += 'b';
  }
}

std::expected<TravaRepo, ErroCofre> travar_repo(const std::filesystem::path& repo,
                                                const Contexto& ctx) {
  Sistema& s = ctx.sis();
  const std::filesystem::path arquivo = repo / ".trava";
  int fd;
  do {
    fd = s.abrir(arquivo.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(ErroCofre(ErroIo::do_sistema(errno)));
  // Closing the last descriptor releases the lock; the file stays.
  Descritor trava(s, fd);
  int r;
  do {
    r = s.travar(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    if (errno == EWOULDBLOCK) return std::unexpected(ErroCofre(ErroCofre::EmAndamento{}));
    return std::unexpected(ErroCofre(ErroIo::do_sistema(errno)));
  }
  return TravaRepo(std::move(trava));
}

}  // namespace cofre
