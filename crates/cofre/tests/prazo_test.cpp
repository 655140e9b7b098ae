#include "repositorio/prazo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backup_util.h"
#include "cofre/estado.h"
#include "formatos/indice.h"
#include "repositorio/versoes.h"
#include "fuso_teste.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using Nomes = std::set<std::string>;

class Prazo : public ::testing::Test {
 protected:
  fuso_teste::FusoFixo fuso_{"America/Sao_Paulo"};  // the engine's system
  fuso_teste::PastaTemp pasta_;
  fs::path repo_ = *pasta_;

  cofre::Instante local(const std::string& carimbo, int fracao_ms = 0) const {
    return fuso_.local(carimbo, fracao_ms);
  }
  std::string carimbo(cofre::Instante instante) const { return fuso_.carimbo(instante); }

  void versao(const std::string& nome) {
    fs::create_directories(repo_ / "versoes" / nome / "sub");
    std::ofstream(repo_ / "versoes" / nome / "sub" / "a.txt") << "x";
  }
  void indice(const std::string& nome) {
    fs::create_directories(repo_ / "indices");
    std::ofstream(repo_ / "indices" / (nome + ".json.gz")) << "x";
  }
  // The repository holds exactly these indices and version folders.
  void so_estes(const Nomes& indices, const Nomes& versoes) {
    fs::remove_all(repo_ / "indices");
    fs::remove_all(repo_ / "versoes");
    for (const auto& n : indices) indice(n);
    for (const auto& n : versoes) versao(n);
  }
  Nomes versoes() const { return nomes(repo_ / "versoes", ""); }
  Nomes indices() const { return nomes(repo_ / "indices", ".json.gz"); }

  static Nomes nomes(const fs::path& pasta, const std::string& sufixo) {
    return cofre::teste::nomes_em(pasta, sufixo);
  }
};

TEST_F(Prazo, RepositorioVazioNaoRemoveNemCriaNada) {
  auto r = cofre::aplicar_prazo(repo_, local("2024-05-10T12-00-00"), 30, fuso_);
  ASSERT_TRUE(r.has_value()) << r.error().texto();
  EXPECT_EQ(*r, (cofre::ResultadoPrazo{0, 0}));
  EXPECT_TRUE(fs::is_empty(repo_));
}

