#include "cofre/trava.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <set>

#include "cofre/indice.h"
#include "cofre/descritor.h"
#include "cofre/versoes.h"

namespace cofre {

std::string formatar_carimbo(std::chrono::system_clock::time_point instante) {
  std::time_t t = std::chrono::system_clock::to_time_t(instante);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H-%M-%S", &local);
  return std::string(buf, n);
}

std::string carimbo_da_execucao(const std::filesystem::path& repo,
                                std::chrono::system_clock::time_point inicio, const Contexto& ctx) {
  std::string carimbo = formatar_carimbo(inicio);
  const auto indices = listar_indices(repo, ctx);
  const auto versoes_listadas = listar_versoes(repo, ctx);
  // Stored copies are looked up only in version folders whose stamp sorts
  // after the date, so a run must sort after every stamp already there, even
  // when the clock went back (set back, a zone further west, the repeated
  // hour at the end of daylight-saving time).
  std::string maior;
  if (!indices.empty()) maior = indices.back();
  if (!versoes_listadas.empty() && versoes_listadas.back() > maior) maior = versoes_listadas.back();
  if (!maior.empty() && carimbo <= maior) {
    if (maior.starts_with(carimbo)) {
      carimbo = maior;
    } else if (auto campos = ler_carimbo_local(maior)) {
      carimbo = texto_carimbo(*campos + std::chrono::seconds{1});
    }
  }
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
