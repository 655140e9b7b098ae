/*
 * Two repositories, one plain and one encrypted, take turns. Each turn kills a backup, a restore
 * or a restore test in a child process, runs the same kind of work again unkilled, and checks what
 * it leaves. A good unkilled run stores its time and call counts in a Medida, and the next kill of
 * that kind is drawn from those figures. The source is listed just before each backup, so later
 * checks have a manifest for the date. One random generator drives the tree and the kills.
 */
#include "matar.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "formatos/indice.h"

namespace confiabilidade {

namespace {

using std::chrono::microseconds;
using std::chrono::steady_clock;

// ---- the tree

const std::array<const char*, 6> PASTAS = {"docs", "fotos/2029", "fotos/2030", "música",
                                           "projetos/a b", "projetos/c"};

}  // namespace

// The manifest keys are full paths without their leading slash, so putting it back gives paths
// that can be opened directly. The tree is walked again on each call, so the list reflects the
// changes made so far.
std::vector<fs::path> Arvore::arquivos() const {
  std::vector<fs::path> r;
  for (const auto& [k, c] : manifesto(raiz_)) r.push_back("/" + k);
  return r;
}

std::string Arvore::conteudo() {
  // Mostly small files; a few large ones give the kills a wide window.
  std::size_t n = al_.chance(0.08) ? 64 * 1024 + al_.ate(512 * 1024) : al_.ate(16 * 1024);
  // Overrides the size drawn above, large or small, so that about one file in twenty is empty.
  if (al_.chance(0.05)) n = 0;
  return al_.bytes(n);
}

// The running number in serie_ is shared with mudar, so names do not collide and each call really
// adds n files.
void Arvore::criar(std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    escrever(raiz_ / PASTAS[al_.ate(PASTAS.size())] / ("arquivo " + std::to_string(serie_++) + ".bin"),
             conteudo());
  }
}

// Makes one to four changes. The file list is taken again for each one, because a deletion or a
// folder rename in an earlier step would leave stale paths in it. Errors of renames and deletions
// go to ec and are dropped: the tree then just stays as it was.
void Arvore::mudar() {
  std::size_t passos = 1 + al_.ate(4);
  for (std::size_t i = 0; i < passos; ++i) {
    auto lista = arquivos();
    std::error_code ec;
    std::uint64_t q = al_.ate(100);
    // Below 15 files every step adds one, and a deletion needs more than 25, so the tree does not
    // run empty. With 20 files, a draw of 60 fails the deletion test and falls through to the
    // rename branch.
    if (lista.size() < 15 || q < 20) {  // added
      escrever(raiz_ / PASTAS[al_.ate(PASTAS.size())] / ("novo " + std::to_string(serie_++) + ".bin"),
               conteudo());
      continue;
    }
    const fs::path alvo = lista[al_.ate(lista.size())];
    if (q < 45) {  // changed
      escrever(alvo, conteudo());
    } else if (q < 55) {  // grown
      std::ofstream(alvo, std::ios::binary | std::ios::app) << al_.bytes(1 + al_.ate(4096));
    } else if (q < 65 && lista.size() > 25) {  // deleted
      fs::remove(alvo, ec);
    } else if (q < 80) {  // renamed, maybe into another folder
      fs::path novo = raiz_ / PASTAS[al_.ate(PASTAS.size())] / ("movido " + std::to_string(serie_++) + ".bin");
      fs::create_directories(novo.parent_path(), ec);
      fs::rename(alvo, novo, ec);
    } else if (q < 85) {  // a folder renamed
      fs::path pasta = alvo.parent_path();
      // The root itself must keep its name, as every later step builds its paths from it.
      if (pasta != raiz_) {
        fs::path nova = pasta.parent_path() / (pasta.filename().string() + " " + std::to_string(serie_++));
        fs::rename(pasta, nova, ec);
        // The old name comes back as an empty folder beside the renamed one, so both exist for the
        // next backup.
        fs::create_directories(pasta, ec);
      }
    } else {
      // Changed but carrying an old modification time, as a copy or an
      // unpacked archive does.
      escrever(alvo, conteudo());
      // UTIME_OMIT leaves the access time alone. The growing serie_ gives each such file its own
      // modification time, one second or more apart.
      struct timespec t[2] = {{0, UTIME_OMIT}, {946684800 + static_cast<time_t>(serie_++), 0}};
      ::utimensat(AT_FDCWD, alvo.c_str(), t, 0);
    }
  }
}

