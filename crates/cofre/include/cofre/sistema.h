// The system layer: every file-system call of the engine and the program,
// the clock and the time zone, the random source, the environment and the
// folders, behind one interface. The engine never calls the system itself;
// it is handed a Sistema in its Contexto. Tests hand in a SistemaEnvolvido
// that forwards to the real one and changes what they need (a full disk, a
// failed rename, a fixed clock, a zone or a folder of their own).
//
// The file calls mirror the system's: they return what it returns (a
// descriptor, 0, a byte count, or -1) and set errno on failure. Every call may
// come from any thread; implementations must allow that.
#pragma once

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cofre/hora.h"

namespace cofre {

// One entry of a folder listing (never "." or ".."). `tipo` is the dirent
// d_type (DT_UNKNOWN when the file system does not tell).
struct EntradaPasta {
  std::string nome;
  unsigned char tipo = 0;
};

class Sistema {
 public:
  virtual ~Sistema() = default;

  // ---- descriptors
  // open(2) / openat(2).
  virtual int abrir(const char* caminho, int flags, mode_t modo = 0) = 0;
  virtual int abrir_em(int pasta, const char* caminho, int flags, mode_t modo = 0) = 0;
  virtual int fechar(int fd) = 0;
  // read(2), pread(2), write(2), writev(2), lseek(2).
  virtual ssize_t ler(int fd, void* buffer, std::size_t n) = 0;
  virtual ssize_t ler_em(int fd, void* buffer, std::size_t n, off_t posicao) = 0;
  virtual ssize_t escrever(int fd, const void* buffer, std::size_t n) = 0;
  virtual ssize_t escrever_pecas(int fd, const struct iovec* pecas, int quantas) = 0;
  virtual off_t posicionar(int fd, off_t deslocamento, int de_onde) = 0;
  // ftruncate(2).
  virtual int truncar(int fd, off_t tamanho) = 0;
  // fsync(2) of one file; syncfs(2) of the file system that holds `fd`.
  virtual int sincronizar(int fd) = 0;
  virtual int sincronizar_sistema(int fd) = 0;
  // posix_fadvise(POSIX_FADV_DONTNEED): a hint, never an error to act on.
  virtual void descartar_cache(int fd) = 0;
  // flock(2); fcntl(2) with an int argument (F_GETFL, F_SETFL, F_DUPFD...).
  virtual int travar(int fd, int operacao) = 0;
  virtual int controlar(int fd, int comando, int argumento = 0) = 0;
  // fstat(2), fstatat(2), fchmod(2), futimens(2).
  virtual int estado_fd(int fd, struct stat* st) = 0;
  virtual int estado_em(int pasta, const char* nome, struct stat* st, int flags) = 0;
  virtual int mudar_modo(int fd, mode_t modo) = 0;
  virtual int ajustar_tempos(int fd, const struct timespec tempos[2]) = 0;

  // ---- paths
  // stat(2), lstat(2), statvfs(3), access(2).
  virtual int estado(const char* caminho, struct stat* st) = 0;
  virtual int estado_link(const char* caminho, struct stat* st) = 0;
  virtual int espaco(const char* caminho, struct statvfs* s) = 0;
  virtual int acessar(const char* caminho, int modo) = 0;
  // rename(2); renameat2(RENAME_NOREPLACE); link(2); unlink(2).
  virtual int renomear(const char* de, const char* para) = 0;
  virtual int renomear_sem_substituir(const char* de, const char* para) = 0;
  virtual int ligar(const char* existente, const char* novo) = 0;
  virtual int apagar(const char* caminho) = 0;
  // mkdir(2), rmdir(2).
  virtual int criar_pasta(const char* caminho, mode_t modo) = 0;
  virtual int remover_pasta(const char* caminho) = 0;
  // utimensat(AT_FDCWD, ...).
  virtual int ajustar_tempos_caminho(const char* caminho, const struct timespec tempos[2],
                                     int flags) = 0;
  // The entries of a folder (opendir/readdir). -1 with errno when it cannot
  // be opened or a read fails part-way (the entries met before are kept).
  virtual int listar(const char* pasta, std::vector<EntradaPasta>& entradas) = 0;
  // The same over an open folder descriptor, which stays open and owned by
  // the caller.
  virtual int listar_fd(int fd, std::vector<EntradaPasta>& entradas) = 0;
  // realpath(3): none with errno set when it fails.
  virtual std::optional<std::string> caminho_real(const char* caminho) = 0;
  // readlink(2): where a link points, as written in it; none with errno set
  // when it cannot be read (not a link, say).
  virtual std::optional<std::string> ler_link(const char* caminho) = 0;
  // mkdtemp(3) over `modelo` (ending in "XXXXXX"), changed in place.
  virtual int criar_pasta_temporaria(std::string& modelo) = 0;
  // The text of the mount table of this process (/proc/self/mountinfo) and of
  // the expected mounts (/etc/fstab); none with errno set when unreadable.
  virtual std::optional<std::string> tabela_montagens() = 0;
  virtual std::optional<std::string> montagens_previstas() = 0;

