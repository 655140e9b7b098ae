#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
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

// The first free "stem (restored).ext", "stem (restored 2).ext", ... beside
// the target. A name taken by anything, a dangling link included, is skipped.
fs::path nome_livre(Sistema& s, const fs::path& alvo) {
  const std::string nome = alvo.filename().string();
  const std::size_t ponto = nome.rfind('.');
  const bool tem_extensao = ponto != std::string::npos && ponto != 0;
  const std::string tronco = tem_extensao ? nome.substr(0, ponto) : nome;
  const std::string extensao = tem_extensao ? nome.substr(ponto) : "";
  const std::string sufixo = nucleo::frase("restaurado-sufixo");
  for (std::uint64_t j = 1;; ++j) {
    std::string candidato = tronco + " (" + sufixo;
    if (j > 1) candidato += " " + std::to_string(j);
    candidato += ")" + extensao;
    fs::path caminho = alvo.parent_path() / candidato;
    struct stat st;
    if (s.estado_link(caminho.c_str(), &st) != 0) return caminho;
  }
}

// Whether folders lie in the repository. A folder is resolved first (links
// and ".." followed), then compared by path and also by identity: the
// repository folder's device and inode among the resolved folder's existing
// ancestors catch a second path to it that no link explains (a bind mount,
// a disk that ignores letter case). Answers are remembered per folder.
class GuardaRepo {
 public:
  GuardaRepo(Sistema& s, const fs::path& repo)
      : s_(s),
        repo_real_(resolver_existente(repo, s)),
        montagens_(plataforma::ler_montagens(s)),
        repo_lugar_(plataforma::lugar_no_disco(repo_real_, montagens_)) {
    struct stat st;
    if (s_.estado(repo_real_.c_str(), &st) == 0) id_ = std::pair(st.st_dev, st.st_ino);
  }

  bool proibida(const fs::path& pasta) {
    auto it = pastas_.find(pasta);
    if (it == pastas_.end()) {
      const fs::path real = resolver_existente(pasta, s_);
      it = pastas_.emplace(pasta, dentro_de(real, repo_real_) || abaixo_do_repo(real) ||
                                      montagem_do_repo(real))
               .first;
    }
    return it->second;
  }

 private:
  // A bind mount of a folder inside the repository (atual, say) shows none
  // of the repository's own folders on the way; the mount table tells where
  // on its disk the path really lies.
  bool montagem_do_repo(const fs::path& real) const {
    if (!repo_lugar_) return false;
    const auto lugar = plataforma::lugar_no_disco(real, montagens_);
    return lugar && lugar->dispositivo == repo_lugar_->dispositivo &&
           dentro_de(lugar->caminho, repo_lugar_->caminho);
  }

  // `real` or one of its ancestors is the repository folder itself.
  bool abaixo_do_repo(const fs::path& real) {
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

  Sistema& s_;
  fs::path repo_real_;
  std::vector<plataforma::Montagem> montagens_;
  std::optional<plataforma::LugarNoDisco> repo_lugar_;
  std::optional<std::pair<dev_t, ino_t>> id_;
  std::map<fs::path, bool> pastas_;
  std::map<fs::path, bool> ancestrais_;
};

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
  Localizador& loc = *localizador;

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
  // Files go in groups. The content of a group's files is written and
  // checked by several threads at once; then, while the next group is
  // written, one flush of each file system holding them forces the group to
  // disk and only then are they renamed into place. Those renames reach the
  // disk with the next group's flush, or with a flush of their folders at
  // the end. Everything recorded or reported stays on this thread, in key
  // order.
  struct Item {
    std::string chave;
    Sha256 sha256;  // the date's hash, to look for its copy again
    std::uint64_t tamanho = 0;
    std::optional<std::string> falha;  // found before anything was written
    bool igual = false;
    std::unique_ptr<RestauroPendente> arquivo;
    std::optional<ErroIo> erro;  // of the write or the rename, set on its thread
    bool parado = false;         // the stop came before its write started
    bool escrito() const { return arquivo && !erro && !parado; }
  };
  using Grupo = std::vector<std::unique_ptr<Item>>;
  Grupo lote;    // the open group, being written
  Grupo em_voo;  // the group before, being flushed and renamed
  // Names the two groups write, lower-cased: a disk that ignores letter
  // case (FAT, exFAT) takes Foto.JPG and foto.jpg for one file, so the
  // second must wait until the first is there, and then goes beside it.
  std::set<std::string> nomes_do_lote, nomes_em_voo;
  std::uint64_t bytes_lote = 0;
  std::uint64_t feitos = 0;
  // Folders whose new entries are not known to be on the disk yet.
  std::set<std::pair<dev_t, fs::path>> pastas_pendentes;
  fs::path ultima_pasta;  // the folder made or found last (keys arrive sorted)
  std::vector<Ferramentas> ferramentas;  // one per writing thread
  std::optional<Ferramentas> proprias;   // this thread's, for files tried again alone
  std::unique_ptr<Equipe> equipe;        // writes
  std::unique_ptr<Equipe> colocacao;     // renames
  std::unique_ptr<Equipe> voo;           // one at a time: the flush, then the renames

