#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "cofre/arquivo.h"
#include "util/chave.h"
#include "formatos/container.h"
#include "cofre/descritor.h"
#include "cofre/historico.h"
#include "formatos/indice.h"
#include "cofre/restauro.h"
#include "util/minusculas.h"
#include "repositorio/versoes.h"
#include "nucleo/idioma.h"
#include "plataforma/montagem.h"
#include "repositorio/inacabada.h"
#include "repositorio/temporario.h"
#include "restauro/lote_restauro.h"
#include "restauro/restauro_interno.h"
#include "util/equipe.h"
#include "util/lotes.h"
#include "nucleo/utf8.h"
#include "plataforma/pasta.h"

namespace cofre {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t TAMANHO_LEITURA = 1048576;
// Files of a restore group: one flush of the file system each. The
// temporary files of two groups are open at once, well below the usual
// limit of 1024 open files.
constexpr std::size_t ARQUIVOS_RESTAURO = 256;
// Progress goes to the listener as it happens; the listener throttles it.
void relatar(const OuvinteRestauro& ouvinte, std::uint64_t feitos, std::uint64_t total,
             std::string_view atual) {
  if (ouvinte) ouvinte(ProgressoRestauro{feitos, total, std::string(atual)});
}

// SHA-256 of the file already at a restore target. Links are not followed
// and only a plain file is read: a FIFO or a device there fails at once
// instead of blocking or being consumed.
std::expected<std::string, ErroIo> sha256_alvo(Sistema& s, const fs::path& alvo,
                                               const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return std::unexpected(ErroIo::do_sistema(ELOOP));
  if (S_ISDIR(st.st_mode)) return std::unexpected(ErroIo::do_sistema(EISDIR));
  if (!S_ISREG(st.st_mode)) return std::unexpected(ErroIo::do_sistema(ENXIO));

  Descritor fd(s, s.abrir(alvo.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.ok()) return std::unexpected(ErroIo::do_sistema(errno));
  struct stat aberto;
  if (s.estado_fd(fd.get(), &aberto) != 0) return std::unexpected(ErroIo::do_sistema(errno));
  if (!S_ISREG(aberto.st_mode))
    return std::unexpected(ErroIo::do_sistema(S_ISDIR(aberto.st_mode) ? EISDIR : ENXIO));

  Sha256Corrente sha;
  if (!sha.iniciar()) return std::unexpected(ErroIo::outro("SHA-256 unavailable"));
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[TAMANHO_LEITURA]);
  for (;;) {
    ssize_t n = s.ler(fd.get(), buffer.get(), TAMANHO_LEITURA);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(ErroIo::do_sistema(errno));
    }
    if (n == 0) break;
    sha.juntar(buffer.get(), static_cast<std::size_t>(n));
  }
  return sha.hex();
}

// The hash of a path lower-cased: the paths a disk that ignores letter case
// takes for one.
std::size_t sem_caixa(const fs::path& caminho) {
  return std::hash<std::string>{}(minusculas(caminho.native()));
}

// The j-th name beside the target: "stem (restored).ext", then
// "stem (restored 2).ext", ... A folder's name has no extension: it is
// kept whole ("v1.2 (restored)").
fs::path nome_ao_lado(const fs::path& alvo, std::uint64_t j, bool pasta) {
  const std::string nome = alvo.filename().string();
  const std::size_t ponto = pasta ? std::string::npos : nome.rfind('.');
  const bool tem_extensao = ponto != std::string::npos && ponto != 0;
  const std::string tronco = tem_extensao ? nome.substr(0, ponto) : nome;
  const std::string extensao = tem_extensao ? nome.substr(ponto) : "";
  std::string candidato = tronco + " (" + nucleo::frase("restaurado-sufixo");
  if (j > 1) candidato += " " + std::to_string(j);
  candidato += ")" + extensao;
  return alvo.parent_path() / candidato;
}

// The first free name beside the target. A name taken by anything, a
// dangling link included, is skipped.
fs::path nome_livre(Sistema& s, const fs::path& alvo) {
  for (std::uint64_t j = 1;; ++j) {
    fs::path caminho = nome_ao_lado(alvo, j, false);
    struct stat st;
    if (s.estado_link(caminho.c_str(), &st) != 0) return caminho;
  }
}

}  // namespace

