/*
 * Implements the Sistema interface on Linux, mostly as direct system calls that report failure by
 * -1 or an empty optional with the reason in errno. The methods that take several steps, such as
 * listing folders, reading small text files and finding the home folder or the machine id, set or
 * restore errno after their cleanup so that callers still see the real cause. Callers reach all of
 * it through one shared object that lives until the process ends.
 */
#include "cofre/sistema.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "plataforma/fios.h"
#include "plataforma/pastas.h"

namespace cofre {

namespace {

// Appends the entries of an open DIR: 0 at the end, else readdir's errno
// (the entries met before stay).
int ler_entradas(DIR* d, std::vector<EntradaPasta>& entradas) {
  for (;;) {
    // readdir returns null both at the end and on failure, and only errno tells them apart. It is
    // cleared in every round because the work in between may have changed it.
    errno = 0;
    dirent* e = ::readdir(d);
    if (!e) return errno;
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    // Some file systems do not fill in the type, which then arrives as DT_UNKNOWN.
    entradas.push_back(EntradaPasta{e->d_name, e->d_type});
  }
}

// Reads a whole file until read returns 0, without asking for its size first: files under /proc
// report a size of 0 although they have content. An empty file gives an empty string, not nullopt.
std::optional<std::string> ler_texto(Sistema& s, const char* caminho) {
  const int fd = s.abrir(caminho, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string r;
  char buf[8192];
  for (;;) {
    const ssize_t k = s.ler(fd, buf, sizeof buf);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) {
      // close may overwrite errno, so the read's own error is saved around it.
      const int e = errno;
      s.fechar(fd);
      errno = e;
      return std::nullopt;
    }
    if (k == 0) break;
    r.append(buf, static_cast<std::size_t>(k));
  }
  s.fechar(fd);
  return r;
}

// Holds no fields of its own, so one object can serve every caller.
class SistemaReal final : public Sistema {
 public:
  int abrir(const char* c, int f, mode_t m) override { return ::open(c, f, m); }
  int abrir_em(int p, const char* c, int f, mode_t m) override { return ::openat(p, c, f, m); }
  int fechar(int fd) override { return ::close(fd); }
  ssize_t ler(int fd, void* b, std::size_t n) override { return ::read(fd, b, n); }
  ssize_t ler_em(int fd, void* b, std::size_t n, off_t p) override { return ::pread(fd, b, n, p); }
  ssize_t escrever(int fd, const void* b, std::size_t n) override { return ::write(fd, b, n); }
  ssize_t escrever_pecas(int fd, const struct iovec* p, int q) override {
    return ::writev(fd, p, q);
  }
  off_t posicionar(int fd, off_t d, int o) override { return ::lseek(fd, d, o); }
  int truncar(int fd, off_t t) override { return ::ftruncate(fd, t); }
  int sincronizar(int fd) override { return ::fsync(fd); }
  // Flushes the whole file system that holds `fd`, not just that file.
  int sincronizar_sistema(int fd) override { return ::syncfs(fd); }
  // A length of 0 means up to the end of the file. This is only a hint, so its result is dropped;
  // pages not yet written to disk are not discarded.
  void descartar_cache(int fd) override { (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED); }
  // The lock belongs to the open file description: duplicates of `fd` share it, while a second
  // open of the same file competes for it.
  int travar(int fd, int op) override { return ::flock(fd, op); }
  int controlar(int fd, int c, int a) override { return ::fcntl(fd, c, a); }
  int estado_fd(int fd, struct stat* st) override { return ::fstat(fd, st); }
  int estado_em(int p, const char* n, struct stat* st, int f) override {
    return ::fstatat(p, n, st, f);
  }
  int mudar_modo(int fd, mode_t m) override { return ::fchmod(fd, m); }
  int ajustar_tempos(int fd, const struct timespec t[2]) override { return ::futimens(fd, t); }
  int estado(const char* c, struct stat* st) override { return ::stat(c, st); }
  int estado_link(const char* c, struct stat* st) override { return ::lstat(c, st); }
  int espaco(const char* c, struct statvfs* s) override { return ::statvfs(c, s); }
  int acessar(const char* c, int m) override { return ::access(c, m); }
  int renomear(const char* de, const char* para) override { return ::rename(de, para); }
  int renomear_sem_substituir(const char* de, const char* para) override {
    // Fails with EEXIST when the target exists, in one atomic step; a separate check before a
    // plain rename would leave a gap.
    return ::renameat2(AT_FDCWD, de, AT_FDCWD, para, RENAME_NOREPLACE);
  }
  int ligar(const char* e, const char* n) override { return ::link(e, n); }
  int apagar(const char* c) override { return ::unlink(c); }
  int criar_pasta(const char* c, mode_t m) override { return ::mkdir(c, m); }
  int remover_pasta(const char* c) override { return ::rmdir(c); }
  int ajustar_tempos_caminho(const char* c, const struct timespec t[2], int f) override {
    return ::utimensat(AT_FDCWD, c, t, f);
  }
  int listar(const char* p, std::vector<EntradaPasta>& entradas) override {
    DIR* d = ::opendir(p);
    if (!d) return -1;
    const int erro = ler_entradas(d, entradas);
    ::closedir(d);
    // Set after closedir, which could change it. On failure the entries read so far remain in the
    // vector.
    errno = erro;
    return erro == 0 ? 0 : -1;
  }
  int listar_fd(int fd, std::vector<EntradaPasta>& entradas) override {
    // fdopendir takes the descriptor over; hand it a duplicate.
    const int copia = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copia < 0) return -1;
    DIR* d = ::fdopendir(copia);
    if (!d) {
      const int e = errno;
      ::close(copia);
      errno = e;
      return -1;
    }
    ::rewinddir(d);
    // The duplicate shares its read position with `fd`. Without the rewind, listing the same
    // descriptor a second time would start at the end and find nothing.
    const int erro = ler_entradas(d, entradas);
    ::closedir(d);
    errno = erro;
    return erro == 0 ? 0 : -1;
  }
  std::optional<std::string> caminho_real(const char* c) override {
    char* r = ::realpath(c, nullptr);
    if (!r) return std::nullopt;
    std::string s(r);
    std::free(r);
    return s;
  }
  std::optional<std::string> ler_link(const char* c) override {
    std::string s(256, '\0');
    for (;;) {
      const ssize_t n = ::readlink(c, s.data(), s.size());
      if (n < 0) return std::nullopt;
      // readlink adds no terminator and cuts silently, so only a result shorter than the buffer is
      // surely whole. A target of exactly 256 bytes goes round again with 512.
      if (static_cast<std::size_t>(n) < s.size()) {
        s.resize(static_cast<std::size_t>(n));
        return s;
      }
      s.resize(s.size() * 2);  // may have been cut: try a larger buffer
    }
  }
  int criar_pasta_temporaria(std::string& modelo) override {
    // mkdtemp fills in the trailing XXXXXX in place, so on success `modelo` holds the name of the
    // new folder.
    return ::mkdtemp(modelo.data()) ? 0 : -1;
  }
  std::optional<std::string> tabela_montagens() override {
    return ler_texto(*this, "/proc/self/mountinfo");
  }
  std::optional<std::string> montagens_previstas() override {
    return ler_texto(*this, "/etc/fstab");
  }
  Instante agora() const override { return std::chrono::system_clock::now(); }
  // Seconds east of UTC, negative to the west, and 0 when the time cannot be converted. Half a
  // second before 1970 counts as second -1; truncation would make it 0.
  std::chrono::seconds deslocamento_utc(Instante instante) override {
    // The second the instant lies in (to_time_t truncates toward zero).
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::floor<std::chrono::seconds>(instante));
    std::tm tm{};
    if (::localtime_r(&t, &tm) == nullptr) return std::chrono::seconds{0};
    return std::chrono::seconds{tm.tm_gmtoff};
  }
  std::chrono::steady_clock::time_point monotonico() override {
    return std::chrono::steady_clock::now();
  }
  bool aleatorio(std::span<std::uint8_t> destino) override {
    std::size_t feito = 0;
    while (feito < destino.size()) {
      // One call may deliver fewer bytes than asked, so the loop continues from where it stopped.
      const ssize_t n = ::getrandom(destino.data() + feito, destino.size() - feito, 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      feito += static_cast<std::size_t>(n);
    }
    return true;
  }
  std::optional<std::string> variavel(const char* nome) override {
    const char* v = std::getenv(nome);
    if (!v) return std::nullopt;
    return std::string(v);
  }
  uid_t usuario() override { return ::geteuid(); }
  std::optional<std::string> pasta_pessoal() override {
    // sysconf answers -1 when it has no figure to suggest; 4096 is then the first size tried.
    long sugerido = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(sugerido > 0 ? static_cast<std::size_t>(sugerido) : 4096);
    for (;;) {
      passwd pw{};
      passwd* resultado = nullptr;
      const int r = ::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &resultado);
      // The buffer doubles until it reaches 1 MiB, which takes eight steps from 4096. ERANGE at
      // that size falls through and is reported as a failure.
      if (r == ERANGE && buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
        continue;
      }
      if (r != 0) {
        // getpwuid_r returns its error code instead of setting errno.
        errno = r;
        return std::nullopt;
      }
      // A user without an entry is no error to getpwuid_r: it returns 0 and leaves `resultado`
      // null.
      if (!resultado || !pw.pw_dir || pw.pw_dir[0] == '\0') {
        errno = ENOENT;
        return std::nullopt;
      }
      return std::string(pw.pw_dir);
    }
  }
  std::optional<std::string> id_maquina() override {
    int ultimo = ENOENT;
    // The second file is tried when the first cannot be read or holds no id.
    for (const char* caminho : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
      auto texto = ler_texto(*this, caminho);
      if (!texto) {
        ultimo = errno != 0 ? errno : ENOENT;
        continue;
      }
      // Only the first line counts, and "abc \r\n" becomes "abc". The id goes into the key
      // derivation of the protection, where a stray blank would produce another key.
      std::string id = texto->substr(0, texto->find('\n'));
      while (!id.empty() && (id.back() == ' ' || id.back() == '\r' || id.back() == '\t'))
        id.pop_back();
      if (!id.empty()) return id;
    }
    errno = ultimo;
    return std::nullopt;
  }
  std::string pasta_config() override {
    return pastas::pasta_config([this](const char* n) { return variavel(n); });
  }
  std::optional<std::string> pasta_dados() override {
    auto casa = pasta_pessoal();
    if (!casa) return std::nullopt;
    return pastas::pasta_dados(*casa);
  }
  std::string pasta_temporaria() override {
    return pastas::pasta_temporaria([this](const char* n) { return variavel(n); });
  }
  bool executar(std::move_only_function<void()> tarefa) override {
    return plataforma::executar_no_conjunto(std::move(tarefa));
  }
};

}  // namespace

// The language runs this initialisation once, even when several threads make the first call
// together.
Sistema& sistema_real() {
  static SistemaReal* sistema = new SistemaReal();  // never destroyed: used until exit
  return *sistema;
}

}  // namespace cofre