  // On `voo`: the group's file systems flushed, then each file renamed into
  // place on the threads of `colocacao`.
  auto colocar_grupo = [&] {
    std::map<dev_t, int> sistemas;  // one open file of each file system
    for (const auto& it : em_voo)
      if (it->escrito()) sistemas.try_emplace(it->arquivo->dispositivo(), it->arquivo->fd());
    std::set<dev_t> sem_flush;  // the shared flush failed: each file alone
    for (const auto& [dev, fd] : sistemas) {
      if (s.sincronizar_sistema(fd) != 0) {
        sem_flush.insert(dev);
        continue;
      }
      // The flush took the renames of the groups before along.
      std::erase_if(pastas_pendentes, [dev](const auto& p) { return p.first == dev; });
    }
    for (auto& it : em_voo) {
      if (!it->escrito()) continue;
      Item* p = it.get();
      const bool no_disco = !sem_flush.contains(p->arquivo->dispositivo());
      colocacao->enviar([p, no_disco](unsigned) {
        if (auto w = p->arquivo->colocar(no_disco, false); !w) {
          p->erro = w.error();
          p->arquivo->descartar();
        }
      });
    }
    colocacao->esperar();
  };

  // A file written, flushed and renamed on its own, on this thread.
  auto sozinho = [&](Item& it) {
    if (!proprias) proprias.emplace();
    auto w = it.arquivo->escrever(false, *proprias);
    if (w) w = it.arquivo->colocar(false, false);
    if (w) {
      it.erro.reset();
    } else {
      it.erro = w.error();
      it.arquivo->descartar();
    }
  };
  // The group in flight lands: its renames done, files that failed for a
  // missing copy or a full disk tried again, everything recorded in key
  // order.
  auto pousar = [&] {
    if (voo) voo->esperar();
    // A current copy named without looking that was not there: the date's
    // copy is looked for again, in the version folders too.
    for (auto& it : em_voo) {
      if (!it->erro || !it->arquivo || !it->arquivo->guardado_ausente()) continue;
      auto outro = localizar_guardado(loc, it->chave, it->sha256.texto(), indice->carimbo);
      if (!outro) {
        it->erro.reset();
        it->falha = nucleo::frase("prob-versao-fora");
        continue;
      }
      it->arquivo->usar_guardado(std::move(*outro));
      sozinho(*it);
    }
    // Files of the group that met a full disk together may each have failed
    // for the room the others took: each is tried once more, alone (nothing
    // else is being written), so those that fit are still restored.
    std::size_t sem_espaco = 0;
    for (const auto& it : em_voo) sem_espaco += it->erro && it->arquivo && disco_cheio(*it->erro);
    if (sem_espaco > 1) {
      for (auto& it : em_voo)
        if (it->erro && it->arquivo && disco_cheio(*it->erro)) sozinho(*it);
    }
    for (auto& it : em_voo) {
      if (it->parado) {
        r.cancelado = true;
        continue;
      }
      if (it->igual) {
        ++r.iguais;
        continue;
      }
      if (!it->falha && it->erro) it->falha = it->erro->texto();
      if (it->falha) {
        r.falhas.emplace_back(it->chave, std::move(*it->falha));
        continue;
      }
      const fs::path& escrito = it->arquivo->destino();
      pastas_pendentes.emplace(it->arquivo->dispositivo(), escrito.parent_path());
      ++r.restaurados;
      r.bytes += it->tamanho;
      const fs::path alvo = pedido.para ? juntar_relativo(fs::path(*pedido.para), it->chave)
                                        : juntar_relativo(fs::path("/"), it->chave);
      if (escrito != alvo) r.renomeados.push_back(nucleo::utf8_substituir(escrito.string()));
    }
    feitos += em_voo.size();
    em_voo.clear();
    nomes_em_voo.clear();
  };

  // The open group is complete: once its files are written and the group
  // before has landed, it takes off.
  auto fechar_grupo = [&] {
    if (equipe) equipe->esperar();
    pousar();
    em_voo = std::move(lote);
    lote.clear();
    nomes_em_voo = std::move(nomes_do_lote);
    nomes_do_lote.clear();
    bytes_lote = 0;
    if (std::ranges::none_of(em_voo, [](const auto& it) { return it->escrito(); })) return;
    if (!voo) {
      voo = std::make_unique<Equipe>(s, 1);
      colocacao = std::make_unique<Equipe>(s, THREADS_COPIA);
    }
    voo->enviar([&colocar_grupo](unsigned) { colocar_grupo(); });
  };
  // Every file handed out is placed and recorded.
  auto concluir = [&] {
    fechar_grupo();
    pousar();
  };
  auto nome_sem_caixa = [](const fs::path& nome) { return minusculas(nome.native()); };
  auto do_lote = [&](const fs::path& nome) {
    const std::string chave = nome_sem_caixa(nome);
    return nomes_do_lote.contains(chave) || nomes_em_voo.contains(chave);
  };
  // Folders already cleared of the temporary files a killed restore left.
  std::set<fs::path> pastas_limpas;

