// The commands through the dispatcher, on real folders.
#include <sys/stat.h>

#include <algorithm>
#include <thread>

#include "cofre/chaves.h"
#include "cofre/historico.h"
#include "formatos/indice.h"
#include "cofre/nome_seguro.h"
#include "cofre/repo.h"
#include "comandos_util.h"

namespace app::teste {
namespace {

// ------------------------------------------------------------------ table

TEST_F(Comandos, NomeDesconhecidoOuComOutraCaixaNaoETratado) {
  // For a name the table lacks, the false return is the whole answer: the callback must not run,
  // or a caller would be answered twice. "Sobre" differs from the real command "sobre" by one
  // capital, so the lookup has to be case-sensitive.
  bool chamado = false;
  EXPECT_FALSE(despachante->despachar_comando("Sobre", "{}", [&](Resposta) { chamado = true; }));
  EXPECT_FALSE(despachante->despachar_comando("nada", "{}", [&](Resposta) { chamado = true; }));
  EXPECT_FALSE(chamado);
}

TEST_F(Comandos, SobreEConfig) {
  salvar({plano("p1", "Fotos", {pasta("o")}, {pasta("d")})});
  const auto sobre = ok("sobre");
  // The vectors compare in order, so both the set of keys and their sequence are fixed here;
  // adding, renaming or moving a field in an answer breaks these checks.
  EXPECT_EQ(chaves(sobre),
            (std::vector<std::string>{"versao", "computador", "agenda_automatica", "pasta_config"}));
  EXPECT_EQ(sobre["versao"], "0.1.1");
  EXPECT_EQ(sobre["computador"], "pc-teste");
  EXPECT_EQ(sobre["agenda_automatica"], true);
  EXPECT_EQ(sobre["pasta_config"], config.string());
  const auto c = ok("config");
  EXPECT_EQ(chaves(c), (std::vector<std::string>{"formato", "computador", "planos", "idioma"}));
  EXPECT_EQ(c["planos"][0]["id"], "p1");

  // With the placeholder filled with an empty string, the phrase becomes the fixed beginning of
  // the message, and the parser's own detail may follow it. This works as a prefix as long as the
  // phrase has no text after the placeholder.
  escrever_arquivo(config / "config.json", "{ quebrado");
  const std::string texto = erro("sobre");
  EXPECT_TRUE(texto.starts_with(frase("app-config-ler", {{"erro", ""}}))) << texto;
  EXPECT_EQ(erro("config"), texto);
}

TEST_F(Comandos, ValidarDevolveOsProblemasSemGravar) {
  auto p = plano("", "", {}, {});
  // An invalid plan is still a successful call: the problems are the answer, in the order name,
  // origins, destinations. An error is kept for arguments that cannot be read as a plan at all, as
  // in the last check of this test.
  EXPECT_EQ(ok("validar", {{"plano", arg_plano(p)}}),
            nlohmann::ordered_json::array({frase("plano-sem-nome"), frase("plano-sem-origem"),
                                           frase("plano-sem-destino")}));
  EXPECT_FALSE(fs::exists(config / "config.json"));
  // The plan is read before the configuration.
  escrever_arquivo(config / "config.json", "x");
  // The configuration now holds text that is not JSON, so a command that loaded it first would
  // fail with the configuration message. The argument message proves which of the two is read
  // first.
  EXPECT_TRUE(erro("validar", {{"plano", {{"id", ""}}}}).starts_with("invalid args `plano`"));
}

// The invalid-argument texts: the first failing argument, nothing run.
TEST_F(Comandos, ArgumentosInvalidos) {
  // A complete, well-formed request. The cases below change one field of it at a time, so the
  // expected text can only come from that field.
  const nlohmann::json pedido = {{"id", "p1"},   {"destino", 0},    {"carimbo", "c"},
                                 {"itens", nlohmann::json::array()},  {"para", nullptr}, {"substituir", false}};
  // The base is taken by value: each case edits its own copy and the shared request stays whole
  // for the next one.
  auto com = [&](nlohmann::json base, const std::string& chave, nlohmann::json valor) {
    base[chave] = std::move(valor);
    return base;
  };
  auto sem = [&](nlohmann::json base, const std::string& chave) {
    base.erase(chave);
    return base;
  };
  const std::string pre = "invalid args `pedido` for command `restaurar`: ";
  struct Caso {
    std::string comando;
    nlohmann::json args;
    std::string texto;
  };
  // Where two arguments are bad, the declared order decides: datas with id 7 and destino "x"
  // complains of id. A braced list that is not made of string-keyed pairs becomes a JSON array, so
  // the five- and seven-value requests test the positional form, which must have exactly six
  // elements. The missing-pedido case cuts the final ": " from the prefix and writes it again
  // before the rest of its text.
  const std::vector<Caso> casos = {
      {"fazer_backup", nlohmann::json::object(),
       "invalid args `id` for command `fazer_backup`: command fazer_backup missing required key id"},
      {"testar", {{"id", nullptr}},
       "invalid args `id` for command `testar`: invalid type: null, expected a string"},
      {"datas", {{"id", "p1"}, {"destino", -1}},
       "invalid args `destino` for command `datas`: invalid value: integer `-1`, expected u64"},
      {"datas", {{"id", "p1"}, {"destino", 1.5}},
       "invalid args `destino` for command `datas`: invalid type: floating point `1.5`, expected u64"},
      {"datas", {{"id", 7}, {"destino", "x"}},
       "invalid args `id` for command `datas`: invalid type: integer `7`, expected a string"},
      {"listar", {{"id", "p1"}, {"destino", 0}, {"carimbo", "c"}, {"pasta", ""}, {"busca", 3}},
       "invalid args `busca` for command `listar`: invalid type: integer `3`, expected a string"},
      {"listar", {{"id", "p1"}, {"destino", 0}, {"carimbo", "c"}},
       "invalid args `pasta` for command `listar`: command listar missing required key pasta"},
      {"informar_senha", {{"id", "p1"}},
       "invalid args `senha` for command `informar_senha`: command informar_senha missing required key senha"},
      {"restaurar", nlohmann::json::object(),
       pre.substr(0, pre.size() - 2) + ": command restaurar missing required key pedido"},
      {"restaurar", {{"pedido", "x"}}, pre + "invalid type: string \"x\", expected struct Pedido"},
      {"restaurar", {{"pedido", sem(pedido, "substituir")}}, pre + "missing field `substituir`"},
      {"restaurar", {{"pedido", com(pedido, "carimbo", nullptr)}},
       pre + "invalid type: null, expected a string"},
      {"restaurar", {{"pedido", com(pedido, "destino", -1)}},
       pre + "invalid value: integer `-1`, expected u64"},
      {"restaurar", {{"pedido", com(pedido, "destino", 1.5)}},
       pre + "invalid type: floating point `1.5`, expected u64"},
      {"restaurar", {{"pedido", {"p1", 0, "c", nlohmann::json::array(), nullptr}}},
       pre + "invalid length 5, expected struct Pedido with 6 elements"},
      {"restaurar", {{"pedido", {"p1", 0, "c", nlohmann::json::array(), nullptr, false, 1}}},
       pre + "invalid length 7, expected fewer elements in array"},
      {"salvar_plano", {{"plano", arg_plano(plano("a\nb", "n", {"/o"}, {"/d"}))}},
       "invalid args `plano` for command `salvar_plano`: invalid value: string \"a\\nb\", "
       "expected a plan id without control characters"},
      {"definir_idioma", {{"codigo", false}},
       "invalid args `codigo` for command `definir_idioma`: invalid type: boolean `false`, "
       "expected a string"},
  };
  for (const auto& c : casos) EXPECT_EQ(erro(c.comando, c.args), c.texto) << c.comando << " " << c.args;
  // Nothing was claimed: a long job may start at once.
  EXPECT_EQ(erro("testar", {{"id", "nenhum"}}), frase("app-plano-sumiu"));
}

// The argument text is read once, as sent: a field repeated in the restore
// request is refused; elsewhere the later of a repeated key counts.
TEST_F(Comandos, ChaveRepetidaNoTextoDosArgumentos) {
  const std::string pre = "invalid args `pedido` for command `restaurar`: ";
  // Sends raw text instead of a built JSON value, because a nlohmann object holds one value per
  // key and would lose the repetition before the dispatcher saw it.
  auto texto = [&](std::string_view n, std::string_view args) {
    auto r = chamar_texto(n, args);
    EXPECT_FALSE(r.ok) << n << " " << args << " answered " << r.texto;
    return r.texto;
  };
  EXPECT_EQ(texto("restaurar", R"({"pedido":{"id":"p1","destino":0,"carimbo":"c","itens":[],)"
                               R"("id":"p2","substituir":false}})"),
            pre + "duplicate field `id`");
  // The repetition is refused whatever the values are and wherever the field stands, here as the
  // very last key; neither the first nor the second value wins.
  EXPECT_EQ(texto("restaurar", R"({"pedido":{"id":"p1","destino":0,"carimbo":"c","itens":[],)"
                               R"("substituir":false,"substituir":true}})"),
            pre + "duplicate field `substituir`");
  // A repeated key that names no field is skipped like any unknown key.
  EXPECT_EQ(texto("restaurar", R"({"pedido":{"id":"p1","destino":0,"carimbo":"c","itens":[],)"
                               R"("x":1,"x":2,"substituir":false}})"),
            frase("app-plano-sumiu"));
  // Text that parses to something other than an object and text that does not parse, here a
  // cut-off object, get the same message. Empty text and null, just below, count as an object
  // without keys instead, so the complaint moves on to the first missing argument.
  EXPECT_EQ(texto("fazer_backup", "[1]"), "os argumentos do comando fazer_backup não são um objeto");
  EXPECT_EQ(texto("fazer_backup", R"({"id":)"), "os argumentos do comando fazer_backup não são um objeto");
  EXPECT_EQ(texto("fazer_backup", ""),
            "invalid args `id` for command `fazer_backup`: command fazer_backup missing required key id");
  EXPECT_EQ(texto("fazer_backup", "null"),
            "invalid args `id` for command `fazer_backup`: command fazer_backup missing required key id");
  // The argument object and a plan keep the later value.
  auto r = chamar_texto("definir_idioma", R"({"codigo":"en","codigo":"pt-PT"})");
  // The answer is raw JSON, hence the quotes inside the expected string. Had the first value
  // counted, it would be "en".
  EXPECT_EQ(r.texto, "\"pt-PT\"");
  r = chamar_texto("validar", R"({"plano":{"id":"","nome":"","nome":"Fotos","origens":["/o"],)"
                              R"("destinos":[{"tipo":"disco","caminho":"/d"}],)"
                              R"("agenda":{"tipo":"manual"},"retencao_dias":30}})");
  ASSERT_TRUE(r.ok) << r.texto;
  // The plan names itself twice, first empty and then "Fotos". If the empty one were kept, the
  // problem list would contain the missing-name phrase.
  EXPECT_EQ(r.texto.find(frase("plano-sem-nome")), std::string::npos) << r.texto;
}

TEST_F(Comandos, PedidoComoListaOuObjetoSemParaRestauraIgual) {
  const fs::path o = origem("o", 3), d = pasta("d");
  salvar({plano("p1", "P", {o}, {d})});
  const auto backup = ok("fazer_backup", {{"id", "p1"}});
  ASSERT_EQ(backup[0]["ok"], true) << backup;
  const std::string carimbo = backup[0]["resultado"]["carimbo"];
  // Two separate targets, so the second restore does not meet the files written by the first. With
  // a shared target the counts for equal or renamed files could differ and the two answers would
  // no longer match.
  const fs::path alvo1 = pasta("alvo1"), alvo2 = pasta("alvo2");
  // The positional form follows the order id, destino, carimbo, itens, para, substituir. An empty
  // itens list asks for the whole backup, which is why all 3 files come back. The object form
  // carries an extra unknown key that must be ignored.
  const auto r1 = ok("restaurar", {{"pedido", {"p1", 0, carimbo, nlohmann::json::array(), alvo1, false}}});
  const auto r2 = ok("restaurar", {{"pedido", {{"id", "p1"}, {"destino", 0}, {"carimbo", carimbo},
                                               {"itens", nlohmann::json::array()}, {"para", alvo2},
                                               {"substituir", false}, {"extra", 1}}}});
  EXPECT_EQ(chaves(r1), (std::vector<std::string>{"restaurados", "bytes", "iguais", "renomeados",
                                                  "falhas", "cancelado"}));
  EXPECT_EQ(r1["restaurados"], 3);
  EXPECT_EQ(r1, r2);
  // A non-empty itens list that matches nothing in the backup is an error, not a restore of zero
  // files.
  EXPECT_EQ(erro("restaurar", {{"pedido", {"p1", 0, carimbo, {"nada/aqui"}, alvo1, false}}}),
            frase("erro-nada-restaurar"));
  // The last restore progress always arrives.
  const auto r = gravador.eventos("restauro");
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back().json()["feitos"], r.back().json()["total"]);
  EXPECT_EQ(chaves(r.back().json()), (std::vector<std::string>{"feitos", "total", "atual"}));
}

// ------------------------------------------------------------------ guard

TEST_F(Comandos, UmTrabalhoDeCadaVezPainelVeOcupadoCancelarPara) {
  // 300 files leave plenty to copy when the stop arrives, so a cancelled run can be told from a
  // finished one by its count. Both plans read the same origin but have their own destination.
  const fs::path o = origem("o", 300), d = pasta("d");
  salvar({plano("p1", "P", {o}, {d}), plano("p2", "Q", {o}, {pasta("d2")})});
  Portao portao;
  bool primeira = true;
  // The hook holds the backup at its first progress event until the gate is opened. While it waits
  // there the job is certainly running, so the checks in between do not depend on timing.
  gravador.gancho = [&](std::string_view nome, const std::string&) {
    if (nome == "progresso" && primeira) {
      primeira = false;
      portao.esperar_aqui();
    }
  };
  // The guard must be free when the answer is sent: a long job started from
  // inside the answer is not refused as busy.
  auto promessa = std::make_shared<std::promise<Resposta>>();
  // The promises are shared with the callbacks because a failed ASSERT returns from the test at
  // once; locals captured by reference would be gone if an answer came in after that.
  auto depois = std::make_shared<std::promise<Resposta>>();
  ASSERT_TRUE(despachante->despachar_comando("fazer_backup", R"({"id":"p1"})", [&, promessa, depois](Resposta r) {
    // This starts before the first promise is fulfilled, so it runs while the backup's answer is
    // still being delivered. The plan does not exist: with the guard free the text is the
    // missing-plan phrase, with the guard still held it would be the busy phrase.
    despachante->despachar_comando("testar", R"({"id":"sumiu"})",
                                   [depois](Resposta x) { depois->set_value(std::move(x)); });
    promessa->set_value(std::move(r));
  }));
  ASSERT_TRUE(portao.chegada());

  // The panel is not a long job and must answer while one runs, naming the plan at work. The
  // refusals below include plan p2, which is idle: the guard is one for the whole dispatcher, not
  // one per plan.
  const auto painel = ok("painel");
  EXPECT_EQ(painel["ocupado"], "p1");
  const std::string ocupado = frase("app-ocupado");
  EXPECT_EQ(erro("fazer_backup", {{"id", "p1"}}), ocupado);
  EXPECT_EQ(erro("testar", {{"id", "p2"}}), ocupado);
  EXPECT_EQ(erro("restaurar", {{"pedido", {"p2", 0, "c", nlohmann::json::array(), nullptr, false}}}),
            ocupado);
  // The stop is requested while the backup is still held at the gate, so it is already in place
  // when copying resumes. Opening the gate first would let the backup race against the request.
  EXPECT_EQ(ok("cancelar"), nullptr);
  portao.abrir();

  auto futuro = promessa->get_future();
  ASSERT_EQ(futuro.wait_for(std::chrono::seconds(120)), std::future_status::ready);
  const auto r = futuro.get();
  // A cancelled backup is not a failed command. The call succeeds, and the stop shows inside the
  // destination's entry: ok is false, but resultado is present with cancelado true and the number
  // copied so far.
  ASSERT_TRUE(r.ok) << r.texto;
  const auto lista = nlohmann::ordered_json::parse(r.texto);
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(chaves(lista[0]), (std::vector<std::string>{"destino", "ok", "mensagem", "resultado"}));
  EXPECT_EQ(lista[0]["ok"], false);
  EXPECT_EQ(lista[0]["resultado"]["cancelado"], true);
  EXPECT_LT(lista[0]["resultado"]["copiados"].get<int>(), 300);
  auto f2 = depois->get_future();
  ASSERT_EQ(f2.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(f2.get().texto, frase("app-plano-sumiu"));
  // Read only after both answers have arrived; earlier, the job started from inside the callback
  // could still be the one shown as busy.
  EXPECT_EQ(ok("painel")["ocupado"], nullptr);

  // A stop asked for with no job running does not reach the next backup.
  gravador.gancho = nullptr;
  EXPECT_EQ(ok("cancelar"), nullptr);
  const auto segunda = ok("fazer_backup", {{"id", "p2"}});
  EXPECT_EQ(segunda[0]["ok"], true) << segunda;
  EXPECT_EQ(segunda[0]["resultado"]["cancelado"], false);
  // Plan p2 writes to a destination that has not been used yet, so nothing can be skipped as
  // already stored and all 300 files count as copied.
  EXPECT_EQ(segunda[0]["resultado"]["copiados"], 300);
}

TEST_F(Comandos, BackupDeDestinoAusenteEResultadosEmOrdem) {
  const fs::path o = origem("o", 2);
  // The first destination is a path that is never created, the second a real folder. A missing
  // destination must neither stop the ones after it nor change the order: entry 0 of the answer
  // belongs to destination 0 of the plan.
  salvar({plano("p1", "P", {o}, {raiz / "nao-ligado", pasta("d")})});
  const auto r = ok("fazer_backup", {{"id", "p1"}});
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0]["ok"], false);
  EXPECT_EQ(r[0]["mensagem"], frase("erro-destino-ausente", {{"destino", (raiz / "nao-ligado").string()}}));
  // A destination that could not be started has a null resultado, unlike a cancelled one, whose
  // resultado is filled. Code reading the answer has to allow for both when ok is false.
  EXPECT_EQ(r[0]["resultado"], nullptr);
  EXPECT_EQ(r[1]["ok"], true);
  EXPECT_EQ(chaves(r[1]["resultado"]),
            (std::vector<std::string>{"carimbo", "arquivos", "bytes", "copiados", "bytes_copiados",
                                      "versionados", "apagados", "problemas", "origens_ausentes",
                                      "cancelado", "segundos"}));
  EXPECT_EQ(r[1]["resultado"]["arquivos"], 2);
  // The journal went out as events with exactly four keys.
  const auto diario = gravador.eventos("diario");
  ASSERT_FALSE(diario.empty());
  for (const auto& e : diario)
    EXPECT_EQ(chaves(e.json()), (std::vector<std::string>{"hora", "nivel", "etapa", "mensagem"}));

