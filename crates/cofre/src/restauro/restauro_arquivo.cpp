#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <span>

#include "cofre/arquivo.h"
#include "cofre/container.h"
#include "cofre/restauro.h"
#include "backup/copia.h"
#include "nucleo/idioma.h"
#include "plataforma/pasta.h"
#include "cofre/descritor.h"
#include "restauro/restauro_interno.h"

namespace cofre {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t TAMANHO_BUFFER = 1048576;
// Below this much free room the buffer is written out before the next read.
constexpr std::size_t MINIMO_LIVRE = 8192;

ErroIo do_errno() { return ErroIo::do_sistema(errno); }

// The temporary file from its creation to its rename: closed and deleted
// unless it was handed over to its final name.
class Temporario {
 public:
  Temporario(Sistema& s, fs::path caminho) : s_(s), caminho_(std::move(caminho)) {}
  Temporario(const Temporario&) = delete;
  Temporario& operator=(const Temporario&) = delete;
  ~Temporario() {
    fd_.fechar();
    if (!entregue_) s_.apagar(caminho_.c_str());
  }

  std::expected<void, ErroIo> criar() {
    // No link is followed and a FIFO without a reader fails at once
    // (ENXIO) instead of blocking; anything but a plain file is refused.
    fd_ = Descritor(s_, s_.abrir(caminho_.c_str(),
                                 O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                                 0666));
    if (!fd_.ok()) return std::unexpected(do_errno());
    struct stat st;
    if (s_.estado_fd(fd_.get(), &st) != 0) return std::unexpected(do_errno());
    if (!S_ISREG(st.st_mode)) {
      fd_.fechar();
      return std::unexpected(ErroIo::do_sistema(S_ISDIR(st.st_mode) ? EISDIR : ENXIO));
    }
    int flags = s_.controlar(fd_.get(), F_GETFL);
    if (flags >= 0) s_.controlar(fd_.get(), F_SETFL, flags & ~O_NONBLOCK);
    return {};
  }

  int fd() const { return fd_.get(); }

  std::expected<void, ErroIo> fechar_verificado() {
    if (fd_.fechar() != 0) return std::unexpected(do_errno());
    return {};
  }

  void entregar() { entregue_ = true; }

 private:
  Sistema& s_;
  fs::path caminho_;
  Descritor fd_;
  bool entregue_ = false;
};

// The stored copy's reader with the SHA-256 and the byte count of everything
// it hands out.
struct LeitorComHash {
  std::unique_ptr<LeitorGuardado> leitor;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> sha{EVP_MD_CTX_new(), EVP_MD_CTX_free};
  std::uint64_t contador = 0;

  std::expected<std::size_t, ErroIo> ler_com_hash(std::span<std::uint8_t> destino) {
    auto n = leitor->ler(destino);
    if (!n) return n;
    EVP_DigestUpdate(sha.get(), destino.data(), *n);
    contador += *n;
    return n;
  }

  std::string hex() {
    std::array<std::uint8_t, 32> digest{};
    unsigned int len = 0;
    EVP_DigestFinal_ex(sha.get(), digest.data(), &len);
    return sha256_hex(digest);
  }
};

}  // namespace

void definir_modificacao(Sistema& s, int fd, __int128 modificado) {
  if (modificado <= 0) return;
  const __int128 segundos = modificado / 1000000000;
  if (segundos > std::numeric_limits<time_t>::max()) return;
  struct timespec tempos[2];
  tempos[0].tv_sec = 0;
  tempos[0].tv_nsec = UTIME_OMIT;  // the access time is left alone
  tempos[1].tv_sec = static_cast<time_t>(segundos);
  tempos[1].tv_nsec = static_cast<long>(modificado % 1000000000);
  s.ajustar_tempos(fd, tempos);  // a file system that refuses times changes nothing else
}

std::expected<void, ErroIo> restaurar_arquivo(const Repo& repo, const fs::path& guardado,
                                              const Entrada& esperado, const fs::path& destino) {
  return restaurar_arquivo_como(repo, guardado, esperado, destino, destino, true);
}

struct RestauroPendente::Dados {
  Dados(const Repo& r, fs::path g, Entrada e, fs::path d, fs::path m, bool sub)
      : repo(r),
        guardado(std::move(g)),
        esperado(std::move(e)),
        destino(std::move(d)),
        modelo(std::move(m)),
        substituir(sub),
        temp(r.ctx.sis(), caminho_temporario(destino)) {}
  const Repo& repo;
  fs::path guardado;
  Entrada esperado;
  fs::path destino, modelo;
  bool substituir;
  Temporario temp;
  dev_t dispositivo = 0;
};

RestauroPendente::RestauroPendente(const Repo& repo, fs::path guardado, Entrada esperado,
                                   fs::path destino, fs::path modelo, bool substituir)
    : d_(std::make_unique<Dados>(repo, std::move(guardado), std::move(esperado),
                                 std::move(destino), std::move(modelo), substituir)) {}

