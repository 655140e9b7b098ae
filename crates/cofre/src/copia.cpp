/*
 * Brings one key's copy at the destination up to date, or retires it when its source is gone. The
 * previous copy is moved to the version folder of this run, the source is written to a temporary
 * file beside the final place, read back and compared, and then renamed into place. Both
 * operations work on one TrabalhoCopia, whose estado lists the current copies and whose conteudo
 * records the hashes of the copies moved to versions. t.antes_de_mudar() has to succeed before a
 * current copy is moved or replaced. Its failure is returned as an error, while trouble with a
 * single file goes to resultado.problemas and the call still succeeds.
 */
#include "copia.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <span>

#include "cofre/container.h"
#include "nucleo/idioma.h"
#include "plataforma/arquivos.h"

namespace cofre {

namespace fs = std::filesystem;

namespace {

// Owns a descriptor; close errors matter only where they are checked.
class Descritor {
 public:
  explicit Descritor(int fd) : fd_(fd) {}
  // Two owners of one number would close it twice, and the second close could hit a file opened in
  // between.
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  ~Descritor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Hands the descriptor to the caller, who must close it; the -1 left behind keeps the destructor
  // from closing it again.
  int soltar() {
    int f = fd_;
    fd_ = -1;
    return f;
  }
  void fechar() {
    if (fd_ >= 0) ::close(soltar());
  }

