#include "repositorio/inacabada.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cofre/arquivo.h"
#include "formatos/container.h"
#include "cofre/descritor.h"
#include "cofre/estado.h"
#include "formatos/indice.h"
#include "repositorio/trava.h"
#include "repositorio/versoes.h"
#include "plataforma/pasta.h"
#include "util/hora_arquivo.h"
#include "repositorio/registro.h"

namespace cofre {

namespace fs = std::filesystem;

namespace {

constexpr const char* MARCADOR = ".inacabada";

// Copies written within this much before the last save of the state are
// looked at too: coarse file-system clocks (FAT keeps 2 s) and small steps
// of the clock.
constexpr __int128 FOLGA_NS = static_cast<__int128>(10) * 1000000000;

ErroIo do_errno() { return ErroIo::do_sistema(errno); }

__int128 mtime(Sistema& s, const fs::path& p) {
  struct stat st;
  if (s.estado_link(p.c_str(), &st) != 0) return 0;
  return nanossegundos(st.st_mtim);
}

// A copy written at or after this instant may be one an unfinished run
// placed without its change log naming it yet: the latest of the marker,
// the state's last save and the log's last checkpoint (`registro`, a log of
// this state's base), less the slack.
__int128 desde_a_rodada(Sistema& s, const fs::path& repo,
                        const std::optional<RegistroLido>& registro) {
  return std::max({mtime(s, repo / MARCADOR), mtime(s, repo / "estado.json"),
                   registro ? registro->desde : __int128(0)}) -
         FOLGA_NS;
}

// The key of a stored copy from its path below `base`; none for files that
// are not stored copies of this repository.
std::optional<std::string> chave_de(const Repo& repo, const fs::path& base, const fs::path& p) {
  std::string nome = p.filename().string();
  if (nome.ends_with(".tbk-tmp")) return std::nullopt;
  std::string rel = p.lexically_relative(base).generic_string();
  if (repo.chave) {
    if (!rel.ends_with(".tbk")) return std::nullopt;
    rel.resize(rel.size() - 4);
  }
  return rel;
}

// A content list as it stands; missing or damaged reads as empty (every copy
// of the folder is then hashed again).
MapaConteudo ler_conteudo(Sistema& s, const fs::path& arquivo) {
  MapaConteudo r;
  auto texto = ler_arquivo_inteiro(arquivo.string(), s);
  if (!texto) return r;
  auto j = nlohmann::json::parse(*texto, nullptr, false);
  if (!j.is_object()) return r;
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.value().is_string()) r[it.key()] = it.value().get<std::string>();
  return r;
}

std::vector<std::string> carimbos_do_marcador(Sistema& s, const fs::path& arquivo) {
  std::vector<std::string> r;
  auto texto = ler_arquivo_inteiro(arquivo.string(), s);
  if (!texto) return r;
  std::string_view resto = *texto;
  while (!resto.empty()) {
    const auto fim = resto.find('\n');
    std::string linha(resto.substr(0, fim));
    resto = fim == std::string_view::npos ? std::string_view() : resto.substr(fim + 1);
    while (!linha.empty() && (linha.back() == '\r' || linha.back() == ' ')) linha.pop_back();
    if (linha.empty() || linha.find('/') != std::string::npos || linha == "." || linha == "..")
      continue;
    r.push_back(linha);
  }
  return r;
}

}  // namespace

bool marcador_existe(const fs::path& repo, const Contexto& ctx) {
  struct stat st;
  return ctx.sis().estado_link((repo / MARCADOR).c_str(), &st) == 0;
}