  // The test command keeps the same order and the same tolerance: the missing destination reports
  // 0 files checked, and the next one still has its 2 files verified.
  const auto t = ok("testar", {{"id", "p1"}});
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(chaves(t[1]), (std::vector<std::string>{"destino", "ok", "conferidos", "bytes", "mensagem"}));
  EXPECT_EQ(t[0]["ok"], false);
  EXPECT_EQ(t[0]["conferidos"], 0);
  EXPECT_EQ(t[1]["ok"], true);
  EXPECT_EQ(t[1]["conferidos"], 2);
  EXPECT_EQ(t[1]["mensagem"], "");
}

// When the test runs (due, a destination ok) is the workflow's; here: its
// journal follows the backup's on the page and the answer holds only the
// backup's results.
TEST_F(Comandos, TesteAutomaticoSegueOBackupNoDiarioENaoNaResposta) {
  const fs::path o = origem("o", 3);
  auto p = plano("p1", "P", {o}, {pasta("d")});
  p.teste_automatico = true;
  salvar({p});
  const auto r = ok("fazer_backup", {{"id", "p1"}});
  ASSERT_EQ(r.size(), 1u);
  std::vector<std::string> etapas;
  // Events come back in the order they were recorded, so the two ends of this list show the
  // sequence: the journal opens with a step of the backup and closes with the test.
  for (const auto& e : gravador.eventos("diario")) etapas.push_back(e.json()["etapa"]);
  ASSERT_FALSE(etapas.empty());
  EXPECT_EQ(etapas.back(), "teste");
  EXPECT_NE(etapas.front(), "teste");
}

