#include "repositorio/prazo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cofre/estado.h"
#include "formatos/indice.h"
#include "formatos/percurso_indice.h"
#include "repositorio/versoes.h"
#include "plataforma/pasta.h"

namespace cofre {

namespace ch = std::chrono;

namespace {

constexpr long long QUARENTA_E_OITO_HORAS = 172800;
constexpr long long TRINTA_DIAS = 2592000;

// Whole seconds since the epoch.
long long segundos(Instante instante) {
  return ch::floor<ch::seconds>(instante).time_since_epoch().count();
}

// The calendar date of an instant's local time.
ch::year_month_day data_local(Instante instante, Sistema& sistema) {
  return ch::year_month_day{ch::floor<ch::days>(segundos_locais(instante, sistema))};
}

// "%G-%V" of the stamp's calendar date.
std::string semana_iso(const ch::year_month_day& data) {
  const ch::sys_days dia{data};
  const unsigned desde_segunda = ch::weekday{dia}.iso_encoding() - 1;  // Monday 0
  const ch::sys_days quinta = dia - ch::days{desde_segunda} + ch::days{3};
  const ch::year ano = ch::year_month_day{quinta}.year();
  const auto semana = (quinta - ch::sys_days{ano / ch::January / 1}).count() / 7 + 1;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d", int(ano), int(semana));
  return buf;
}

// Which of the version folders `velhas` (past the cutoff) a kept index still
// needs: those holding a copy (key and hash) that some kept index lists and
// that neither the state (atual) nor a folder that stays holds. While the
// clock only went forward no kept index needs such a folder; once it went
// back, a later run may have a stamp older than the dates it replaced
// copies of. The kept indices are read only when an old folder holds a copy
// found nowhere else; an index that cannot be read keeps them all.
std::set<std::string> pastas_necessarias(const std::filesystem::path& repo,
                                         const std::vector<std::string>& velhas,
                                         const std::vector<std::string>& todas,
                                         const std::set<std::string_view>& mantidos,
                                         const MapaEstado* estado, const Contexto& ctx) {
  Sistema& sis = ctx.sis();
  // key -> (hash, folder) of the copies only the old folders hold.
  std::map<std::string, std::vector<std::pair<std::string, const std::string*>>, std::less<>>
      procurados;
  for (const auto& nome : velhas)
    for (auto& [chave, sha] : ler_conteudo_versao(repo, nome, sis))
      procurados[chave].emplace_back(std::move(sha), &nome);
  if (procurados.empty()) return {};

  std::optional<MapaEstado> lido;
  if (!estado) {
    auto r = ler_estado(repo, ctx);
    if (!r) return {velhas.begin(), velhas.end()};
    estado = &lido.emplace(std::move(*r));
  }
  for (auto it = procurados.begin(); it != procurados.end();) {
    const auto e = estado->find(it->first);
    if (e != estado->end())
      std::erase_if(it->second, [&](const auto& p) { return e->second.sha256 == p.first; });
    it = it->second.empty() ? procurados.erase(it) : std::next(it);
  }
  const std::set<std::string_view> sao_velhas(velhas.begin(), velhas.end());
  for (const auto& nome : todas) {
    if (procurados.empty()) return {};
    if (sao_velhas.contains(nome)) continue;
    for (const auto& [chave, sha] : ler_conteudo_versao(repo, nome, sis)) {
      auto it = procurados.find(chave);
      if (it == procurados.end()) continue;
      std::erase_if(it->second, [&](const auto& p) { return p.first == sha; });
      if (it->second.empty()) procurados.erase(it);
    }
  }
  if (procurados.empty()) return {};

  std::set<std::string> necessarias;
  for (const auto data : mantidos) {
    auto r = percorrer_indice(
        repo, data,
        [&](std::string_view chave, const Entrada& e) {
          auto it = procurados.find(chave);
          if (it == procurados.end()) return;
          for (const auto& [sha, pasta] : it->second)
            if (e.sha256 == sha) necessarias.insert(*pasta);
        },
        [] {}, ctx);
    if (!r) return {velhas.begin(), velhas.end()};
  }
  return necessarias;
}

}  // namespace

std::expected<ResultadoPrazo, ErroIo> aplicar_prazo(const std::filesystem::path& repo,
                                                    Instante inicio, std::uint32_t dias,
                                                    const Contexto& ctx,
                                                    const MapaEstado* estado,
                                                    std::optional<Instante> fim_anterior) {
  Sistema& sis = ctx.sis();
  // Whole seconds of the instant retention counts back from and its
  // fraction; a stamp (whole seconds) is older than a limit when s < limit,
  // with the fraction breaking the tie at equality.
  long long agora = segundos(inicio);
  bool com_fracao = inicio - ch::floor<ch::seconds>(inicio) > Instante::duration::zero();
  const long long periodo = static_cast<long long>(dias) * 86400;
  auto antes_de = [&](long long s, long long limite) {
    return s < limite || (s == limite && com_fracao);
  };

  const std::vector<std::string> indices = listar_indices(repo, ctx);
  std::vector<std::optional<Instante>> instantes;
  instantes.reserve(indices.size());
  for (const auto& nome : indices) instantes.push_back(ler_carimbo(nome, ctx));

  // One run under a clock far ahead must not age away the dates real runs
  // made. When even the newest date before this run is past the cutoff,
  // count from that date instead: nothing goes that the run of that date
  // would have kept, and a real long pause only delays the clean-up to the
  // next run. Stamps of this run's second are the run itself; later ones
  // were written under a clock ahead and are never the reference. Nor is a
  // stamp after the end of the latest run before this one: a clock ahead of
  // that run's wrote it earlier, and taking it would let a second far run
  // count from the first and age away every date made between them.
  const long long teto =
      fim_anterior ? segundos(*fim_anterior) : std::numeric_limits<long long>::max();
  // Should the ceiling leave none (a zone further west since, or a clock set
  // back for the last run, makes every date read as after its end), the
  // newest date before this run stays the reference, as without the history:
  // else the run would count from itself and age away every date there is.
  std::optional<long long> anterior, sem_teto;
  for (const auto& instante : instantes) {
    if (!instante) continue;
    const long long s = segundos(*instante);
    if (s >= agora) continue;
    if (!sem_teto || s > *sem_teto) sem_teto = s;
    if (s <= teto && (!anterior || s > *anterior)) anterior = s;
  }
  if (!anterior) anterior = sem_teto;
  if (anterior && antes_de(*anterior, agora - periodo)) {
    agora = *anterior;
    com_fracao = false;
  }
  const long long corte = agora - periodo;

  // Older than the cutoff: strictly before the reference - dias days.
  auto antes_do_corte = [&](long long s) { return antes_de(s, corte); };
  // Age (reference - s, with the fraction) at most `limite` seconds.
  auto idade_ate = [&](long long s, long long limite) {
    const long long idade = agora - s;
    return idade < limite || (idade == limite && !com_fracao);
  };

  ResultadoPrazo resultado;

  std::set<std::string_view> manter;
  std::set<ch::year_month_day> datas;
  std::set<std::string> semanas;
  for (std::size_t i = indices.size(); i-- > 0;) {
    const std::string& nome = indices[i];
    const auto& instante = instantes[i];
    // Listed names are stamps; should one not read (TZ changed meanwhile),
    // it is left alone.
    if (!instante) {
      manter.insert(nome);
      continue;
    }
    const long long s = segundos(*instante);
    if (antes_do_corte(s)) continue;
    if (idade_ate(s, QUARENTA_E_OITO_HORAS)) {
      manter.insert(nome);
    } else if (idade_ate(s, TRINTA_DIAS)) {
      if (datas.insert(data_local(*instante, sis)).second) manter.insert(nome);
    } else {
      if (semanas.insert(semana_iso(data_local(*instante, sis))).second) manter.insert(nome);
    }
  }
  // The latest run's index, which need not be the last name once the clock
  // went back.
  const auto mais_recente = indice_mais_recente(indices, inicio, ctx);
  if (mais_recente) manter.insert(*std::find(indices.begin(), indices.end(), *mais_recente));

  // Folders past the cutoff go unless a kept index still needs one.
  const std::vector<std::string> todas = listar_versoes(repo, ctx);
  std::vector<std::string> velhas;
  for (const std::string& nome : todas) {
    auto instante = ler_carimbo(nome, ctx);
    if (instante && antes_do_corte(segundos(*instante))) velhas.push_back(nome);
  }
  const std::set<std::string> necessarias =
      velhas.empty() ? std::set<std::string>{}
                     : pastas_necessarias(repo, velhas, todas, manter, estado, ctx);
  for (const std::string& nome : velhas) {
    if (necessarias.contains(nome)) continue;
    // A link is removed, not followed; a folder that vanished since it was
    // listed is a failure like any other.
    const auto removidos = remover_arvore(repo / "versoes" / nome, sis);
    if (!removidos) return std::unexpected(removidos.error());
    if (*removidos == 0) return std::unexpected(ErroIo::do_sistema(ENOENT));
    ++resultado.versoes;
  }

  for (const std::string& nome : indices) {
    if (manter.contains(nome)) continue;
    const std::filesystem::path arquivo = repo / "indices" / (nome + ".json.gz");
    if (sis.apagar(arquivo.c_str()) != 0) return std::unexpected(ErroIo::do_sistema(errno));
    ++resultado.listas;
  }
  return resultado;
}

}  // namespace cofre
