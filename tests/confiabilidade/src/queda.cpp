/*
 * Backups of a plain and an encrypted repository are cut in turn just before a chosen call, in a
 * child that watches the destination. The repository is first read exactly as the cut left it,
 * then an uncut backup runs, and then all dates and lists are checked against real content. That
 * order matters, because the uncut run may replace damaged files and hide them. Each uncut run
 * also records its call counts, from which the next cut is drawn.
 */
#include "queda.h"

#include <array>
#include <fstream>

#include "cofre/arquivo.h"
#include "formatos/container.h"
#include "cofre/estado.h"
#include "formatos/indice.h"
#include "cofre/json.h"
#include "repositorio/versoes.h"

namespace confiabilidade {

namespace {

using cofre::teste::Chamada;

// The calls a cut comes just before.
const std::array<Chamada, 6> MOMENTOS = {Chamada::Escrever, Chamada::Sincronizar,
                                         Chamada::SincronizarFs, Chamada::Renomear,
                                         Chamada::Apagar, Chamada::Abrir};
// Same order as MOMENTOS, since one index is used for both and for Linha::contagem.
const std::array<const char*, 6> NOMES = {"write", "fsync", "syncfs", "rename", "unlink", "open"};

// What one repository carries from point to point. c must stay ahead of arvore, which is built
// from c.origem.
struct Linha {
  Cenario c;
  Arvore arvore;
  std::map<std::string, Manifesto> por_data;
  std::array<long, MOMENTOS.size()> contagem{};
  Linha(const fs::path& raiz, const std::string& id, bool cifrado, Aleatorio& al)
      : c(raiz, id, cifrado, 1), arvore(c.origem, al) {}
};

// A run that is not cut; records the calls it made.
bool backup_inteiro(Linha& l) {
  // The child cannot hand its counts back in memory, so it writes them to this file, in the order
  // of MOMENTOS, and the parent reads them once it has ended.
  const fs::path contagem = l.c.raiz / "contagem";
  auto agora = l.c.proxima_hora();
  l.por_data[carimbo_de(agora)] = manifesto(l.c.origem);
  Saida s = em_filho([&] {
    Falhas f;
    const int r = rodar_backup(l.c, agora, &f);
    std::ofstream o(contagem);
    for (Chamada m : MOMENTOS) o << f.contagem(m) << '\n';
    return r;
  });
  std::ifstream i(contagem);
  for (auto& n : l.contagem) i >> n;
  return s.codigo == 0;
}

// What must hold the moment the power comes back, before any repair: the
// state, every listed index and every content list still read.
std::vector<std::string> legiveis(const Cenario& c) {
  // Failures are gathered rather than stopping at the first, so one cut shows all that it broke.
  // Only a repository that does not open ends the check at once.
  std::vector<std::string> f;
  auto repo = c.abrir(cofre::Contexto{cofre::sistema_real()});
  if (!repo) return {"cannot open the repository: " + repo.error()};
  if (auto e = cofre::ler_estado(repo->caminho, cofre::Contexto{cofre::sistema_real()}); !e) f.push_back("the state does not read: " + cofre::mostrar_erro(e.error()));
  for (const auto& data : cofre::listar_indices(repo->caminho, cofre::Contexto{cofre::sistema_real()}))
    if (auto i = cofre::ler_indice(repo->caminho, data, cofre::Contexto{cofre::sistema_real()}); !i)
      f.push_back("index " + data + " does not read: " + cofre::mostrar_erro(i.error()));
  for (const auto& v : cofre::listar_versoes(repo->caminho, cofre::Contexto{cofre::sistema_real()})) {
    const fs::path lista = repo->caminho / "versoes" / v / ".conteudo.json";
    std::error_code ec;
    // A version without a content list is accepted; only a list that exists must read.
    if (!fs::exists(lista, ec)) continue;
    // The hashes are read and thrown away: this pass tests that the file parses, and
    // listas_conferem compares the values.
    auto r = cofre::ler_arquivo_json(lista.string(), [](cofre::json::Leitor& l) {
      return l.ler_mapa([](std::string, cofre::json::Leitor& l) -> cofre::json::Resultado<void> {
        std::string sha;
        return l.ler_texto(sha);
      });
    }, cofre::sistema_real());
    if (!r) f.push_back("the content list of " + v + " does not read: " + r.error().texto());
  }
  return f;
}

// The state and the content lists name only copies that are there with
// the content they give.
std::vector<std::string> listas_conferem(const Cenario& c) {
  std::vector<std::string> f;
  auto repo = c.abrir(cofre::Contexto{cofre::sistema_real()});
  if (!repo) return {"cannot open the repository: " + repo.error()};
  auto estado = cofre::ler_estado(repo->caminho, cofre::Contexto{cofre::sistema_real()});
  if (!estado) return {"the state does not read"};
  for (const auto& [k, e] : *estado) {
    // Reads the stored copy itself and compares both its hash and its size with the state, so a
    // copy with the right name but cut short is noticed.
    auto h = cofre::sha256_guardado(*repo, cofre::caminho_atual(*repo, k));
    if (!h) f.push_back("the state names a copy that is not there: " + k);
    else if (h->first != e.sha256 || h->second != e.tamanho) f.push_back("the state names other content: " + k);
  }
  for (const auto& v : cofre::listar_versoes(repo->caminho, cofre::Contexto{cofre::sistema_real()})) {
    const fs::path lista = repo->caminho / "versoes" / v / ".conteudo.json";
    std::error_code ec;
    if (!fs::exists(lista, ec)) continue;
    std::map<std::string, std::string> conteudo;
    auto r = cofre::ler_arquivo_json(lista.string(), [&](cofre::json::Leitor& l) {
      return l.ler_mapa([&](std::string k, cofre::json::Leitor& l) -> cofre::json::Resultado<void> {
        // Reads straight into the map entry for k. If the list fails part way, the entries
        // gathered so far are not checked.
        return l.ler_texto(conteudo[k]);
      });
    }, cofre::sistema_real());
    if (!r) {
      f.push_back("the content list of " + v + " does not read");
      continue;
    }
    for (const auto& [k, sha] : conteudo) {
      // A content list holds only hashes, so there is no size to compare here.
      auto h = cofre::sha256_guardado(*repo, cofre::caminho_versao(*repo, v, k));
      if (!h) f.push_back("the content list of " + v + " names a copy that is not there: " + k);
      else if (h->first != sha) f.push_back("the content list of " + v + " names other content: " + k);
    }
  }
  return f;
}

// One backup cut at a chosen call; the power comes back, the state and lists
// must read; the next run must end well and leave everything restorable.
void ponto(Linha& l, Aleatorio& al, Placar& p) {
  l.arvore.mudar();
  const std::size_t tipo = al.ate(MOMENTOS.size());
  // The last whole run made no call of this kind, so there is nowhere to cut. No point is counted,
  // but the tree stays changed for the next turn.
  if (l.contagem[tipo] == 0) return;
  // From 1 to the recorded count: with 5 renames recorded, the cut comes before rename 1 to 5. A
  // run that makes fewer calls than that ends uncut and is not counted as tried.
  const long n = 1 + static_cast<long>(al.ate(static_cast<std::uint64_t>(l.contagem[tipo])));
  const std::size_t manter = al.ate(1000);
  const std::string como = std::string(NOMES[tipo]) + " " + std::to_string(n);
  auto agora = l.c.proxima_hora();
  l.por_data[carimbo_de(agora)] = manifesto(l.c.origem);
  const fs::path guarda = l.c.raiz / "guarda";
  fs::create_directories(guarda);
  Saida s = em_filho([&] {
    Falhas f;
    // The watch and the cut are both set before the backup starts, so that its first write to the
    // destination is already followed.
    f.vigiar_queda(l.c.destino.string(), guarda.string());
    f.queda_em(MOMENTOS[tipo], n, manter);
    return rodar_backup(l.c, agora, &f);
  });
  std::error_code ec;
  fs::remove_all(guarda, ec);
  if (!s.morto) {
    if (s.codigo != 0) p.falhou(l.c.plano.id + ": a backup that was not cut failed (" + como + ")");
    return;
  }
  ++p.tentados;
  // Must come before backup_inteiro, while the repository is still as the cut left it. The tree is
  // not changed in between, so the repairing run sees the same source as the one that was cut.
  std::vector<std::string> falhas = legiveis(l.c);
  if (!backup_inteiro(l)) falhas.push_back("the run after the power cut did not end well");
  for (auto& e : conferir(l.c, l.por_data)) falhas.push_back(e);
  for (auto& e : listas_conferem(l.c)) falhas.push_back(e);
  if (falhas.empty()) ++p.passados;
  for (const auto& e : falhas) p.falhou(l.c.plano.id + " power cut before " + como + ": " + e);
}

}  // namespace

Placar quedas_de_energia(const OpcoesMatar& opcoes) {
  Placar p;
  Aleatorio al(opcoes.semente);
  Pasta base("tavori-queda");
  std::array<std::unique_ptr<Linha>, 2> linhas = {
      std::make_unique<Linha>(*base / "simples", "simples", false, al),
      std::make_unique<Linha>(*base / "cifrado", "cifrado", true, al)};
  for (auto& l : linhas) {
    l->c.ativar();
    l->arvore.criar(30);
    if (!backup_inteiro(*l)) p.falhou(l->c.plano.id + ": the first backup failed");
  }
  // Turns that end without a cut do not raise the tried count, so the loop goes on until enough
  // real cuts were made or the time is up. A maximum of 0 leaves only the time.
  for (std::uint64_t i = 0;
       std::chrono::steady_clock::now() < opcoes.fim && (opcoes.maximo == 0 || p.tentados < opcoes.maximo);
       ++i) {
    Linha& l = *linhas[i % 2];
    l.c.ativar();
    ponto(l, al, p);
  }
  return p;
}

}  // namespace confiabilidade