// ------------------------------------------------------------------ events

TEST_F(Comandos, ProgressoDeCopiaNoMaximoUmPor100msEFeitosCresce) {
  // A clock that moves 1 ms at every reading: the throttle's decisions
  // depend on how often it is read, never on how fast the machine is.
  auto relogio = std::make_shared<std::atomic<std::int64_t>>(0);
  sistema->relogio = [this, relogio] {
    // fetch_add returns the value before the addition, so the first reading is 1 ms and no two
    // readings are equal, even when threads read the clock at the same time.
    const auto ms = relogio->fetch_add(1) + 1;
    marca_.store(ms);
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(ms));
  };
  criar(OpcoesDespacho{ctx});
  // The number of files stands in for elapsed time. If the clock is read about once per copied
  // file, 5000 files make about 5000 ms, room for some 50 reports at 100 ms apart; the test asks
  // for at least 10, which leaves slack for a different number of readings.
  const fs::path o = origem("o", 5000), d = pasta("d");
  salvar({plano("p1", "P", {o}, {d})});
  const auto r = ok("fazer_backup", {{"id", "p1"}});
  ASSERT_EQ(r[0]["ok"], true) << r;

  std::vector<Evento> copias;
  for (const auto& e : gravador.eventos("progresso"))
    if (e.json()["andamento"]["etapa"] == "copiando") copias.push_back(e);
  ASSERT_GE(copias.size(), 10u);
  // A report with feitos equal to total is exempt from the 100 ms gap, since it has to go out even
  // when the previous one has just been sent.
  auto completo = [](const Evento& e) {
    return e.json()["andamento"]["feitos"] == e.json()["andamento"]["total"];
  };
  // The copy phase ends with a report of all of it, never dropped.
  EXPECT_TRUE(completo(copias.back())) << copias.back().json();
  for (std::size_t i = 1; i < copias.size(); ++i) {
    if (!completo(copias[i])) {
      EXPECT_GE(copias[i].relogio_ms - copias[i - 1].relogio_ms, 100) << i;
    }
    EXPECT_GE(copias[i].json()["andamento"]["feitos"].get<std::uint64_t>(),
              copias[i - 1].json()["andamento"]["feitos"].get<std::uint64_t>());
  }
  // The loop accepts equal neighbours, so a counter that never moved would pass it. Comparing the
  // last report with the first demands real growth.
  EXPECT_GT(copias.back().json()["andamento"]["feitos"].get<std::uint64_t>(),
            copias.front().json()["andamento"]["feitos"].get<std::uint64_t>());
  const auto a = copias.front().json();
  EXPECT_EQ(chaves(a), (std::vector<std::string>{"plano", "destino", "andamento"}));
  EXPECT_EQ(chaves(a["andamento"]), (std::vector<std::string>{"etapa", "feitos", "total", "bytes_feitos",
                                                              "bytes_total", "atual"}));
  EXPECT_EQ(a["plano"], "p1");
  // Reading and cleaning are never dropped.
  const auto todos = gravador.eventos("progresso");
  EXPECT_EQ(todos.front().json()["andamento"]["etapa"], "lendo");
  // The whole object is compared, so the cleaning step must carry etapa alone, without the
  // counters a copy report has.
  EXPECT_EQ(todos.back().json()["andamento"], nlohmann::ordered_json({{"etapa", "limpando"}}));
}