// When even the newest date before the run is past the cutoff, the period
// and the ages count from that date: one run under a clock far ahead (or the
// first after a real long pause) removes no date; the next one near it
// applies the period. Dates of the run's own second and dates after its
// start are never that newest date. A row's run wrote the index named by
// its start, when there is one.
TEST_F(Prazo, DataAnteriorForaDoPeriodoViraAReferencia) {
  struct Caso {
    const char* nome;
    const char* inicio;
    int fracao_ms;
    std::uint32_t dias;
    Nomes indices, versoes;              // before the run
    Nomes indices_ficam, versoes_ficam;  // after it
  };
  // Real runs 10 and 5 days before 2024-05-10 12:00 and then; a run under a
  // clock 400 days ahead at 2025-06-14.
  const std::string d1 = "2024-04-30T12-00-00", d2 = "2024-05-05T12-00-00",
                    d3 = "2024-05-10T12-00-00", longe = "2025-06-14T12-00-00";
  const Caso casos[] = {
      {"relogio 400 dias adiantado", "2025-06-14T12-00-00", 300, 30,
       {d1, d2, d3, longe}, {d2, d3, longe},
       {d1, d2, d3, longe}, {d2, d3, longe}},
      {"sem indice proprio, muito depois", "2024-05-10T12-00-00", 0, 30,
       {"2023-01-01T10-00-00", "2023-01-02T10-00-00"}, {"2023-01-02T10-00-00"},
       {"2023-01-01T10-00-00", "2023-01-02T10-00-00"}, {"2023-01-02T10-00-00"}},
      // A real long pause: the run after the first one applies the period.
      {"rodada seguinte perto da distante", "2025-06-15T12-00-00", 300, 30,
       {d1, d2, d3, longe, "2025-06-15T12-00-00"}, {d2, d3, longe, "2025-06-15T12-00-00"},
       {longe, "2025-06-15T12-00-00"}, {longe, "2025-06-15T12-00-00"}},
      // The true clock again: the far date is no reference, the period
      // counts from the run's start and takes what it always took.
      {"data distante nao e referencia", "2024-05-11T12-00-00", 300, 30,
       {"2024-03-31T12-00-00", d1, d2, d3, longe, "2024-05-11T12-00-00"},
       {"2024-03-31T12-00-00", d2, d3, longe, "2024-05-11T12-00-00"},
       {d1, d2, d3, longe, "2024-05-11T12-00-00"}, {d2, d3, longe, "2024-05-11T12-00-00"}},
      // A long pause with a far date on the disk: the newest real date
      // before the run is the reference, not the far one after it.
      {"pausa com data distante no disco", "2024-08-18T12-00-00", 300, 30,
       {d1, d2, d3, longe, "2024-08-18T12-00-00"}, {d2, d3, longe, "2024-08-18T12-00-00"},
       {d1, d2, d3, longe, "2024-08-18T12-00-00"}, {d2, d3, longe, "2024-08-18T12-00-00"}},
      // Runs 25 hours apart with a period of one day: each counts from the
      // date before it, so that date stays and the older ones go.
      {"um dia, rodadas a cada 25 horas", "2024-05-10T12-00-00", 300, 1,
       {"2024-05-08T10-00-00", "2024-05-09T11-00-00", d3},
       {"2024-05-08T10-00-00", "2024-05-09T11-00-00", d3},
       {"2024-05-09T11-00-00", d3}, {"2024-05-09T11-00-00", d3}},
      // The index of the run's own second is the run itself, whatever the
      // fraction of its start.
      {"indice proprio nao e referencia", "2024-05-10T12-00-00", 500, 30,
       {"2024-01-01T10-00-00", d3}, {"2024-01-01T10-00-00", d3},
       {"2024-01-01T10-00-00", d3}, {"2024-01-01T10-00-00", d3}},
      // Exactly the period before a whole-second start is not past it...
      {"data anterior no corte", "2024-05-10T12-00-00", 0, 7,
       {"2024-05-02T12-00-00", "2024-05-03T12-00-00", d3}, {"2024-05-02T12-00-00"},
       {"2024-05-03T12-00-00", d3}, {}},
      // ...and 0.4 s more is.
      {"data anterior passou do corte", "2024-05-10T12-00-00", 400, 7,
       {"2024-05-02T12-00-00", "2024-05-03T12-00-00", d3}, {"2024-05-02T12-00-00"},
       {"2024-05-02T12-00-00", "2024-05-03T12-00-00", d3}, {"2024-05-02T12-00-00"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    so_estes(c.indices, c.versoes);
    auto r = cofre::aplicar_prazo(repo_, local(c.inicio, c.fracao_ms), c.dias, fuso_);
    ASSERT_TRUE(r.has_value()) << r.error().texto();
    EXPECT_EQ(indices(), c.indices_ficam);
    EXPECT_EQ(versoes(), c.versoes_ficam);
    EXPECT_EQ(*r, (cofre::ResultadoPrazo{c.versoes.size() - c.versoes_ficam.size(),
                                         c.indices.size() - c.indices_ficam.size()}));
  }
}

// With the end of the latest earlier run from the plan's history: a date
// stamped after it was written before that run by a clock ahead, and is
// never the date the period counts from. Real runs 10 and 5 days before
// 2024-05-10 12:00 and then, one 400 days ahead, one with the true clock a
// minute after, and now the second far run, whose own index is there.
TEST_F(Prazo, DataDepoisDoFimDaRodadaAnteriorNaoViraAReferencia) {
  struct Caso {
    const char* nome;
    const char* inicio;
    std::uint32_t dias;
    std::optional<cofre::Instante> fim_anterior;
    Nomes indices, versoes;              // before the run
    Nomes indices_ficam, versoes_ficam;  // after it
  };
  const std::string d1 = "2024-04-30T12-00-00", d2 = "2024-05-05T12-00-00",
                    d3 = "2024-05-10T12-00-00", longe = "2025-06-14T12-00-00",
                    d5 = "2024-05-10T12-01-00", longe2 = "2025-06-14T12-02-00";
  const Nomes todos{d1, d2, d3, longe, d5, longe2};
  const Nomes pastas{d2, d3, longe, d5, longe2};
  const auto fim_d5 = local(d5, 0) + seconds(40);
  const Caso casos[] = {
      {"depois de uma rodada real", "2025-06-14T12-02-00", 30, fim_d5,
       todos, pastas, todos, pastas},
      {"depois de uma rodada real, um dia", "2025-06-14T12-02-00", 1, fim_d5,
       {d3, longe, d5, longe2}, {d3, longe, d5, longe2},
       {d3, longe, d5, longe2}, {d3, longe, d5, longe2}},
      // No history (missing, unreadable, another destination's only): the
      // newest date before the run is taken as it is.
      {"sem historico", "2025-06-14T12-02-00", 30, std::nullopt,
       todos, pastas, {longe, longe2}, {longe, longe2}},
      // Two far runs in a row: the first one's end is the latest, its date
      // counts and the real dates go.
      {"duas distantes seguidas", "2025-06-14T12-02-00", 30,
       local(longe, 0) + seconds(40), {d1, d2, d3, longe, longe2}, {d2, d3, longe, longe2},
       {longe, longe2}, {longe, longe2}},
      // A date of the same second as the end is not after it...
      {"data no segundo do fim", "2025-06-14T12-00-00", 1, local(d3, 900),
       {d2, d3, longe}, {d2, d3, longe}, {d3, longe}, {d3, longe}},
      // ...one a second later is.
      {"data um segundo depois do fim", "2025-06-14T12-00-00", 1, local(d3, 0) - seconds(1),
       {d2, d3, longe}, {d2, d3, longe}, {d2, d3, longe}, {d2, d3, longe}},
      // A daily plan with the true clock: the end of the run before changes
      // nothing; a real pause still counts from the date before the run.
      {"diario com relogio certo", "2024-05-10T12-00-00", 1,
       local("2024-05-09T11-00-00", 0) + minutes(5),
       {"2024-05-08T10-00-00", "2024-05-09T11-00-00", d3},
       {"2024-05-08T10-00-00", "2024-05-09T11-00-00", d3},
       {"2024-05-09T11-00-00", d3}, {"2024-05-09T11-00-00", d3}},
      // A clock set back an hour: the date before it is later than the
      // run after it ended, so the run that went back is the newest date,
      // a day and a half before: nothing goes this time.
      {"relogio atrasado", "2024-05-11T00-30-00", 1, local("2024-05-09T12-00-00", 0) + minutes(5),
       {"2024-05-09T13-00-00", "2024-05-09T12-00-00", "2024-05-11T00-30-00"},
       {"2024-05-09T12-00-00", "2024-05-11T00-30-00"},
       {"2024-05-09T13-00-00", "2024-05-09T12-00-00", "2024-05-11T00-30-00"},
       {"2024-05-09T12-00-00", "2024-05-11T00-30-00"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    so_estes(c.indices, c.versoes);
    auto r = cofre::aplicar_prazo(repo_, local(c.inicio, 300), c.dias, fuso_, nullptr,
                                  c.fim_anterior);
    ASSERT_TRUE(r.has_value()) << r.error().texto();
    EXPECT_EQ(indices(), c.indices_ficam);
    EXPECT_EQ(versoes(), c.versoes_ficam);
  }
}

// The computer went west (Berlin to Sao Paulo, five hours) during a pause
// longer than the period, after a repository's first day of runs: every date
// it has reads as later than the end the history gives for the last of them.
// Those dates are still the newest before this run, and the period counts
// from them: nothing goes. With an older date that is not after that end,
// that one is the reference and nothing goes either.
TEST_F(Prazo, FusoParaOesteNaoTiraAReferencia) {
  fuso_teste::FusoFixo berlim{"Europe/Berlin"};
  const std::string manha = "2024-05-10T08-00-00", tarde = "2024-05-10T12-00-00",
                    antes = "2024-05-09T12-00-00", agora = "2024-07-10T12-00-00";
  const auto fim = berlim.local(tarde, 0) + seconds(40);
  ASSERT_GT(local(manha), fim);  // the dates of that day read after its end
  for (const Nomes& antigos : {Nomes{manha, tarde}, Nomes{antes, manha, tarde}}) {
    SCOPED_TRACE(antigos.size());
    fs::remove_all(repo_ / "indices");
    fs::remove_all(repo_ / "versoes");
    Nomes todos = antigos;
    todos.insert(agora);
    for (const auto& n : todos) indice(n);
    for (const auto& n : todos) versao(n);
    auto r = cofre::aplicar_prazo(repo_, local(agora, 300), 30, fuso_, nullptr, fim);
    ASSERT_TRUE(r.has_value()) << r.error().texto();
    EXPECT_EQ(indices(), todos);
    EXPECT_EQ(versoes(), todos);
  }
}

TEST_F(Prazo, PeriodoDeUmDiaGuardaSoAsUltimas24HorasEOMaisNovo) {
  // One index a day at 10:00 over the last ten days, one 23 hours old, and
  // the run's own index; the run starts at 12:00.
  for (int d = 1; d <= 9; ++d) indice("2024-05-0" + std::to_string(d) + "T10-00-00");
  indice("2024-05-09T13-00-00");
  indice("2024-05-10T10-00-00");
  indice("2024-05-10T12-00-00");
  auto r = cofre::aplicar_prazo(repo_, local("2024-05-10T12-00-00", 300), 1, fuso_);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->listas, 9u);
  EXPECT_EQ(indices(),
            (Nomes{"2024-05-09T13-00-00", "2024-05-10T10-00-00", "2024-05-10T12-00-00"}));
}

TEST_F(Prazo, MesmaDataFicaOMaisNovoDaData) {
  indice("2024-05-07T10-00-00");  // 3 days old
  indice("2024-05-07T18-00-00");
  indice("2024-05-10T12-00-00");
  auto r = cofre::aplicar_prazo(repo_, local("2024-05-10T12-00-00"), 30, fuso_);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, (cofre::ResultadoPrazo{0, 1}));
  EXPECT_EQ(indices(), (Nomes{"2024-05-07T18-00-00", "2024-05-10T12-00-00"}));
}

TEST_F(Prazo, MesmaSemanaIsoFicaOMaisNovoDentroDoPeriodo) {
  // Run on Wednesday 2024-05-15: 40 and 41 days earlier are Friday 5 and
  // Thursday 4 April, both in week 2024-14.
  indice("2024-04-04T12-00-00");
  indice("2024-04-05T12-00-00");
  indice("2024-05-15T11-00-00");
  auto r = cofre::aplicar_prazo(repo_, local("2024-05-15T12-00-00"), 90, fuso_);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(indices(), (Nomes{"2024-04-05T12-00-00", "2024-05-15T11-00-00"}));

  // Period 35: both are older than the period.
  indice("2024-04-04T12-00-00");
  r = cofre::aplicar_prazo(repo_, local("2024-05-15T12-00-00"), 35, fuso_);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->listas, 2u);
  EXPECT_EQ(indices(), Nomes{"2024-05-15T11-00-00"});

  // ...unless they are the newest dates before the run: then the period
  // counts from the newer one and both stay.
  fs::remove(repo_ / "indices" / "2024-05-15T11-00-00.json.gz");
  indice("2024-04-04T12-00-00");
  indice("2024-04-05T12-00-00");
  r = cofre::aplicar_prazo(repo_, local("2024-05-15T12-00-00"), 35, fuso_);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(indices(), (Nomes{"2024-04-04T12-00-00", "2024-04-05T12-00-00"}));
}

TEST_F(Prazo, SemanasIsoNasViradasDeAno) {
  // Pairs of dates, both more than 30 days before the run, with whether they
  // fall in the same ISO week (then the older one goes).
  struct Caso {
    const char* antigo;
    const char* novo;
    bool mesma_semana;
  } casos[] = {
      {"2020-12-31", "2021-01-03", true},   // Thu/Sun of week 2020-53
      {"2021-01-03", "2021-01-04", false},  // 2020-53 / 2021-01
      {"2019-12-30", "2020-01-05", true},   // Monday of 2020-01 lies in 2019
      {"2019-12-29", "2019-12-30", false},  // 2019-52 / 2020-01
      {"2015-12-31", "2016-01-03", true},   // 2015-53
      {"2024-12-29", "2024-12-30", false},  // 2024-52 / 2025-01
      {"2024-12-30", "2025-01-05", true},
      {"2021-06-07", "2021-06-13", true},
      {"2021-06-13", "2021-06-14", false},
  };
  for (const auto& c : casos) {
    fs::remove_all(repo_ / "indices");
    const std::string antigo = std::string(c.antigo) + "T12-00-00";
    const std::string novo = std::string(c.novo) + "T12-00-00";
    const auto inicio = local(novo) + days{60};
    indice(antigo);
    indice(novo);
    indice(carimbo(inicio - hours{1}));
    auto r = cofre::aplicar_prazo(repo_, inicio, 365, fuso_);
    ASSERT_TRUE(r.has_value());
    Nomes esperado{novo, carimbo(inicio - hours{1})};
    if (!c.mesma_semana) esperado.insert(antigo);
    EXPECT_EQ(indices(), esperado) << c.antigo << " " << c.novo;
  }
}

TEST_F(Prazo, RegraDeDataNaoTomaSemanaERegraDe48HorasNaoTomaData) {
  // Run on Wednesday 2024-05-15 12:00. 2024-05-13 13:00 (47 h) is kept by
  // the 48-hour rule without taking its date, so 2024-05-13 10:00 is kept by
  // the date rule. 2024-04-15 13:00 (30 days less 1 h) takes its date, not
  // its week, so 2024-04-15 11:00 (over 30 days) is kept by the week rule.
  for (const char* n : {"2024-04-15T11-00-00", "2024-04-15T13-00-00", "2024-05-13T10-00-00",
                        "2024-05-13T13-00-00", "2024-05-15T11-00-00"})
    indice(n);
  auto r = cofre::aplicar_prazo(repo_, local("2024-05-15T12-00-00"), 90, fuso_);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->listas, 0u);
}

