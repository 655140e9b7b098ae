/*
 * Checks how a backup history turns into a protection level with ordered motives, how destinations
 * are probed without blocking on a hung mount, and how both meet in the dashboard. Small builders
 * make plans and runs whose times count back from one constant instant, and a table of cases feeds
 * them to avaliar_situacao together with the expected motives. The probing tests run helper
 * threads that can outlive the call that started them, so they share flags and a registry of
 * pending queries through shared pointers, and release each blocked helper before ending. The
 * dashboard tests save a configuration, history and keys in a temporary folder first, then call
 * montar_painel on a system whose clock is stopped.
 */
#include "cofre/situacao.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "backup_util.h"
#include <vector>

#include "cofre/chaves.h"
#include "cofre/config.h"
#include "cofre/cripto.h"
#include "cofre/historico.h"
#include "cofre/json.h"
#include "erro_util.h"
#include "fuso_teste.h"
#include "nucleo/idioma.h"
#include "planos/volume_interno.h"

namespace {

namespace ch = std::chrono;
namespace fs = std::filesystem;
using namespace cofre;

// The fixed "now" of every case.
const Instante AGORA = ch::sys_days{ch::year{2026} / 6 / 15} + ch::hours{12};

// Both units are in seconds and signed, so a negative product such as -5 * D can express an
// instant after AGORA.
constexpr std::int64_t H = 3600;
constexpr std::int64_t D = 86400;

// The stored form of the instant `atras` before AGORA, written with a UTC
// offset of -03:00 (elapsed time must not depend on it).
std::string fim_antes(ch::nanoseconds atras) {
  // With AGORA at 12:00 UTC, one hour back is 11:00 UTC and is written as 08:00 at -03:00.
  // Fractions of a second must survive this text form, because one case lies a single nanosecond
  // past a limit.
  return formatar_rfc3339(HoraLocal{AGORA - atras, ch::hours{-3}});
}
std::string fim_antes_s(std::int64_t segundos) { return fim_antes(ch::seconds{segundos}); }

// ok and parcial are independent: the table also has a partial run with ok true, which must still
// be reported as partial.
Execucao backup(std::string fim, bool ok = true, bool parcial = false) {
  Execucao e;
  e.tipo = TipoExecucao::Backup;
  e.destino = "/media/usb";
  // Copies fim before the next line moves it away; in the other order inicio could end up empty.
  e.inicio = fim;
  e.fim = std::move(fim);
  e.ok = ok;
  e.parcial = parcial;
  e.arquivos = 10;
  e.bytes = 1000;
  return e;
}
// Reuses backup and changes the type and file count, so destination and bytes stay those of a
// backup.
Execucao teste(std::string fim, bool ok) {
  Execucao e = backup(std::move(fim), ok);
  e.tipo = TipoExecucao::Teste;
  e.arquivos = 3;
  return e;
}

// Every plan starts with the id "p1". Tests that save several plans, or history and keys per plan,
// must give each its own id, since those are stored under the id.
Plano plano_com(Agenda agenda, std::vector<Destino> destinos) {
  Plano p;
  p.id = "p1";
  p.nome = "Fotos";
  p.origens = {"/home/ana/Fotos"};
  p.destinos = std::move(destinos);
  p.agenda = agenda;
  p.retencao_dias = 30;
  return p;
}

const Agenda DIARIA{Agenda::Diaria{20, 0}};
const Agenda MANUAL{Agenda::Manual{}};
// Zero is accepted on purpose: it must behave as an interval of one hour.
Agenda horas(std::uint32_t h) { return Agenda{Agenda::Horas{h}}; }

const Destino DISCO{TipoDestino::Disco, "/media/usb", ""};
// The label differs from the path so that the cases can tell which one a message uses: the
// absent-destination motive expects the path "/media/outro", not "Outro".
const Destino DISCO2{TipoDestino::Disco, "/media/outro", "Outro"};
// A single cloud destination raises no um_destino motive, while a single disk does.
const Destino NUVEM{TipoDestino::Nuvem, "/home/ana/Dropbox", ""};

// Builds the connection state that avaliar_situacao takes as input. An empty ligados means all
// connected; otherwise it needs one entry for each destination, since it is indexed without a
// check.
std::vector<SituacaoDestino> estados(const Plano& p, std::vector<bool> ligados) {
  std::vector<SituacaoDestino> r;
  for (std::size_t i = 0; i < p.destinos.size(); ++i) {
    const auto& d = p.destinos[i];
    r.push_back({d.tipo, d.caminho, d.rotulo, ligados.empty() ? true : ligados[i], 1});
  }
  return r;
}

// An expected motive: its key and the message it must carry.
struct Esperado {
  std::string chave;
  Nivel nivel;
  // The message id handed to nucleo::frase; the expected text is produced at comparison time, in
  // the language then in use.
  std::string id;
  nucleo::ArgumentosFrase args = {};
};

// Expected when no complete backup has a readable end time: an empty history, failures alone, or a
// lone backup whose end reads "ontem".
const Esperado NUNCA{"nunca", Nivel::Desprotegido, "sit-nunca"};
// A motive at level Protegido: it is listed, but leaves the overall level where it was.
const Esperado UM{"um_destino", Nivel::Protegido, "sit-um-destino"};
// Counts from the first backup: 8 days without a test raises it, 6 days does not. When that first
// end time is unreadable there is no age to count, and the case expects silence.
const Esperado SEM_TESTE{"sem_teste", Nivel::Atencao, "sit-sem-teste"};
// The limit is inclusive: a good test exactly 35 days old still passes, one 36 days old does not.
const Esperado TESTE_ANTIGO{"teste_antigo", Nivel::Atencao, "sit-teste-antigo"};
// The latest test decides, even after an earlier good one. With no backup at all the case expects
// NUNCA alone, so a failed test adds nothing.
const Esperado TESTE_FALHOU{"teste_falhou", Nivel::Atencao, "sit-teste-falhou"};
// n is the number of whole units elapsed: 7 h 59 s gives 7, and in the days form 3 days and 5 s
// gives 3.
Esperado atrasado_h(double n) { return {"atrasado", Nivel::Atencao, "sit-atrasado-horas", {{"n", n}}}; }
Esperado atrasado_d(double n) { return {"atrasado", Nivel::Atencao, "sit-atrasado-dias", {{"n", n}}}; }
// Takes the place of atrasado rather than joining it: the cases that expect this motive expect no
// lateness motive beside it.
Esperado muito_antigo(double d) { return {"muito_antigo", Nivel::Desprotegido, "sit-muito-antigo", {{"dias", d}}}; }
// The run's own message is carried into the text. An earlier good backup that is still recent
// keeps the level at Atencao; without one, NUNCA comes first and the level drops to Desprotegido.
Esperado falhou(std::string m) { return {"falhou", Nivel::Atencao, "sit-falhou", {{"mensagem", m}}}; }
Esperado parcial(double n) { return {"parcial", Nivel::Atencao, "sit-parcial", {{"n", n}}}; }
Esperado ausente(std::string d) { return {"destino_ausente", Nivel::Atencao, "sit-destino-ausente", {{"destino", d}}}; }

// One row of the table. nome becomes part of the test's name, so it must be unique and hold just
// letters, digits and underscores. motivos is compared position by position, so its order matters.
struct Caso {
  std::string nome;
  Plano plano;
  std::vector<bool> ligados;  // empty: all connected
  std::vector<Execucao> historico;
  std::vector<Esperado> motivos;
  Nivel nivel;
};

// The count set here is the one the parcial motive must show.
Execucao com_problemas(Execucao e, std::uint64_t n) {
  e.problemas = n;
  return e;
}
Execucao com_mensagem(Execucao e, std::string m) {
  e.mensagem = std::move(m);
  return e;
}

// A recent clean backup and a recent good test, so only the rule under test
// speaks.
std::vector<Execucao> em_dia(std::vector<Execucao> antes = {}) {
  antes.push_back(backup(fim_antes_s(2 * H)));
  antes.push_back(teste(fim_antes_s(1 * H), true));
  return antes;
}

// The lateness rows fit a limit of twice the interval plus two hours. Daily gives 2 * 86400 + 7200
// = 180000 s, which is still on time, while one nanosecond more is late. Manual counts a week,
// giving 14 days and 2 hours, between the rows at 14 d 1 h and 14 d 3 h. Every two hours gives 6
// h, so 7 h is late. For manual plans, muito_antigo starts just after 7 intervals: 49 days exactly
// is late, one second more is very old.
std::vector<Caso> casos() {
  // Two destinations keep the um_destino motive quiet, so a row can expect an empty list.
  const Plano diario = plano_com(DIARIA, {DISCO, DISCO2});
  const Plano um = plano_com(DIARIA, {DISCO});
  return {
      {"nunca_feito", um, {}, {}, {NUNCA, UM}, Nivel::Desprotegido},
      {"protegido", diario, {}, em_dia(), {}, Nivel::Protegido},
      {"so_falhou", diario, {}, {com_mensagem(backup(fim_antes_s(H), false), "Disco cheio")},
       {NUNCA, falhou("Disco cheio")}, Nivel::Desprotegido},
      {"ontem_bom_depois_falhou", diario, {},
       {backup(fim_antes_s(D)), teste(fim_antes_s(D), true),
        com_mensagem(backup(fim_antes_s(H), false), "Sem acesso")},
       {falhou("Sem acesso")}, Nivel::Atencao},
      {"limite_exato_nao_atrasa", diario, {},
       {backup(fim_antes_s(2 * D + 7200)), teste(fim_antes_s(H), true)}, {}, Nivel::Protegido},
      {"um_ns_depois_atrasa", diario, {},
       {backup(fim_antes(ch::seconds{2 * D + 7200} + ch::nanoseconds{1})),
        teste(fim_antes_s(H), true)},
       {atrasado_d(2)}, Nivel::Atencao},
      {"diario_3_dias", diario, {},
       {backup(fim_antes_s(3 * D + 5)), teste(fim_antes_s(H), true)}, {atrasado_d(3)}, Nivel::Atencao},
      {"diario_20_dias", diario, {},
       {backup(fim_antes_s(20 * D + 100)), teste(fim_antes_s(H), true)},
       {muito_antigo(20)}, Nivel::Desprotegido},
      {"a_cada_2h_atrasado_7h", plano_com(horas(2), {DISCO, DISCO2}), {},
       {backup(fim_antes_s(7 * H + 59)), teste(fim_antes_s(H), true)},
       {atrasado_h(7)}, Nivel::Atencao},
      {"a_cada_2h_muito_antigo_15d", plano_com(horas(2), {DISCO, DISCO2}), {},
       {backup(fim_antes_s(15 * D)), teste(fim_antes_s(H), true)},
       {muito_antigo(15)}, Nivel::Desprotegido},
      {"zero_horas_conta_uma", plano_com(horas(0), {DISCO, DISCO2}), {},
       {backup(fim_antes_s(5 * H)), teste(fim_antes_s(H), true)},
       {atrasado_h(5)}, Nivel::Atencao},
      {"manual_14d_1h_em_dia", plano_com(MANUAL, {DISCO, DISCO2}), {},
       {backup(fim_antes_s(14 * D + H)), teste(fim_antes_s(H), true)}, {}, Nivel::Protegido},
      {"manual_14d_3h_atrasado", plano_com(MANUAL, {DISCO, DISCO2}), {},
       {backup(fim_antes_s(14 * D + 3 * H)), teste(fim_antes_s(H), true)},
       {atrasado_d(14)}, Nivel::Atencao},
      {"manual_49d_exato", plano_com(MANUAL, {DISCO, DISCO2}), {},
       {backup(fim_antes_s(49 * D)), teste(fim_antes_s(H), true)},
       {atrasado_d(49)}, Nivel::Atencao},
      {"manual_49d_e_1s", plano_com(MANUAL, {DISCO, DISCO2}), {},
       {backup(fim_antes_s(49 * D + 1)), teste(fim_antes_s(H), true)},
       {muito_antigo(49)}, Nivel::Desprotegido},
      {"fim_no_futuro", diario, {},
       {backup(fim_antes_s(-5 * D)), teste(fim_antes_s(H), true)}, {}, Nivel::Protegido},
      {"fim_ilegivel", diario, {}, {backup("ontem"), teste(fim_antes_s(H), true)}, {NUNCA},
       Nivel::Desprotegido},
      {"parcial_depois_de_bom", diario, {},
       {backup(fim_antes_s(3 * H)), teste(fim_antes_s(2 * H), true),
        com_problemas(backup(fim_antes_s(H), false, true), 4)},
       {parcial(4)}, Nivel::Atencao},
      {"parcial_com_ok_verdadeiro", diario, {},
       {com_problemas(backup(fim_antes_s(2 * H), true, true), 1), teste(fim_antes_s(H), true)},
       {parcial(1)}, Nivel::Atencao},
      {"um_destino_ausente", diario, {true, false}, em_dia(), {ausente("/media/outro")},
       Nivel::Atencao},
      {"um_destino_so", um, {}, em_dia(), {UM}, Nivel::Protegido},
      {"um_destino_nuvem", plano_com(DIARIA, {NUVEM}), {}, em_dia(), {}, Nivel::Protegido},
      {"testes_sem_backup", diario, {}, {teste(fim_antes_s(40 * D), false)}, {NUNCA},
       Nivel::Desprotegido},
      {"teste_falhou_apos_bom", diario, {},
       {backup(fim_antes_s(2 * H)), teste(fim_antes_s(3 * D), true), teste(fim_antes_s(H), false)},
       {TESTE_FALHOU}, Nivel::Atencao},
      {"teste_de_36_dias", diario, {},
       {backup(fim_antes_s(40 * D)), teste(fim_antes_s(36 * D), true), backup(fim_antes_s(2 * H))},
       {TESTE_ANTIGO}, Nivel::Atencao},
      {"teste_de_35_dias_exatos", diario, {},
       {teste(fim_antes_s(35 * D), true), backup(fim_antes_s(2 * H))}, {}, Nivel::Protegido},
      {"sem_teste_8_dias", diario, {},
       {backup(fim_antes_s(8 * D)), backup(fim_antes_s(2 * H))}, {SEM_TESTE}, Nivel::Atencao},
      {"sem_teste_6_dias", diario, {},
       {backup(fim_antes_s(6 * D)), backup(fim_antes_s(2 * H))}, {}, Nivel::Protegido},
      {"sem_teste_primeiro_ilegivel", diario, {},
       {backup("x"), backup(fim_antes_s(2 * H))}, {}, Nivel::Protegido},
      // Every rule at once, in rule order.
      {"ordem_das_regras", plano_com(DIARIA, {DISCO}), {false},
       {backup(fim_antes_s(30 * D)), com_mensagem(backup(fim_antes_s(H), false), "E")},
       {muito_antigo(30), falhou("E"), ausente("/media/usb"), UM, SEM_TESTE}, Nivel::Desprotegido},
  };
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure instead
// of the raw bytes of the structure.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class Avaliacao : public ::testing::TestWithParam<Caso> {};

TEST_P(Avaliacao, MotivosNivelEOrdem) {
  // Motive texts depend on the language in use, so it is set before both the evaluation and the
  // expected phrases.
  nucleo::usar_idioma("pt-BR");
  const Caso& c = GetParam();
  const Situacao s = avaliar_situacao(c.plano, estados(c.plano, c.ligados), c.historico, AGORA);
  // Fatal on purpose: the loop indexes both lists by the same position.
  ASSERT_EQ(s.motivos.size(), c.motivos.size());
  for (std::size_t i = 0; i < c.motivos.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.motivos[i].chave, c.motivos[i].chave);
    EXPECT_EQ(s.motivos[i].nivel, c.motivos[i].nivel);
    // Comparing with the phrase rather than a literal lets the wording change freely, while a
    // wrong id, argument name or number still fails.
    EXPECT_EQ(s.motivos[i].texto, nucleo::frase(c.motivos[i].id, c.motivos[i].args));
  }
  // In every row this is the worst level among the motives, or Protegido when there are none.
  EXPECT_EQ(s.nivel, c.nivel);
}

// Without this name generator the instances would be numbered, and a failure would not say which
// history broke.
INSTANTIATE_TEST_SUITE_P(Historicos, Avaliacao, ::testing::ValuesIn(casos()),
                         [](const auto& info) { return info.param.nome; });

TEST(Situacao, TextosSeguemONumero) {
  // The count reaches the message as a number: plural forms apply.
  nucleo::usar_idioma("en");
  const Plano p = plano_com(DIARIA, {DISCO, DISCO2});
  // The clean backup is 25 h old, within the 50 h daily limit, so no lateness motive comes before
  // the partial one.
  auto um = avaliar_situacao(p, estados(p, {}), {backup(fim_antes_s(25 * H)),
                                                  teste(fim_antes_s(H), true),
                                                  com_problemas(backup(fim_antes_s(H), false, true), 1)},
                             AGORA);
  ASSERT_FALSE(um.motivos.empty());
  EXPECT_EQ(um.motivos[0].texto, nucleo::frase("sit-parcial", {{"n", 1.0}}));
  // Shows that one and two give different texts; if they did not, the check above could pass with
  // the wrong number.
  EXPECT_NE(nucleo::frase("sit-parcial", {{"n", 1.0}}), nucleo::frase("sit-parcial", {{"n", 2.0}}));
  nucleo::usar_idioma("pt-BR");
}

// The summary describes the last complete backup, not the last run: the failed run one hour ago
// must not replace the time or counts of the good one five hours ago.
TEST(Situacao, ResumoDoUltimoCompleto) {
  const Plano p = plano_com(DIARIA, {DISCO, DISCO2});
  Execucao bom = backup(fim_antes_s(5 * H));
  bom.arquivos = 42;
  bom.bytes = 4200;
  Execucao ruim = backup(fim_antes_s(H), false);
  ruim.arquivos = 1;
  auto s = avaliar_situacao(p, estados(p, {}), {bom, teste(fim_antes_s(3 * H), true), ruim}, AGORA);
  EXPECT_EQ(s.ultimo_backup, bom.fim);
  EXPECT_EQ(s.ultimo_teste, fim_antes_s(3 * H));
  EXPECT_EQ(s.arquivos, 42u);
  EXPECT_EQ(s.bytes, 4200u);

  // An unreadable fim still shows, with its counts; a failed last test hides
  // the earlier good one.
  Execucao ilegivel = backup("amanhã");
  // A distinct count shows that the figures come from this run although its date cannot be read.
  ilegivel.arquivos = 7;
  s = avaliar_situacao(p, estados(p, {}),
                       {teste(fim_antes_s(4 * H), true), ilegivel, teste(fim_antes_s(H), false)},
                       AGORA);
  EXPECT_EQ(s.ultimo_backup, "amanhã");
  EXPECT_EQ(s.arquivos, 7u);
  EXPECT_EQ(s.ultimo_teste, std::nullopt);

  // With no history the times are absent rather than empty strings, and the counts are zero.
  s = avaliar_situacao(p, estados(p, {}), {}, AGORA);
  EXPECT_EQ(s.ultimo_backup, std::nullopt);
  EXPECT_EQ(s.ultimo_teste, std::nullopt);
  EXPECT_EQ(s.arquivos, 0u);
  EXPECT_EQ(s.bytes, 0u);
}

// Intervals are in seconds: a manual plan is held to a week, 7 * 86400 = 604800, and 5 hours gives
// 5 * 3600 = 18000.
TEST(Situacao, IntervaloEsperado) {
  EXPECT_EQ(intervalo_esperado(MANUAL), 604800);
  EXPECT_EQ(intervalo_esperado(DIARIA), 86400);
  EXPECT_EQ(intervalo_esperado(horas(0)), 3600);
  EXPECT_EQ(intervalo_esperado(horas(5)), 18000);
}

TEST(Situacao, EscreverNivel) {
  json::SaidaTexto saida;
  json::Escritor e(saida, json::Forma::Compacta);
  e.inicio_objeto();
  // Writes a key together with its value, so it has to be called inside an open object.
  escrever_nivel(e, Nivel::Atencao);
  e.fim_objeto();
  EXPECT_EQ(saida.texto, R"({"nivel":"atencao"})");
  EXPECT_EQ(texto_nivel(Nivel::Protegido), "protegido");
  EXPECT_EQ(texto_nivel(Nivel::Desprotegido), "desprotegido");
}

// ---------------------------------------------------------------- destinations

TEST(Volume, EspacoDeUmaPastaExistente) {
  fuso_teste::PastaTemp pasta;
  auto e = espaco_volume(*pasta, cofre::sistema_real());
  ASSERT_TRUE(e.has_value());
  EXPECT_GT(e->total, 0u);
  EXPECT_LE(e->livre, e->total);
  // A missing path gives no answer, rather than the space of the volume that holds its parent.
  EXPECT_FALSE(espaco_volume(*pasta / "nao-existe", cofre::sistema_real()).has_value());
}

TEST(Volume, ConsultaPresencaEEspaco) {
  fuso_teste::PastaTemp pasta;
  fs::create_directory(*pasta / "d");
  { std::ofstream(*pasta / "arquivo") << "x"; }
  fs::create_directory_symlink(*pasta / "d", *pasta / "link");
  // Answers come back one per path and in the order asked. Presence requires a folder, which is
  // why the plain file counts as absent although its volume can be measured.
  auto r = consultar_destinos({*pasta / "d", *pasta / "link", *pasta / "arquivo",
                               *pasta / "sumiu", ""},
                              cofre::sistema_real());
  ASSERT_EQ(r.size(), 5u);
  EXPECT_TRUE(r[0].presente);
  EXPECT_TRUE(r[0].espaco.has_value());
  EXPECT_TRUE(r[1].presente);  // a link is followed
  EXPECT_FALSE(r[2].presente);
  EXPECT_TRUE(r[2].espaco.has_value());  // a file's volume still answers
  EXPECT_FALSE(r[3].presente);
  EXPECT_FALSE(r[3].espaco.has_value());
  EXPECT_FALSE(r[4].presente);
}

TEST(Volume, ConsultaQueNaoRespondeContaComoAusente) {
  // One query hangs (a network mount that stopped answering); the others
  // answer; all are waited for within one limit.
  auto liberar = std::make_shared<std::atomic<bool>>(false);
  auto terminou = std::make_shared<std::atomic<bool>>(false);
  // The flags are captured as shared pointers by value: the helper running this is still looping
  // when consultar_com_limite returns, and references to locals could dangle.
  ConsultaFs consulta = [liberar, terminou](const fs::path& p) {
    if (p == "/trava") {
      while (!liberar->load()) std::this_thread::sleep_for(ch::milliseconds(5));
      terminou->store(true);
    }
    return ConsultaDestino{true, EspacoVolume{1, 2}};
  };
  const auto inicio = ch::steady_clock::now();
  // The limit covers the whole list, so the hung path must not cost the answers of the paths
  // before and after it.
  auto r = consultar_com_limite({"/a", "/trava", "/b"}, ch::milliseconds(1000), consulta,
                                std::make_shared<ConsultasEmCurso>(), sistema_real());
  const auto gasto = ch::steady_clock::now() - inicio;
  ASSERT_EQ(r.size(), 3u);
  EXPECT_TRUE(r[0].presente);
  EXPECT_FALSE(r[1].presente);
  EXPECT_FALSE(r[1].espaco.has_value());
  EXPECT_TRUE(r[2].presente);
  // The hung query uses up the whole limit. There is no upper bound here, since a loaded machine
  // may take longer.
  EXPECT_GE(gasto, ch::milliseconds(1000));
  // The helper finishes later on its own, after the caller went away.
  liberar->store(true);
  while (!terminou->load()) std::this_thread::sleep_for(ch::milliseconds(5));
}

TEST(Volume, ConsultaPenduradaNaoSeRepete) {
  // The dashboard asks every 60 s: a mount that stopped answering must not
  // gain one more blocked helper each time, only the one already waiting.
  auto liberar = std::make_shared<std::atomic<bool>>(false);
  auto chamadas = std::make_shared<std::atomic<int>>(0);
  auto terminadas = std::make_shared<std::atomic<int>>(0);
  ConsultaFs consulta = [liberar, chamadas, terminadas](const fs::path& p) {
    if (p == "/pendurada") {
      // Counted on entry, so a helper that is still blocked is included; it is atomic because the
      // test thread reads it meanwhile.
      ++*chamadas;
      while (!liberar->load()) std::this_thread::sleep_for(ch::milliseconds(5));
      ++*terminadas;
    }
    return ConsultaDestino{true, EspacoVolume{1, 2}};
  };
  // The same registry goes to every call below; it is what lets a later call see that "/pendurada"
  // is already being asked. A new one per call would start a new helper each time.
  auto em_curso = std::make_shared<ConsultasEmCurso>();
  for (int i = 0; i < 3; ++i) {
    auto r = consultar_com_limite({"/pendurada"}, ch::milliseconds(50), consulta, em_curso, sistema_real());
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FALSE(r[0].presente);
  }
  // A healthy destination beside it still answers; the limit is generous so
  // a loaded machine cannot make it look absent.
  auto r2 = consultar_com_limite({"/pendurada", "/a"}, ch::milliseconds(2000), consulta, em_curso, sistema_real());
  ASSERT_EQ(r2.size(), 2u);
  EXPECT_FALSE(r2[0].presente);
  EXPECT_TRUE(r2[1].presente);
  // Four calls have asked for this path by now, and just the first started a query.
  EXPECT_EQ(chamadas->load(), 1);
  // Once it answers, the next call asks again and gets a fresh answer.
  liberar->store(true);
  {
    // Until the helper has left the registry (it signals when it does).
    std::unique_lock t(em_curso->m);
    // Setting liberar is not enough: until the helper's entry is gone, the next call could still
    // take the query as pending. The enclosing block drops the lock before that call is made.
    em_curso->cv.wait(t, [&] { return em_curso->pendentes.empty(); });
  }
  EXPECT_EQ(terminadas->load(), 1);
  auto r = consultar_com_limite({"/pendurada"}, ch::milliseconds(1000), consulta, em_curso, sistema_real());
  EXPECT_TRUE(r[0].presente);
  // The second count proves that the answer came from a new query, not from a remembered result.
  EXPECT_EQ(chamadas->load(), 2);
}

TEST(Volume, ConsultaSemThreadContaComoAusenteSemEsperar) {
  // No helper can be started: the query is absent at once, not after the
  // limit (an hour here).
  teste::SistemaComFalhas s;
  s.sem_threads = true;
  // It would answer "present" at once, so an absent result shows that it was not run on the
  // calling thread instead.
  ConsultaFs consulta = [](const fs::path&) { return ConsultaDestino{true, EspacoVolume{1, 2}}; };
  auto r = consultar_com_limite({"/a"}, ch::hours(1), consulta,
                                std::make_shared<ConsultasEmCurso>(), s);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0].presente);
}