// ------------------------------------------------------------------ dashboard

TEST_F(Comandos, PainelDeVariosPlanos) {
  // Before anything is saved the panel still answers: an absent configuration reads as no plans,
  // and the overall level is null because there is nothing to judge. Ordered JSON objects compare
  // key by key in sequence, so the order is checked as well.
  EXPECT_EQ(ok("painel"), nlohmann::ordered_json::parse(R"({"nivel":null,"planos":[],"ocupado":null})"));
  const fs::path o = origem("o", 4), d = pasta("d");
  auto cifrado = plano("p2", "Cifrado", {o}, {d});
  cifrado.criptografado = true;
  // The encrypted plan is put straight into the configuration, without going through salvar_plano,
  // so no password was ever given for it. That is what makes the panel ask for one further down.
  salvar({plano("p1", "Fotos", {o}, {d, raiz / "ausente"}), cifrado});
  ASSERT_EQ(ok("fazer_backup", {{"id", "p1"}})[1]["ok"], false);

  const auto p = ok("painel");
  EXPECT_EQ(chaves(p), (std::vector<std::string>{"nivel", "planos", "ocupado"}));
  ASSERT_EQ(p["planos"].size(), 2u);
  const auto& um = p["planos"][0];
  EXPECT_EQ(chaves(um), (std::vector<std::string>{"plano", "situacao", "destinos", "pede_senha", "ultimas"}));
  EXPECT_EQ(chaves(um["situacao"]), (std::vector<std::string>{"nivel", "motivos", "ultimo_backup",
                                                              "ultimo_teste", "arquivos", "bytes"}));
  EXPECT_EQ(um["plano"]["id"], "p1");
  ASSERT_EQ(um["destinos"].size(), 2u);
  EXPECT_EQ(chaves(um["destinos"][0]), (std::vector<std::string>{"tipo", "caminho", "rotulo", "ligado", "livre"}));
  EXPECT_EQ(um["destinos"][0]["ligado"], true);
  // Free space is a number only for a connected destination. For a missing one it is null, not 0,
  // so that an absent disk is not mistaken for a full one.
  EXPECT_TRUE(um["destinos"][0]["livre"].is_number_unsigned());
  EXPECT_EQ(um["destinos"][1]["ligado"], false);
  EXPECT_EQ(um["destinos"][1]["livre"], nullptr);
  EXPECT_EQ(um["pede_senha"], false);
  // One backup of a plan with two destinations leaves two history entries, the failed destination
  // included.
  ASSERT_EQ(um["ultimas"].size(), 2u);
  EXPECT_EQ(chaves(um["ultimas"][0]),
            (std::vector<std::string>{"tipo", "destino", "inicio", "fim", "ok", "parcial", "arquivos",
                                      "bytes", "copiados", "problemas", "mensagem"}));
  EXPECT_FALSE(um["situacao"]["motivos"].empty());
  EXPECT_EQ(chaves(um["situacao"]["motivos"][0]), (std::vector<std::string>{"nivel", "chave", "texto"}));
  const auto& dois = p["planos"][1];
  EXPECT_EQ(dois["pede_senha"], true);
  EXPECT_EQ(dois["situacao"]["ultimo_backup"], nullptr);
  EXPECT_EQ(dois["situacao"]["nivel"], "desprotegido");
  EXPECT_EQ(p["nivel"], "desprotegido");
}

