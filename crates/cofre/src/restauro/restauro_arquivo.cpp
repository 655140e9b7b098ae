#include <fcntl.h>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <set>
#include <span>
#include <thread>

#include "cofre/arquivo.h"
#include "formatos/container.h"
#include "cofre/restauro.h"
#include "repositorio/temporario.h"
#include "plataforma/pasta.h"
#include "cofre/descritor.h"
#include "restauro/restauro_interno.h"

namespace cofre {

namespace fs = std::filesystem;

namespace {

// Below this much free room the buffer is written out before the next read.
constexpr std::size_t MINIMO_LIVRE = 8192;

ErroIo do_errno() { return ErroIo::do_sistema(errno); }

// Whether flock(2) is simply not offered where the file lies.
bool sem_travas(int erro) {
  return erro == ENOLCK || erro == EOPNOTSUPP || erro == ENOSYS || erro == EINVAL;
}

// The temporary file from its creation to its rename: closed and deleted
// unless it was handed over to its final name. It holds an exclusive flock
// while its name exists, so that another restore (this one's other threads,
// another process, a later run cleaning the folder) can tell a live
// temporary file from one a killed run left.
class Temporario {
 public:
  Temporario(Sistema& s, fs::path caminho) : s_(s), caminho_(std::move(caminho)) {}
  Temporario(const Temporario&) = delete;
  Temporario& operator=(const Temporario&) = delete;
  ~Temporario() { descartar(); }

  // Deletes and closes the file now (on a full disk its room may let
  // others fit); a later criar() makes it again. The name goes while the
  // lock is held: once unlocked, the name could already be another's.
  void descartar() {
    if (!entregue_ && !descartado_) s_.apagar(caminho_.c_str());
    fd_.fechar();
    descartado_ = true;
  }