RestauroPendente::~RestauroPendente() = default;

int RestauroPendente::fd() const { return d_->temp.fd(); }
dev_t RestauroPendente::dispositivo() const { return d_->dispositivo; }
const fs::path& RestauroPendente::destino() const { return d_->destino; }

std::expected<void, ErroIo> RestauroPendente::escrever(bool criar_pasta) {
  Sistema& s = d_->repo.ctx.sis();
  const fs::path pasta = d_->destino.parent_path();
  if (criar_pasta && !pasta.empty()) {
    if (auto r = criar_pastas(pasta.string(), 0777, s); !r) return r;
  }

  Temporario& temp = d_->temp;
  if (auto r = temp.criar(); !r) return r;
  // No access rights are stored: the new file takes those of the user's
  // file it replaces or is written beside (never the set-id bits), from
  // before the first byte, so a private file is never readable by others.
  struct stat st;
  if (s.estado_link(d_->modelo.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    (void)s.mudar_modo(temp.fd(), st.st_mode & 0777);
  if (s.estado_fd(temp.fd(), &st) == 0) d_->dispositivo = st.st_dev;

  auto aberto = abrir_guardado(d_->repo, d_->guardado);
  if (!aberto) return std::unexpected(aberto.error());
  LeitorComHash leitor{std::move(*aberto)};
  if (!leitor.sha || EVP_DigestInit_ex(leitor.sha.get(), EVP_sha256(), nullptr) != 1)
    return std::unexpected(ErroIo::outro("SHA-256 unavailable"));

  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[TAMANHO_BUFFER]);
  std::size_t usado = 0;
  for (;;) {
    if (TAMANHO_BUFFER - usado < MINIMO_LIVRE) {
      if (auto w = escrever_tudo(s, temp.fd(), buffer.get(), usado); !w) return w;
      usado = 0;
    }
    auto n = leitor.ler_com_hash(std::span(buffer.get() + usado, TAMANHO_BUFFER - usado));
    if (!n) {
      if (n.error().codigo_os == EINTR) continue;
      return std::unexpected(n.error());
    }
    if (*n == 0) break;
    usado += *n;
  }
  if (auto w = escrever_tudo(s, temp.fd(), buffer.get(), usado); !w) return w;

  // The content is all written and hashed: it must be the stored date's.
  if (leitor.hex() != d_->esperado.sha256 || leitor.contador != d_->esperado.tamanho)
    return std::unexpected(ErroIo::dados_invalidos(nucleo::frase("erro-guardado-nao-confere")));

  // Set before the flush, so the time reaches the disk with the content; a
  // rename keeps it.
  definir_modificacao(s, temp.fd(), d_->esperado.modificado);
  return {};
}

std::expected<void, ErroIo> RestauroPendente::colocar(bool no_disco, bool sincronizar_a_pasta) {
  Sistema& s = d_->repo.ctx.sis();
  Temporario& temp = d_->temp;
  const fs::path& destino = d_->destino;
  if (!no_disco && s.sincronizar(temp.fd()) != 0) return std::unexpected(do_errno());
  if (auto c = temp.fechar_verificado(); !c) return c;

  // rename(2) replaces an existing file in one step; when it fails the
  // user's file is still there, untouched, and the temporary file goes.
  const fs::path origem = caminho_temporario(destino);
  if (d_->substituir) {
    if (s.renomear(origem.c_str(), destino.c_str()) != 0) return std::unexpected(do_errno());
    temp.entregar();
  } else if (s.renomear_sem_substituir(origem.c_str(), destino.c_str()) == 0) {
    temp.entregar();
  } else if (errno != EINVAL && errno != ENOSYS) {
    return std::unexpected(do_errno());  // EEXIST: the name was taken meanwhile
  } else if (s.ligar(origem.c_str(), destino.c_str()) == 0) {
    // A file system without that rename: a new hard link refuses a taken
    // name too; the temporary name goes with the Temporario.
  } else if (errno == EEXIST) {
    return std::unexpected(do_errno());
  } else {
    // Neither (FAT, some network shares): the name was free when chosen.
    if (s.renomear(origem.c_str(), destino.c_str()) != 0) return std::unexpected(do_errno());
    temp.entregar();
  }
  if (sincronizar_a_pasta) (void)sincronizar_pasta(destino.parent_path(), s);
  return {};
}

std::expected<void, ErroIo> restaurar_arquivo_como(const Repo& repo, const fs::path& guardado,
                                                   const Entrada& esperado,
                                                   const fs::path& destino,
                                                   const fs::path& modelo, bool substituir) {
  RestauroPendente p(repo, guardado, esperado, destino, modelo, substituir);
  if (auto r = p.escrever(true); !r) return r;
  return p.colocar(false, true);
}

}  // namespace cofre