TEST_F(Prazo, IdadeContaAFracaoDoInicio) {
  // 48 hours: the index stamped exactly 48 h before stays under the 48-hour
  // rule with a whole-second start, and falls under the date rule (where
  // the older index of its date then goes) with 0.4 s more.
  for (int fracao : {0, 400}) {
    fs::remove_all(repo_ / "indices");
    indice("2024-05-08T11-00-00");
    indice("2024-05-08T12-00-00");
    indice("2024-05-10T11-00-00");
    auto r = cofre::aplicar_prazo(repo_, local("2024-05-10T12-00-00", fracao), 30, fuso_);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->listas, fracao == 0 ? 0u : 1u) << fracao;
    EXPECT_EQ(indices().contains("2024-05-08T11-00-00"), fracao == 0) << fracao;
  }
  // 30 days alike: the index stamped exactly 30 days before takes its date
  // (not its week) with a whole-second start, its week with 0.4 s more.
  for (int fracao : {0, 400}) {
    fs::remove_all(repo_ / "indices");
    indice("2024-04-10T11-00-00");
    indice("2024-04-10T12-00-00");
    indice("2024-05-10T11-00-00");
    auto r = cofre::aplicar_prazo(repo_, local("2024-05-10T12-00-00", fracao), 90, fuso_);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(indices().contains("2024-04-10T11-00-00"), fracao == 0) << fracao;
  }
}