GuardaRepo::GuardaRepo(Sistema& s, const fs::path& repo)
    : s_(s),
      repo_real_(resolver_existente(repo, s)),
      montagens_(plataforma::ler_montagens(s)),
      repo_lugar_(plataforma::lugar_no_disco(repo_real_, montagens_)) {
  struct stat st;
  if (s_.estado(repo_real_.c_str(), &st) == 0) id_ = std::pair(st.st_dev, st.st_ino);
}

bool GuardaRepo::proibida(const fs::path& pasta) {
  auto it = pastas_.find(pasta);
  if (it == pastas_.end()) {
    const fs::path real = resolver_existente(pasta, s_);
    it = pastas_.emplace(pasta, dentro_de(real, repo_real_) || abaixo_do_repo(real) ||
                                    montagem_do_repo(real))
             .first;
  }
  return it->second;
}

// A bind mount of a folder inside the repository (atual, say) shows none
// of the repository's own folders on the way; the mount table tells where
// on its disk the path really lies.
bool GuardaRepo::montagem_do_repo(const fs::path& real) const {
  if (!repo_lugar_) return false;
  const auto lugar = plataforma::lugar_no_disco(real, montagens_);
  return lugar && lugar->dispositivo == repo_lugar_->dispositivo &&
         dentro_de(lugar->caminho, repo_lugar_->caminho);
}

// `real` or one of its ancestors is the repository folder itself.
bool GuardaRepo::abaixo_do_repo(const fs::path& real) {
  if (!id_) return false;
  auto it = ancestrais_.find(real);
  if (it != ancestrais_.end()) return it->second;
  bool r = false;
  struct stat st;
  if (s_.estado(real.c_str(), &st) == 0 && st.st_dev == id_->first && st.st_ino == id_->second)
    r = true;
  else if (real.has_relative_path())
    r = abaixo_do_repo(real.parent_path());
  ancestrais_.emplace(real, r);
  return r;
}

namespace {

// Components without the empty ones a trailing "/" leaves.
std::vector<fs::path> componentes(const fs::path& p) {
  std::vector<fs::path> r;
  for (const auto& c : p)
    if (!c.empty()) r.push_back(c);
  return r;
}

}  // namespace

