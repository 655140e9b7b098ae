/*
 * Each case is a list of moments, each with its time zone, played once on a plain and once on an
 * encrypted repository. Before each backup the zone is set and the tree changed; after it, the
 * dates recorded so far are checked again. The zone belongs to the whole process, so each change
 * of TZ needs its tzset, and UTC is put back at the end.
 */
#include "tempo.h"

#include <time.h>

#include <cstdlib>

#include "matar.h"

namespace confiabilidade {

namespace {

// timegm reads the fields as UTC whatever TZ says, and carries minutes past 59: hour 0 with minute
// 130 becomes 02:10.
cofre::Instante utc(int ano, int mes, int dia, int hora, int minuto) {
  std::tm tm{};
  tm.tm_year = ano - 1900;
  tm.tm_mon = mes - 1;
  tm.tm_mday = dia;
  tm.tm_hour = hora;
  tm.tm_min = minuto;
  return cofre::Instante(std::chrono::seconds(::timegm(&tm)));
}

struct Passo {
  const char* zona;
  cofre::Instante quando;
};

struct Caso {
  const char* nome;
  std::vector<Passo> passos;
};

std::vector<Caso> casos() {
  using std::chrono::hours;
  const char* berlim = "Europe/Berlin";
  std::vector<Caso> r;
  // Summer time ends at 01:00 UTC: local 02:00-03:00 happens twice.
  Caso fim{"daylight-saving time ends", {}};
  // Minutes 10 and 70 both show 02:10 in Berlin, first in summer time and then in winter time.
  for (int m : {10, 40, 55, 65, 70, 100, 130}) fim.passos.push_back({berlim, utc(2030, 10, 27, 0, m)});
  r.push_back(fim);
  // Summer time starts at 01:00 UTC: local 02:00-03:00 never happens.
  Caso inicio{"daylight-saving time starts", {}};
  // Minute 50 is 01:50 local and minute 60 is already 03:00.
  for (int m : {30, 50, 60, 70, 90}) inicio.passos.push_back({berlim, utc(2030, 3, 31, 0, m)});
  r.push_back(inicio);
  // The computer moves from Tokyo to Los Angeles: local time goes back 16 h.
  const auto t = utc(2030, 6, 1, 12, 0);
  // The second run is at 22:00 in Tokyo, the third at 07:00 of the same day in Los Angeles.
  r.push_back({"time zone change",
               {{"Asia/Tokyo", t}, {"Asia/Tokyo", t + hours(1)}, {"America/Los_Angeles", t + hours(2)},
                {"America/Los_Angeles", t + hours(3)}, {"UTC0", t + hours(4)}}});
  // The clock set back by a day (and a bit), then forward past retention.
  r.push_back({"clock set back",
               {{"UTC0", t}, {"UTC0", t + hours(24)}, {"UTC0", t + hours(48)}, {"UTC0", t + hours(25)},
                {"UTC0", t + hours(26)}, {"UTC0", t + hours(49)}, {"UTC0", t + hours(72)},
                {"UTC0", t + hours(240)}}});
  return r;
}

}  // namespace

Placar casos_de_tempo(std::uint64_t semente) {
  Placar p;
  Aleatorio al(semente);
  Pasta base("tavori-tempo");
  int n = 0;
  for (const auto& caso : casos()) {
    for (bool cifrado : {false, true}) {
      // Each case counts twice, plain and encrypted, so the four cases give eight points.
      ++p.tentados;
      std::string id = "tempo-" + std::to_string(n++);
      ::setenv("TZ", "UTC0", 1);
      ::tzset();
      Cenario c(*base / id, id, cifrado, 1);
      Arvore arvore(c.origem, al);
      arvore.criar(12);
      std::map<std::string, Manifesto> por_data;
      std::vector<std::string> falhas;
      for (const auto& passo : caso.passos) {
        ::setenv("TZ", passo.zona, 1);
        ::tzset();
        arvore.mudar();
        if (backup_registrado(c, passo.quando, por_data).codigo != 0) {
          falhas.push_back("a run at " + carimbo_de(passo.quando) + " (" + passo.zona + ") failed");
          break;
        }
        for (auto& f : conferir(c, por_data)) falhas.push_back(carimbo_de(passo.quando) + ": " + f);
        // Later steps build on this repository, so the case ends at its first failing step.
        if (!falhas.empty()) break;
      }
      if (falhas.empty()) ++p.passados;
      for (auto& f : falhas)
        p.falhou(std::string(caso.nome) + (cifrado ? " (encrypted)" : "") + ": " + f);
    }
  }
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  return p;
}

}  // namespace confiabilidade