TEST(Volume, PrazoPeloRelogioMonotonicoDoSistema) {
  // A clock that moves an hour at each reading: a query that hangs is given
  // up as soon as the system's clock says the minute has passed.
  teste::SistemaComFalhas s;
  // If the first reading is 0 h, the deadline is 0 h 01 min and the next reading, 1 h, is already
  // past it, so hardly any real time goes by.
  s.passo_monotonico = ch::hours(1);
  auto liberar = std::make_shared<std::atomic<bool>>(false);
  auto em_curso = std::make_shared<ConsultasEmCurso>();
  ConsultaFs consulta = [liberar](const fs::path&) {
    while (!liberar->load()) std::this_thread::yield();
    return ConsultaDestino{true, EspacoVolume{1, 2}};
  };
  auto r = consultar_com_limite({"/pendurada"}, ch::minutes(1), consulta, em_curso, s);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0].presente);
  liberar->store(true);
  std::unique_lock t(em_curso->m);
  // Waits for the helper to leave the registry, so that it is not left spinning after the test.
  // The lock is declared after em_curso and is therefore released before it.
  em_curso->cv.wait(t, [&] { return em_curso->pendentes.empty(); });
}

// ---------------------------------------------------------------- whole dashboard

// The clock stopped at AGORA; the configuration and data folders (the
// remembered keys' secret) of the test's own.
class PainelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two folders are named here but not created; a test that writes a file there directly has
    // to make the folder first.
    sis_.config = (*pasta_ / "cfg").string();
    sis_.dados = (*pasta_ / "dados").string();
    nucleo::usar_idioma("pt-BR");
  }
  Contexto ctx() { return sis_; }
  fuso_teste::PastaTemp pasta_;
  teste::HoraFixa sis_{AGORA};
};