// ------------------------------------------------------------------ browsing

TEST_F(Comandos, DatasEListar) {
  const fs::path o = origem("o", 12), d = pasta("d");
  auto p = plano("p1", "P", {o}, {d});
  salvar({p, plano("p2", "Sem", {o}, {pasta("vazio")})});
  // The destination folder exists but holds no backup yet. This is a different error from a
  // missing folder, which is checked at the end of the test.
  EXPECT_EQ(erro("datas", {{"id", "p1"}, {"destino", 0}}), frase("app-sem-backup-destino"));
  ASSERT_EQ(ok("fazer_backup", {{"id", "p1"}})[0]["ok"], true);

  const auto datas = ok("datas", {{"id", "p1"}, {"destino", 0}});
  ASSERT_EQ(datas.size(), 1u);
  EXPECT_EQ(chaves(datas[0]), (std::vector<std::string>{"carimbo", "arquivos", "bytes"}));
  EXPECT_EQ(datas[0]["arquivos"], 12);
  const std::string carimbo = datas[0]["carimbo"];

  // The index keeps absolute origin paths without their root, so a folder such as /tmp/x/o is
  // browsed as tmp/x/o. With the leading slash the name would not be the one stored.
  const std::string raiz_chave = cofre::nome_seguro("x"), dentro = o.relative_path().string();
  const auto lista = ok("listar", {{"id", "p1"}, {"destino", 0}, {"carimbo", carimbo}, {"pasta", dentro}});
  ASSERT_EQ(lista.size(), 10u);  // d0 .. d9
  EXPECT_EQ(chaves(lista[0]), (std::vector<std::string>{"nome", "rel", "pasta", "tamanho", "arquivos", "modificado"}));
  EXPECT_EQ(lista[0]["nome"], "d0");
  EXPECT_EQ(lista[0]["pasta"], true);
  // A null busca and an absent one must mean the same, no filter; pasta has no such freedom and is
  // required.
  const auto busca_nula = ok("listar", {{"id", "p1"}, {"destino", 0}, {"carimbo", carimbo}, {"pasta", ""}, {"busca", nullptr}});
  const auto sem_busca = ok("listar", {{"id", "p1"}, {"destino", 0}, {"carimbo", carimbo}, {"pasta", ""}});
  EXPECT_EQ(busca_nula, sem_busca);
  // The search starts at the top folder and still finds files inside the origin's subfolders, so
  // it goes down the tree and matches part of a name.
  const auto achados = ok("listar", {{"id", "p1"}, {"destino", 0}, {"carimbo", carimbo}, {"pasta", ""}, {"busca", "f1"}});
  EXPECT_EQ(achados.size(), 3u);  // f1, f10, f11

  struct Caso {
    nlohmann::json args;
    std::string texto;
  };
  // These errors are distinct: p1 has just destination 0, so index 1 is out of range; the plan
  // "nao" is unknown; and p2 has a valid destination that was never backed up.
  for (const auto& c : std::vector<Caso>{
           {{{"id", "p1"}, {"destino", 1}}, frase("erro-destino-inexistente")},
           {{{"id", "nao"}, {"destino", 0}}, frase("app-plano-sumiu")},
           {{{"id", "p2"}, {"destino", 0}}, frase("app-sem-backup-destino")},
       })
    EXPECT_EQ(erro("datas", c.args), c.texto);
  EXPECT_EQ(erro("listar", {{"id", "p1"}, {"destino", 0}, {"carimbo", "2001-01-01T00-00-00"}, {"pasta", ""}}),
            frase("erro-data-sumiu", {{"data", "2001-01-01T00-00-00"}}));
  fs::remove_all(d);
  EXPECT_EQ(erro("datas", {{"id", "p1"}, {"destino", 0}}),
            frase("erro-destino-ausente", {{"destino", d.string()}}));
  EXPECT_FALSE(fs::exists(d));  // nothing was created
}

