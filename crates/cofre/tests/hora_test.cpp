/*
 * Checks how instants become text and back: RFC 3339 with an explicit offset, stamps for file
 * names, and the spaced form hora_diario gives. Instants are built in UTC by utc() and shown
 * through a fixed FusoFixo zone or a bare offset, so results don't depend on the zone of the
 * machine. Text that carries its offset reads back without a zone, while a stamp needs the zone it
 * was written in.
 */
#include "cofre/hora.h"

#include <gtest/gtest.h>

#include <array>

#include "cofre/diario.h"
#include "formatos/indice.h"
#include "repositorio/trava.h"
#include "fuso_teste.h"

namespace {

using namespace std::chrono;
using cofre::HoraLocal;
using cofre::Instante;

Instante utc(int a, unsigned m, unsigned d, int h, int mi, int s, long long ns = 0) {
  // The sum is in nanoseconds and converts implicitly, so this compiles only while Instante is at
  // least that fine.
  return sys_days{year{a} / month{m} / day{d}} + hours{h} + minutes{mi} + seconds{s} +
         nanoseconds{ns};
}

// The fraction takes the fewest groups of three digits that lose nothing: none for 0 ns, six for
// 1,500,000 ns, nine for 123 ns. An offset of -30 minutes keeps its sign though its hour part is
// zero. The 1969 case lies 0.75 s before the epoch, so its second is rounded down; cutting toward
// zero would show 1970.
TEST(Rfc3339, FormatoComFracaoMinimaEDeslocamento) {
  struct Caso {
    Instante instante;
    int deslocamento_min;
    const char* esperado;
  } casos[] = {
      {utc(2024, 3, 5, 7, 8, 9), 0, "2024-03-05T07:08:09+00:00"},
      {utc(2024, 3, 5, 7, 8, 9, 500'000'000), 0, "2024-03-05T07:08:09.500+00:00"},
      {utc(2024, 3, 5, 7, 8, 9, 1'500'000), 0, "2024-03-05T07:08:09.001500+00:00"},
      {utc(2024, 3, 5, 7, 8, 9, 123), 0, "2024-03-05T07:08:09.000000123+00:00"},
      {utc(2024, 3, 5, 7, 8, 9, 999'999'900), 0, "2024-03-05T07:08:09.999999900+00:00"},
      {utc(2024, 3, 5, 2, 0, 0), -180, "2024-03-04T23:00:00-03:00"},
      {utc(2024, 12, 31, 23, 0, 0), 345, "2025-01-01T04:45:00+05:45"},
      {utc(2024, 1, 1, 0, 10, 0), -30, "2023-12-31T23:40:00-00:30"},
      {utc(1969, 12, 31, 23, 59, 59, 250'000'000), 0, "1969-12-31T23:59:59.250+00:00"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(cofre::formatar_rfc3339(HoraLocal{c.instante, minutes{c.deslocamento_min}}),
              c.esperado);
  }
}

TEST(Rfc3339, DeslocamentoDoFusoDoComputador) {
  {
    fuso_teste::FusoFixo fuso("Europe/Lisbon");
    EXPECT_EQ(cofre::rfc3339_local(utc(2024, 1, 15, 10, 0, 0), fuso), "2024-01-15T10:00:00+00:00");
    EXPECT_EQ(cofre::rfc3339_local(utc(2024, 7, 15, 10, 0, 0, 250'000'000), fuso),
              "2024-07-15T11:00:00.250+01:00");
  }
  {
    fuso_teste::FusoFixo fuso("America/Sao_Paulo");
    EXPECT_EQ(cofre::rfc3339_local(utc(2024, 7, 15, 10, 0, 0), fuso), "2024-07-15T07:00:00-03:00");
    // Daylight-saving time was still observed in 2018.
    EXPECT_EQ(cofre::rfc3339_local(utc(2018, 12, 15, 10, 0, 0), fuso), "2018-12-15T08:00:00-02:00");
    EXPECT_EQ(cofre::hora_local(utc(2018, 12, 15, 10, 0, 0), fuso).deslocamento, hours{-2});
  }
}

// Each system carries its own zone: two of them, side by side in one
// process, show the same instant each in its own local time.
TEST(Fuso, DoisSistemasNoMesmoProcessoCadaUmNoSeu) {
  fuso_teste::FusoFixo lisboa("Europe/Lisbon");
  fuso_teste::FusoFixo katmandu("Asia/Kathmandu");
  // At 22:30 UTC the two zones fall on different days: +1:00 gives 23:30 on the 15th, +5:45 gives
  // 04:15 on the 16th.
  const Instante t = utc(2024, 7, 15, 22, 30, 0);
  EXPECT_EQ(cofre::hora_local(t, lisboa).deslocamento, hours{1});
  EXPECT_EQ(cofre::hora_local(t, katmandu).deslocamento, hours{5} + minutes{45});
  EXPECT_EQ(cofre::rfc3339_local(t, lisboa), "2024-07-15T23:30:00+01:00");
  EXPECT_EQ(cofre::rfc3339_local(t, katmandu), "2024-07-16T04:15:00+05:45");
  EXPECT_EQ(cofre::formatar_carimbo(t, lisboa.ctx()), "2024-07-15T23-30-00");
  EXPECT_EQ(cofre::formatar_carimbo(t, katmandu.ctx()), "2024-07-16T04-15-00");
  EXPECT_EQ(cofre::hora_diario(t, lisboa), "2024-07-15 23:30:00");
  EXPECT_EQ(cofre::hora_diario(t, katmandu), "2024-07-16 04:15:00");
  const auto d = cofre::data_hora_local(t, katmandu.ctx());
  EXPECT_EQ((std::array{d.ano, d.mes, d.dia, d.hora, d.minuto, d.segundo}),
            (std::array{2024, 7, 16, 4, 15, 0}));
  // And the stamp one wrote reads back to the same instant only in its own zone.
  EXPECT_EQ(cofre::ler_carimbo("2024-07-16T04-15-00", katmandu.ctx()), t);
  // Lisbon takes 04:15 at +1:00, thus 03:15 UTC, which is later than t by the difference between
  // the two offsets.
  EXPECT_EQ(cofre::ler_carimbo("2024-07-16T04-15-00", lisboa.ctx()), t + hours{4} + minutes{45});
}

// Local fields are worked out from the instant and the offset alone, so an
// instant before 1970 or with a fraction still falls in the second it lies
// in, and an offset of seconds (local mean time) is kept.
TEST(Fuso, CamposLocaisDoInstanteEDoDeslocamento) {
  fuso_teste::FusoFixo lisboa("Europe/Lisbon");
  // Lisbon kept local mean time, -0:36:45, until 1912.
  const Instante t = utc(1900, 1, 1, 12, 0, 0, 999'000'000);
  EXPECT_EQ(cofre::hora_local(t, lisboa).deslocamento, -(minutes{36} + seconds{45}));
  // 12:00:00.999 less 36:45 is 11:23:15.999. The count from 1970 is negative here, so cutting
  // toward zero instead of down would give second 16.
  EXPECT_EQ(cofre::hora_diario(t, lisboa), "1900-01-01 11:23:15");
  fuso_teste::FusoFixo utc0("UTC");
  EXPECT_EQ(cofre::hora_diario(system_clock::time_point{} - 1ns, utc0), "1969-12-31 23:59:59");
  EXPECT_EQ(cofre::formatar_carimbo(system_clock::time_point{} - 1ns, utc0.ctx()),
            "1969-12-31T23-59-59");
}

// Lower-case t and z are accepted, and digits past the ninth are dropped. 07:08:09.5 at +05:45 is
// 01:23:09.5 UTC. The 1678 and 2262 dates still fit a signed 64-bit count of nanoseconds from
// 1970.
TEST(Rfc3339, LeituraDaOInstanteEODeslocamento) {
  struct Caso {
    const char* texto;
    Instante instante;
    int deslocamento_min;
  } casos[] = {
      {"2024-03-05T07:08:09+00:00", utc(2024, 3, 5, 7, 8, 9), 0},
      {"2024-03-05T07:08:09Z", utc(2024, 3, 5, 7, 8, 9), 0},
      {"2024-03-05t07:08:09z", utc(2024, 3, 5, 7, 8, 9), 0},
      {"2024-03-04T23:00:00-03:00", utc(2024, 3, 5, 2, 0, 0), -180},
      {"2024-03-05T07:08:09.5+05:45", utc(2024, 3, 5, 1, 23, 9, 500'000'000), 345},
      {"2024-03-05T07:08:09.123456789123Z", utc(2024, 3, 5, 7, 8, 9, 123'456'789), 0},
      {"2024-02-29T00:00:00+00:00", utc(2024, 2, 29, 0, 0, 0), 0},
      {"1678-01-01T00:00:00Z", utc(1678, 1, 1, 0, 0, 0), 0},
      {"2262-01-01T00:00:00Z", utc(2262, 1, 1, 0, 0, 0), 0},
  };
  for (const auto& c : casos) {
    auto h = cofre::ler_rfc3339(c.texto);
    ASSERT_TRUE(h.has_value()) << c.texto;
    EXPECT_EQ(h->instante, c.instante) << c.texto;
    EXPECT_EQ(h->deslocamento, minutes{c.deslocamento_min}) << c.texto;
  }
}

// The whole text has to match, so a space at either end refuses it, as does an offset without its
// colon or minutes. Days are checked against the calendar: 29 February fails in 2023. Well-formed
// dates in 1600 or 2263 are refused because they lie outside a 64-bit nanosecond count.
TEST(Rfc3339, TextosInvalidos) {
  for (const char* texto : {
           "", "2024-03-05", "2024-03-05T07:08:09", "2024-03-05T07:08:09+0000",
           "2024-03-05T07:08:09+00", "2024-03-05T07:08:09.+00:00", "2024-3-05T07:08:09Z",
           "2024-02-30T00:00:00Z", "2023-02-29T00:00:00Z", "2024-13-01T00:00:00Z",
           "2024-03-05T24:00:00Z", "2024-03-05T07:60:00Z", "2024-03-05X07:08:09Z",
           "2024-03-05T07:08:09Z ", " 2024-03-05T07:08:09Z", "2024-03-05T07:08:09+24:00",
           "2024-03-05T07-08-09Z", "2024-03-05T07:08:09+01:00x", "9999-12-31T23:59:59Z",
           "0000-01-01T00:00:00Z", "1600-06-01T00:00:00+00:00", "2263-01-01T00:00:00Z"}) {
    EXPECT_FALSE(cofre::ler_rfc3339(texto).has_value()) << texto;
  }
}

TEST(Rfc3339, IdaEVoltaComOFusoLocal) {
  fuso_teste::FusoFixo fuso("America/Sao_Paulo");
  // The first two instants straddle the start of daylight-saving time: 03:00 UTC is already
  // 01:00-02:00, one nanosecond earlier is still at -03:00. The 2019 one is 23:30-02:00, in an
  // hour about to repeat, so the offset in the text is what tells which 23:30 it was.
  for (Instante t : {utc(2018, 11, 4, 3, 0, 0), utc(2018, 11, 4, 2, 59, 59, 999'999'999),
                     utc(2019, 2, 17, 1, 30, 0, 1000), utc(2026, 12, 16, 23, 40, 57, 40'000'000)}) {
    const std::string texto = cofre::rfc3339_local(t, fuso);
    auto lida = cofre::ler_rfc3339(texto);
    ASSERT_TRUE(lida.has_value()) << texto;
    EXPECT_EQ(lida->instante, t) << texto;
    EXPECT_EQ(*lida, cofre::hora_local(t, fuso)) << texto;
  }
}

}  // namespace
