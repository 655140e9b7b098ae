#include "cofre/prazo.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "cofre/indice.h"
#include "cofre/versoes.h"

namespace cofre {

namespace ch = std::chrono;

namespace {

constexpr long long QUARENTA_E_OITO_HORAS = 172800;
constexpr long long TRINTA_DIAS = 2592000;

struct CamposCarimbo {
  ch::year_month_day data;
  int hora, minuto, segundo;
};

std::optional<int> digitos(std::string_view t, std::size_t pos, std::size_t largura) {
  int v = 0;
  for (std::size_t i = pos; i < pos + largura; ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    v = v * 10 + (t[i] - '0');
  }
  return v;
}

// The fields of "%Y-%m-%dT%H-%M-%S" in the first 19 bytes of the name.
std::optional<CamposCarimbo> campos_carimbo(std::string_view nome) {
  if (nome.size() < 19) return std::nullopt;
  auto a = digitos(nome, 0, 4), m = digitos(nome, 5, 2), d = digitos(nome, 8, 2);
  auto h = digitos(nome, 11, 2), mi = digitos(nome, 14, 2), s = digitos(nome, 17, 2);
  if (!a || !m || !d || !h || !mi || !s) return std::nullopt;
  if (nome[4] != '-' || nome[7] != '-' || nome[10] != 'T' || nome[13] != '-' || nome[16] != '-')
    return std::nullopt;
  ch::year_month_day ymd{ch::year{*a}, ch::month{unsigned(*m)}, ch::day{unsigned(*d)}};
  if (!ymd.ok() || *h > 23 || *mi > 59 || *s > 59) return std::nullopt;
  return CamposCarimbo{ymd, *h, *mi, *s};
}

long long deslocamento_em(std::time_t t) {
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return 0;
  return tm.tm_gmtoff;
}

// The instant of a stamp read as a local time of the computer's time zone:
// none when that local time was skipped, the earlier one when it occurred
// twice. Each offset in force around that time gives a candidate instant,
// which counts when the offset in force at that instant is the same.
std::optional<long long> instante_carimbo(std::string_view nome) {
  auto c = campos_carimbo(nome);
  if (!c) return std::nullopt;
  const long long como_utc = ch::sys_days{c->data}.time_since_epoch() / ch::seconds{1} +
                             c->hora * 3600LL + c->minuto * 60LL + c->segundo;
  std::optional<long long> melhor;
  for (long long passo : {-129600LL, 0LL, 129600LL}) {
    const long long deslocamento = deslocamento_em(static_cast<std::time_t>(como_utc + passo));
    const long long candidato = como_utc - deslocamento;
    if (deslocamento_em(static_cast<std::time_t>(candidato)) != deslocamento) continue;
    if (!melhor || candidato < *melhor) melhor = candidato;
  }
  return melhor;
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

ErroIo erro_de(const std::error_code& ec) {
  if (ec.category() == std::generic_category() || ec.category() == std::system_category())
    return ErroIo::do_sistema(ec.value());
  return ErroIo::outro(ec.message());
}

}  // namespace

std::expected<ResultadoPrazo, ErroIo> aplicar_prazo(const std::filesystem::path& repo,
                                                    Instante inicio, std::uint32_t dias) {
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

  for (const std::string& nome : listar_versoes(repo)) {
    auto s = instante_carimbo(nome);
    if (!s || !antes_do_corte(*s)) continue;
    // A link is removed, not followed; a folder that vanished since it was
    // listed is a failure like any other.
    std::error_code ec;
    const auto removidos = std::filesystem::remove_all(repo / "versoes" / nome, ec);
    if (ec) return std::unexpected(erro_de(ec));
    if (removidos == 0) return std::unexpected(ErroIo::do_sistema(ENOENT));
    ++resultado.versoes;
  }

  const std::vector<std::string> indices = listar_indices(repo);
  std::set<std::string_view> manter;
  std::set<ch::year_month_day> datas;
  std::set<std::string> semanas;
  for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
    auto s = instante_carimbo(*it);
    // A stem that is no local time here (an hour skipped by daylight-saving
    // time) is left alone, like such a version folder.
    if (!s) {
      manter.insert(*it);
      continue;
    }
    if (antes_do_corte(*s)) continue;
    if (idade_ate(*s, QUARENTA_E_OITO_HORAS)) {
      manter.insert(*it);
    } else if (idade_ate(*s, TRINTA_DIAS)) {
      if (datas.insert(campos_carimbo(*it)->data).second) manter.insert(*it);
    } else {
      if (semanas.insert(semana_iso(campos_carimbo(*it)->data)).second) manter.insert(*it);
    }
  }
  if (!indices.empty()) manter.insert(indices.back());

  for (const std::string& nome : indices) {
    if (manter.contains(nome)) continue;
    const std::filesystem::path arquivo = repo / "indices" / (nome + ".json.gz");
    if (::unlink(arquivo.c_str()) != 0) return std::unexpected(ErroIo::do_sistema(errno));
    ++resultado.listas;
  }
  return resultado;
}

}  // namespace cofre