  // ---- clock and time zone, randomness, environment
  // The real-time clock.
  virtual Instante agora() const = 0;
  // The offset from UTC (east positive) of the computer's time zone in
  // force at `instante`; every local date and time the engine shows or
  // stores is worked out from it.
  virtual std::chrono::seconds deslocamento_utc(Instante instante) = 0;
  // A clock that never goes back, for durations (a run's length).
  virtual std::chrono::steady_clock::time_point monotonico() = 0;
  // Fills the whole span from the system's random source, or returns false.
  virtual bool aleatorio(std::span<std::uint8_t> destino) = 0;
  // An environment variable; none when unset.
  virtual std::optional<std::string> variavel(const char* nome) = 0;
  // The effective user id, and that user's home folder from the password
  // database (none when it has no entry).
  virtual uid_t usuario() = 0;
  virtual std::optional<std::string> pasta_pessoal() = 0;
  // This machine's id (/etc/machine-id, else /var/lib/dbus/machine-id,
  // trailing blanks removed); none with errno set when neither reads.
  virtual std::optional<std::string> id_maquina() = 0;

  // ---- folders (see pastas.h for how the real ones are found)
  // The configuration folder: config.json, remembered keys, history.
  virtual std::string pasta_config() = 0;
  // The user's data folder, found without the environment (a scheduled run
  // may have none); none when the user has no home.
  virtual std::optional<std::string> pasta_dados() = 0;
  // The folder for temporary files ($TMPDIR when absolute, else /tmp).
  virtual std::string pasta_temporaria() = 0;

  // ---- threads
  // Runs the task on one of the process's worker threads; a thread is never
  // kept waiting for another task to finish. False with errno set when no
  // thread could be had: the task is then dropped unrun.
  virtual bool executar(std::move_only_function<void()> tarefa) = 0;
};

// The real system. One object for the whole process; never destroyed.
Sistema& sistema_real();

// Forwards every call to another Sistema; a test overrides only the calls it
// changes and calls the base for the rest.
class SistemaEnvolvido : public Sistema {
 public:
  explicit SistemaEnvolvido(Sistema& alvo) : alvo_(&alvo) {}
  Sistema& alvo() const { return *alvo_; }