 private:
  int fd_;
};

ErroIo do_errno() { return ErroIo::do_sistema(errno); }

ErroIo de_ec(const std::error_code& ec) {
  return ec.value() != 0 ? ErroIo::do_sistema(ec.value()) : ErroIo::outro(ec.message());
}

// mkdir -p of the folder of `arquivo`, skipped when it is the folder made or
// found last (keys arrive sorted, so neighbours share folders).
std::expected<void, ErroIo> criar_pasta_de(TrabalhoCopia& t, const fs::path& arquivo) {
  // The folder is remembered after success alone, so a failed creation is tried again for the next
  // file. For "a/x" and then "a/y" the disk is asked once. A folder deleted in between goes
  // unnoticed here; copiar_novo clears ultima_pasta when it meets ENOENT.
  fs::path pasta = arquivo.parent_path();
  if (pasta == t.ultima_pasta) return {};
  std::error_code ec;
  fs::create_directories(pasta, ec);
  if (ec) return std::unexpected(de_ec(ec));
  t.ultima_pasta = std::move(pasta);
  return {};
}

// A plain file at `caminho`, not a link, not a folder.
bool arquivo_simples(const fs::path& caminho) {
  // An lstat failure of whatever kind answers false, just like absence.
  struct stat st;
  return ::lstat(caminho.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Replaces an existing plain file at `para` in one step; both paths must lie on the same file
// system.
std::expected<void, ErroIo> renomear(const fs::path& de, const fs::path& para) {
  if (::rename(de.c_str(), para.c_str()) != 0) return std::unexpected(do_errno());
  return {};
}

// One write may take less than asked: with n = 10 and w = 4, the next round writes 6 bytes from
// dados + 4. A write that takes nothing is turned into EIO, since the loop would otherwise never
// end.
std::expected<void, ErroIo> escrever_tudo(int fd, const std::uint8_t* dados, std::size_t n) {
  auto& sistema = plataforma::sistema_arquivos();
  while (n > 0) {
    ssize_t w = sistema.escrever(fd, dados, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(do_errno());
    }
    if (w == 0) return std::unexpected(ErroIo::do_sistema(EIO));
    dados += w;
    n -= static_cast<std::size_t>(w);
  }
  return {};
}

}  // namespace

// Times before 1970 become 0: tv_sec = -1 with tv_nsec = 999999999 gives -1, hence 0. The product
// is taken in 128 bits because 64 would overflow for dates after 2262.
__int128 nanossegundos(const struct timespec& t) {
  __int128 ns = static_cast<__int128>(t.tv_sec) * 1000000000 + t.tv_nsec;
  return ns < 0 ? 0 : ns;
}

// The buffer and the digest context are made once and reused for each file, so one TrabalhoCopia
// can serve a single copy at a time.
TrabalhoCopia::TrabalhoCopia(const Repo& repo_, std::string carimbo_, MapaEstado& estado_,
                             ResultadoBackup& resultado_, ProgressoDestino progresso_)
    : repo(repo_),
      carimbo(std::move(carimbo_)),
      estado(estado_),
      resultado(resultado_),
      progresso(progresso_),
      buffer(TAMANHO_BUFFER_COPIA),
      sha(EVP_MD_CTX_new(), EVP_MD_CTX_free) {}

// "docs/nota.txt" gives "docs/.nota.txt.tbk-tmp". Staying in the same folder lets the final rename
// replace the copy without crossing file systems, and the ending is among the scan's excluded
// patterns.
fs::path caminho_temporario(const fs::path& caminho) {
  return caminho.parent_path() / ("." + caminho.filename().string() + ".tbk-tmp");
}

// The system code decides first, then the broader error type; an error matched by neither is shown
// with its own text.
std::string classificar_problema(const ErroIo& erro) {
  switch (erro.codigo_os) {
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:  // a mandatory lock met by a non-blocking open or read
      return nucleo::frase("prob-aberto");
    case EACCES:
    case EPERM:
      return nucleo::frase("prob-sem-permissao");
    case ENOSPC:
    case EDQUOT:
      return nucleo::frase("prob-sem-espaco");
    default:
      break;
  }
  switch (erro.tipo) {
    case TipoErroIo::NaoEncontrado: return nucleo::frase("prob-sumiu");
    case TipoErroIo::SemPermissao: return nucleo::frase("prob-sem-permissao");
    case TipoErroIo::SemEspaco: return nucleo::frase("prob-sem-espaco");
    case TipoErroIo::DadosInvalidos:
      return nucleo::frase("prob-nao-conferiu", {{"erro", erro.texto()}});
    default: break;
  }
  return erro.texto();
}

// Returns the hash and length of the source bytes, read from the current offset of `origem`. On
// failure `temp` may be left behind, and the caller removes it.
std::expected<std::pair<std::string, std::uint64_t>, ErroIo> guardar_copia(
    TrabalhoCopia& t, int origem, const fs::path& temp) {
  // O_TRUNC reuses a leftover from an interrupted run, and O_NOFOLLOW makes the open fail if a
  // link sits at that name.
  Descritor saida(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (saida.get() < 0) return std::unexpected(do_errno());

  std::optional<EscritorCifrado> cifra;
  if (t.repo.chave) {
    auto e = EscritorCifrado::novo(saida.get(), *t.repo.chave);
    if (!e) return std::unexpected(e.error());
    cifra.emplace(std::move(*e));
  }

  auto& sistema = plataforma::sistema_arquivos();
  EVP_DigestInit_ex(t.sha.get(), EVP_sha256(), nullptr);
  std::uint64_t n = 0;
  for (;;) {
    ssize_t r = sistema.ler(origem, t.buffer.data(), t.buffer.size());
    if (r < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(do_errno());
    }
    if (r == 0) break;
    const auto lidos = static_cast<std::size_t>(r);
    // The digest is fed before encryption, so the hash and n describe the plain content whether or
    // not the repository has a key.
    EVP_DigestUpdate(t.sha.get(), t.buffer.data(), lidos);
    if (cifra) {
      auto w = cifra->escrever(std::span<const std::uint8_t>(t.buffer.data(), lidos));
      if (!w) return std::unexpected(w.error());
    } else if (auto w = escrever_tudo(saida.get(), t.buffer.data(), lidos); !w) {
      return std::unexpected(w.error());
    }
    n += lidos;
  }
  if (cifra) {
    // The container is finished before the fsync, so that whatever this still writes is flushed
    // too.
    if (auto f = cifra->terminar(); !f) return std::unexpected(f.error());
    cifra.reset();
  }
  if (::fsync(saida.get()) != 0) return std::unexpected(do_errno());
  // The read-back must come from the disk, not from the pages just written.
  ::posix_fadvise(saida.get(), 0, 0, POSIX_FADV_DONTNEED);
  // Closed by hand because a write error may surface only here, where the destructor would drop
  // it.
  if (::close(saida.soltar()) != 0) return std::unexpected(do_errno());

  std::uint8_t digest[32];
  unsigned int tamanho_digest = 0;
  EVP_DigestFinal_ex(t.sha.get(), digest, &tamanho_digest);
  std::string hash = sha256_hex(std::span<const std::uint8_t, 32>(digest, 32));

  // Reads the stored file back, with the key if there is one; both hash and length must match what
  // was read from the source.
  auto lido = sha256_guardado(t.repo.chave, temp);
  if (!lido) return std::unexpected(lido.error());
  if (lido->first != hash || lido->second != n)
    return std::unexpected(ErroIo::dados_invalidos(nucleo::frase("erro-copia-nao-confere")));
  return std::pair{std::move(hash), n};
}

std::expected<void, ErroIo> copiar_novo(TrabalhoCopia& t, std::string_view chave,
                                        const std::string& origem) {
  const std::string k(chave);
  t.progresso(Andamento{Andamento::Copiando{t.feitos, t.total, t.bytes_feitos, t.bytes_total, k}});
  if (t.colide && t.colide(chave)) {
    // Another key owns this copy on a destination that ignores case.
    t.resultado.problemas.emplace_back(k, classificar_problema(ErroIo::do_sistema(EEXIST)));
    return {};
  }

  const fs::path cur = caminho_atual(t.repo, chave);
  const fs::path ver = caminho_versao(t.repo, t.carimbo, chave);

  std::optional<std::string> anterior;
  // A previous copy is kept as a version when the state lists it, which supplies its hash, and a
  // plain file really lies there.
  if (auto it = t.estado.find(k); it != t.estado.end() && arquivo_simples(cur))
    anterior = it->second.sha256;

  bool movido = false;
  if (anterior) {
    if (auto m = t.antes_de_mudar(); !m) return m;
    std::error_code ec;
    fs::create_directories(ver.parent_path(), ec);
    // A failed folder creation and a failed rename share one path: the old copy stays at cur, its
    // entry stays in the state, and the source is not copied.
    auto r = ec ? std::expected<void, ErroIo>(std::unexpected(de_ec(ec))) : renomear(cur, ver);
    if (!r) {
      t.resultado.problemas.emplace_back(
          k, nucleo::frase("prob-versao-anterior", {{"erro", r.error().texto()}}));
      return {};
    }
    t.conteudo[k] = *anterior;
    movido = true;
  }

  auto& sistema = plataforma::sistema_arquivos();
  const fs::path temp = caminho_temporario(cur);
  std::optional<ErroIo> falha;
  bool colocado = false;  // a copy made now lies at cur
  std::string hash;
  std::uint64_t n = 0;
  __int128 modificado = 0;

  // A change in the source leads to another round, an error leaves the loop at once. After three
  // changed rounds falha is still empty, so the last copy is recorded with modificado 0.
  for (int tentativa = 0; tentativa < 3; ++tentativa) {
    Descritor fonte(sistema.abrir_origem(origem.c_str()));
    if (fonte.get() < 0) {
      falha = do_errno();
      break;
    }
    struct stat antes;
    if (::fstat(fonte.get(), &antes) != 0) {
      falha = do_errno();
      break;
    }
    if (!S_ISREG(antes.st_mode)) {  // replaced by something that is not a file
      falha = ErroIo::do_sistema(ENOENT);
      break;
    }
    const __int128 t0 = nanossegundos(antes.st_mtim);
    if (auto p = criar_pasta_de(t, cur); !p) {
      falha = p.error();
      break;
    }
    auto copia = guardar_copia(t, fonte.get(), temp);
    if (!copia && copia.error().codigo_os == ENOENT) {
      // The folder went away since it was made; make it again once.
      t.ultima_pasta.clear();
      // The first try may have read some of the source already, so it is rewound before the
      // second.
      if (auto p = criar_pasta_de(t, cur); p && ::lseek(fonte.get(), 0, SEEK_SET) == 0)
        copia = guardar_copia(t, fonte.get(), temp);
    }
    if (!copia) {
      falha = copia.error();
      break;
    }
    if (auto m = t.antes_de_mudar(); !m) {
      ::unlink(temp.c_str());
      return m;
    }
    if (auto r = renomear(temp, cur); !r) {
      falha = r.error();
      break;
    }
    colocado = true;
    hash = std::move(copia->first);
    n = copia->second;
    fonte.fechar();
    struct stat depois;
    // Looks at the path again, not the open descriptor, so a file swapped in under the same name
    // is noticed. A source that vanished by now counts as a failure, and its copy is undone below.
    if (::lstat(origem.c_str(), &depois) != 0) {
      falha = do_errno();
      break;
    }
    // If 100 bytes were copied and the file has since grown to 120, the sizes differ and another
    // round follows.
    if (S_ISREG(depois.st_mode) && static_cast<std::uint64_t>(depois.st_size) == n &&
        nanossegundos(depois.st_mtim) == t0) {
      modificado = t0;
      break;
    }
    // Changed while it was read: try again; the third copy stays, marked so
    // that the next run copies it once more.
    modificado = 0;
  }

  // An earlier round may have placed a copy before this one failed. Renaming the version back
  // overwrites it; with no version to restore, it is deleted.
  if (falha) {
    ::unlink(temp.c_str());
    if (movido) {
      // Put the previous copy back; while it cannot be, it stays listed
      // where it lies.
      std::error_code ec;
      fs::create_directories(cur.parent_path(), ec);
      if (!ec && renomear(ver, cur)) t.conteudo.erase(k);
    } else if (colocado) {
      // The state does not describe this copy; leave nothing it would
      // mistake for the copy it lists.
      ::unlink(cur.c_str());
    }
    t.resultado.problemas.emplace_back(k, classificar_problema(*falha));
    ++t.feitos;
    return {};
  }

  // Recorded once the verified copy lies at cur, so a failed file keeps whatever entry it had.
  t.estado[k] = Entrada{n, modificado, std::move(hash)};
  ++t.resultado.copiados;
  t.resultado.bytes_copiados += n;
  if (movido) ++t.resultado.versionados;
  t.bytes_feitos += n;
  ++t.feitos;
  return {};
}

// Retires the copy of a key whose source is gone: the file moves to this run's versions and the
// entry leaves the state. A key the state does not list is left alone, so a repeated call does
// nothing.
std::expected<void, ErroIo> tratar_sumido(TrabalhoCopia& t, std::string_view chave) {
  const std::string k(chave);
  auto it = t.estado.find(k);
  if (it == t.estado.end()) return {};
  if (t.colide && t.colide(chave)) return {};  // its copy is another key's
  const fs::path cur = caminho_atual(t.repo, chave);
  if (arquivo_simples(cur)) {
    if (auto m = t.antes_de_mudar(); !m) return m;
    const fs::path ver = caminho_versao(t.repo, t.carimbo, chave);
    std::error_code ec;
    fs::create_directories(ver.parent_path(), ec);
    auto r = ec ? std::expected<void, ErroIo>(std::unexpected(de_ec(ec))) : renomear(cur, ver);
    // The entry stays when the move fails, so the state still lists the copy that remains at cur.
    if (!r) {
      t.resultado.problemas.emplace_back(
          k, nucleo::frase("prob-apagado", {{"erro", r.error().texto()}}));
      return {};
    }
    // Must precede the erase below, which invalidates `it`.
    t.conteudo[k] = it->second.sha256;
  }
  t.estado.erase(it);
  ++t.resultado.apagados;
  return {};
}

}  // namespace cofre