std::expected<void, ErroIo> escrever_marcador(const fs::path& repo, std::string_view carimbo,
                                              const Contexto& ctx) {
  Sistema& s = ctx.sis();
  const fs::path arquivo = repo / MARCADOR;
  Descritor fd(s, s.abrir(arquivo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!fd.ok()) return std::unexpected(do_errno());
  const std::string texto = std::string(carimbo) + "\n";
  if (auto w = escrever_tudo(s, fd.get(), texto.data(), texto.size()); !w) return w;
  if (s.sincronizar(fd.get()) != 0) return std::unexpected(do_errno());
  if (fd.fechar() != 0) return std::unexpected(do_errno());
  return sincronizar_pasta(repo, s);
}

void apagar_marcador(const fs::path& repo, const Contexto& ctx) {
  ctx.sis().apagar((repo / MARCADOR).c_str());
}

namespace {

// Who looks at an unfinished run, and so what may be written.
enum class Modo {
  Reparar,  // a backup run, under the lock: repairs; a log of another base is set aside
  Leitor,   // a reader that got the lock: repairs; such a log is left for the next run
  SoLer,    // another run holds the lock: the state and its log in memory, nothing written
};

// What to do with a change log of another base (never applied).
enum class Alheio { Nenhum, Apagar, PorDeLado };

// What the repair finds, before anything of it is saved.
struct Achado {
  MapaEstado estado;
  bool estado_mudou = false;
  bool registro = false;  // a run's change log was applied
  Alheio alheio = Alheio::Nenhum;
  std::string posto_de_lado;  // the name a log of another base was set aside under
  std::map<std::string, MapaConteudo> conteudos;  // the content lists it completed
};

bool carimbo_seguro(const std::string& c) {
  return !c.empty() && c.find('/') == std::string::npos && c != "." && c != "..";
}

// Temporary files of the repository's own lists that a run killed while
// writing them leaves: the state's, the indices' and the content lists'.
void remover_temporarios_de_listas(const fs::path& repo, const Contexto& ctx) {
  Sistema& s = ctx.sis();
  s.apagar((repo / "estado.json.tmp").c_str());
  if (auto nomes = listar_nomes(repo / "indices", s)) {
    for (const auto& nome : *nomes)
      if (nome.ends_with(".tmp") && carimbo_valido(nome))
        s.apagar((repo / "indices" / nome).c_str());
  }
  for (const auto& carimbo : listar_versoes(repo, ctx))
    s.apagar((repo / "versoes" / carimbo / ".conteudo.json.tmp").c_str());
}

std::expected<Achado, ErroCofre> examinar(const Repo& repo, Modo modo) {
  const fs::path marcador = repo.caminho / MARCADOR;
  Sistema& s = repo.ctx.sis();
  if (modo != Modo::SoLer) remover_temporarios_de_listas(repo.caminho, repo.ctx);
  Achado achado;
  BaseEstado base;
  auto estado = ler_estado(repo.caminho, base, repo.ctx);
  if (!estado) return std::unexpected(estado.error());
  // The checkpoints of the unfinished run, over the state it started from.
  auto registro = aplicar_registro(repo.caminho, *estado, base, s);
  if (!registro) return std::unexpected(ErroCofre(registro.error()));
  if (*registro && (*registro)->alheio) {
    // Not the state this log extends: applied, it would file copies under
    // hashes they do not have. A repair still looks at the copies below.
    const RegistroLido& lido = **registro;
    const bool sem_efeito =
        carimbo_seguro(lido.carimbo) &&
        registro_sem_efeito(
            lido, ler_conteudo(s, repo.caminho / "versoes" / lido.carimbo / ".conteudo.json"));
    // A run that died between saving its lists whole and removing its log
    // leaves one that changes nothing: no fault, only a leftover.
    if (modo == Modo::Reparar) achado.alheio = sem_efeito ? Alheio::Apagar : Alheio::PorDeLado;
    registro->reset();
  }
  if (modo == Modo::SoLer) {
    // Another run is at work: its copies are not judged while it renames
    // them; what its log names of its version folder is listed in memory.
    if (*registro && carimbo_seguro((*registro)->carimbo) && !(*registro)->versoes.empty()) {
      const fs::path pasta = repo.caminho / "versoes" / (*registro)->carimbo;
      MapaConteudo conteudo = ler_conteudo(s, pasta / ".conteudo.json");
      aplicar_versoes(**registro, conteudo);
      achado.conteudos[(*registro)->carimbo] = std::move(conteudo);
    }
    achado.estado = std::move(*estado);
    return achado;
  }
  Ferramentas ferramentas;
  const __int128 referencia = desde_a_rodada(s, repo.caminho, *registro);

  // Current copies written after the state was last saved.
  bool estado_mudou = registro->has_value();
  const fs::path atual = repo.caminho / "atual";
  // Never through a link in its place: the temporary files removed below
  // would be the user's.
  if (e_pasta_sem_link(atual, s)) {
    auto r = percorrer_arvore(atual, s, [&](const fs::path& p, const struct stat& st) {
      if (!S_ISREG(st.st_mode)) return;
      if (p.filename().string().ends_with(".tbk-tmp")) {
        s.apagar(p.c_str());
        return;
      }
      if (nanossegundos(st.st_mtim) < referencia) return;
      auto chave = chave_de(repo, atual, p);
      if (!chave) return;
      auto lido = sha256_guardado(repo, p, &ferramentas);
      if (!lido) {
        // Unreadable: forget it, so the next copy pass stores it again.
        if (estado->erase(*chave) > 0) estado_mudou = true;
        return;
      }
      auto e = estado->find(*chave);
      if (e != estado->end() && e->second.sha256 == lido->first) return;
      estado->insert_or_assign(*chave, Entrada{lido->second, 0, lido->first});
      estado_mudou = true;
    });
    if (!r) return std::unexpected(ErroCofre(r.error()));
  }

  // Copies moved into the version folders of the unfinished runs but not
  // yet listed there.
  auto carimbos = carimbos_do_marcador(s, marcador);
  if (*registro) {
    const std::string& c = (*registro)->carimbo;
    if (carimbo_seguro(c) && std::find(carimbos.begin(), carimbos.end(), c) == carimbos.end())
      carimbos.push_back(c);
  }
  for (const auto& carimbo : carimbos) {
    const fs::path pasta = repo.caminho / "versoes" / carimbo;
    if (!e_pasta(pasta, s)) continue;
    MapaConteudo conteudo = ler_conteudo(s, pasta / ".conteudo.json");
    bool mudou = false;
    if (*registro && (*registro)->carimbo == carimbo && !(*registro)->versoes.empty()) {
      aplicar_versoes(**registro, conteudo);
      mudou = true;
    }
    auto r = percorrer_arvore(pasta, s, [&](const fs::path& p, const struct stat& st) {
      if (p.parent_path() == pasta && p.filename().string().starts_with(".conteudo.json"))
        return;
      if (!S_ISREG(st.st_mode)) return;
      auto chave = chave_de(repo, pasta, p);
      if (!chave || conteudo.contains(*chave)) return;
      auto lido = sha256_guardado(repo, p, &ferramentas);
      if (!lido) return;  // unreadable: nothing to list it under
      conteudo[*chave] = lido->first;
      mudou = true;
    });
    if (!r) return std::unexpected(ErroCofre(r.error()));
    if (mudou) achado.conteudos[carimbo] = std::move(conteudo);
  }

  achado.estado = std::move(*estado);
  achado.estado_mudou = estado_mudou;
  achado.registro = registro->has_value();
  return achado;
}

std::expected<void, ErroCofre> gravar(const Repo& repo, Achado& achado) {
  for (const auto& [carimbo, conteudo] : achado.conteudos) {
    if (auto g = salvar_conteudo_versao(repo.caminho, carimbo, conteudo, repo.ctx); !g)
      return std::unexpected(ErroCofre(g.error()));
  }
  if (achado.estado_mudou) {
    if (auto g = salvar_estado(repo.caminho, achado.estado, repo.ctx); !g)
      return std::unexpected(ErroCofre(g.error()));
  }
  // What the log held is now in the state and the content lists.
  if (achado.registro || achado.alheio == Alheio::Apagar)
    remover_registro(repo.caminho, repo.ctx.sis());
  if (achado.alheio == Alheio::PorDeLado) {
    auto nome = por_registro_de_lado(repo.caminho, repo.ctx.sis());
    if (!nome) return std::unexpected(ErroCofre(nome.error()));
    achado.posto_de_lado = std::move(*nome);
  }
  return {};
}

}  // namespace

namespace {

// A run died part-way: its marker, or its change log, is still there.
bool inacabada(const Repo& repo) {
  return marcador_existe(repo.caminho, repo.ctx) || registro_existe(repo.caminho, repo.ctx.sis());
}

}  // namespace

std::expected<bool, ErroCofre> reconciliar(const Repo& repo, std::string* posto_de_lado) {
  if (!inacabada(repo)) return false;
  auto achado = examinar(repo, Modo::Reparar);
  if (!achado) return std::unexpected(achado.error());
  if (auto g = gravar(repo, *achado); !g) return std::unexpected(g.error());
  if (posto_de_lado) *posto_de_lado = std::move(achado->posto_de_lado);
  return true;
}

bool atual_danificada(const Repo& repo, std::string_view chave, std::string_view sha256) {
  Sistema& s = repo.ctx.sis();
  // Looked at first: a run that ends meanwhile saves its state before it
  // removes its marker and log, so the state read below then has its change.
  const bool rodada = inacabada(repo);
  struct stat st;
  if (s.estado_link(caminho_atual(repo, chave).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return false;  // moved away meanwhile
  BaseEstado base;
  auto estado = ler_estado(repo.caminho, base, repo.ctx);
  if (!estado) return false;
  auto registro = aplicar_registro(repo.caminho, *estado, base, s);
  if (!registro) return false;
  if (rodada) {
    // As the repair sees it: a copy written from then on may be one the
    // run placed and its log does not name yet.
    if (*registro && (*registro)->alheio) registro->reset();
    if (nanossegundos(st.st_mtim) >= desde_a_rodada(s, repo.caminho, *registro)) return false;
  }
  auto it = estado->find(chave);
  return it != estado->end() && it->second.sha256 == sha256;
}

std::expected<Localizador, ErroCofre> localizador_reparado(const Repo& repo) {
  std::optional<Achado> achado;
  bool outra_rodada = false;
  if (inacabada(repo)) {
    // A run in progress writes the marker too: while it holds the lock its
    // copies are not judged and nothing is written; its log is read.
    auto trava = travar_repo(repo.caminho, repo.ctx);
    outra_rodada =
        !trava && std::holds_alternative<ErroCofre::EmAndamento>(trava.error().valor);
    auto a = examinar(repo, outra_rodada ? Modo::SoLer : Modo::Leitor);
    if (!a) return std::unexpected(a.error());
    // Saved when it can be; a destination still full (or read-only) keeps
    // the repair for the next run, and this reader uses it as found.
    if (trava) (void)gravar(repo, *a);
    achado = std::move(*a);
  }
  MapaEstado estado;
  if (achado) {
    estado = std::move(achado->estado);
  } else {
    auto lido = ler_estado(repo.caminho, repo.ctx);
    if (!lido) return std::unexpected(lido.error());
    estado = std::move(*lido);
  }
  Localizador loc{listar_versoes(repo.caminho, repo.ctx), repo, std::move(estado), {}};
  if (achado)
    for (auto& [carimbo, conteudo] : achado->conteudos) {
      // The running run's folder: its log names its copies a group late.
      if (outra_rodada) loc.incompletas.insert(carimbo);
      loc.cache[carimbo] = std::move(conteudo);
    }
  return loc;
}

}  // namespace cofre