  // `st` gets the new file's status.
  std::expected<void, ErroIo> criar(struct stat& st) {
    descartado_ = true;  // a name that is not ours is never deleted
    // A few rounds: a name removed by a cleaning restore between our
    // creation and our lock is made again.
    for (int vez = 0; vez < 8; ++vez) {
      fd_ = Descritor(s_, s_.abrir(caminho_.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      if (fd_.ok()) {
        descartado_ = false;
        if (s_.estado_fd(fd_.get(), &st) != 0) return std::unexpected(do_errno());
        // Held by a cleaner about to delete it, or already gone: it is no
        // longer ours.
        if ((s_.travar(fd_.get(), LOCK_EX | LOCK_NB) != 0 && !sem_travas(errno)) ||
            !nome_leva_a(st)) {
          fd_.fechar();
          descartado_ = true;
          continue;
        }
        return {};
      }
      if (errno != EEXIST) return std::unexpected(do_errno());
      // Something has the name: a temporary file that a killed run left or
      // that a live writer holds (another restore, or a name of this one's
      // group that the disk takes for the same, ignoring letter case), or
      // something planted. No link is followed and a FIFO does not block;
      // only an unlocked plain file (read-only ones too: it is never
      // written, only looked at and unlinked) is taken away, and the name
      // made again.
      Descritor velho(s_, s_.abrir(caminho_.c_str(),
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
      if (!velho.ok()) {
        if (errno == ENOENT) continue;
        return std::unexpected(do_errno());
      }
      if (s_.estado_fd(velho.get(), &st) != 0) return std::unexpected(do_errno());
      if (!S_ISREG(st.st_mode))
        return std::unexpected(ErroIo::do_sistema(S_ISDIR(st.st_mode) ? EISDIR : ENXIO));
      if (s_.travar(velho.get(), LOCK_EX | LOCK_NB) != 0 && !sem_travas(errno)) {
        // Being written right now, or a cleaner is about to delete it: a
        // moment for the latter, then the name is left to its writer.
        std::this_thread::yield();
        continue;
      }
      if (nome_leva_a(st)) s_.apagar(caminho_.c_str());
    }
    return std::unexpected(ErroIo::do_sistema(EBUSY));
  }

  int fd() const { return fd_.get(); }

  // Closes the file, reporting what close(2) reports. `trava` gets a second
  // descriptor of it that keeps the lock until the rename is done.
  std::expected<void, ErroIo> fechar_verificado(Descritor& trava) {
    trava = Descritor(s_, s_.controlar(fd_.get(), F_DUPFD_CLOEXEC, 0));
    if (fd_.fechar() != 0) return std::unexpected(do_errno());
    return {};
  }

  void entregar() { entregue_ = true; }

 private:
  // The name still leads to the file opened (a cleaner did not remove it,
  // or someone replaced it, before the lock was taken).
  bool nome_leva_a(const struct stat& st) {
    struct stat agora;
    return s_.estado_link(caminho_.c_str(), &agora) == 0 && agora.st_dev == st.st_dev &&
           agora.st_ino == st.st_ino;
  }

  Sistema& s_;
  fs::path caminho_;
  Descritor fd_;
  bool entregue_ = false;
  bool descartado_ = true;  // nothing made yet
};

// A failure to read a stored copy that is the copy's own: not what the
// format or the cipher expects (damaged, cut short, tampered with, another
// key's), or unreadable where it lies (a bad sector, or the file system's
// own records of it found corrupt: EUCLEAN, EBADMSG). Another copy may still
// hold the content.
bool da_copia(const ErroIo& e) {
  return e.tipo == TipoErroIo::DadosInvalidos || e.codigo_os == EIO ||
         e.codigo_os == EUCLEAN || e.codigo_os == EBADMSG;
}

// The stored copy's reader with the SHA-256 (in a borrowed context) and the
// byte count of everything it hands out.
struct LeitorComHash {
  std::unique_ptr<LeitorGuardado> leitor;
  Sha256Corrente& sha;
  std::uint64_t contador = 0;

  std::expected<std::size_t, ErroIo> ler_com_hash(std::span<std::uint8_t> destino) {
    auto n = leitor->ler(destino);
    if (!n) return n;
    sha.juntar(destino.data(), *n);
    contador += *n;
    return n;
  }

  std::string hex() { return sha.hex(); }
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

void remover_temporarios_mortos(Sistema& s, const fs::path& pasta,
                                const std::function<bool(const fs::path&)>& do_chamador) {
  std::vector<EntradaPasta> entradas;
  if (s.listar(pasta.c_str(), entradas) != 0) return;  // not there (yet) or unreadable
  constexpr std::string_view fim = ".tbk-tmp";
  for (const EntradaPasta& e : entradas) {
    // Only the names caminho_tmp_copia gives: "." + a name + ".tbk-tmp".
    if (e.nome.size() <= 1 + fim.size() || e.nome[0] != '.' || !e.nome.ends_with(fim)) continue;
    if (e.tipo != DT_REG && e.tipo != DT_UNKNOWN) continue;
    const fs::path caminho = pasta / e.nome;
    // The caller's own, whatever its lock shows here.
    if (do_chamador && do_chamador(caminho)) continue;
    Descritor fd(s, s.abrir(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.ok()) continue;
    struct stat st, agora;
    if (s.estado_fd(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Its writer is alive (or locks are not offered here, and nobody can
    // tell): left alone.
    if (s.travar(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (s.estado_link(caminho.c_str(), &agora) != 0 || agora.st_dev != st.st_dev ||
        agora.st_ino != st.st_ino)
      continue;
    s.apagar(caminho.c_str());
  }
}

std::expected<void, ErroIo> restaurar_arquivo(const Repo& repo, const fs::path& guardado,
                                              const Entrada& esperado, const fs::path& destino) {
  return restaurar_arquivo_como(repo, guardado, esperado, destino, destino, SeExistir::Substituir);
}

struct RestauroPendente::Dados {
  Dados(const Repo& r, fs::path g, Entrada e, fs::path d, fs::path m, SeExistir se)
      : repo(r),
        guardado(std::move(g)),
        esperado(std::move(e)),
        destino(std::move(d)),
        modelo(std::move(m)),
        substituir(se == SeExistir::Substituir),
        temp(r.ctx.sis(), caminho_tmp_copia(destino)) {}
  const Repo& repo;
  fs::path guardado;
  Entrada esperado;
  fs::path destino, modelo;
  bool substituir;
  Temporario temp;
  dev_t dispositivo = 0;
  ino_t inode = 0;
  // The model's rights as the caller saw them (inner none: not a regular
  // file); unset: looked up when the file is written.
  std::optional<std::optional<mode_t>> modo_modelo;
  bool guardado_ausente = false;
  bool guardado_recusado = false;  // read, it was not (or not readably) the content expected
  bool algum_recusado = false;     // so was one of the copies tried before
  std::set<fs::path> tentadas;     // copies found missing or refused
};

RestauroPendente::RestauroPendente(const Repo& repo, fs::path guardado, Entrada esperado,
                                   fs::path destino, fs::path modelo, SeExistir se_existir)
    : d_(std::make_unique<Dados>(repo, std::move(guardado), std::move(esperado),
                                 std::move(destino), std::move(modelo), se_existir)) {}

RestauroPendente::~RestauroPendente() = default;

int RestauroPendente::fd() const { return d_->temp.fd(); }
dev_t RestauroPendente::dispositivo() const { return d_->dispositivo; }
ino_t RestauroPendente::inode() const { return d_->inode; }
const Entrada& RestauroPendente::esperado() const { return d_->esperado; }
const fs::path& RestauroPendente::destino() const { return d_->destino; }
void RestauroPendente::usar_modo(std::optional<mode_t> modo) { d_->modo_modelo = modo; }
void RestauroPendente::descartar() { d_->temp.descartar(); }
bool RestauroPendente::guardado_ausente() const {
  return d_->guardado_ausente && !d_->algum_recusado;
}
bool RestauroPendente::guardado_recusado() const { return d_->guardado_recusado; }
const fs::path& RestauroPendente::guardado() const { return d_->guardado; }

bool RestauroPendente::tentar_outra_copia(Localizador& loc, std::string_view chave,
                                          std::string_view data) {
  if (!d_->guardado_ausente && !d_->guardado_recusado) return false;
  d_->algum_recusado = d_->algum_recusado || d_->guardado_recusado;
  d_->tentadas.insert(d_->guardado);
  auto outra = procurar_copia(loc, chave, d_->esperado.sha256.texto(), data, d_->tentadas);
  if (!outra) return false;
  d_->temp.descartar();
  d_->guardado = std::move(*outra);
  return true;
}

std::optional<std::expected<void, ErroIo>> RestauroPendente::escrever_de_outra_copia(
    Localizador& loc, std::string_view chave, std::string_view data, CriarPasta criar_pasta,
    Ferramentas& f) {
  std::optional<std::expected<void, ErroIo>> r;
  while ((!r || !*r) && tentar_outra_copia(loc, chave, data)) r = escrever(criar_pasta, f);
  return r;
}

std::expected<void, ErroIo> RestauroPendente::escrever(CriarPasta criar_pasta) {
  Ferramentas f;
  return escrever(criar_pasta, f);
}

std::expected<void, ErroIo> RestauroPendente::escrever(CriarPasta criar_pasta, Ferramentas& f) {
  Sistema& s = d_->repo.ctx.sis();
  d_->guardado_ausente = false;
  d_->guardado_recusado = false;
  const fs::path pasta = d_->destino.parent_path();
  if (criar_pasta == CriarPasta::Sim && !pasta.empty()) {
    if (auto r = criar_pastas(pasta.string(), 0777, s); !r) return r;
  }

  Temporario& temp = d_->temp;
  struct stat st;
  if (auto r = temp.criar(st); !r) return r;
  d_->dispositivo = st.st_dev;
  d_->inode = st.st_ino;
  // No access rights are stored: the new file takes those of the user's
  // file it replaces or is written beside (never the set-id bits), from
  // before the first byte, so a private file is never readable by others.
  std::optional<mode_t> modo;
  if (d_->modo_modelo) modo = *d_->modo_modelo;
  else if (s.estado_link(d_->modelo.c_str(), &st) == 0 && S_ISREG(st.st_mode)) modo = st.st_mode;
  if (modo) (void)s.mudar_modo(temp.fd(), *modo & 0777);

  auto aberto = abrir_guardado(d_->repo, d_->guardado);
  // Absent, or something else than a plain file at its place: the
  // version folders may still hold the content.
  d_->guardado_ausente = !aberto && (aberto.error().codigo_os == ENOENT ||
                                     aberto.error().codigo_os == EISDIR ||
                                     aberto.error().codigo_os == ENXIO);
  d_->guardado_recusado = !aberto && da_copia(aberto.error());
  if (!aberto) return std::unexpected(aberto.error());
  LeitorComHash leitor{std::move(*aberto), f.sha};
  if (!f.sha.iniciar()) return std::unexpected(ErroIo::outro("SHA-256 unavailable"));

  std::vector<std::uint8_t>& buffer = f.buffer;
  const std::size_t capacidade = buffer.size();
  std::size_t usado = 0;
  for (;;) {
    if (capacidade - usado < MINIMO_LIVRE) {
      if (auto w = escrever_tudo(s, temp.fd(), buffer.data(), usado); !w) return w;
      usado = 0;
    }
    auto n = leitor.ler_com_hash(std::span(buffer.data() + usado, capacidade - usado));
    if (!n) {
      if (n.error().codigo_os == EINTR) continue;
      d_->guardado_recusado = da_copia(n.error());
      return std::unexpected(n.error());
    }
    if (*n == 0) break;
    usado += *n;
  }
  if (auto w = escrever_tudo(s, temp.fd(), buffer.data(), usado); !w) return w;

  // The content is all written and hashed: it must be the stored date's.
  if (leitor.hex() != d_->esperado.sha256 || leitor.contador != d_->esperado.tamanho) {
    d_->guardado_recusado = true;
    return std::unexpected(ErroIo::da_frase(TipoErroIo::DadosInvalidos, "erro-guardado-nao-confere"));
  }

  // Set before the flush, so the time reaches the disk with the content; a
  // rename keeps it.
  definir_modificacao(s, temp.fd(), d_->esperado.modificado);
  return {};
}

std::expected<void, ErroIo> RestauroPendente::colocar(Colocacao como) {
  Sistema& s = d_->repo.ctx.sis();
  Temporario& temp = d_->temp;
  const fs::path& destino = d_->destino;
  if (!como.ja_no_disco && s.sincronizar(temp.fd()) != 0) return std::unexpected(do_errno());
  // Until the rename is done the lock stays, and a failure deletes the
  // temporary file under it.
  Descritor trava;
  auto falhou = [&temp] {
    const ErroIo erro = do_errno();
    temp.descartar();
    return std::unexpected(erro);
  };
  if (auto c = temp.fechar_verificado(trava); !c) {
    temp.descartar();
    return c;
  }

  // rename(2) replaces an existing file in one step; when it fails the
  // user's file is still there, untouched, and the temporary file goes.
  const fs::path origem = caminho_tmp_copia(destino);
  if (d_->substituir) {
    if (s.renomear(origem.c_str(), destino.c_str()) != 0) return falhou();
    temp.entregar();
  } else if (s.renomear_sem_substituir(origem.c_str(), destino.c_str()) == 0) {
    temp.entregar();
  } else if (errno != EINVAL && errno != ENOSYS) {
    return falhou();  // EEXIST: the name was taken meanwhile
  } else if (s.ligar(origem.c_str(), destino.c_str()) == 0) {
    // A file system without that rename: a new hard link refuses a taken
    // name too; the temporary name goes now, under the lock.
    temp.descartar();
  } else if (errno == EEXIST) {
    return falhou();
  } else {
    // Neither (FAT, some network shares): the name was free when chosen.
    if (s.renomear(origem.c_str(), destino.c_str()) != 0) return falhou();
    temp.entregar();
  }
  if (como.sincronizar_pasta) (void)sincronizar_pasta(destino.parent_path(), s);
  return {};
}

std::expected<void, ErroIo> restaurar_arquivo_como(const Repo& repo, const fs::path& guardado,
                                                   const Entrada& esperado,
                                                   const fs::path& destino,
                                                   const fs::path& modelo, SeExistir se_existir) {
  RestauroPendente p(repo, guardado, esperado, destino, modelo, se_existir);
  if (auto r = p.escrever(CriarPasta::Sim); !r) return r;
  return p.colocar({.sincronizar_pasta = true});
}

}  // namespace cofre
