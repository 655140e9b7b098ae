/*
 * Checks how log lines are made and handed on. registrar_diario takes the time from the system it
 * is given, shows the line to the listener if one is set, and then appends it to the Diario's
 * list. The last test covers progress reports, which reach a callback tagged with a destination's
 * position.
 */
#include "cofre/diario.h"

#include <gtest/gtest.h>

#include "backup_util.h"
#include "fuso_teste.h"

namespace cofre {
namespace {

using namespace std::chrono;

TEST(Diario, HoraComZerosAEsquerdaNoFusoLocal) {
  fuso_teste::FusoFixo fuso("America/Sao_Paulo");
  // 2026-01-02 09:05:03 in São Paulo (UTC-3), plus a fraction that is dropped.
  auto instante = sys_days{year{2026} / 1 / 2} + 12h + 5min + 3s + 999ms;
  EXPECT_EQ(hora_diario(time_point_cast<system_clock::duration>(instante), fuso),
            "2026-01-02 09:05:03");
  // Half a second before the epoch must round down to 23:59:59 UTC, which is 20:59:59 at UTC-3.
  // Cutting the fraction toward zero would give 21:00:00.
  EXPECT_EQ(hora_diario(system_clock::time_point{} - 500ms, fuso), "1969-12-31 20:59:59");
}

// A line's time is the system's clock read in the system's zone.
TEST(Diario, LinhaDatadaPeloRelogioEFusoDoSistema) {
  teste::HoraFixa relogio(sys_days{year{2026} / 1 / 2} + 12h + 5min + 3s + 999ms);
  fuso_teste::FusoFixo fuso("America/Sao_Paulo", relogio);
  Diario d;
  registrar_diario(d, fuso, NivelDiario::Info, "ler", "um");
  ASSERT_EQ(d.linhas.size(), 1u);
  EXPECT_EQ(d.linhas[0].hora, "2026-01-02 09:05:03");
}

TEST(Diario, OuvinteVeCadaLinhaAntesDeEntrarNaLista) {
  Diario d;
  std::vector<std::size_t> tamanhos_vistos;
  std::vector<std::string> vistas;
  // Records the list's length at the moment of the call: 0 and then 1 prove that the line being
  // announced is not in the list yet.
  d.ouvinte = [&](const LinhaDiario& l) {
    tamanhos_vistos.push_back(d.linhas.size());
    vistas.push_back(l.mensagem);
  };
  registrar_diario(d, sistema_real(), NivelDiario::Info, "ler", "um");
  registrar_diario(d, sistema_real(), NivelDiario::Aviso, "fim", "dois");
  EXPECT_EQ(tamanhos_vistos, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(vistas, (std::vector<std::string>{"um", "dois"}));
  ASSERT_EQ(d.linhas.size(), 2u);
  EXPECT_EQ(d.linhas[1].etapa, "fim");
  EXPECT_EQ(d.linhas[1].nivel, NivelDiario::Aviso);
  // The layout "2026-01-02 09:05:03" has 19 characters; the real clock is used here, so only the
  // length can be fixed.
  EXPECT_EQ(d.linhas[1].hora.size(), 19u);
}

TEST(Diario, SemOuvinteGuardaTudoEmOrdem) {
  Diario d;
  for (int i = 0; i < 5; ++i) registrar_diario(d, sistema_real(), NivelDiario::Ok, "fim", std::to_string(i));
  ASSERT_EQ(d.linhas.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d.linhas[i].mensagem, std::to_string(i));
}

TEST(Diario, NomesDosNiveis) {
  EXPECT_EQ(nome_nivel(NivelDiario::Info), "info");
  EXPECT_EQ(nome_nivel(NivelDiario::Ok), "ok");
  EXPECT_EQ(nome_nivel(NivelDiario::Aviso), "aviso");
  EXPECT_EQ(nome_nivel(NivelDiario::Erro), "erro");
}

TEST(ProgressoDestino, LevaAPosicaoDoDestino) {
  std::vector<std::pair<std::uint64_t, Andamento>> vistos;
  OuvinteProgresso o = [&](std::uint64_t d, const Andamento& a) { vistos.emplace_back(d, a); };
  // p holds a pointer to the callback, so o has to live as long as p is called.
  ProgressoDestino p{&o, 3};
  p(Andamento{Andamento::Lendo{500}});
  ProgressoDestino{}(Andamento{Andamento::Limpando{}});  // no callback: dropped
  ASSERT_EQ(vistos.size(), 1u);
  EXPECT_EQ(vistos[0].first, 3u);
  EXPECT_EQ(vistos[0].second, Andamento{Andamento::Lendo{500}});
}

}  // namespace
}  // namespace cofre