TEST_F(PainelTest, SemPlanos) {
  auto p = montar_painel(ctx());
  ASSERT_TRUE(p.has_value()) << p.error();
  EXPECT_TRUE(p->planos.empty());
  // With no plans there is nothing to judge, so the level is absent rather than Protegido.
  EXPECT_EQ(p->nivel, std::nullopt);
  EXPECT_EQ(p->ocupado, std::nullopt);
}

TEST_F(PainelTest, ConfiguracaoIlegivel) {
  fs::create_directories(*pasta_ / "cfg");
  { std::ofstream(*pasta_ / "cfg" / "config.json") << "{"; }
  auto p = montar_painel(ctx());
  ASSERT_FALSE(p.has_value());
  const auto* ilegivel = p.error().se<ErroCofre::ConfigIlegivel>();
  ASSERT_NE(ilegivel, nullptr);
  EXPECT_EQ(ilegivel->erro.tipo, TipoErroIo::DadosInvalidos);
  // The dashboard must pass on the reading error unchanged: both ways of reaching the broken file
  // show the same text.
  EXPECT_EQ(mostrar_erro(p.error()), mostrar_erro(ler_config(ctx()).error()));
}

TEST_F(PainelTest, PlanosDestinosSenhaEUltimas) {
  const fs::path presente = *pasta_ / "usb";
  fs::create_directory(presente);
  const std::string ausente = (*pasta_ / "removido").string();

  Config cfg = config_padrao(ctx());
  Plano a = plano_com(DIARIA, {Destino{TipoDestino::Disco, presente.string(), "USB"}});
  a.id = "a";
  Plano b = plano_com(MANUAL, {Destino{TipoDestino::Disco, presente.string(), ""},
                               Destino{TipoDestino::Rede, ausente, "NAS"}});
  b.id = "b";
  b.criptografado = true;
  // Copied after criptografado is set, so the two plans differ in their id alone, and later in
  // whether a key is remembered.
  Plano c = b;
  c.id = "c";
  cfg.planos = {a, b, c};
  ASSERT_TRUE(salvar_config(cfg, ctx()).has_value());

  // Plan a: 20 runs, the newest a clean backup an hour ago.
  for (int i = 20; i >= 1; --i) {
    // Runs are appended oldest first. Odd i are backups and even i are good tests, so the list
    // ends with a test two hours ago and a backup one hour ago. The file count is set to i to
    // identify each run later.
    Execucao e = i % 2 ? backup(fim_antes_s(i * H)) : teste(fim_antes_s(i * H), true);
    e.arquivos = static_cast<std::uint64_t>(i);
    ASSERT_TRUE(anexar_historico("a", e, ctx()).has_value());
  }
  // Plan c has its key remembered here, plan b not.
  auto cripto = criar_cripto("senha", cofre::sistema_real());
  ASSERT_TRUE(cripto.has_value());
  ASSERT_TRUE(salvar_chave("c", cripto->info, cripto->chave, ctx()).has_value());

  auto p = montar_painel(ctx());
  ASSERT_TRUE(p.has_value()) << p.error();
  ASSERT_EQ(p->planos.size(), 3u);

  const ResumoPlano& ra = p->planos[0];
  // Compares the whole plan, so it also checks that saving and reading the configuration loses
  // nothing.
  EXPECT_EQ(ra.plano, a);
  ASSERT_EQ(ra.destinos.size(), 1u);
  EXPECT_TRUE(ra.destinos[0].ligado);
  EXPECT_TRUE(ra.destinos[0].livre.has_value());
  EXPECT_EQ(ra.destinos[0].rotulo, "USB");
  EXPECT_FALSE(ra.pede_senha);
  ASSERT_EQ(ra.ultimas.size(), 8u);
  // Of the 20 runs the 8 newest are kept, newest first: position 0 is the run of one hour ago,
  // marked 1, and position 7 is marked 8.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(ra.ultimas[i].arquivos, i + 1);
  EXPECT_EQ(ra.situacao.nivel, Nivel::Protegido);
  ASSERT_EQ(ra.situacao.motivos.size(), 1u);
  EXPECT_EQ(ra.situacao.motivos[0].chave, "um_destino");
  EXPECT_EQ(ra.situacao.ultimo_backup, fim_antes_s(H));

  const ResumoPlano& rb = p->planos[1];
  ASSERT_EQ(rb.destinos.size(), 2u);
  EXPECT_TRUE(rb.destinos[0].ligado);
  EXPECT_FALSE(rb.destinos[1].ligado);
  EXPECT_EQ(rb.destinos[1].livre, std::nullopt);
  EXPECT_EQ(rb.destinos[1].tipo, TipoDestino::Rede);
  EXPECT_EQ(rb.destinos[1].caminho, ausente);
  // The plan is encrypted and no key is stored under its id, so the password has to be asked for;
  // plan c, with a stored key, expects the opposite.
  EXPECT_TRUE(rb.pede_senha);
  EXPECT_TRUE(rb.ultimas.empty());
  ASSERT_EQ(rb.situacao.motivos.size(), 2u);
  EXPECT_EQ(rb.situacao.motivos[0].chave, "nunca");
  EXPECT_EQ(rb.situacao.motivos[1].chave, "destino_ausente");
  // The text names the path although this destination has the label "NAS".
  EXPECT_EQ(rb.situacao.motivos[1].texto,
            nucleo::frase("sit-destino-ausente", {{"destino", ausente}}));

  EXPECT_FALSE(p->planos[2].pede_senha);
  // The overall level is that of the worst plan: a is Protegido, but b and c have no backup yet.
  EXPECT_EQ(p->nivel, Nivel::Desprotegido);
}

