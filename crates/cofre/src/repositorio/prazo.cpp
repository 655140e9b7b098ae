#include "repositorio/prazo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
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
                                                    const MapaEstado* estado) {
  Sistema& sis = ctx.sis();
  // Whole seconds of the run start and its fraction; a stamp (whole
  // seconds) is older than "limit" when s < limit, with the fraction
  // breaking the tie at equality.
  const auto inicio_s = ch::floor<ch::seconds>(inicio);
  const long long inicio_seg = inicio_s.time_since_epoch().count();
  const bool com_fracao = inicio - inicio_s > Instante::duration::zero();
  const long long corte = inicio_seg - static_cast<long long>(dias) * 86400;

  // Older than the cutoff: strictly before run start - dias days.
  auto antes_do_corte = [&](long long s) { return s < corte || (s == corte && com_fracao); };
  // Age (run start - s, with the fraction) at most `limite` seconds.
  auto idade_ate = [&](long long s, long long limite) {
    const long long idade = inicio_seg - s;
    return idade < limite || (idade == limite && !com_fracao);
  };

  ResultadoPrazo resultado;

  const std::vector<std::string> indices = listar_indices(repo, ctx);
  std::set<std::string_view> manter;
  std::set<ch::year_month_day> datas;
  std::set<std::string> semanas;
  for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
    auto instante = ler_carimbo(*it, ctx);
    // Listed names are stamps; should one not read (TZ changed meanwhile),
    // it is left alone.
    if (!instante) {
      manter.insert(*it);
      continue;
    }
    const long long s = ch::floor<ch::seconds>(*instante).time_since_epoch().count();
    if (antes_do_corte(s)) continue;
    if (idade_ate(s, QUARENTA_E_OITO_HORAS)) {
      manter.insert(*it);
    } else if (idade_ate(s, TRINTA_DIAS)) {
      if (datas.insert(data_local(*instante, ctx.sis())).second) manter.insert(*it);
    } else {
      if (semanas.insert(semana_iso(data_local(*instante, ctx.sis()))).second) manter.insert(*it);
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
    if (instante && antes_do_corte(ch::floor<ch::seconds>(*instante).time_since_epoch().count()))
      velhas.push_back(nome);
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
