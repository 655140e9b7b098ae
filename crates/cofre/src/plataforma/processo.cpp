/*
 * Runs other programs and prepares places only this user can reach. executar spawns a program,
 * collects both its output streams and waits for its exit code; iniciar_solto starts one that
 * outlives the call and reports only whether it could be started. pasta_privada picks a folder
 * that passes conferir_privada, and gravar_arquivo_privado writes a file with owner-only mode at
 * creation. Errors come back as the errno in an ErroIo.
 */
#include "plataforma/processo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "cofre/arquivo.h"
#include "cofre/descritor.h"

extern char** environ;

namespace cofre::plataforma {

namespace {

// Ties the init and destroy calls to scope, so each early return of executar releases the object.
// Copying it would destroy the same actions twice.
struct Acoes {
  posix_spawn_file_actions_t a;
  Acoes() { posix_spawn_file_actions_init(&a); }
  ~Acoes() { posix_spawn_file_actions_destroy(&a); }
};

struct Atributos {
  posix_spawnattr_t a;
  Atributos() { posix_spawnattr_init(&a); }
  ~Atributos() { posix_spawnattr_destroy(&a); }
};

// The errno a child wrote to the pipe, or 0 when it wrote none.
int ler_erro(int fd) {
  // An int is far below PIPE_BUF, so it arrives whole or not at all; end of file leaves n at 0 and
  // gives 0.
  int erro = 0;
  ssize_t n;
  do {
    n = ::read(fd, &erro, sizeof erro);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof erro) ? erro : 0;
}

}  // namespace

std::expected<ResultadoProcesso, ErroIo> executar(const std::filesystem::path& programa,
                                                  const std::vector<std::string>& argumentos) {
  int tubo_saida[2], tubo_erro[2];
  // Close-on-exec keeps the pipe ends out of the new program. The copies that dup2 puts on 1 and 2
  // do not inherit the flag, so those stay open there.
  if (::pipe2(tubo_saida, O_CLOEXEC) != 0) return std::unexpected(ErroIo::do_sistema(errno));
  Descritor saida_le(sistema_real(), tubo_saida[0]), saida_escreve(sistema_real(), tubo_saida[1]);
  if (::pipe2(tubo_erro, O_CLOEXEC) != 0) return std::unexpected(ErroIo::do_sistema(errno));
  Descritor erro_le(sistema_real(), tubo_erro[0]), erro_escreve(sistema_real(), tubo_erro[1]);

  Acoes acoes;
  posix_spawn_file_actions_addopen(&acoes.a, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&acoes.a, saida_escreve.get(), 1);
  posix_spawn_file_actions_adddup2(&acoes.a, erro_escreve.get(), 2);

  // The child starts with default signal handling and nothing blocked,
  // whatever this process ignores or masks.
  Atributos atributos;
  sigset_t todos, nenhum;
  sigfillset(&todos);
  sigemptyset(&nenhum);
  posix_spawnattr_setsigdefault(&atributos.a, &todos);
  posix_spawnattr_setsigmask(&atributos.a, &nenhum);
  posix_spawnattr_setflags(&atributos.a, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  const std::string nome = programa.string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(nome.c_str()));
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  // Only a bare name is looked up in PATH; "ls" is searched for, "./ls" and "/bin/ls" are used as
  // written.
  const bool procurar = nome.find('/') == std::string::npos;
  const int rc = procurar ? ::posix_spawnp(&pid, nome.c_str(), &acoes.a, &atributos.a, argv.data(), environ)
                          : ::posix_spawn(&pid, nome.c_str(), &acoes.a, &atributos.a, argv.data(), environ);
  // posix_spawn returns the error number itself and does not report it through errno.
  if (rc != 0) return std::unexpected(ErroIo::do_sistema(rc));
  // The parent must drop its write ends, or the reads below would never see end of file and the
  // loop would not finish.
  saida_escreve.fechar();
  erro_escreve.fechar();

  // Drain both pipes together so a chatty child never blocks on a full one.
  ResultadoProcesso resultado;
  pollfd fds[2] = {{saida_le.get(), POLLIN, 0}, {erro_le.get(), POLLIN, 0}};
  std::string* destinos[2] = {&resultado.saida, &resultado.erro};
  int abertos = 2;
  char buffer[8192];
  while (abertos > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, POLLHUP included: data left in the pipe after the child closed
      // its end is still collected before read returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        destinos[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;  // poll ignores negative descriptors
        --abertos;
      }
    }
  }

  // Closed before waiting: should reading have stopped early, the child
  // gets EPIPE instead of blocking on a full pipe.
  saida_le.fechar();
  erro_le.fechar();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(ErroIo::do_sistema(errno));
  }
  if (WIFEXITED(status)) {
    resultado.codigo_saida = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // Follows the shell's convention: a child ended by SIGKILL (9) gives 137.
    resultado.codigo_saida = 128 + WTERMSIG(status);
  } else {
    resultado.codigo_saida = 1;
  }
  return resultado;
}