namespace {

// ---- kills at a chosen file operation

using cofre::teste::Chamada;
// The order is shared: one index picks the operation here, its name in NOMES_OPERACOES and its
// count in a Contagem.
const std::array<Chamada, 6> OPERACOES = {Chamada::Escrever, Chamada::Sincronizar,
                                          Chamada::SincronizarFs, Chamada::Ler,
                                          Chamada::Renomear, Chamada::Apagar};
const std::array<const char*, 6> NOMES_OPERACOES = {"write", "fsync", "syncfs",
                                                    "read", "rename", "unlink"};
constexpr int N_OPERACOES = static_cast<int>(OPERACOES.size());

// The counts are made in the child, whose memory is gone when it ends, so they reach the parent
// through a file, one per line in the order of OPERACOES.
void salvar_contagem(const Falhas& f, const fs::path& arquivo) {
  std::ofstream o(arquivo);
  for (Chamada c : OPERACOES) o << f.contagem(c) << '\n';
}

// A missing or short file leaves zeros, which matar takes as "no such call known" and answers with
// a kill at a random moment.
std::array<long, N_OPERACOES> ler_contagem(const fs::path& arquivo) {
  std::array<long, N_OPERACOES> r{};
  std::ifstream f(arquivo);
  for (auto& c : r) f >> c;
  return r;
}

using Contagem = std::array<long, N_OPERACOES>;

// What one kind of operation (backup, restore, restore test) took when it
// last ran unkilled: how long and how many calls of each kind.
struct Medida {
  // Stands in until the first good unkilled run. Restores and restore tests start with it, and
  // with zero counts, so their first kills come at random moments.
  microseconds duracao{20000};
  Contagem contagem{};
};

// The member order matters: arvore is built from c.origem, so c must come first. The tree also
// keeps a reference to the generator, which must outlive this object.
struct Estado {
  Cenario c;
  Arvore arvore;
  std::map<std::string, Manifesto> por_data;
  Medida backup, restauro, teste;
  Estado(const fs::path& raiz, const std::string& id, bool cifrado, Aleatorio& al)
      : c(raiz, id, cifrado, 1), arvore(c.origem, al) {}
};

// Draws a delay up to 1.3 times d, so kills also reach the last steps of a run slower than the
// measured one. For 20000 microseconds the limit is 26000. Some runs therefore end before their
// kill. The added 1 keeps the range from being empty when d is zero.
microseconds ate(Aleatorio& al, microseconds d) {
  return microseconds(al.ate(static_cast<std::uint64_t>(d.count()) * 13 / 10 + 1));
}

// Runs `corpo` unkilled in a child; when it ends well, `m` gets its time and
// its calls.
Saida medir(Medida& m, const fs::path& arquivo, const std::function<int(Falhas&)>& corpo) {
  auto t0 = steady_clock::now();
  Saida s = em_filho([&] {
    Falhas f;
    int r = corpo(f);
    salvar_contagem(f, arquivo);
    return r;
  });
  // A failed run keeps the earlier figures, since its time and counts may cover only part of the
  // work.
  if (s.codigo == 0) {
    m.duracao = std::chrono::duration_cast<microseconds>(steady_clock::now() - t0);
    m.contagem = ler_contagem(arquivo);
  }
  return s;
}

// Runs `corpo` in a child killed at a random moment or at a chosen call
// (among those its last unkilled run made).
Saida matar(const Medida& m, Aleatorio& al, const std::function<int(Falhas&)>& corpo,
            std::string* como) {
  int tipo = static_cast<int>(al.ate(N_OPERACOES));
  if (al.chance(0.4) || m.contagem[tipo] == 0) {
    if (como) *como = "random moment";
    return em_filho([&] {
      Falhas f;
      return corpo(f);
    }, ate(al, m.duracao));
  }
  // Calls are numbered from 1: with 12 recorded writes, n lies between 1 and 12. The tree may have
  // changed since the count, so the run may never reach call n and then ends unkilled. Callers
  // must look at `morto` before counting a point.
  long n = 1 + static_cast<long>(al.ate(static_cast<std::uint64_t>(m.contagem[tipo])));
  if (como) *como = std::string(NOMES_OPERACOES[tipo]) + " " + std::to_string(n);
  return em_filho([&] {
    Falhas f;
    f.matar_em(OPERACOES[tipo], n);
    return corpo(f);
  });
}

// One backup run of the current tree; with `matar`, killed at a random moment
// or at a chosen file operation.
Saida backup(Estado& e, Aleatorio& al, bool matar_agora, std::string* como = nullptr) {
  // One time serves as both the key and the run's clock, so they agree. The manifest is recorded
  // even for a run about to be killed, so por_data may name dates that were never stored.
  auto agora = e.c.proxima_hora();
  e.por_data[carimbo_de(agora)] = manifesto(e.c.origem);
  auto corpo = [&](Falhas& f) { return rodar_backup(e.c, agora, &f); };
  if (!matar_agora) return medir(e.backup, e.c.raiz / "contagem", corpo);
  return matar(e.backup, al, corpo, como);
}

void relatar(Placar& p, const std::string& onde, const std::vector<std::string>& falhas) {
  for (const auto& f : falhas) p.falhou(onde + ": " + f);
}

// A backup killed (and maybe its repairing run too), then a run that must
// end well and leave every date restorable.
void ponto_backup(Estado& e, Aleatorio& al, Placar& p) {
  e.arvore.mudar();
  std::string como;
  Saida s = backup(e, al, true, &como);
  if (!s.morto) {
    if (s.codigo != 0) p.falhou(e.c.plano.id + ": a backup that was not killed failed");
    return;
  }
  std::uint64_t mortes = 1;
  // Up to three more kills can follow the first. They count together: a first kill and two killed
  // repairs add 3 to the tried points, and 3 or 0 to the passed ones, depending on the final run
  // and its checks.
  while (mortes < 4 && al.chance(0.3)) {  // the repairing run killed as well
    if (al.chance(0.5)) e.arvore.mudar();
    Saida r = backup(e, al, true);
    if (!r.morto) {
      if (r.codigo != 0) p.falhou(e.c.plano.id + ": the run after a kill failed (" + como + ")");
      break;
    }
    ++mortes;
  }
  p.tentados += mortes;
  if (al.chance(0.5)) e.arvore.mudar();
  std::vector<std::string> falhas;
  if (backup(e, al, false).codigo != 0) falhas.push_back("the run after the kill did not end well");
  for (auto& f : conferir(e.c, e.por_data)) falhas.push_back(f);
  if (falhas.empty()) p.passados += mortes;
  relatar(p, e.c.plano.id + " backup killed at " + como, falhas);
}

// Picks a stored date and takes the expected files from its index, so a restore is held to what
// the index promises. Gives nothing when the repository does not open, holds no date, or the index
// does not read.
std::optional<std::pair<std::string, Manifesto>> data_ao_acaso(Estado& e, Aleatorio& al) {
  auto repo = e.c.abrir(cofre::Contexto{cofre::sistema_real()});
  if (!repo) return std::nullopt;
  auto datas = cofre::listar_indices(repo->caminho, cofre::Contexto{cofre::sistema_real()});
  if (datas.empty()) return std::nullopt;
  std::string data = datas[al.ate(datas.size())];
  auto ind = cofre::ler_indice(repo->caminho, data, cofre::Contexto{cofre::sistema_real()});
  if (!ind) return std::nullopt;
  Manifesto m;
  for (const auto& [k, v] : ind->arquivos) m[k] = {v.sha256, v.tamanho};
  return std::pair{data, m};
}

void ponto_restauro(Estado& e, Aleatorio& al, Placar& p) {
  auto escolha = data_ao_acaso(e, al);
  if (!escolha) {
    p.falhou(e.c.plano.id + ": no date to restore");
    return;
  }
  const auto& [data, esperado] = *escolha;
  const fs::path alvo = e.c.raiz / "alvo";
  // The same body serves the killed and the repeated restore, so the second one starts from
  // whatever the first left in the target.
  auto corpo = [&](Falhas& f) { return rodar_restauro(e.c, data, alvo, e.c.hora, &f); };
  std::string como;
  Saida s = matar(e.restauro, al, corpo, &como);
  if (!s.morto) {
    if (s.codigo != 0) p.falhou(e.c.plano.id + ": a restore that was not killed failed");
    return;
  }
  ++p.tentados;
  std::vector<std::string> falhas;
  if (medir(e.restauro, e.c.raiz / "contagem", corpo).codigo != 0)
    falhas.push_back("the restore after the kill did not end well");
  for (auto& f : conferir_restaurado(esperado, alvo, false)) falhas.push_back(f);
  for (auto& r : restos(alvo)) falhas.push_back("left behind: " + r);
  for (auto& r : restos(e.c.caminho_repo())) falhas.push_back("left behind: " + r);
  if (falhas.empty()) ++p.passados;
  relatar(p, e.c.plano.id + " restore of " + data + " killed at " + como, falhas);
}

// A restore test hands back no files to compare, so a point passes on the exit code of the second
// run and on a repository without leftovers.
void ponto_teste(Estado& e, Aleatorio& al, Placar& p) {
  auto corpo = [&](Falhas& f) { return rodar_teste(e.c, e.c.hora, &f); };
  std::string como;
  Saida s = matar(e.teste, al, corpo, &como);
  if (!s.morto) {
    if (s.codigo != 0) p.falhou(e.c.plano.id + ": a restore test that was not killed failed");
    return;
  }
  ++p.tentados;
  std::vector<std::string> falhas;
  if (medir(e.teste, e.c.raiz / "contagem", corpo).codigo != 0)
    falhas.push_back("the restore test after the kill did not end well");
  for (auto& r : restos(e.c.caminho_repo())) falhas.push_back("left behind: " + r);
  if (falhas.empty()) ++p.passados;
  relatar(p, e.c.plano.id + " restore test killed at " + como, falhas);
}

}  // namespace