namespace {

fs::path resolver(const fs::path& caminho, Sistema& s, int profundidade) {
  std::error_code ec;
  fs::path completo = fs::absolute(caminho, ec);
  if (ec) completo = caminho;
  // One component at a time, as the kernel and criar_pastas will walk it: a
  // link met on the way is replaced by its target, ".." after an existing
  // folder goes to its real parent, and ".." after a name still to be made
  // cancels that name (criar_pastas makes it, then climbs back out), so a
  // link that comes after such a pair is still seen.
  fs::path r = completo.root_path();
  for (const auto& parte : completo.relative_path()) {
    if (parte.empty() || parte == ".") continue;
    if (parte == "..") {
      r = r.parent_path();
      continue;
    }
    r /= parte;
    struct stat st;
    if (s.estado_link(r.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      if (auto real = s.caminho_real(r.c_str())) {
        r = *real;
      } else if (profundidade < 40) {
        // A dangling link: where it points is where a file would be made.
        if (auto alvo = s.ler_link(r.c_str())) {
          const fs::path destino(*alvo);
          r = resolver(destino.is_absolute() ? destino : r.parent_path() / destino, s,
                       profundidade + 1);
        }
      }
    }
  }
  return r;
}

}  // namespace

fs::path resolver_existente(const fs::path& caminho, Sistema& s) { return resolver(caminho, s, 0); }

bool dentro_de(const fs::path& caminho, const fs::path& pasta) {
  const auto c = componentes(caminho);
  const auto p = componentes(pasta);
  if (c.size() < p.size()) return false;
  for (std::size_t i = 0; i < p.size(); ++i)
    if (c[i].native() != p[i].native()) return false;
  return true;
}

bool filtro_selecao(const std::vector<std::string>& itens, std::string_view chave) {
  if (itens.empty()) return true;
  for (const std::string& item : itens) {
    std::string_view s = item;
    while (!s.empty() && s.back() == '/') s.remove_suffix(1);
    if (s.empty() || s == chave) return true;
    if (chave.size() > s.size() && chave.starts_with(s) && chave[s.size()] == '/') return true;
  }
  return false;
}

LoteRestauro::LoteRestauro(const Repo& repo, const Pedido& pedido, const Indice& indice,
                           Localizador& loc, GuardaRepo& guarda, const std::atomic<bool>& cancelar,
                           ResultadoRestauro& r)
    : repo_(repo),
      s_(repo.ctx.sis()),
      pedido_(pedido),
      indice_(indice),
      loc_(loc),
      guarda_(guarda),
      cancelar_(cancelar),
      r_(r),
      proprios_(s_) {
  if (pedido.para) {
    // Its own components only, without the empty one a trailing "/" leaves,
    // so that the targets' components below it line up.
    raiz_.emplace();
    for (const auto& c : componentes(fs::path(*pedido.para))) *raiz_ /= c;
  }
  // Targets of the selection that meet ignoring letter case: of the files
  // in place, only those names (and those written under a new name) are
  // kept. And folders that a file's target meets ignoring case.
  std::vector<std::size_t> nomes, pastas;
  if (pedido.itens.empty()) nomes.reserve(indice.arquivos.size());
  fs::path anterior;
  auto pastas_acima = [this](const fs::path& alvo, auto&& fazer) {
    const fs::path fim = raiz_ ? *raiz_ : fs::path("/");
    for (fs::path p = alvo.parent_path(); p.has_relative_path() && p != fim; p = p.parent_path())
      fazer(p);
  };
  for (const auto& [chave, entrada] : indice.arquivos) {
    if (!filtro_selecao(pedido.itens, chave)) continue;
    const fs::path alvo = alvo_de(chave);
    nomes.push_back(sem_caixa(alvo));
    // Keys come sorted: a folder's files mostly follow one another.
    if (alvo.parent_path() == anterior) continue;
    anterior = alvo.parent_path();
    pastas_acima(alvo, [&pastas](const fs::path& p) { pastas.push_back(sem_caixa(p)); });
  }
  proprios_.reservar(nomes.size());
  std::ranges::sort(nomes);
  for (std::size_t i = 1; i < nomes.size(); ++i)
    if (nomes[i] == nomes[i - 1] && (gemeos_.empty() || gemeos_.back() != nomes[i]))
      gemeos_.push_back(nomes[i]);
  std::ranges::sort(pastas);
  const auto [fim, _] = std::ranges::unique(pastas);
  pastas.erase(fim, pastas.end());
  std::vector<std::size_t> comuns;
  std::ranges::set_intersection(nomes, pastas, std::back_inserter(comuns));
  if (comuns.empty()) return;
  for (const auto& [chave, entrada] : indice.arquivos) {
    if (!filtro_selecao(pedido.itens, chave)) continue;
    pastas_acima(alvo_de(chave), [this, &comuns](const fs::path& p) {
      if (const std::size_t h = sem_caixa(p); std::ranges::binary_search(comuns, h))
        pastas_gemeas_.try_emplace(h, p);
    });
  }
}

LoteRestauro::~LoteRestauro() = default;

fs::path LoteRestauro::alvo_de(std::string_view chave) const {
  return pedido_.para ? juntar_relativo(fs::path(*pedido_.para), chave)
                      : juntar_relativo(fs::path("/"), chave);
}

bool LoteRestauro::gemeo(const fs::path& alvo) const {
  return !gemeos_.empty() && std::ranges::binary_search(gemeos_, sem_caixa(alvo));
}

ArquivosDoPedido::Pasta LoteRestauro::pasta_de(const fs::path& pasta) {
  auto [it, nova] = pastas_.try_emplace(pasta);
  if (nova) {
    // Once per folder path, not per file.
    struct stat st;
    if (s_.estado(pasta.c_str(), &st) == 0) it->second = {st.st_dev, st.st_ino};
  }
  return it->second;
}

bool LoteRestauro::temporario_do_pedido(const fs::path& temporario) const {
  const std::string nome = minusculas(temporario.native());
  for (const Grupo* g : {&lote_, &em_voo_})
    for (const auto& it : *g)
      if (it->arquivo && minusculas(caminho_tmp_copia(it->arquivo->destino()).native()) == nome)
        return true;
  return false;
}

std::optional<fs::path> LoteRestauro::localizar(const std::string& chave, const Entrada& entrada) {
  // The current copy is opened by the threads that write: a lookup here
  // would wait on the disk for each file in turn.
  return localizar_guardado(loc_, chave, entrada.sha256.texto(), indice_.carimbo, false);
}

std::optional<LoteRestauro::Decisao> LoteRestauro::decidir(Item& item, const fs::path& alvo,
                                                           const fs::path& da_chave,
                                                           ArquivosDoPedido::Pasta pasta,
                                                           const Entrada& entrada) {
  Decisao d;
  struct stat st;
  for (int vez = 0; vez < 2; ++vez) {
    d = Decisao{alvo, false, std::nullopt};
    const bool existe = s_.estado_link(alvo.c_str(), &st) == 0;
    if (existe && S_ISLNK(st.st_mode)) {
      // A link differs from any file: the restored file goes beside it, or
      // with replace the rename puts it in the link's place. What the link
      // points to is never written, and one into the repository is refused.
      // The request writes no links: this one is the user's.
      if (guarda_.proibida(alvo)) {
        item.falhar(mostrar_erro(ErroCofre::RestaurarDentro{}));
        return std::nullopt;
      }
      if (pedido_.substituir) d.substituir = true;
      else d.escrito = nome_livre(s_, alvo);
    } else if (existe && S_ISDIR(st.st_mode) && pastas_gemeas_.contains(sem_caixa(da_chave))) {
      // A folder of the selection that the disk takes for this name,
      // ignoring case: the file goes beside it.
      d.escrito = nome_livre(s_, alvo);
    } else if (existe) {
      auto atual = sha256_alvo(s_, alvo, st);
      if (!atual) {
        item.desfecho = Falhou{atual.error()};
        return std::nullopt;
      }
      if (*atual == entrada.sha256) {
        // Already there: the request's own from now on, as if written.
        item.desfecho = Igual{};
        proprios_.anotar(alvo, st.st_dev, st.st_ino, gemeo(da_chave), st.st_nlink);
        return std::nullopt;
      }
      d.modo = st.st_mode;
      if (pedido_.substituir && !proprios_.do_pedido(alvo, st)) d.substituir = true;
      else d.escrito = nome_livre(s_, alvo);
    }
    // A free name another file of the group takes: once that one is
    // there, the name is chosen again.
    if (vez == 0 && proprios_.no_grupo(d.escrito, pasta)) {
      esvaziar();
      continue;
    }
    break;
  }
  return d;
}

std::expected<fs::path, std::string> LoteRestauro::preparar_pasta(const fs::path& pasta) {
  if (pasta == ultima_pasta_) return ultima_feita_;
  fs::path feita = pasta;
  if (raiz_ && !pedido_.substituir) {
    // Below the chosen folder each folder is made or checked without
    // following links. A link in the way is the user's and stays, as a
    // file in the way does: the folder goes beside it under a new name
    // (what it points to is never touched).
    auto c = pastas_ao_lado_de_links(
        *raiz_, pasta, s_, [](const fs::path& p, std::uint64_t j) { return nome_ao_lado(p, j, true); },
        ultima_pasta_, ultima_feita_);
    if (!c) return std::unexpected(c.error().texto());
    feita = std::move(*c);
  } else if (raiz_) {
    // With replace, the link alone is replaced by a real folder. Its
    // original place is another matter: there a link is the user's own
    // way to it.
    if (auto c = pastas_sem_links(*raiz_, pasta, true, s_, ultima_pasta_); !c)
      return std::unexpected(c.error().texto());
  } else if (auto c = criar_pastas(pasta.string(), 0777, s_); !c) {
    return std::unexpected(c.error().texto());
  }
  ultima_pasta_ = pasta;
  ultima_feita_ = feita;
  return feita;
}

void LoteRestauro::escrever(Item& item, Ferramentas& f) {
  // The stop is also seen here: a file not yet started is left alone.
  if (cancelar_.load(std::memory_order_relaxed)) {
    item.desfecho = Parado{};
    return;
  }
  if (auto w = item.arquivo->escrever(CriarPasta::Nao, f); !w) {
    item.desfecho = Falhou{w.error()};
    item.arquivo->descartar();  // its room may let the others fit
  }
}

void LoteRestauro::iniciar(const std::string& chave, const Entrada& entrada) {
  const fs::path alvo_da_chave = alvo_de(chave);
  fs::path alvo = alvo_da_chave;
  auto item = std::make_unique<Item>();
  item->chave = chave;
  item->tamanho = entrada.tamanho;

  if (guarda_.proibida(alvo.parent_path())) {
    item->falhar(mostrar_erro(ErroCofre::RestaurarDentro{}));
    return adicionar(std::move(item));
  }
  auto guardado = localizar(chave, entrada);
  if (!guardado) {
    item->falhar(nucleo::frase("prob-versao-fora"));
    return adicionar(std::move(item));
  }
  // The folder is sound before anything in it is looked at: below a chosen
  // folder no link on the way may lead the look, the cleaning or the write
  // elsewhere. A new name beside the target stays in this folder.
  auto feita = preparar_pasta(alvo.parent_path());
  if (!feita) {
    item->falhar(std::move(feita.error()));
    return adicionar(std::move(item));
  }
  // Its folder went beside a link of the user's: the file goes there, and
  // that path is checked against the repository as the target was (the
  // groups in flight are asked below, by the folder's identity).
  if (*feita != alvo.parent_path()) {
    alvo = *feita / alvo.filename();
    if (guarda_.proibida(alvo.parent_path())) {
      item->falhar(mostrar_erro(ErroCofre::RestaurarDentro{}));
      return adicionar(std::move(item));
    }
  }
  const ArquivosDoPedido::Pasta pasta = pasta_de(alvo.parent_path());
  // A name the groups write is looked at once that file is there.
  if (proprios_.no_grupo(alvo, pasta)) esvaziar();
  // Each folder once, by its identity: a folder reached by another
  // spelling or through a link is the same one. Never a temporary file of
  // this request's groups: a disk that gives each spelling its own inode
  // hides their locks from another spelling of their folder.
  if (!pasta.conhecida() || pastas_limpas_.emplace(pasta.dispositivo, pasta.inode).second)
    remover_temporarios_mortos(s_, alvo.parent_path(),
                               [this](const fs::path& t) { return temporario_do_pedido(t); });
  // A folder of the selection that this file meets ignoring case is made
  // first: on a disk that ignores case the file then finds it and goes
  // beside it, instead of taking the folder's name (both beside a link, if
  // their folder went there).
  if (!pastas_gemeas_.empty())
    if (auto it = pastas_gemeas_.find(sem_caixa(alvo_da_chave)); it != pastas_gemeas_.end())
      (void)preparar_pasta(it->second);
  auto decisao = decidir(*item, alvo, alvo_da_chave, pasta, entrada);
  if (!decisao) return adicionar(std::move(item));

  proprios_.escrevendo(decisao->escrito, pasta);
  item->ao_lado = decisao->escrito != alvo_da_chave;
  item->arquivo = std::make_unique<RestauroPendente>(
      repo_, *guardado, entrada, decisao->escrito, alvo,
      decisao->substituir ? SeExistir::Substituir : SeExistir::Manter);
  item->arquivo->usar_modo(decisao->modo);
  if (!equipe_) {
    equipe_ = std::make_unique<Equipe>(s_, THREADS_COPIA);
    ferramentas_.resize(equipe_->tamanho());
  }
  Item* p = item.get();
  equipe_->enviar([this, p](unsigned vaga) { escrever(*p, ferramentas_[vaga]); });
  bytes_lote_ += entrada.tamanho;
  adicionar(std::move(item));
  if (lote_.size() >= ARQUIVOS_RESTAURO || bytes_lote_ >= BYTES_LOTE) {
    pousar();
    decolar();
  }
}

void LoteRestauro::colocar_grupo() {
  std::map<dev_t, int> sistemas;  // one open file of each file system
  for (const auto& it : em_voo_)
    if (it->escrevendo()) sistemas.try_emplace(it->arquivo->dispositivo(), it->arquivo->fd());
  std::set<dev_t> sem_flush;  // the shared flush failed: each file alone
  for (const auto& [dev, fd] : sistemas) {
    if (s_.sincronizar_sistema(fd) != 0) {
      sem_flush.insert(dev);
      continue;
    }
    // The flush took the renames of the groups before along.
    std::erase_if(pastas_pendentes_, [dev](const auto& p) { return p.first == dev; });
  }
  for (auto& it : em_voo_) {
    if (!it->escrevendo()) continue;
    Item* p = it.get();
    const Colocacao como{.ja_no_disco = !sem_flush.contains(p->arquivo->dispositivo())};
    colocacao_->enviar([p, como](unsigned) {
      if (auto w = p->arquivo->colocar(como); !w) {
        p->desfecho = Falhou{w.error()};
        p->arquivo->descartar();
      } else {
        p->colocado();
      }
    });
  }
  colocacao_->esperar();
}

void LoteRestauro::sozinho(Item& it) {
  if (!proprias_) proprias_.emplace();
  assentar(it, it.arquivo->escrever(CriarPasta::Nao, *proprias_));
}

void LoteRestauro::assentar(Item& it, std::expected<void, ErroIo> escrito) {
  if (escrito) escrito = it.arquivo->colocar({});
  if (escrito) {
    it.colocado();
  } else {
    it.desfecho = Falhou{escrito.error()};
    it.arquivo->descartar();
  }
}

// A copy that was not there (a current copy named without looking) or not
// the date's content (a backup beside this one replaced it, or it is
// damaged): every other copy with that content is tried, alone, before the
// file fails.
void LoteRestauro::buscar_outra_copia(Item& it) {
  if (!proprias_) proprias_.emplace();
  if (auto escrito = it.arquivo->escrever_de_outra_copia(loc_, it.chave, indice_.carimbo,
                                                         CriarPasta::Nao, *proprias_))
    assentar(it, std::move(*escrito));
  if (it.arquivo->guardado_ausente()) it.falhar(nucleo::frase("prob-versao-fora"));
}

void LoteRestauro::registrar(Item& it) {
  if (std::holds_alternative<Parado>(it.desfecho)) {
    r_.cancelado = true;
    return;
  }
  if (std::holds_alternative<Igual>(it.desfecho)) {
    ++r_.iguais;
    return;
  }
  if (auto* f = std::get_if<Falhou>(&it.desfecho)) {
    r_.falhas.emplace_back(it.chave, f->erro.texto());
    return;
  }
  const bool renomeado = std::holds_alternative<AoLado>(it.desfecho);
  const fs::path& escrito = it.arquivo->destino();
  pastas_pendentes_.emplace(it.arquivo->dispositivo(), escrito.parent_path());
  proprios_.anotar(escrito, it.arquivo->dispositivo(), it.arquivo->inode(),
                   renomeado || gemeo(escrito), 1);  // a file it made has one name
  ++r_.restaurados;
  r_.bytes += it.tamanho;
  if (renomeado) r_.renomeados.push_back(nucleo::utf8_substituir(escrito.string()));
}

void LoteRestauro::pousar() {
  // The open group's writes first: a file tried again alone below must be
  // the only one being written.
  if (equipe_) equipe_->esperar();
  if (voo_) voo_->esperar();
  for (auto& it : em_voo_)
    if (it->erro()) buscar_outra_copia(*it);
  // Files of the group that met a full disk together may each have failed
  // for the room the others took: each is tried once more, alone (nothing
  // else is being written), so those that fit are still restored.
  std::size_t sem_espaco = 0;
  for (const auto& it : em_voo_) sem_espaco += it->erro() && disco_cheio(*it->erro());
  if (sem_espaco > 1) {
    for (auto& it : em_voo_)
      if (it->erro() && disco_cheio(*it->erro())) sozinho(*it);
  }
  for (auto& it : em_voo_) registrar(*it);
  feitos_ += em_voo_.size();
  em_voo_.clear();
  proprios_.pousou();
}

void LoteRestauro::decolar() {
  assert(em_voo_.empty());
  if (equipe_) equipe_->esperar();
  em_voo_ = std::move(lote_);
  lote_.clear();
  proprios_.decolou();
  bytes_lote_ = 0;
  if (std::ranges::none_of(em_voo_, [](const auto& it) { return it->escrevendo(); })) return;
  if (!voo_) {
    voo_ = std::make_unique<Equipe>(s_, 1);
    colocacao_ = std::make_unique<Equipe>(s_, THREADS_COPIA);
  }
  voo_->enviar([this](unsigned) { colocar_grupo(); });
}

void LoteRestauro::esvaziar() {
  pousar();
  decolar();
  pousar();
}

void LoteRestauro::concluir() {
  esvaziar();
  for (const auto& [dev, pasta] : pastas_pendentes_) (void)sincronizar_pasta(pasta, s_);
}

std::expected<ResultadoRestauro, ErroCofre> restaurar_selecao(
    const Repo& repo, const Pedido& pedido, Diario& diario, const OuvinteRestauro& progresso,
    const std::atomic<bool>& cancelar) {
  const Contexto& ctx = repo.ctx;
  Sistema& s = ctx.sis();
  const Instante inicio = s.agora();

  auto indice = carregar_indice(repo, std::string_view(pedido.carimbo));
  if (!indice) return std::unexpected(std::move(indice.error()));

  // The files asked for are counted here and walked again below: the index
  // hands out its entries one at a time. The whole date needs no walk.
  std::uint64_t n = pedido.itens.empty() ? indice->arquivos.size() : 0;
  if (!pedido.itens.empty())
    for (const auto& item : indice->arquivos)
      if (filtro_selecao(pedido.itens, item.first)) ++n;
  if (n == 0) return std::unexpected(ErroCofre::NadaRestaurar{});

  // A run that died part-way is repaired first (under the lock), or its
  // copies would be missed or taken for damaged ones.
  auto localizador = localizador_reparado(repo);
  if (!localizador) return std::unexpected(std::move(localizador.error()));

  // Targets that resolve into the repository would overwrite stored copies
  // the state still vouches for; text prefixes miss "..", links, relative
  // paths and second mounts, so GuardaRepo resolves and compares identities.
  GuardaRepo guarda(s, repo.caminho);
  if (pedido.para) {
    const fs::path para(*pedido.para);
    if (!para.is_absolute()) return std::unexpected(ErroCofre::PastaInexistente{});
    if (guarda.proibida(para)) return std::unexpected(ErroCofre::RestaurarDentro{});
    if (auto r = criar_pastas(para.string(), 0777, s); !r) return std::unexpected(r.error());
  }

  registrar_diario(diario, s, NivelDiario::Info, "restaurar",
                   nucleo::frase("diario-restaurando",
                                 {{"n", static_cast<double>(n)}, {"data", indice->carimbo}}));

  ResultadoRestauro r;
  {
    LoteRestauro lote(repo, pedido, *indice, *localizador, guarda, cancelar, r);
    for (const auto& [chave, entrada] : indice->arquivos) {
      if (!filtro_selecao(pedido.itens, chave)) continue;
      if (cancelar.load(std::memory_order_relaxed)) {
        r.cancelado = true;
        break;
      }
      relatar(progresso, lote.feitos(), n, chave);
      lote.iniciar(chave, entrada);
    }
    lote.concluir();
  }

  relatar(progresso, n, n, "");
  if (!r.falhas.empty()) {
    registrar_diario(diario, s, NivelDiario::Aviso, "restaurar",
                     nucleo::frase("diario-restaurados-falhas",
                                   {{"n", static_cast<double>(r.restaurados)},
                                    {"falhas", static_cast<double>(r.falhas.size())}}));
  } else {
    registrar_diario(diario, s, NivelDiario::Ok, "restaurar",
                     nucleo::frase("diario-restaurados", {{"n", static_cast<double>(r.restaurados)},
                                                          {"iguais", static_cast<double>(r.iguais)}}));
  }

  Execucao e;
  e.tipo = TipoExecucao::Restauro;
  e.destino = nucleo::utf8_substituir(repo.caminho.string());
  e.inicio = rfc3339_local(inicio, s);
  e.fim = rfc3339_local(s.agora(), s);
  e.ok = r.falhas.empty();
  e.arquivos = r.restaurados;
  e.bytes = r.bytes;
  e.copiados = r.restaurados;
  e.problemas = r.falhas.size();
  (void)anexar_historico(pedido.id, e, ctx);  // a history that cannot be written changes nothing
  return r;
}

}  // namespace cofre
