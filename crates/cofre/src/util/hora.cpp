/*
 * Converts instants to local calendar fields and to RFC 3339 text, and reads such text back. The
 * offset from UTC comes from Sistema for the instant at hand and travels with it in HoraLocal, so
 * the text can show local time and still name one instant. Reading reverses this: it checks the
 * fields, then subtracts the offset. Text that does not fit gives nullopt.
 */
#include "cofre/hora.h"
#include "util/hora_arquivo.h"

#include <charconv>
#include <cstdio>

#include "cofre/sistema.h"

namespace cofre {

namespace ch = std::chrono;

// The product is taken in 128 bits because a large tv_sec times 1e9 would overflow 64. Times
// before 1970 become 0.
__int128 nanossegundos(const struct timespec& t) {
  __int128 ns = static_cast<__int128>(t.tv_sec) * 1000000000 + t.tv_nsec;
  return ns < 0 ? 0 : ns;
}

HoraLocal hora_local(Instante instante, Sistema& sistema) {
  return {instante, sistema.deslocamento_utc(instante)};
}

ch::local_seconds segundos_locais(Instante instante, Sistema& sistema) {
  // Floor, not truncation: half a second before 1970 belongs to second -1, not 0.
  const auto segundo = ch::floor<ch::seconds>(instante);
  return ch::local_seconds{(segundo + sistema.deslocamento_utc(instante)).time_since_epoch()};
}

DataHoraLocal campos_locais(ch::local_seconds local) {
  // Floor keeps the time of day from going negative on dates before 1970.
  const auto dia = ch::floor<ch::days>(local);
  const ch::year_month_day ymd{dia};
  const ch::hh_mm_ss hms{local - dia};
  return DataHoraLocal{int(ymd.year()),           int(unsigned(ymd.month())),
                       int(unsigned(ymd.day())),  int(hms.hours().count()),
                       int(hms.minutes().count()), int(hms.seconds().count())};
}

std::string formatar_rfc3339(const HoraLocal& hora) {
  // Written to the minute; the local fields follow the written offset so
  // that the text names exactly the same instant.
  const auto minutos = ch::duration_cast<ch::minutes>(hora.deslocamento);
  // Uses the offset cut to minutes, not the full one: -11188 s becomes -186 minutes, written
  // "-03:06", and the fields shift by the same 186.
  const auto local = ch::time_point_cast<ch::nanoseconds>(hora.instante) + minutos;
  const auto dia = ch::floor<ch::days>(local);
  const ch::year_month_day ymd{dia};
  const ch::hh_mm_ss hms{local - dia};
  const long long nanos = hms.subseconds().count();

  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02lld", int(ymd.year()),
                        unsigned(ymd.month()), unsigned(ymd.day()), int(hms.hours().count()),
                        int(hms.minutes().count()), static_cast<long long>(hms.seconds().count()));
  std::string texto(buf, n);
  if (nanos != 0) {
    // The shortest of three widths that loses nothing: 500,000,000 ns gives ".500", 1,500 ns gives
    // ".000001500".
    if (nanos % 1'000'000 == 0) {
      n = std::snprintf(buf, sizeof buf, ".%03lld", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0) {
      n = std::snprintf(buf, sizeof buf, ".%06lld", nanos / 1'000);
    } else {
      n = std::snprintf(buf, sizeof buf, ".%09lld", nanos);
    }
    texto.append(buf, n);
  }
  const long long m = minutos.count();
  // The sign is written apart, since dividing -30 by 60 gives 0 and would lose it; -30 comes out
  // as "-00:30".
  const long long a = m < 0 ? -m : m;
  n = std::snprintf(buf, sizeof buf, "%c%02lld:%02lld", m < 0 ? '-' : '+', a / 60, a % 60);
  texto.append(buf, n);
  return texto;
}

std::string rfc3339_local(Instante instante, Sistema& sistema) {
  return formatar_rfc3339(hora_local(instante, sistema));
}

namespace {

// Exactly `largura` ASCII digits at `pos`, as a number.
std::optional<int> digitos(std::string_view t, std::size_t pos, std::size_t largura) {
  if (pos + largura > t.size()) return std::nullopt;
  int v = 0;
  for (std::size_t i = pos; i < pos + largura; ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    v = v * 10 + (t[i] - '0');
  }
  return v;
}

}  // namespace

std::optional<HoraLocal> ler_rfc3339(std::string_view t) {
  // 0123456789012345678
  // YYYY-MM-DDTHH:MM:SS
  if (t.size() < 20) return std::nullopt;
  auto ano = digitos(t, 0, 4), mes = digitos(t, 5, 2), dia = digitos(t, 8, 2);
  auto hora = digitos(t, 11, 2), min = digitos(t, 14, 2), seg = digitos(t, 17, 2);
  if (!ano || !mes || !dia || !hora || !min || !seg) return std::nullopt;
  if (t[4] != '-' || t[7] != '-' || t[13] != ':' || t[16] != ':') return std::nullopt;
  if (t[10] != 'T' && t[10] != 't' && t[10] != ' ') return std::nullopt;
  const ch::year_month_day ymd{ch::year{*ano}, ch::month{unsigned(*mes)}, ch::day{unsigned(*dia)}};
  if (!ymd.ok() || *hora > 23 || *min > 59 || *seg > 60) return std::nullopt;
  // Instants are 64-bit nanoseconds, about 1677-09-21 to 2262-04-11: a date
  // outside (only a damaged file holds one) would overflow below.
  constexpr auto limite =
      ch::floor<ch::days>(Instante::max().time_since_epoch()) - ch::days{2};
  // Compared in whole days, before any sum in nanoseconds. The two days of margin cover the time
  // of day and an offset of up to 23:59.
  const auto dias = ch::sys_days{ymd}.time_since_epoch();
  if (dias > limite || dias < -limite) return std::nullopt;

  std::size_t pos = 19;
  long long nanos = 0;
  if (t[pos] == '.') {
    ++pos;
    const std::size_t inicio = pos;
    // Worth of the first fraction digit: ".25" adds 200,000,000 and 50,000,000. After nine digits
    // it reaches 0.
    long long escala = 100'000'000;
    while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
      nanos += (t[pos] - '0') * escala;  // digits past the ninth add nothing
      escala /= 10;
      ++pos;
    }
    if (pos == inicio) return std::nullopt;
  }
  // The offset is required: a time without one names no instant.
  if (pos >= t.size()) return std::nullopt;

  long long deslocamento = 0;
  if (t[pos] == 'Z' || t[pos] == 'z') {
    ++pos;
  } else if (t[pos] == '+' || t[pos] == '-') {
    auto oh = digitos(t, pos + 1, 2), om = digitos(t, pos + 4, 2);
    // Once `om` was read, the text is known to reach past pos + 3, so the colon check stays in
    // bounds.
    if (!oh || !om || t[pos + 3] != ':' || *oh > 23 || *om > 59) return std::nullopt;
    // "-03:30" gives (3 * 60 + 30) * 60 = 12600 seconds, then -12600.
    deslocamento = (*oh * 60LL + *om) * 60;
    if (t[pos] == '-') deslocamento = -deslocamento;
    pos += 6;
  } else {
    return std::nullopt;
  }
  if (pos != t.size()) return std::nullopt;

  // A leap second (:60) is taken as the first instant of the next minute.
  const auto local = ch::sys_days{ymd} + ch::hours{*hora} + ch::minutes{*min} +
                     ch::seconds{*seg} + ch::nanoseconds{nanos};
  // Local time is UTC plus the offset, so 12:00 at -03:00 becomes 15:00 UTC.
  const auto instante = local - ch::seconds{deslocamento};
  return HoraLocal{ch::time_point_cast<Instante::duration>(instante),
                   ch::seconds{deslocamento}};
}

}  // namespace cofre