TEST_F(Comandos, ModificadoAcimaDe64BitsSaiInteiro) {
  const fs::path d = pasta("d");
  salvar({plano("p1", "P", {pasta("o")}, {d})});
  cofre::Plano p = plano("p1", "P", {pasta("o")}, {d});
  // The repository is prepared directly and given a hand-written index with no stored file behind
  // it, because a real file could hardly carry such a modification time.
  auto repo = cofre::preparar_repo("pc-teste", p, 0, ctx);
  ASSERT_TRUE(repo);
  cofre::Indice indice;
  indice.carimbo = "2030-01-01T00-00-00";
  indice.computador = "pc-teste";
  indice.plano = "p1";
  // The cast comes before the shift: shifting a plain int by 70 would be undefined. The result,
  // 1180591620717411303424, is far above the largest unsigned 64-bit value, 18446744073709551615.
  const __int128 grande = static_cast<__int128>(1) << 70;
  indice.arquivos["a.txt"] = cofre::Entrada{5, grande, std::string(64, 'a')};
  ASSERT_TRUE(cofre::salvar_indice(repo->caminho, indice, ctx));
  auto r = chamar("listar", {{"id", "p1"}, {"destino", 0}, {"carimbo", indice.carimbo}, {"pasta", ""}});
  ASSERT_TRUE(r.ok) << r.texto;
  // The raw text is searched because parsing it would turn a number this large into a double and
  // hide lost digits. The closing brace in the pattern shows that the digits end there, with no
  // fraction or exponent.
  EXPECT_NE(r.texto.find("\"modificado\":1180591620717411303424}"), std::string::npos) << r.texto;
}