TEST_F(Prazo, PastasDeVersaoPeloCorteExato) {
  versao("2024-05-03T10-00-00");   // exactly 7 days before the start
  versao("2024-05-03T10-00-01");
  versao("2024-05-01T10-00-00b");  // judged by its first 19 characters
  versao("2024-05-11T09-00-00");   // in the future: negative age
  versao("lixo");
  versao("2024-13-01T00-00-00");
  versao("2024-05-01T10-00-0");
  // Whole-second start: the stamp at the cutoff is not older than it.
  auto r = cofre::aplicar_prazo(repo_, local("2024-05-10T10-00-00"), 7, fuso_);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, (cofre::ResultadoPrazo{1, 0}));
  EXPECT_TRUE(versoes().contains("2024-05-03T10-00-00"));

  r = cofre::aplicar_prazo(repo_, local("2024-05-10T10-00-00", 400), 7, fuso_);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, (cofre::ResultadoPrazo{1, 0}));
  EXPECT_EQ(versoes(), (Nomes{"2024-05-03T10-00-01", "2024-05-11T09-00-00", "lixo",
                              "2024-13-01T00-00-00", "2024-05-01T10-00-0"}));
}

TEST_F(Prazo, IndiceNoFuturoFica) {
  indice("2024-05-09T12-00-00");
  indice("2024-06-01T12-00-00");  // a clock set back since
  indice("2024-06-02T12-00-00");
  auto r = cofre::aplicar_prazo(repo_, local("2024-05-10T12-00-00"), 1, fuso_);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(indices(), (Nomes{"2024-05-09T12-00-00", "2024-06-01T12-00-00",
                              "2024-06-02T12-00-00"}));
}

