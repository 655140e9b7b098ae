#include "backup/copia.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <span>

#include "formatos/container.h"
#include "nucleo/idioma.h"
#include "cofre/arquivo.h"
#include "cofre/descritor.h"
#include "plataforma/pasta.h"
#include "repositorio/registro.h"

namespace cofre {

namespace fs = std::filesystem;

namespace {

ErroIo do_errno() { return ErroIo::do_sistema(errno); }

// A temporary copy is read back through the descriptor that wrote it.
constexpr int MODO_TEMPORARIO = O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW;

// Whether the repository's description is still there (the destination did
// not go away).
bool descricao_existe(const TrabalhoCopia& t) {
  struct stat st;
  return t.sis().estado_link((t.repo.caminho / "tavori-backup.json").c_str(), &st) == 0 ||
         errno != ENOENT;
}

// The folders of the repository are walked and made without following a
// link: one planted where a folder of the repository should be would take
// the copies, and the renames into versoes, into a folder of the user's.
// Such a link is replaced by a real folder (see pastas_sem_links).
std::expected<bool, ErroIo> pastas_do_repo(const TrabalhoCopia& t, const fs::path& pasta,
                                           const fs::path& conhecida = {}) {
  return pastas_sem_links(t.repo.caminho, pasta, true, t.sis(), conhecida);
}

// The folder of `arquivo` made (or found) inside the repository, skipped
// when it is the folder made or found last (keys arrive sorted, so
// neighbours share folders, and the folders above it were checked then).
std::expected<void, ErroIo> criar_pasta_de(TrabalhoCopia& t, const fs::path& arquivo) {
  fs::path pasta = arquivo.parent_path();
  if (pasta == t.ultima_pasta) return {};
  // Never rebuild the folders of a repository whose destination went away:
  // they would land on whatever is left at its place.
  if (!descricao_existe(t)) return std::unexpected(ErroIo::do_sistema(ENOENT));
  auto nova = pastas_do_repo(t, pasta, t.ultima_pasta);
  if (!nova) return std::unexpected(nova.error());
  t.ultima_pasta = std::move(pasta);
  t.ultima_pasta_nova = *nova;
  return {};
}

// The version folder of `arquivo`, made as criar_pasta_de makes the current
// ones.
std::expected<void, ErroIo> criar_pasta_versao(TrabalhoCopia& t, const fs::path& arquivo) {
  fs::path pasta = arquivo.parent_path();
  if (pasta == t.ultima_versao) return {};
  auto nova = pastas_do_repo(t, pasta, t.ultima_versao);
  if (!nova) return std::unexpected(nova.error());
  t.ultima_versao = std::move(pasta);
  return {};
}

// Whether the folders from the repository down to `arquivo` are all real
// folders (no link on the way), changing nothing.
bool sem_links_ate(const TrabalhoCopia& t, const fs::path& arquivo) {
  return pastas_sem_links(t.repo.caminho, arquivo.parent_path(), false, t.sis(), t.ultima_pasta)
      .has_value();
}

// A plain file at `caminho`, not a link, not a folder.
bool arquivo_simples(Sistema& s, const fs::path& caminho) {
  struct stat st;
  return s.estado_link(caminho.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::expected<void, ErroIo> renomear(Sistema& s, const fs::path& de, const fs::path& para) {
  if (s.renomear(de.c_str(), para.c_str()) != 0) return std::unexpected(do_errno());
  return {};
}

}  // namespace

TrabalhoCopia::TrabalhoCopia(const Repo& repo_, std::string carimbo_, MapaEstado& estado_,
                             ResultadoBackup& resultado_, ProgressoDestino progresso_)
    : repo(repo_),
      carimbo(std::move(carimbo_)),
      estado(estado_),
      resultado(resultado_),
      progresso(progresso_) {}

void TrabalhoCopia::anotar_estado(const std::string& chave) {
  if (!registro) return;
  auto it = estado.find(chave);
  registro->entrada(chave, it == estado.end() ? nullptr : &it->second);
}

void TrabalhoCopia::anotar_versao(const std::string& chave) {
  if (!registro) return;
  auto it = conteudo.find(chave);
  registro->versao(chave, it == conteudo.end() ? nullptr : &it->second);
}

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

namespace {

// Source bytes into the temporary file (hashing them on the way), finished
// but not flushed. Leaves `saida` open. `tamanho`: the source's size when
// it was opened.
std::expected<std::pair<std::string, std::uint64_t>, ErroIo> escrever_temporario(
    const TrabalhoCopia& t, Ferramentas& f, int origem, std::uint64_t tamanho, int saida) {
  std::optional<EscritorCifrado> cifra;
  if (t.repo.chave) {
    auto e = EscritorCifrado::novo(saida, *t.repo.chave, t.sis());
    if (!e) return std::unexpected(e.error());
    cifra.emplace(std::move(*e));
  }
  auto& sistema = t.sis();
  if (!f.sha.iniciar()) return std::unexpected(ErroIo::outro("SHA-256 unavailable"));
  // A file another program appends to as fast as it is read would never
  // reach its end: reading stops one buffer past the size it had when
  // opened, and the size check after the copy sees it changed.
  const std::uint64_t limite = tamanho + f.buffer.size();
  std::uint64_t n = 0;
  while (n < limite) {
    ssize_t r = sistema.ler(origem, f.buffer.data(), f.buffer.size());
    if (r < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(do_errno());
    }
    if (r == 0) break;
    const auto lidos = static_cast<std::size_t>(r);
    f.sha.juntar(f.buffer.data(), lidos);
    if (cifra) {
      auto w = cifra->escrever(std::span<const std::uint8_t>(f.buffer.data(), lidos));
      if (!w) return std::unexpected(w.error());
    } else if (auto w = escrever_tudo(sistema, saida, f.buffer.data(), lidos); !w) {
      return std::unexpected(w.error());
    }
    n += lidos;
    // A short read that reached the size seen at the open is the end, one
    // read fewer per small file; a file that grew after it fails the size
    // check after the copy.
    if (n >= tamanho && lidos < f.buffer.size()) break;
  }
  if (cifra) {
    if (auto f = cifra->terminar(); !f) return std::unexpected(f.error());
  }
  return std::pair{f.sha.hex(), n};
}

// After the flush: drops the cached pages (the read-back must come from the
// disk) and reads the copy back through `saida` (open for reading and
// writing), which it closes. The cache belongs to the file, not to the
// descriptor: dropped, every read of it goes to the disk.
std::expected<void, ErroIo> fechar_e_conferir(const TrabalhoCopia& t, Ferramentas& f, int saida,
                                              const std::string& hash, std::uint64_t n) {
  Descritor arquivo(t.sis(), saida);
  t.sis().descartar_cache(saida);
  if (t.sis().posicionar(saida, 0, SEEK_SET) != 0) return std::unexpected(do_errno());
  auto leitor = ler_guardado_de(t.repo.chave, arquivo.soltar(), t.sis());
  if (!leitor) return std::unexpected(leitor.error());
  auto lido = resumir_guardado(**leitor, f.buffer, f.sha);
  if (!lido) return std::unexpected(lido.error());
  if (lido->second != n || lido->first != hash)
    return std::unexpected(ErroIo::da_frase(TipoErroIo::DadosInvalidos, "erro-copia-nao-confere"));
  return {};
}

// Opens a source without following a link, except a plan's source that is
// itself a link to a file: that one is followed, as the scan did.
int abrir_fonte(const TrabalhoCopia& t, const std::string& origem) {
  int fd = t.sis().abrir(origem.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ELOOP) {
    for (const auto& o : t.origens_do_plano)
      if (o == origem) return t.sis().abrir(origem.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    errno = ELOOP;
  }
  return fd;
}

// Opens a source for copying and checks it is still a regular file (not
// replaced by a folder, link or device since the scan); `st` gets its status.
// A descriptor, or -1 with `falha` set.
int abrir_fonte_regular(const TrabalhoCopia& t, const std::string& origem, struct stat& st,
                        std::optional<ErroIo>& falha) {
  const int fd = abrir_fonte(t, origem);
  if (fd < 0) {
    falha = do_errno();
    return -1;
  }
  if (t.sis().estado_fd(fd, &st) != 0) {
    falha = do_errno();
    t.sis().fechar(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    t.sis().fechar(fd);
    falha = ErroIo::do_sistema(ENOENT);
    return -1;
  }
  return fd;
}

std::expected<void, ErroIo> contar_feito(TrabalhoCopia& t) {
  ++t.feitos;
  return {};
}

// Once a group (or a lone copy) is in place, the progress counts it.
void grupo_colocado(TrabalhoCopia& t, const std::string& ultima, std::uint64_t escritos,
                    std::uint64_t bytes_escritos) {
  t.progresso(Andamento{Andamento::Copiando{t.feitos + escritos, t.total,
                                            t.bytes_feitos + bytes_escritos, t.bytes_total,
                                            ultima}});
}

// Progress, the letter-case check and the previous copy into the version
// folder. None: the key is done with (`problema` holds why); else whether a
// previous copy was moved. The error is fatal. `escritos` and
// `bytes_escritos`: copies of the open group already written, which the
// progress counts too.
std::expected<std::optional<bool>, ErroIo> preparar(TrabalhoCopia& t, const std::string& k,
                                                    const fs::path& cur, const fs::path& ver,
                                                    std::optional<std::string>& problema,
                                                    std::uint64_t escritos = 0,
                                                    std::uint64_t bytes_escritos = 0) {
  t.progresso(Andamento{Andamento::Copiando{t.feitos + escritos, t.total,
                                            t.bytes_feitos + bytes_escritos, t.bytes_total, k}});
  if (t.colide && t.colide(k)) {
    // Another key owns this copy on a destination that ignores case.
    problema = nucleo::frase("prob-nome-caixa");
    return std::optional<bool>();
  }
  if (t.repo.chave && cur.filename().native().size() > NAME_MAX) {
    // ".tbk" takes a name of 252 to 255 bytes past what a folder holds.
    problema = nucleo::frase("prob-nome-longo-cifrado");
    return std::optional<bool>();
  }
  // The copy's folder is made first, a link in its way replaced, so a
  // previous copy is only ever looked for inside the repository; when it
  // cannot be made, the copy fails on it too.
  if (!criar_pasta_de(t, cur)) return std::optional<bool>(false);
  // A folder this run made holds no copy from before: the status query
  // of each copy in it is saved.
  if (t.ultima_pasta_nova) return std::optional<bool>(false);
  std::optional<std::string> anterior;
  if (auto it = t.estado.find(k); it != t.estado.end() && arquivo_simples(t.sis(), cur)) {
    anterior = it->second.sha256.texto();
  } else if (it == t.estado.end() && arquivo_simples(t.sis(), cur)) {
    // A copy the state does not know (the state was lost): older indices
    // may name it, so it is kept as a version like any previous copy.
    if (auto lido = sha256_guardado(t.repo, cur, &t.ferramentas)) anterior = lido->first;
  }
  if (!anterior) return std::optional<bool>(false);
  if (auto m = t.antes_de_mudar(); !m) return std::unexpected(m.error());
  auto r = criar_pasta_versao(t, ver);
  if (r) r = renomear(t.sis(), cur, ver);
  if (!r) {
    problema = nucleo::frase("prob-versao-anterior", {{"erro", r.error().texto()}});
    return std::optional<bool>();
  }
  t.conteudo[k] = *anterior;
  t.anotar_versao(k);
  return std::optional<bool>(true);
}

std::expected<void, ErroIo> falhar(TrabalhoCopia& t, const std::string& k, const fs::path& cur,
                                   const fs::path& ver, const fs::path& temp, bool movido,
                                   bool colocado, const ErroIo& erro) {
  t.sis().apagar(temp.c_str());
  // A destination that went away (unplugged, unmounted) is no file's fault:
  // when the repository's description is gone too, the run ends with that
  // error instead of calling every file vanished.
  if (erro.tipo == TipoErroIo::NaoEncontrado && !descricao_existe(t)) return std::unexpected(erro);
  if (movido) {
    // Put the previous copy back; while it cannot be, it stays listed where
    // it lies.
    if (pastas_do_repo(t, cur.parent_path()) && renomear(t.sis(), ver, cur)) {
      t.conteudo.erase(k);
      t.anotar_versao(k);
    }
  } else if (colocado) {
    // The state does not describe this copy; leave nothing it would mistake
    // for the copy it lists.
    t.sis().apagar(cur.c_str());
  }
  t.resultado.problemas.emplace_back(k, classificar_problema(erro));
  return contar_feito(t);
}

std::expected<void, ErroIo> concluir_sucesso(TrabalhoCopia& t, const std::string& k,
                                             std::string hash, std::uint64_t n,
                                             __int128 modificado, bool movido) {
  t.estado.insert_or_assign(k, Entrada{n, modificado, std::move(hash)});
  t.anotar_estado(k);
  ++t.resultado.copiados;
  t.resultado.bytes_copiados += n;
  if (movido) ++t.resultado.versionados;
  t.bytes_feitos += n;
  return contar_feito(t);
}

// True when the source still has the size and write time of the copy. A
// plan's own source is looked at through a link, as abrir_fonte opened it.
std::expected<bool, ErroIo> origem_igual(const TrabalhoCopia& t, const std::string& origem,
                                         std::uint64_t n, __int128 t0) {
  bool do_plano = false;
  for (const auto& o : t.origens_do_plano) do_plano = do_plano || o == origem;
  struct stat depois;
  const int r = do_plano ? t.sis().estado(origem.c_str(), &depois)
                         : t.sis().estado_link(origem.c_str(), &depois);
  if (r != 0) return std::unexpected(do_errno());
  return S_ISREG(depois.st_mode) && static_cast<std::uint64_t>(depois.st_size) == n &&
         nanossegundos(depois.st_mtim) == t0;
}

// The attempts from `primeira` on (one flush each); `colocado` when an
// earlier attempt's copy already lies at cur.
std::expected<void, ErroIo> tentativas(TrabalhoCopia& t, const std::string& k,
                                       const std::string& origem, const fs::path& cur,
                                       const fs::path& ver, bool movido, int primeira,
                                       bool colocado, std::string hash, std::uint64_t n) {
  const fs::path temp = caminho_tmp_copia(cur);
  // Marked before the temporary copy exists (see Lote::iniciar).
  if (auto m = t.antes_de_mudar(); !m) return std::unexpected(m.error());
  __int128 modificado = 0;
  for (int tentativa = primeira; tentativa < 3; ++tentativa) {
    std::optional<ErroIo> falha;
    bool igual = false;
    do {
      struct stat antes;
      Descritor fonte(t.sis(), abrir_fonte_regular(t, origem, antes, falha));
      if (!fonte.ok()) break;
      const __int128 t0 = nanossegundos(antes.st_mtim);
      if (auto p = criar_pasta_de(t, cur); !p) {
        falha = p.error();
        break;
      }
      const auto tamanho = static_cast<std::uint64_t>(antes.st_size);
      auto copia = guardar_copia(t, fonte.get(), tamanho, temp);
      if (!copia && copia.error().codigo_os == ENOENT) {
        // The folder went away since it was made; make it again once.
        t.ultima_pasta.clear();
        if (auto p = criar_pasta_de(t, cur); p && t.sis().posicionar(fonte.get(), 0, SEEK_SET) == 0)
          copia = guardar_copia(t, fonte.get(), tamanho, temp);
      }
      if (!copia) {
        falha = copia.error();
        break;
      }
      if (auto m = t.antes_de_mudar(); !m) {
        t.sis().apagar(temp.c_str());
        return m;
      }
      if (auto r = renomear(t.sis(), temp, cur); !r) {
        falha = r.error();
        break;
      }
      colocado = true;
      hash = std::move(copia->first);
      n = copia->second;
      fonte.fechar();
      auto mesma = origem_igual(t, origem, n, t0);
      if (!mesma) {
        falha = mesma.error();
        break;
      }
      igual = *mesma;
      modificado = igual ? t0 : 0;
    } while (false);
    if (falha) return falhar(t, k, cur, ver, temp, movido, colocado, *falha);
    if (igual) break;
    // Changed while it was read: try again; the third copy stays, marked so
    // that the next run copies it once more.
  }
  return concluir_sucesso(t, k, std::move(hash), n, modificado, movido);
}

}  // namespace

namespace {

std::expected<std::pair<std::string, std::uint64_t>, ErroIo> guardar_com(
    const TrabalhoCopia& t, Ferramentas& f, int origem, std::uint64_t tamanho,
    const fs::path& temp) {
  Descritor saida(t.sis(), t.sis().abrir(temp.c_str(), MODO_TEMPORARIO, 0600));
  if (saida.get() < 0) return std::unexpected(do_errno());
  auto escrito = escrever_temporario(t, f, origem, tamanho, saida.get());
  if (!escrito) return std::unexpected(escrito.error());
  if (t.sis().sincronizar(saida.get()) != 0) return std::unexpected(do_errno());
  if (auto c = fechar_e_conferir(t, f, saida.soltar(), escrito->first, escrito->second); !c)
    return std::unexpected(c.error());
  return escrito;
}

}  // namespace

std::expected<std::pair<std::string, std::uint64_t>, ErroIo> guardar_copia(
    TrabalhoCopia& t, int origem, std::uint64_t tamanho, const fs::path& temp) {
  return guardar_com(t, t.ferramentas, origem, tamanho, temp);
}

std::expected<void, ErroIo> copiar_novo(TrabalhoCopia& t, std::string_view chave,
                                        const std::string& origem) {
  const std::string k(chave);
  const fs::path cur = caminho_atual(t.repo, chave);
  const fs::path ver = caminho_versao(t.repo, t.carimbo, chave);
  std::optional<std::string> problema;
  auto movido = preparar(t, k, cur, ver, problema);
  if (!movido) return std::unexpected(movido.error());
  if (!*movido) {
    t.resultado.problemas.emplace_back(k, std::move(*problema));
    return {};
  }
  if (auto r = tentativas(t, k, origem, cur, ver, **movido, 0, false, {}, 0); !r) return r;
  if (t.checkpoint) {
    if (auto c = t.checkpoint(); !c) return c;
  }
  grupo_colocado(t, k, 0, 0);
  return {};
}

Lote::~Lote() {
  // Waits for the tasks without rethrowing (out of a destructor it would end
  // the process); an exception no wait took is dropped with the share.
  equipe_.reset();
  // Groups left unfinished by an error that ended the run.
  for (Grupo* g : {anterior_.get(), aberto_.get()})
    if (g) descartar(*g);
}

void Lote::descartar(Grupo& g) {
  for (auto& p : g.pendentes) {
    if (p->fd >= 0) t_.sis().fechar(p->fd);
    p->fd = -1;
    if (!p->problema) t_.sis().apagar(p->temp.c_str());
  }
}

void Lote::enviar(Grupo& g, std::function<void(Ferramentas&)> tarefa, bool primeiro) {
  if (!equipe_) {
    equipe_ = std::make_unique<Equipe>(t_.sis(), THREADS_LOTE);
    ferramentas_.resize(equipe_->tamanho());
  }
  {
    std::lock_guard trava(m_);
    ++g.em_curso;
  }
  equipe_->enviar(
      [this, &g, tarefa = std::move(tarefa)](unsigned vaga) {
        // Counted as done however it ends, or the group's wait would hang.
        std::exception_ptr falha;
        try {
          tarefa(ferramentas_[vaga]);
        } catch (...) {
          falha = std::current_exception();
        }
        std::lock_guard trava(m_);
        if (falha && !falha_) falha_ = std::move(falha);
        if (--g.em_curso == 0) terminou_.notify_all();
      },
      primeiro);
}

void Lote::esperar(Grupo& g) {
  std::exception_ptr falha;
  {
    std::unique_lock trava(m_);
    terminou_.wait(trava, [&] { return g.em_curso == 0; });
    falha = std::exchange(falha_, nullptr);
  }
  if (falha) std::rethrow_exception(falha);
}

std::expected<void, ErroIo> Lote::iniciar(std::string_view chave, const std::string& origem,
                                          std::uint64_t tamanho) {
  auto item = std::make_unique<Pendente>();
  Pendente& p = *item;
  p.chave = std::string(chave);
  p.origem = origem;
  p.cur = caminho_atual(t_.repo, chave);
  p.ver = caminho_versao(t_.repo, t_.carimbo, chave);
  p.temp = caminho_tmp_copia(p.cur);
  p.sozinho = tamanho > LIMITE_LOTE;
  Grupo& g = *aberto_;
  std::uint64_t escritos = g.escritos.load(std::memory_order_acquire);
  std::uint64_t bytes_escritos = g.bytes_escritos.load(std::memory_order_acquire);
  if (anterior_) {
    escritos += anterior_->escritos.load(std::memory_order_acquire);
    bytes_escritos += anterior_->bytes_escritos.load(std::memory_order_acquire);
  }
  auto movido = preparar(t_, p.chave, p.cur, p.ver, p.problema, escritos, bytes_escritos);
  if (!movido) return std::unexpected(movido.error());
  if (*movido) {
    p.movido = **movido;
    // Folders are made here, in key order, so neighbours share the work.
    if (auto c = criar_pasta_de(t_, p.cur); !c) p.falha = c.error();
  }
  if (!p.problema) g.bytes += tamanho;
  if (!p.problema && p.falha) g.escritos.fetch_add(1, std::memory_order_acq_rel);
  if (!p.problema && !p.falha) {
    // The marker goes down before the first temporary copy, so a run killed
    // while writing one leaves a marker and the next run removes it.
    if (auto m = t_.antes_de_mudar(); !m) return std::unexpected(m.error());
    Pendente* alvo = item.get();
    enviar(g, [this, alvo, &g](Ferramentas& f) {
      copiar(*alvo, f);
      if (!alvo->falha) g.bytes_escritos.fetch_add(alvo->n, std::memory_order_acq_rel);
      g.escritos.fetch_add(1, std::memory_order_acq_rel);
    });
  }
  g.pendentes.push_back(std::move(item));
  return {};
}

// On a thread of the group: the source into the temporary file; a file
// flushed alone is also flushed, read back and closed.
void Lote::copiar(Pendente& p, Ferramentas& f) {
  std::optional<ErroIo> falha;
  do {
    struct stat antes;
    Descritor fonte(t_.sis(), abrir_fonte_regular(t_, p.origem, antes, falha));
    if (!fonte.ok()) break;
    p.t0 = nanossegundos(antes.st_mtim);
    int fd_saida = t_.sis().abrir(p.temp.c_str(), MODO_TEMPORARIO, 0600);
    if (fd_saida < 0 && errno == ENOENT) {
      // The folder went away since it was made; make it again once, unless
      // the whole destination went (see criar_pasta_de).
      if (descricao_existe(t_) && pastas_do_repo(t_, p.cur.parent_path()))
        fd_saida = t_.sis().abrir(p.temp.c_str(), MODO_TEMPORARIO, 0600);
      else
        errno = ENOENT;
    }
    Descritor saida(t_.sis(), fd_saida);
    if (saida.get() < 0) {
      falha = do_errno();
      break;
    }
    auto escrito =
        escrever_temporario(t_, f, fonte.get(), static_cast<std::uint64_t>(antes.st_size), saida.get());
    if (!escrito) {
      falha = escrito.error();
      break;
    }
    p.hash = std::move(escrito->first);
    p.n = escrito->second;
    // Whether the source changed while it was read, asked here on this
    // thread rather than at the placing; a change after this shows at the
    // next run as another write time than the one recorded.
    auto mesma = origem_igual(t_, p.origem, p.n, p.t0);
    if (!mesma) {
      falha = mesma.error();
      break;
    }
    p.igual = *mesma;
    if (p.sozinho) {
      if (t_.sis().sincronizar(saida.get()) != 0) {
        falha = do_errno();
        break;
      }
      if (auto c = fechar_e_conferir(t_, f, saida.soltar(), p.hash, p.n); !c)
        falha = c.error();
    } else {
      p.fd = saida.soltar();
    }
  } while (false);
  if (falha) {
    // Gone at once: on a full disk its room may let the others fit.
    t_.sis().apagar(p.temp.c_str());
    p.falha = std::move(falha);
  }
}

// On the run's thread, in key order: the verified copy into place, or the
// key's problem.
std::expected<void, ErroIo> Lote::colocar(Pendente& p) {
  if (p.problema) {
    t_.resultado.problemas.emplace_back(p.chave, std::move(*p.problema));
    return {};
  }
  if (p.falha && p.de_novo)
    return tentativas(t_, p.chave, p.origem, p.cur, p.ver, p.movido, 0, false, {}, 0);
  if (p.falha) return falhar(t_, p.chave, p.cur, p.ver, p.temp, p.movido, false, *p.falha);
  if (auto m = t_.antes_de_mudar(); !m) {
    t_.sis().apagar(p.temp.c_str());
    return m;
  }
  if (auto r = renomear(t_.sis(), p.temp, p.cur); !r)
    return falhar(t_, p.chave, p.cur, p.ver, p.temp, p.movido, false, r.error());
  if (p.igual) return concluir_sucesso(t_, p.chave, std::move(p.hash), p.n, p.t0, p.movido);
  // Changed while it was read: the next attempts go one by one.
  return tentativas(t_, p.chave, p.origem, p.cur, p.ver, p.movido, 1, true, std::move(p.hash),
                    p.n);
}

std::expected<void, ErroIo> Lote::avancar() {
  std::unique_ptr<Grupo> anterior = std::move(anterior_);
  anterior_ = std::move(aberto_);
  aberto_ = std::make_unique<Grupo>();
  if (!anterior) return {};
  try {
    return terminar(*anterior);
  } catch (...) {
    // Out of memory in a task or here: the group goes as ~Lote drops the others.
    descartar(*anterior);
    throw;
  }
}

std::expected<void, ErroIo> Lote::concluir() {
  auto r = avancar();
  if (r) r = avancar();
  // The last group's placing goes to the log too.
  if (r && t_.checkpoint) r = t_.checkpoint();
  return r;
}

std::expected<void, ErroIo> Lote::terminar(Grupo& g) {
  esperar(g);
  // Left in the group, which avancar drops afterwards, so that a group an
  // exception leaves unfinished can still be cleaned up.
  const std::vector<std::unique_ptr<Pendente>>& lote = g.pendentes;
  if (lote.empty()) return {};
  Sistema& s = t_.sis();

  // One flush for the small files; when it reports a failure, each is
  // flushed alone to learn which one it was. Then they are read back.
  std::vector<Pendente*> conferir;
  for (auto& p : lote)
    if (p->fd >= 0) conferir.push_back(p.get());
  // The checkpoint of what was placed and moved before this group (the group
  // before it, the previous copies of this one and the next): its renames
  // are on the disk once the flush below returns, and the log then says so.
  // A run killed later loses at most this group and the next.
  std::string notas = t_.registro ? t_.registro->tirar() : std::string();
  bool notas_no_disco = false;
  if (!conferir.empty()) {
    if (s.sincronizar_sistema(conferir.front()->fd) != 0) {
      for (Pendente* p : conferir)
        if (s.sincronizar(p->fd) != 0) p->falha = do_errno();
    } else {
      notas_no_disco = true;
    }
    // Ahead of the next group's copies, which would otherwise hold the
    // placing of this one back until most of them are done.
    for (Pendente* p : conferir) {
      enviar(
          g,
          [this, p](Ferramentas& f) {
            const int fd = p->fd;
            p->fd = -1;
            if (p->falha) {
              t_.sis().fechar(fd);
            } else if (auto c = fechar_e_conferir(t_, f, fd, p->hash, p->n); !c) {
              p->falha = c.error();
            }
          },
          /*primeiro=*/true);
    }
    esperar(g);
  }

  // Copies of the group that met a full disk together may each have failed
  // for the room the others took: each is tried once more, alone, so the
  // next group's copies are let finish first.
  std::size_t sem_espaco = 0;
  for (auto& p : lote) sem_espaco += p->falha && disco_cheio(*p->falha);
  if (sem_espaco > 1) {
    if (anterior_) esperar(*anterior_);
    for (auto& p : lote) p->de_novo = p->falha && disco_cheio(*p->falha);
  }

  std::expected<void, ErroIo> fatal;  // holds an error once the run must end
  if (!notas_no_disco) {
    // No flush of the file system made them safe: a checkpoint of its own.
    if (t_.registro) t_.registro->devolver(std::move(notas));
    if (t_.checkpoint) fatal = t_.checkpoint();
  } else if (!notas.empty()) {
    // Forced to disk by the next flush; a killed process loses nothing of
    // it. Not written (a full disk): kept for the next checkpoint, whose
    // failure ends the run.
    fatal = t_.antes_de_mudar();
    if (fatal && !t_.registro->gravar_notas(notas, false)) t_.registro->devolver(std::move(notas));
  }
  for (auto& p : lote) {
    if (!fatal) {  // the run ends: only remove what is left
      if (!p->problema) s.apagar(p->temp.c_str());
      continue;
    }
    fatal = colocar(*p);
  }
  if (!fatal) return fatal;
  // The group closed after this one is still being written: its copies
  // count as they did in the reports before.
  std::uint64_t escritos = 0, bytes_escritos = 0;
  if (anterior_ && anterior_.get() != &g) {
    escritos = anterior_->escritos.load(std::memory_order_acquire);
    bytes_escritos = anterior_->bytes_escritos.load(std::memory_order_acquire);
  }
  grupo_colocado(t_, lote.back()->chave, escritos, bytes_escritos);
  return {};
}

std::expected<void, ErroIo> tratar_sumido(TrabalhoCopia& t, std::string_view chave) {
  const std::string k(chave);
  auto it = t.estado.find(k);
  if (it == t.estado.end()) return {};
  const fs::path cur = caminho_atual(t.repo, chave);
  // On a destination that ignores case, a key that does not own its copy
  // (another key's name reaches the same file) only leaves the state.
  const bool alheia = t.colide && t.colide(chave);
  // A copy behind a link is none of the repository's: nothing to move.
  if (!alheia && sem_links_ate(t, cur) && arquivo_simples(t.sis(), cur)) {
    if (auto m = t.antes_de_mudar(); !m) return m;
    const fs::path ver = caminho_versao(t.repo, t.carimbo, chave);
    auto r = criar_pasta_versao(t, ver);
    if (r) r = renomear(t.sis(), cur, ver);
    if (!r) {
      t.resultado.problemas.emplace_back(
          k, nucleo::frase("prob-apagado", {{"erro", r.error().texto()}}));
      return {};
    }
    t.conteudo[k] = it->second.sha256.texto();
    t.anotar_versao(k);
  }
  t.estado.erase(it);
  t.anotar_estado(k);
  ++t.resultado.apagados;
  return {};
}

}  // namespace cofre