  for (const auto& [chave, entrada] : indice->arquivos) {
    if (!filtro_selecao(pedido.itens, chave)) continue;
    if (cancelar.load(std::memory_order_relaxed)) {
      r.cancelado = true;
      break;
    }
    relatar(progresso, feitos, n, chave);

    const fs::path alvo = pedido.para ? juntar_relativo(fs::path(*pedido.para), chave)
                                      : juntar_relativo(fs::path("/"), chave);
    // A name the groups write is looked at once that file is there.
    if (do_lote(alvo)) concluir();
    auto item = std::make_unique<Item>();
    item->chave = chave;
    item->sha256 = entrada.sha256;
    item->tamanho = entrada.tamanho;
    auto falhar = [&](std::string texto) {
      item->falha = std::move(texto);
      lote.push_back(std::move(item));
    };

    if (guarda.proibida(alvo.parent_path())) {
      falhar(mostrar_erro(ErroCofre::RestaurarDentro{}));
      continue;
    }
    if (pastas_limpas.insert(alvo.parent_path()).second)
      remover_temporarios_mortos(s, alvo.parent_path());
    // The current copy is opened by the threads that write: a lookup here
    // would wait on the disk for each file in turn.
    auto guardado =
        localizar_guardado(loc, chave, entrada.sha256.texto(), indice->carimbo, false);
    if (!guardado) {
      falhar(nucleo::frase("prob-versao-fora"));
      continue;
    }

    fs::path escrito = alvo;
    bool substituir = false;  // only a differing file the user asked to replace
    std::optional<mode_t> modo;  // of the user's plain file at the target
    struct stat st;
    bool recusado = false;
    for (int vez = 0; vez < 2; ++vez) {
      escrito = alvo;
      substituir = false;
      modo.reset();
      const bool existe = s.estado_link(alvo.c_str(), &st) == 0;
      if (existe && S_ISLNK(st.st_mode)) {
        // A link differs from any file: the restored file goes beside it, or
        // with replace the rename puts it in the link's place. What the link
        // points to is never written, and one into the repository is refused.
        if (guarda.proibida(alvo)) {
          falhar(mostrar_erro(ErroCofre::RestaurarDentro{}));
          recusado = true;
          break;
        }
        if (pedido.substituir) substituir = true;
        else escrito = nome_livre(s, alvo);
      } else if (existe) {
        auto atual = sha256_alvo(s, alvo, st);
        if (!atual) {
          falhar(atual.error().texto());
          recusado = true;
          break;
        }
        if (*atual == entrada.sha256) {
          item->igual = true;
          lote.push_back(std::move(item));
          recusado = true;
          break;
        }
        modo = st.st_mode;
        if (pedido.substituir) substituir = true;
        else escrito = nome_livre(s, alvo);
      }
      // A free name another file of the group takes: once that one is
      // there, the name is chosen again.
      if (vez == 0 && do_lote(escrito)) {
        concluir();
        continue;
      }
      break;
    }
    if (recusado) continue;

    // Each folder is made once, here, in key order: neighbours share it.
    if (escrito.parent_path() != ultima_pasta) {
      if (auto c = criar_pastas(escrito.parent_path().string(), 0777, s); !c) {
        falhar(c.error().texto());
        continue;
      }
      ultima_pasta = escrito.parent_path();
    }

    nomes_do_lote.insert(nome_sem_caixa(escrito));
    item->arquivo =
        std::make_unique<RestauroPendente>(repo, *guardado, entrada, escrito, alvo, substituir);
    item->arquivo->usar_modo(modo);
    if (!equipe) {
      equipe = std::make_unique<Equipe>(s, THREADS_COPIA);
      ferramentas.resize(equipe->tamanho());
    }
    Item* alvo_item = item.get();
    equipe->enviar([alvo_item, &cancelar, &ferramentas](unsigned vaga) {
      // The stop is also seen here: a file not yet started is left alone.
      if (cancelar.load(std::memory_order_relaxed)) {
        alvo_item->parado = true;
        return;
      }
      if (auto w = alvo_item->arquivo->escrever(false, ferramentas[vaga]); !w) {
        alvo_item->erro = w.error();
        alvo_item->arquivo->descartar();  // its room may let the others fit
      }
    });
    bytes_lote += entrada.tamanho;
    lote.push_back(std::move(item));
    if (lote.size() >= ARQUIVOS_RESTAURO || bytes_lote >= BYTES_LOTE) fechar_grupo();
  }
  concluir();
  for (const auto& [dev, pasta] : pastas_pendentes) (void)sincronizar_pasta(pasta, s);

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