TEST(PrazoHorarioDeVerao, HoraRepetidaLidaComoAPrimeira) {
  fuso_teste::FusoFixo fuso("Europe/Berlin");
  fuso_teste::PastaTemp pasta;
  // 02:30 on 2024-10-27 happens at 00:30 UTC (CEST) and again at 01:30 UTC
  // (CET). A cutoff at 01:00 UTC removes it only when read as the first.
  fs::create_directories(*pasta / "versoes" / "2024-10-27T02-30-00");
  const auto inicio = sys_days{2024y / October / 28} + hours{1};
  auto r = cofre::aplicar_prazo(*pasta, inicio, 1, fuso);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->versoes, 1u);
  EXPECT_FALSE(fs::exists(*pasta / "versoes" / "2024-10-27T02-30-00"));
}

TEST(PrazoHorarioDeVerao, HoraPuladaAindaEhCarimboEVence) {
  fuso_teste::FusoFixo fuso("Europe/Berlin");
  fuso_teste::PastaTemp pasta;
  // 02:30 on 2024-03-31 never happened in Berlin, but a run under another
  // zone wrote it: it ages like its neighbours and goes when they go.
  fs::create_directories(*pasta / "versoes" / "2024-03-31T02-30-00");
  fs::create_directories(*pasta / "versoes" / "2024-03-31T03-30-00");
  fs::create_directories(*pasta / "indices");
  for (const char* n : {"2024-03-31T02-30-00", "2024-03-31T03-30-00", "2024-12-31T12-00-00"})
    std::ofstream(*pasta / "indices" / (std::string(n) + ".json.gz")) << "x";
  auto r = cofre::aplicar_prazo(*pasta, sys_days{2025y / January / 1}, 1, fuso);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, (cofre::ResultadoPrazo{2, 2}));
  EXPECT_FALSE(fs::exists(*pasta / "versoes" / "2024-03-31T02-30-00"));
  EXPECT_FALSE(fs::exists(*pasta / "indices" / "2024-03-31T02-30-00.json.gz"));
}