std::expected<void, ErroIo> iniciar_solto(const std::vector<std::string>& argv) {
  // execv wants pointers to mutable text, hence the copy. The array is complete before the fork,
  // so the children need not allocate memory.
  std::vector<std::string> copia = argv;
  std::vector<char*> args;
  for (auto& a : copia) args.push_back(a.data());
  args.push_back(nullptr);

  // The child starts the program as a grandchild and ends at once, so
  // nothing is left to wait for; a failed exec comes back through the pipe.
  int canal[2];
  // Close-on-exec turns this pipe into the success signal: a successful execv closes the
  // grandchild's write end and the parent reads end of file, while a failed one leaves it open to
  // send errno.
  if (::pipe2(canal, O_CLOEXEC) != 0) return std::unexpected(ErroIo::do_sistema(errno));
  const pid_t filho = ::fork();
  if (filho < 0) {
    const int e = errno;
    ::close(canal[0]);
    ::close(canal[1]);
    return std::unexpected(ErroIo::do_sistema(e));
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
      // Only standard input is replaced; output and error stay those of this process. If /dev/null
      // cannot be opened, the start goes on with the inherited input.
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
  // Reaps the middle child, which ends right after its fork, so this wait is short and leaves no
  // zombie.
  while (::waitpid(filho, &status, 0) < 0 && errno == EINTR) {
  }
  // Blocks until the grandchild has started the program or failed. The parent's own write end had
  // to be closed before this, or end of file would never come.
  const int erro = ler_erro(canal[0]);
  ::close(canal[0]);
  if (erro != 0) return std::unexpected(ErroIo::do_sistema(erro));
  return {};
}

std::filesystem::path pasta_do_executavel() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // An empty path tells the caller that the link could not be read.
  if (ec) return {};
  return exe.parent_path();
}

namespace {

// A real directory (not a link), owned by us, closed to everyone else.
std::expected<void, ErroIo> conferir_privada(Sistema& s, const std::filesystem::path& pasta,
                                             bool corrigir_modo) {
  // The checks and the mode change all go through this one descriptor, so they concern the same
  // folder even if the path is renamed or replaced meanwhile.
  Descritor fd(s, s.abrir(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(ErroIo::do_sistema(errno));
  struct stat st {};
  if (s.estado_fd(fd.get(), &st) != 0) return std::unexpected(ErroIo::do_sistema(errno));
  if (st.st_uid != s.usuario()) return std::unexpected(ErroIo::do_sistema(EACCES));
  // 077 covers the group and other bits: mode 0750 leaves 050 and is refused or corrected, 0700
  // leaves 0.
  if ((st.st_mode & 077) != 0) {
    if (!corrigir_modo) return std::unexpected(ErroIo::do_sistema(EACCES));
    if (s.mudar_modo(fd.get(), 0700) != 0) return std::unexpected(ErroIo::do_sistema(errno));
  }
  return {};
}

}  // namespace

// XDG_RUNTIME_DIR is taken only as it stands, its mode never changed; when it fails the check, the
// error is dropped and a folder named after the user id in the temporary folder is used.
std::expected<std::filesystem::path, ErroIo> pasta_privada(Sistema& s) {
  if (auto xdg = s.variavel("XDG_RUNTIME_DIR"); xdg && !xdg->empty() && (*xdg)[0] == '/') {
    if (conferir_privada(s, *xdg, false)) return std::filesystem::path(*xdg);
  }
  const std::filesystem::path base = s.pasta_temporaria();
  auto pasta = base / ("tavori-backup-" + std::to_string(s.usuario()));
  // An existing entry is no error here, because conferir_privada then decides whether it is a real
  // folder of this user, and narrows its mode if needed.
  if (s.criar_pasta(pasta.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(ErroIo::do_sistema(errno));
  }
  if (auto ok = conferir_privada(s, pasta, true); !ok) return std::unexpected(ok.error());
  return pasta;
}

std::expected<void, ErroIo> gravar_arquivo_privado(const std::filesystem::path& caminho,
                                                   std::string_view bytes, Sistema& s) {
  Descritor fd(s, s.abrir(caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return std::unexpected(ErroIo::do_sistema(errno));
  if (auto w = escrever_tudo(s, fd.get(), bytes.data(), bytes.size()); !w) return w;
  // Closed by hand because a write error may surface only at close, and the destructor could not
  // report it.
  if (fd.fechar() != 0) return std::unexpected(ErroIo::do_sistema(errno));
  return {};
}

}  // namespace cofre::plataforma