// ------------------------------------------------------------------ saving plans

TEST_F(Comandos, SalvarPlanoNovoRecebeIdLivreECriado) {
  const fs::path o = pasta("o"), d = pasta("d");
  auto p = plano("", "Fotos", {o}, {d});
  const auto um = ok("salvar_plano", {{"plano", arg_plano(p)}});
  EXPECT_EQ(chaves(um), (std::vector<std::string>{"plano", "avisos"}));
  EXPECT_EQ(um["plano"]["id"], "plano-1");
  EXPECT_FALSE(um["plano"]["criado"].get<std::string>().empty());
  EXPECT_EQ(um["avisos"], nlohmann::ordered_json::array());

  // A plan that arrives with its own id is stored as sent, and its empty creation time stays
  // empty; the stamp above went to a plan that came without an id.
  auto tres = plano("plano-3", "Tres", {o}, {pasta("d3")});
  EXPECT_EQ(ok("salvar_plano", {{"plano", arg_plano(tres)}})["plano"]["criado"], "");
  // With plano-1 and plano-3 taken, the next new plan gets the lowest free number, 2, and not 4.
  // The same plan is sent a second time without an id, so it becomes another plan instead of
  // replacing the first.
  EXPECT_EQ(ok("salvar_plano", {{"plano", arg_plano(p)}})["plano"]["id"], "plano-2");

  // An existing plan keeps its place and creation time.
  auto mudado = plano("plano-1", "Fotos novas", {o}, {d});
  mudado.criado = um["plano"]["criado"];
  ok("salvar_plano", {{"plano", arg_plano(mudado)}});
  const auto c = cofre::carregar_config(ctx);
  ASSERT_TRUE(c);
  ASSERT_EQ(c->planos.size(), 3u);
  EXPECT_EQ(c->planos[0].nome, "Fotos novas");
  EXPECT_EQ(c->planos[0].criado, mudado.criado);
  // The list keeps the order of saving, not of ids: plano-1, plano-3, then plano-2.
  EXPECT_EQ(c->planos[1].id, "plano-3");
}

TEST_F(Comandos, SalvarPlanoInvalidoNaoGravaNada) {
  auto p = plano("", "", {pasta("o")}, {});
  // Unlike validar, saving turns the problems into an error, joined by a space into one text, and
  // the file must not come into being.
  EXPECT_EQ(erro("salvar_plano", {{"plano", arg_plano(p)}}),
            frase("plano-sem-nome") + " " + frase("plano-sem-destino"));
  EXPECT_FALSE(fs::exists(config / "config.json"));
}

TEST_F(Comandos, SalvarPlanoCifrado) {
  const fs::path o = origem("o", 3), d = pasta("d");
  auto p = plano("", "Cofre", {o}, {d});
  p.criptografado = true;
  // A missing password and an empty one are the same refusal, and it comes before any write, so no
  // encrypted plan is left in the configuration without a key.
  EXPECT_EQ(erro("salvar_plano", {{"plano", arg_plano(p)}}), frase("app-crie-senha"));
  EXPECT_EQ(erro("salvar_plano", {{"plano", arg_plano(p)}, {"senha", ""}}), frase("app-crie-senha"));
  EXPECT_FALSE(fs::exists(config / "config.json"));

  const auto salvo = ok("salvar_plano", {{"plano", arg_plano(p)}, {"senha", "segredo"}});
  const std::string id = salvo["plano"]["id"];
  EXPECT_TRUE(cofre::carregar_chave_guardada(id, ctx));
  // No password is passed from here on: backup and browsing rely on the key remembered under the
  // plan's id when it was saved.
  const auto r = ok("fazer_backup", {{"id", id}});
  ASSERT_EQ(r[0]["ok"], true) << r;
  EXPECT_EQ(ok("datas", {{"id", id}, {"destino", 0}})[0]["arquivos"], 3);
  // With the key remembered, any password is accepted and nothing changes.
  auto de_novo = salvo["plano"];
  EXPECT_TRUE(chamar("salvar_plano", {{"plano", de_novo}, {"senha", "outra"}}).ok);

  // A plain backup already on the destination cannot become encrypted.
  auto simples = plano("simples", "Simples", {o}, {pasta("d2")});
  salvar({simples});
  // The plain backup has to exist first, as it is what is already on the destination that forbids
  // the change to encrypted.
  ASSERT_EQ(ok("fazer_backup", {{"id", "simples"}})[0]["ok"], true);
  simples.criptografado = true;
  EXPECT_EQ(erro("salvar_plano", {{"plano", arg_plano(simples)}, {"senha", "x"}}),
            frase("app-destino-sem-cripto"));
}