TEST(PrazoHorarioDeVerao, IdadeEmTempoDecorridoAtravesDaMudanca) {
  // Sao Paulo left daylight-saving time at 2019-02-17 00:00 (back to 23:00
  // of the 16th). From 2019-02-16 11:30 (-02:00) to 2019-02-18 11:00
  // (-03:00) the clock shows 47.5 h but 48.5 h elapse: the index falls under
  // the date rule, takes its date, and the older 11:00 one of that date goes.
  fuso_teste::FusoFixo fuso("America/Sao_Paulo");
  fuso_teste::PastaTemp pasta;
  fs::create_directories(*pasta / "indices");
  for (const char* n : {"2019-02-16T11-00-00", "2019-02-16T11-30-00", "2019-02-18T10-00-00"})
    std::ofstream(*pasta / "indices" / (std::string(n) + ".json.gz")) << "x";
  auto r = cofre::aplicar_prazo(*pasta, fuso.local("2019-02-18T11-00-00"), 30, fuso);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->listas, 1u);
  EXPECT_FALSE(fs::exists(*pasta / "indices" / "2019-02-16T11-00-00.json.gz"));
}

TEST_F(Prazo, FalhaAoRemoverPastaParaTudoENaoTocaIndices) {
  versao("2024-01-01T10-00-00");
  versao("2024-01-02T10-00-00");
  versao("2024-01-03T10-00-00");
  indice("2024-01-01T10-00-00");
  indice("2024-05-09T12-00-00");
  indice("2024-05-10T12-00-00");
  // The second folder holds a subfolder that cannot be emptied.
  cofre::teste::SistemaComFalhas s;
  s.armar({cofre::teste::Chamada::Apagar, "*/2024-01-02T10-00-00/sub/*", EACCES});
  fuso_teste::FusoFixo com_falhas("America/Sao_Paulo", s);
  auto r = cofre::aplicar_prazo(repo_, local("2024-05-10T12-00-00"), 30, com_falhas);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tipo, cofre::TipoErroIo::SemPermissao);
  EXPECT_EQ(versoes(), (Nomes{"2024-01-02T10-00-00", "2024-01-03T10-00-00"}));
  EXPECT_EQ(indices(),
            (Nomes{"2024-01-01T10-00-00", "2024-05-09T12-00-00", "2024-05-10T12-00-00"}));
}

