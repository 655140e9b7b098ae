/*
 * Shows a folder by finding an opener on PATH, building its argument list and executing it in a
 * twice-forked process. A failure in either child travels back as an errno number through a
 * close-on-exec pipe, so the parent reads that number or meets end of file. All strings are built
 * before the first fork, which leaves the children only system calls.
 */
#include "comandos/abridor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

namespace app {

namespace {

// The executable `nome` found on PATH.
std::optional<std::string> no_path(std::string_view nome) {
  const char* path = std::getenv("PATH");
  std::string_view resto = path ? path : "/usr/bin:/bin";
  while (true) {
    const auto fim = resto.find(':');
    std::string pasta(resto.substr(0, fim));
    // An empty PATH entry means the current directory, as in a shell.
    if (pasta.empty()) pasta = ".";
    std::string candidato = pasta + "/" + std::string(nome);
    struct stat st {};
    if (::stat(candidato.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidato.c_str(), X_OK) == 0)
      return candidato;
    if (fim == std::string_view::npos) return std::nullopt;
    resto.remove_prefix(fim + 1);
  }
}

// Gives the errno sent through the pipe, or 0 when it closed with nothing written, as after a
// successful exec.
int ler_erro(int fd) {
  int erro = 0;
  ssize_t n;
  do {
    n = ::read(fd, &erro, sizeof erro);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof erro) ? erro : 0;
}

}  // namespace

std::string uri_de_arquivo(std::string_view caminho) {
  static const char* HEX = "0123456789ABCDEF";
  std::string r = "file://";
  for (const unsigned char c : caminho) {
    const bool livre = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (livre) {
      r += static_cast<char>(c);
    } else {
      // The high four bits pick the first digit and the low four the second: a space, byte 0x20,
      // becomes %20.
      r += '%';
      r += HEX[c >> 4];
      r += HEX[c & 15];
    }
  }
  return r;
}

std::expected<void, cofre::ErroIo> abrir_no_explorer(const std::string& pasta) {
  std::vector<std::string> argv;
  if (auto p = no_path("xdg-open")) {
    argv = {*p, uri_de_arquivo(pasta)};
  } else if (auto g = no_path("gio")) {
    argv = {*g, "open", uri_de_arquivo(pasta)};
  } else {
    return std::unexpected(cofre::ErroIo::do_sistema(ENOENT));
  }
  std::vector<char*> args;
  // These pointers refer to the strings in argv, which must stay unchanged until the exec.
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);

  // The child starts the opener as a grandchild and ends at once, so nothing
  // is left to wait for; a failed exec comes back through the pipe.
  int canal[2];
  if (::pipe2(canal, O_CLOEXEC) != 0) return std::unexpected(cofre::ErroIo::do_sistema(errno));
  const pid_t filho = ::fork();
  if (filho < 0) {
    // Kept first, because close may change errno.
    const int e = errno;
    ::close(canal[0]);
    ::close(canal[1]);
    return std::unexpected(cofre::ErroIo::do_sistema(e));
  }
  if (filho == 0) {
    ::close(canal[0]);
    const pid_t neto = ::fork();
    if (neto < 0) {
      const int e = errno;
      (void)!::write(canal[1], &e, sizeof e);
      ::_exit(1);
    }
    if (neto == 0) {
      ::setsid();
      const int nulo = ::open("/dev/null", O_RDONLY);
      if (nulo >= 0) ::dup2(nulo, 0);
      ::execv(args[0], args.data());
      const int e = errno;
      (void)!::write(canal[1], &e, sizeof e);
      ::_exit(127);
    }
    ::_exit(0);
  }
  ::close(canal[1]);
  int status = 0;
  while (::waitpid(filho, &status, 0) < 0 && errno == EINTR) {
  }
  // Blocks until the grandchild execs or reports; with the parent's write end still open it would
  // never meet end of file.
  const int erro = ler_erro(canal[0]);
  ::close(canal[0]);
  if (erro != 0) return std::unexpected(cofre::ErroIo::do_sistema(erro));
  return {};
}

}  // namespace app