Placar pontos_de_morte(const OpcoesMatar& opcoes) {
  Placar p;
  Aleatorio al(opcoes.semente);
  Pasta base("tavori-morte");
  std::array<std::unique_ptr<Estado>, 2> estados = {
      std::make_unique<Estado>(*base / "simples", "simples", false, al),
      std::make_unique<Estado>(*base / "cifrado", "cifrado", true, al)};
  for (auto& e : estados) {
    e->c.ativar();
    e->arvore.criar(40);
    // This unkilled backup also supplies the call counts, so kills at a chosen call are possible
    // from the first turn.
    if (backup(*e, al, false).codigo != 0) p.falhou(e->c.plano.id + ": the first backup failed");
    relatar(p, e->c.plano.id + " first backup", conferir(e->c, e->por_data));
  }
  // The limits are checked only between turns. A turn can add up to four kills, so with a maximum
  // of 100 and 99 tried the total may reach 103. Runs that escape their kill count for nothing.
  for (std::uint64_t i = 0; steady_clock::now() < opcoes.fim && (opcoes.maximo == 0 || p.tentados < opcoes.maximo); ++i) {
    Estado& e = *estados[i % 2];
    e.c.ativar();
    std::uint64_t q = al.ate(100);
    if (q < 70) ponto_backup(e, al, p);
    else if (q < 85) ponto_restauro(e, al, p);
    else ponto_teste(e, al, p);
  }
  return p;
}

}  // namespace confiabilidade