TEST_F(Prazo, FalhaAoRemoverIndiceParaNaHora) {
  versao("2024-01-01T10-00-00");
  indice("2024-01-01T10-00-00");
  indice("2024-01-02T10-00-00");
  indice("2024-05-09T12-00-00");
  indice("2024-05-10T12-00-00");
  cofre::teste::SistemaComFalhas s;
  s.armar({cofre::teste::Chamada::Apagar, "*/indices/*", EACCES});
  fuso_teste::FusoFixo com_falhas("America/Sao_Paulo", s);
  auto r = cofre::aplicar_prazo(repo_, local("2024-05-10T12-00-00"), 30, com_falhas);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tipo, cofre::TipoErroIo::SemPermissao);
  EXPECT_TRUE(versoes().empty());
  EXPECT_EQ(indices().size(), 4u);
}

TEST_F(Prazo, IndiceQueNaoSaiDeixaOsSeguintes) {
  // Works as root too: a folder under an index's name cannot be unlinked.
  indice("2024-01-01T10-00-00");
  fs::create_directories(repo_ / "indices" / "2024-01-02T10-00-00.json.gz" / "x");
  indice("2024-01-03T10-00-00");
  indice("2024-05-09T12-00-00");
  indice("2024-05-10T12-00-00");
  auto r = cofre::aplicar_prazo(repo_, local("2024-05-10T12-00-00"), 30, fuso_);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(indices(), (Nomes{"2024-01-02T10-00-00", "2024-01-03T10-00-00",
                              "2024-05-09T12-00-00", "2024-05-10T12-00-00"}));
}