  int abrir(const char* c, int f, mode_t m = 0) override { return alvo_->abrir(c, f, m); }
  int abrir_em(int p, const char* c, int f, mode_t m = 0) override {
    return alvo_->abrir_em(p, c, f, m);
  }
  int fechar(int fd) override { return alvo_->fechar(fd); }
  ssize_t ler(int fd, void* b, std::size_t n) override { return alvo_->ler(fd, b, n); }
  ssize_t ler_em(int fd, void* b, std::size_t n, off_t p) override {
    return alvo_->ler_em(fd, b, n, p);
  }
  ssize_t escrever(int fd, const void* b, std::size_t n) override {
    return alvo_->escrever(fd, b, n);
  }
  ssize_t escrever_pecas(int fd, const struct iovec* p, int q) override {
    return alvo_->escrever_pecas(fd, p, q);
  }
  off_t posicionar(int fd, off_t d, int o) override { return alvo_->posicionar(fd, d, o); }
  int truncar(int fd, off_t t) override { return alvo_->truncar(fd, t); }
  int sincronizar(int fd) override { return alvo_->sincronizar(fd); }
  int sincronizar_sistema(int fd) override { return alvo_->sincronizar_sistema(fd); }
  void descartar_cache(int fd) override { alvo_->descartar_cache(fd); }
  int travar(int fd, int op) override { return alvo_->travar(fd, op); }
  int controlar(int fd, int c, int a = 0) override { return alvo_->controlar(fd, c, a); }
  int estado_fd(int fd, struct stat* st) override { return alvo_->estado_fd(fd, st); }
  int estado_em(int p, const char* n, struct stat* st, int f) override {
    return alvo_->estado_em(p, n, st, f);
  }
  int mudar_modo(int fd, mode_t m) override { return alvo_->mudar_modo(fd, m); }
  int ajustar_tempos(int fd, const struct timespec t[2]) override {
    return alvo_->ajustar_tempos(fd, t);
  }
  int estado(const char* c, struct stat* st) override { return alvo_->estado(c, st); }
  int estado_link(const char* c, struct stat* st) override { return alvo_->estado_link(c, st); }
  int espaco(const char* c, struct statvfs* s) override { return alvo_->espaco(c, s); }
  int acessar(const char* c, int m) override { return alvo_->acessar(c, m); }
  int renomear(const char* de, const char* para) override { return alvo_->renomear(de, para); }
  int renomear_sem_substituir(const char* de, const char* para) override {
    return alvo_->renomear_sem_substituir(de, para);
  }
  int ligar(const char* e, const char* n) override { return alvo_->ligar(e, n); }
  int apagar(const char* c) override { return alvo_->apagar(c); }
  int criar_pasta(const char* c, mode_t m) override { return alvo_->criar_pasta(c, m); }
  int remover_pasta(const char* c) override { return alvo_->remover_pasta(c); }
  int ajustar_tempos_caminho(const char* c, const struct timespec t[2], int f) override {
    return alvo_->ajustar_tempos_caminho(c, t, f);
  }
  int listar(const char* p, std::vector<EntradaPasta>& e) override { return alvo_->listar(p, e); }
  int listar_fd(int fd, std::vector<EntradaPasta>& e) override { return alvo_->listar_fd(fd, e); }
  std::optional<std::string> caminho_real(const char* c) override { return alvo_->caminho_real(c); }
  std::optional<std::string> ler_link(const char* c) override { return alvo_->ler_link(c); }
  int criar_pasta_temporaria(std::string& m) override { return alvo_->criar_pasta_temporaria(m); }
  std::optional<std::string> tabela_montagens() override { return alvo_->tabela_montagens(); }
  std::optional<std::string> montagens_previstas() override { return alvo_->montagens_previstas(); }
  Instante agora() const override { return alvo_->agora(); }
  std::chrono::seconds deslocamento_utc(Instante i) override { return alvo_->deslocamento_utc(i); }
  std::chrono::steady_clock::time_point monotonico() override { return alvo_->monotonico(); }
  bool aleatorio(std::span<std::uint8_t> d) override { return alvo_->aleatorio(d); }
  std::optional<std::string> variavel(const char* n) override { return alvo_->variavel(n); }
  uid_t usuario() override { return alvo_->usuario(); }
  std::optional<std::string> pasta_pessoal() override { return alvo_->pasta_pessoal(); }
  std::optional<std::string> id_maquina() override { return alvo_->id_maquina(); }
  std::string pasta_config() override { return alvo_->pasta_config(); }
  std::optional<std::string> pasta_dados() override { return alvo_->pasta_dados(); }
  std::string pasta_temporaria() override { return alvo_->pasta_temporaria(); }
  bool executar(std::move_only_function<void()> t) override {
    return alvo_->executar(std::move(t));
  }

 private:
  Sistema* alvo_;
};

// What the engine is handed: the system it works on. Cheap to copy; the
// Sistema must outlive every call that received it.
// Built once where the program starts (over sistema_real()) or by a test
// (over a wrapper) and handed down; there is no default.
struct Contexto {
  explicit Contexto(Sistema& s) : sistema(&s) {}

  Sistema* sistema;

  Sistema& sis() const { return *sistema; }
};

}  // namespace cofre
