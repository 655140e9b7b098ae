#include "cofre/hora.h"

#include <gtest/gtest.h>

#include "fuso_teste.h"

namespace {

using namespace std::chrono;
using cofre::HoraLocal;
using cofre::Instante;

Instante utc(int a, unsigned m, unsigned d, int h, int mi, int s, long long ns = 0) {
  return sys_days{year{a} / month{m} / day{d}} + hours{h} + minutes{mi} + seconds{s} +
         nanoseconds{ns};
}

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
    EXPECT_EQ(cofre::rfc3339_local(utc(2024, 1, 15, 10, 0, 0)), "2024-01-15T10:00:00+00:00");
    EXPECT_EQ(cofre::rfc3339_local(utc(2024, 7, 15, 10, 0, 0, 250'000'000)),
              "2024-07-15T11:00:00.250+01:00");
  }
  {
    fuso_teste::FusoFixo fuso("America/Sao_Paulo");
    EXPECT_EQ(cofre::rfc3339_local(utc(2024, 7, 15, 10, 0, 0)), "2024-07-15T07:00:00-03:00");
    // Daylight-saving time was still observed in 2018.
    EXPECT_EQ(cofre::rfc3339_local(utc(2018, 12, 15, 10, 0, 0)), "2018-12-15T08:00:00-02:00");
    EXPECT_EQ(cofre::hora_local(utc(2018, 12, 15, 10, 0, 0)).deslocamento, hours{-2});
  }
}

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
  for (Instante t : {utc(2018, 11, 4, 3, 0, 0), utc(2018, 11, 4, 2, 59, 59, 999'999'999),
                     utc(2019, 2, 17, 1, 30, 0, 1000), utc(2026, 12, 16, 23, 40, 57, 40'000'000)}) {
    const std::string texto = cofre::rfc3339_local(t);
    auto lida = cofre::ler_rfc3339(texto);
    ASSERT_TRUE(lida.has_value()) << texto;
    EXPECT_EQ(lida->instante, t) << texto;
    EXPECT_EQ(*lida, cofre::hora_local(t)) << texto;
  }
}

TEST(Relogio, FixoDevolveSempreOMesmoInstante) {
  const Instante t = utc(2024, 5, 10, 12, 0, 0, 400'000'000);
  cofre::RelogioFixo relogio(t);
  const cofre::Relogio& r = relogio;
  EXPECT_EQ(r.agora(), t);
  EXPECT_EQ(r.agora(), t);
  const auto antes = system_clock::now();
  const auto agora = cofre::relogio_do_sistema().agora();
  EXPECT_GE(agora, antes);
}

}  // namespace