// The latest run's index is kept whatever its age, even when a run under a
// clock ahead left a later name.
TEST_F(Prazo, IndiceDaUltimaExecucaoFicaMesmoComNomeAdiantadoDepois) {
  indice("2024-04-01T10-00-00");
  indice("2024-05-01T10-00-00");
  indice("2025-06-01T10-00-00");  // a run under a clock a year ahead
  auto r = cofre::aplicar_prazo(repo_, local("2024-05-10T12-00-00"), 1, fuso_);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(indices(), (Nomes{"2024-05-01T10-00-00", "2025-06-01T10-00-00"}));
}

// A version folder past the cutoff stays while a kept index lists a copy
// only it holds; after a clock set back the run that replaced a date's copy
// may carry an older stamp than that date.
TEST_F(Prazo, PastaVelhaQueUmaDataMantidaPrecisaFica) {
  const std::string k = "C/dados/a.txt";
  const std::string velha = "2024-05-01T10-00-00";
  const std::string h1 = cofre::teste::sha_hex("um"), h2 = cofre::teste::sha_hex("dois"),
                    h3 = cofre::teste::sha_hex("tres");
  struct Caso {
    const char* nome;
    std::string lista_mantida;     // the kept index's hash of k; "" = damaged index
    std::string estado;            // the state's hash of k
    bool outra_pasta_tem;          // a folder within the period holds k -> h1 too
    bool fica;
  } casos[] = {
      {"so ela tem", h1, h3, false, true},
      {"atual tem", h1, h1, false, false},
      {"outra pasta tem", h1, h3, true, false},
      {"data mantida lista outro", h2, h3, false, false},
      {"indice danificado", "", h3, false, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    fuso_teste::PastaTemp pasta;
    const fs::path repo = *pasta;
    auto lista = [&](const std::string& data, const std::string& sha) {
      cofre::Indice i{data, "pc", "p1", {}, {{k, cofre::Entrada{1, 0, sha}}}};
      ASSERT_TRUE(cofre::salvar_indice(repo, i, ctx_real()).has_value());
    };
    // The older date, past the period, also lists h1: it goes anyway.
    lista("2024-04-30T10-00-00", h1);
    if (caso.lista_mantida.empty()) {
      std::ofstream(repo / "indices" / "2024-05-09T12-00-00.json.gz") << "x";
    } else {
      lista("2024-05-09T12-00-00", caso.lista_mantida);
    }
    lista("2024-05-10T12-00-00", caso.estado);
    ASSERT_TRUE(cofre::salvar_conteudo_versao(repo, velha, {{k, h1}}, ctx_real()).has_value());
    if (caso.outra_pasta_tem) {
      ASSERT_TRUE(cofre::salvar_conteudo_versao(repo, "2024-05-08T00-00-00", {{k, h1}}, ctx_real()));
    }
    ASSERT_TRUE(cofre::salvar_estado(repo, {{k, cofre::Entrada{1, 0, caso.estado}}}, ctx_real()));

    auto r = cofre::aplicar_prazo(repo, local("2024-05-10T12-00-00"), 7, fuso_);
    ASSERT_TRUE(r.has_value()) << r.error().texto();
    EXPECT_EQ(fs::exists(repo / "versoes" / velha), caso.fica);
    EXPECT_EQ(r->versoes, caso.fica ? 0u : 1u);
    EXPECT_EQ(r->listas, 1u);
  }
}

}  // namespace
