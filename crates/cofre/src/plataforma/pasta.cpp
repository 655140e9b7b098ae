#include "plataforma/pasta.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cofre {

std::optional<std::vector<std::string>> listar_nomes(const std::filesystem::path& pasta) {
  DIR* d = ::opendir(pasta.c_str());
  if (!d) return std::nullopt;
  std::vector<std::string> nomes;
  for (;;) {
    errno = 0;
    dirent* e = ::readdir(d);
    if (!e) break;  // end, or a failure: what was met so far counts
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    nomes.emplace_back(e->d_name);
  }
  ::closedir(d);
  return nomes;
}

bool e_pasta(const std::filesystem::path& caminho) {
  struct stat st;
  return ::stat(caminho.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool e_arquivo(const std::filesystem::path& caminho) {
  struct stat st;
  return ::stat(caminho.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::expected<void, ErroIo> sincronizar_pasta(const std::filesystem::path& pasta) {
  int fd = ::open(pasta.empty() ? "." : pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(ErroIo::do_sistema(errno));
  int r = ::fsync(fd);
  int e = errno;
  ::close(fd);
  if (r != 0 && e != EINVAL) return std::unexpected(ErroIo::do_sistema(e));
  return {};
}

}  // namespace cofre