TEST_F(Comandos, SalvarPlanoComAgendadorQueRecusaAvisa) {
  escrever_arquivo(raiz / "falhas", "x\n");
  auto p = plano("", "P", {pasta("o")}, {pasta("d")});
  auto arg = arg_plano(p);
  arg["agenda"] = {{"tipo", "diaria"}, {"hora", 3}, {"minuto", 0}};
  // A refusal by the scheduler does not undo the save. The command succeeds, the failure is
  // reported in avisos, and the plan remains in the configuration.
  const auto r = ok("salvar_plano", {{"plano", arg}});
  ASSERT_EQ(r["avisos"].size(), 1u);
  EXPECT_TRUE(r["avisos"][0].get<std::string>().starts_with(frase("app-agenda-falhou", {{"erro", ""}})))
      << r["avisos"][0];
  ASSERT_TRUE(cofre::carregar_config(ctx));
  EXPECT_EQ(cofre::carregar_config(ctx)->planos.size(), 1u);
}

// ------------------------------------------------------------------ password

TEST_F(Comandos, InformarSenhaNumSegundoComputador) {
  const fs::path o = origem("o", 2), d = pasta("d");
  auto p = plano("", "Cofre", {o}, {d});
  p.criptografado = true;
  const auto salvo = ok("salvar_plano", {{"plano", arg_plano(p)}, {"senha", "certa"}});
  const std::string id = salvo["plano"]["id"];
  ASSERT_EQ(ok("fazer_backup", {{"id", id}})[0]["ok"], true);

  // Another configuration folder with the same plan and no key.
  const auto config_a = cofre::carregar_config(ctx);
  usar_config(raiz / "config-b");
  ASSERT_TRUE(cofre::salvar_config(*config_a, ctx));
  EXPECT_EQ(ok("painel")["planos"][0]["pede_senha"], true);
  EXPECT_EQ(erro("datas", {{"id", id}, {"destino", 0}}), frase("erro-senha-necessaria"));
  // A wrong password is told apart from a missing key, and it does not spoil the later attempt
  // with the right one.
  EXPECT_EQ(erro("informar_senha", {{"id", id}, {"senha", "errada"}}), frase("erro-senha-errada"));
  EXPECT_EQ(erro("informar_senha", {{"id", "nao"}, {"senha", "x"}}), frase("app-plano-sumiu"));
  EXPECT_EQ(ok("informar_senha", {{"id", id}, {"senha", "certa"}}), nullptr);
  EXPECT_EQ(ok("painel")["planos"][0]["pede_senha"], false);
  // This same call was refused a few steps earlier. It works now without a password, so
  // informar_senha has remembered the key and not merely checked it.
  EXPECT_EQ(ok("datas", {{"id", id}, {"destino", 0}}).size(), 1u);

  // A plain backup opens with any password but has no key to remember.
  auto simples = plano("s", "S", {o}, {pasta("d2")});
  salvar({simples});
  ASSERT_EQ(ok("fazer_backup", {{"id", "s"}})[0]["ok"], true);
  EXPECT_EQ(erro("informar_senha", {{"id", "s"}, {"senha", "x"}}), frase("app-nao-cripto"));
  // The destination is never created, so there is no backup to check the password against; the
  // answer asks for the destination and does not call the password wrong.
  salvar({plano("t", "T", {o}, {raiz / "fora"})});
  EXPECT_EQ(erro("informar_senha", {{"id", "t"}, {"senha", "x"}}), frase("app-conecte-destino"));
}

// ------------------------------------------------------------------ language

TEST_F(Comandos, DefinirIdiomaGravaSoQuandoMuda) {
  const auto arquivo = config / "idioma.txt";
  EXPECT_EQ(ok("definir_idioma", {{"codigo", "pt_br"}}), "pt-BR");
  EXPECT_EQ(ler_arquivo(arquivo), "pt-BR");
  // The added line break is a marker: the command writes codes without one, so finding it still
  // there proves that the file was not written again.
  escrever_arquivo(arquivo, "en\n");
  EXPECT_EQ(ok("definir_idioma", {{"codigo", "EN"}}), "en");
  EXPECT_EQ(ler_arquivo(arquivo), "en\n");  // left alone
  EXPECT_EQ(nucleo::idioma_atual(), "en");
  // An unknown code is not an error. The answer is en, which is also the language in force at this
  // point, so the page should use the returned code and not the one it sent.
  EXPECT_EQ(ok("definir_idioma", {{"codigo", "xx"}}), "en");
  EXPECT_EQ(ok("definir_idioma", {{"codigo", "pt-PT"}}), "pt-PT");
  EXPECT_EQ(ler_arquivo(arquivo), "pt-PT");
}

}  // namespace
}  // namespace app::teste