TEST_F(PainelTest, DestinosVistosPeloSistemaDoContexto) {
  // The folder is on disk, but the context's system says it is gone: the
  // dashboard believes the system it was handed, not the real one.
  class SemOUsb : public teste::HoraFixa {
   public:
    using HoraFixa::HoraFixa;
    std::string escondida;
    int estado(const char* c, struct stat* st) override {
      // One side is a std::string, so this compares the text of the paths, not pointers.
      if (c == escondida) {
        // Follows the convention of stat, -1 with the reason in errno; ENOENT makes the folder
        // look missing rather than unreadable.
        errno = ENOENT;
        return -1;
      }
      return HoraFixa::estado(c, st);
    }
  };
  SemOUsb sis(AGORA);
  // Both systems share the same folders and so read the same configuration; the hidden path is the
  // one difference between the two dashboards.
  sis.config = sis_.config;
  sis.dados = sis_.dados;
  const fs::path usb = *pasta_ / "usb";
  fs::create_directory(usb);
  sis.escondida = usb.string();
  Config cfg = config_padrao(ctx());
  Plano a = plano_com(DIARIA, {Destino{TipoDestino::Disco, usb.string(), "USB"}});
  a.id = "a";
  cfg.planos = {a};
  ASSERT_TRUE(salvar_config(cfg, ctx()).has_value());

  auto visto = montar_painel(Contexto{sis});
  ASSERT_TRUE(visto.has_value()) << visto.error();
  ASSERT_EQ(visto->planos.size(), 1u);
  EXPECT_FALSE(visto->planos[0].destinos[0].ligado);
  // The control run: the same plan and disk through the ordinary system show the folder connected,
  // so the absence above came from the override.
  auto real = montar_painel(ctx());
  ASSERT_TRUE(real.has_value()) << real.error();
  EXPECT_TRUE(real->planos[0].destinos[0].ligado);
}

}  // namespace
