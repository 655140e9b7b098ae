/*
 * Runs plan texts through two readers, one taking a plan inside a configuration text and one
 * taking it as a parsed command argument, and checks the writer that turns a plan back into JSON.
 * The readers are expected to agree on value or fault text, except where parsing into a tree has
 * already dropped repeated keys and member order, or where the two word a fault differently.
 * Errors from the configuration end in a line and column, while those from a command carry a
 * prefix, so small helpers remove or add these parts before comparing. The writing tests also feed
 * the output back to both readers.
 */
#include "cofre/plano_json.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "cofre/config.h"

using namespace cofre;

namespace {

// config.json on one line, the plan as the only element of "planos": the
// plan starts after the 40 bytes of this prefix.
const std::string PREFIXO = R"({"formato":1,"computador":"x","planos":[)";
const std::string SUFIXO = "]}";

// The schedule is pasted in as raw JSON, so a case can put an object, an array, a string or null
// there. The other members are valid, which leaves the schedule as the sole source of a fault.
std::string base(const std::string& troca_agenda = R"({"tipo":"manual"})") {
  return R"({"id":"p","nome":"n","origens":["/a"],"destinos":[{"tipo":"disco","caminho":"/d"}],"agenda":)" +
         troca_agenda + R"(,"retencao_dias":30})";
}

// The configuration-file reader: the plan inside a config text.
std::expected<Plano, std::string> pelo_arquivo(const std::string& plano) {
  const std::string texto = PREFIXO + plano + SUFIXO;
  json::FonteMemoria f(texto);
  json::Leitor l(f);
  auto c = ler_registro_config(l);
  if (!c) return std::unexpected(c.error().texto());
  if (auto r = l.fim(); !r) return std::unexpected(r.error().texto());
  // The plan text is pasted between the brackets unchecked, so text holding a top-level comma
  // could read as two plans. The count keeps such a case from passing on its first element.
  if (c->planos.size() != 1) return std::unexpected("not one plan");
  return c->planos[0];
}

// The command-argument reader, through the shell's parse of the arguments.
std::expected<Plano, std::string> pelo_comando(const std::string& plano,
                                               std::string_view comando = "validar") {
  // The parse throws on text that is not JSON, so callers must pass well-formed text. It also
  // keeps the last of two equal keys and holds members sorted by key, and that is why this path
  // accepts repeated names and can report a different first fault than the file path.
  auto r = ler_argumento_plano(comando, nlohmann::json::parse("{\"plano\":" + plano + "}"));
  if (!r) return std::unexpected(mostrar_erro(r.error()));
  return std::move(*r);
}

// Cuts from the first " at line " onwards, so fault texts can be compared without their position.
// A text with no position comes back whole.
std::string sem_posicao(const std::string& t) {
  const auto p = t.find(" at line ");
  return p == std::string::npos ? t : t.substr(0, p);
}

std::string envolto(std::string_view texto, std::string_view comando = "validar") {
  return "invalid args `plano` for command `" + std::string(comando) + "`: " + std::string(texto);
}

// An empty erro_comando means "same as erro", so acceptance by the command alone needs the
// separate mark "ok". A third mark, "-", is for text that cannot be parsed as JSON and is tried on
// the file path only.
struct Caso {
  std::string plano;
  std::string erro;          // both paths; empty: accepted
  std::string erro_comando;  // when the command path differs ("ok": accepted)
};

TEST(LeitoresDePlano, CasosDeBorda) {
  const std::string dest_ok = R"([{"tipo":"disco","caminho":"/d"}])";
  auto com_destinos = [](const std::string& d) {
    return R"({"id":"p","nome":"n","origens":["/a"],"destinos":)" + d +
           R"(,"agenda":{"tipo":"manual"},"retencao_dias":30})";
  };
  // The value is inserted as written, so the spelling of a number reaches the reader: 30.0 and 1e2
  // are refused as floating point although both are whole numbers.
  auto com_retencao = [](const std::string& r) {
    return R"({"id":"p","nome":"n","origens":[],"destinos":[],"agenda":{"tipo":"manual"},"retencao_dias":)" +
           r + "}";
  };
  // In the array form of a plan, an absent optional element still takes up its position. Three
  // elements fill id, nome and origens (0 to 2), excluir at 3 falls back to its default, and
  // destinos at 4 is the first required one missing, hence "invalid length 4" and not 3. Six
  // elements stop at retencao_dias, position 6. Seven are enough, because the last three have
  // defaults. For an agenda array the tag is not counted: ["diaria",1] has length 1.
  const Caso casos[] = {
      {base(), "", ""},
      {com_destinos(R"([{"tipo":"disco"}])"), "missing field `caminho`", ""},
      {com_destinos(R"([{"tipo":"disco","caminho":"/d","rotulo":null}])"),
       "invalid type: null, expected a string", ""},
      {R"({"origens":[],"destinos":[],"agenda":{"tipo":"manual"},"retencao_dias":1})", "missing field `id`", ""},
      {R"(["p","n",["/a"]])", "invalid length 4, expected struct Plano with 10 elements", ""},
      {R"(["p","n",["/a"],[],[],{"tipo":"manual"}])",
       "invalid length 6, expected struct Plano with 10 elements", ""},
      {R"(["p","n",["/a"],[],[],{"tipo":"manual"},7,false,false,"",1])", "trailing characters",
       "invalid length 11, expected fewer elements in array"},
      {R"(["p","n",["/a"],[],[],{"tipo":"manual"},7,false,false,"",])", "trailing comma", "-"},
      {R"(["p","n",[],[],[],{"tipo":"manual"},7])", "", ""},
      {base(R"({"tipo":"diaria","hora":1})"), "missing field `minuto`", ""},
      {base(R"({"tipo":"diaria","minuto":1})"), "missing field `hora`", ""},
      {base(R"({"tipo":"horas"})"), "missing field `horas`", ""},
      {base(R"({"horas":3})"), "missing field `tipo`", ""},
      {base(R"({"tipo":"Horas","horas":3})"),
       "unknown variant `Horas`, expected one of `manual`, `horas`, `diaria`", ""},
      {base(R"({"tipo":"semanal"})"),
       "unknown variant `semanal`, expected one of `manual`, `horas`, `diaria`", ""},
      {base(R"({"tipo":5})"), "invalid type: integer `5`, expected variant identifier", ""},
      {base(R"("diaria")"), "invalid type: string \"diaria\", expected internally tagged enum Agenda", ""},
      {base("null"), "invalid type: null, expected internally tagged enum Agenda", ""},
      {base(R"({"tipo":"diaria","hora":256,"minuto":0})"), "invalid value: integer `256`, expected u8", ""},
      {base(R"({"tipo":"horas","horas":-1})"), "invalid value: integer `-1`, expected u32", ""},
      {base(R"({"tipo":"horas","horas":"6"})"), "invalid type: string \"6\", expected u32", ""},
      {base(R"({"tipo":"horas","horas":1,"horas":2})"), "duplicate field `horas`", "ok"},
      {base(R"({"tipo":"horas","tipo":"horas","horas":2})"), "duplicate field `tipo`", "ok"},
      {base(R"([])"), "missing field `tipo`", ""},
      {base(R"(["horas"])"), "invalid length 0, expected struct variant Agenda::Horas with 1 element", ""},
      {base(R"(["diaria",1])"), "invalid length 1, expected struct variant Agenda::Diaria with 2 elements", ""},
      {base(R"(["horas",1,2])"), "invalid length 2, expected 1 element in sequence", ""},
      {base(R"(["manual",1])"), "invalid length 1, expected 0 elements in sequence", ""},
      {com_retencao("30.0"), "invalid type: floating point `30.0`, expected u32", ""},
      {com_retencao(R"("30")"), "invalid type: string \"30\", expected u32", ""},
      {com_retencao("4294967296"), "invalid value: integer `4294967296`, expected u32", ""},
      {com_retencao("-3"), "invalid value: integer `-3`, expected u32", ""},
      {com_retencao("1e2"), "invalid type: floating point `100.0`, expected u32", ""},
      {com_destinos(R"([{"tipo":{"rede":1},"caminho":"/d"}])"), "invalid type: integer `1`, expected unit", ""},
      {com_destinos(R"([{"tipo":"Rede","caminho":"/d"}])"),
       "unknown variant `Rede`, expected one of `disco`, `rede`, `nuvem`", ""},
      {com_destinos(R"([{"tipo":{"Rede":null},"caminho":"/d"}])"),
       "unknown variant `Rede`, expected one of `disco`, `rede`, `nuvem`", ""},
      {com_destinos(R"([{"tipo":5,"caminho":"/d"}])"), "expected value",
       "invalid type: integer `5`, expected string or map"},
      {com_destinos(R"([{"tipo":{},"caminho":"/d"}])"), "expected value",
       "invalid value: map, expected map with a single key"},
      {com_destinos(R"([{"tipo":{"rede":null,"disco":null},"caminho":"/d"}])"), "expected value",
       "invalid value: map, expected map with a single key"},
      {com_destinos(R"([{"tipo":["rede"],"caminho":"/d"}])"), "expected value",
       "invalid type: sequence, expected string or map"},
      {com_destinos(R"([["disco"]])"), "invalid length 1, expected struct Destino with 3 elements", ""},
      {com_destinos(R"([["disco","/d","r",4]])"), "trailing characters",
       "invalid length 4, expected fewer elements in array"},
      {com_destinos(R"([5])"), "invalid type: integer `5`, expected struct Destino", ""},
      {com_destinos(R"({})"), "invalid type: map, expected a sequence", ""},
      {R"({"id":"p","nome":"n","origens":[5],"destinos":[],"agenda":["manual"],"retencao_dias":1})",
       "invalid type: integer `5`, expected path string", ""},
      {R"({"id":"p","nome":"n","origens":"/a","destinos":[],"agenda":["manual"],"retencao_dias":1})",
       "invalid type: string \"/a\", expected a sequence", ""},
      {R"({"id":"p","nome":"n","origens":[],"excluir":[null],"destinos":[],"agenda":["manual"],"retencao_dias":1})",
       "invalid type: null, expected a string", ""},
      {R"({"id":"p","nome":"n","origens":[],"destinos":[],"agenda":["manual"],"retencao_dias":1,"criptografado":null})",
       "invalid type: null, expected a boolean", ""},
      {R"("plano")", "invalid type: string \"plano\", expected struct Plano", ""},
      {"7", "invalid type: integer `7`, expected struct Plano", ""},
      // Same fault, two members: the text order against the key order.
      {R"({"nome":5,"agenda":7,"id":"p","origens":[],"destinos":[],"retencao_dias":1})",
       "invalid type: integer `5`, expected a string",
       "invalid type: integer `7`, expected internally tagged enum Agenda"},
      {R"({"retencao_dias":"x","criado":false,"id":"p","nome":"n","origens":[],"destinos":[],"agenda":["manual"]})",
       "invalid type: string \"x\", expected u32", "invalid type: boolean `false`, expected a string"},
      {R"({"id":"p","nome":"a","nome":"b","origens":[],"destinos":[],"agenda":["manual"],"retencao_dias":1})",
       "duplicate field `nome`", "ok"},
  };
  for (const auto& c : casos) {
    auto a = pelo_arquivo(c.plano);
    if (c.erro.empty()) {
      EXPECT_TRUE(a) << c.plano << " -> " << (a ? "" : a.error());
    } else {
      // A fatal check, because the error may be read only when no plan is held. It ends the whole
      // test, so later cases do not run after such a failure.
      ASSERT_FALSE(a) << c.plano;
      EXPECT_EQ(sem_posicao(a.error()), c.erro) << c.plano;
      // The position was cut off for the comparison above, so its presence is checked here. The
      // line is 1 because neither the wrapper nor the plans contain a line break.
      EXPECT_NE(a.error().find(" at line 1 column "), std::string::npos) << a.error();
    }
    if (c.erro_comando == "-") continue;  // not JSON: never reaches a command
    auto b = pelo_comando(c.plano);
    const std::string& esperado = c.erro_comando.empty() ? c.erro : c.erro_comando;
    if (esperado.empty() || esperado == "ok") {
      EXPECT_TRUE(b) << c.plano << " -> " << (b ? "" : b.error());
    } else {
      ASSERT_FALSE(b) << c.plano;
      // Compared in full with nothing cut off, so this also shows that command errors carry no
      // line or column.
      EXPECT_EQ(b.error(), envolto(esperado)) << c.plano;
    }
  }
}

// Where the file reader stops, for the main kinds of fault.
TEST(LeitoresDePlano, PosicoesNoArquivo) {
  // Returns the position part of the error. If the plan is unexpectedly accepted it returns an
  // empty string, so the caller's comparison fails too and no error is read from a result that has
  // none.
  auto coluna = [](const std::string& plano) {
    auto r = pelo_arquivo(plano);
    EXPECT_FALSE(r) << plano;
    if (r) return std::string();
    return r.error().substr(r.error().find(" at line "));
  };
  auto em = [](std::size_t c) { return " at line 1 column " + std::to_string(c); };
  // Columns count from 1 and find() counts from 0, so inicio plus an offset is the column of the
  // byte just before that offset. Each expectation below adds the number of bytes taken from there
  // on.
  const std::size_t inicio = PREFIXO.size();

  // Missing field: just behind the plan's closing brace.
  std::string p = R"({"id":"p","nome":"n","origens":[],"destinos":[],"agenda":["manual"]})";
  // The plan is 68 bytes long, so the expected column is 40 + 68 = 108, that of its closing brace.
  EXPECT_EQ(coluna(p), em(inicio + p.size()));

  // A number: with the byte after it looked at.
  p = R"({"id":"p","nome":"n","origens":[],"destinos":[],"agenda":["manual"],"retencao_dias":30.0})";
  // The number starts at offset 84: 40 + 84 + 4 covers its four bytes, and one more for the brace
  // that ends it gives 129.
  EXPECT_EQ(coluna(p), em(inicio + p.find("30.0") + 4 + 1));

  // A repeated key: the key read and the ":" after it looked at.
  p = R"({"id":"p","nome":"a","nome":"b","origens":[],"destinos":[],"agenda":["manual"],"retencao_dias":1})";
  // rfind picks the second "nome", at offset 21. Its six bytes with quotes and the colon give 40 +
  // 21 + 6 + 1 = 68, so the fault is raised before the repeated value is read.
  EXPECT_EQ(coluna(p), em(inicio + p.rfind("\"nome\"") + 6 + 1));

  // A fault in a schedule's fields is placed after the schedule, at the
  // next byte that is not white space.
  p = R"({"id":"p","nome":"n","origens":[],"destinos":[],"agenda":{"tipo":"horas"}  ,"retencao_dias":1})";
  // The 3 stands for the two spaces and the comma after the schedule: 40 + 73 + 3 = 116.
  EXPECT_EQ(coluna(p), em(inicio + p.find("  ,") + 3));

  // An unknown tag: just behind its string.
  p = R"({"id":"p","nome":"n","origens":[],"destinos":[],"agenda":{"tipo":"x"},"retencao_dias":1})";
  EXPECT_EQ(coluna(p), em(inicio + p.find("\"x\"") + 3));

  // A too long array: at the first byte of the extra element.
  p = R"(["p","n",[],[],[],["manual"],7,false,false,"",  1])";
  EXPECT_EQ(coluna(p), em(inicio + p.find("  1") + 3));

  // A destination kind that is a number: where it starts.
  p = R"({"id":"p","nome":"n","origens":[],"destinos":[{"tipo":5,"caminho":"/d"}],"agenda":["manual"],"retencao_dias":1})";
  // The 1 only turns the offset into a column, so the position is the digit itself. Unlike the
  // 30.0 case, no byte after the number is counted.
  EXPECT_EQ(coluna(p), em(inicio + p.find("5") + 1));
}

// Leaves out excluir, rotulo, criptografado, teste_automatico and criado, which both readers must
// fill in. The writer then puts out every member, defaults included, in a fixed order, so the text
// written is longer than the text read.
TEST(LeitoresDePlano, AusentesTomamOPadraoEVoltamEscritos) {
  const std::string p =
      R"({"id":"p","nome":"n","origens":["/a"],"destinos":[{"tipo":"disco","caminho":"/d"}],"agenda":{"tipo":"manual"},"retencao_dias":30})";
  for (auto r : {pelo_arquivo(p), pelo_comando(p)}) {
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->excluir.empty());
    EXPECT_FALSE(r->criptografado);
    EXPECT_FALSE(r->teste_automatico);
    EXPECT_EQ(r->criado, "");
    EXPECT_EQ(r->destinos[0].rotulo, "");
    json::SaidaTexto s;
    json::Escritor e(s, json::Forma::Compacta);
    ASSERT_TRUE(serializar_plano(*r, e));
    EXPECT_EQ(s.texto,
              R"({"id":"p","nome":"n","origens":["/a"],"excluir":[],"destinos":[{"tipo":"disco","caminho":"/d","rotulo":""}],)"
              R"("agenda":{"tipo":"manual"},"retencao_dias":30,"criptografado":false,"teste_automatico":false,"criado":""})");
  }
}

// The lambda reads one schedule by both paths, requires equal results and returns the file path's
// value, or a default Agenda if that path failed.
TEST(LeitoresDePlano, FormasQueSeEquivalem) {
  auto agenda = [](const std::string& a) {
    auto r = pelo_arquivo(base(a));
    EXPECT_TRUE(r) << a << " " << (r ? "" : r.error());
    auto c = pelo_comando(base(a));
    EXPECT_TRUE(c) << a;
    if (r && c) {
      EXPECT_EQ(r->agenda, c->agenda);
    }
    return r ? r->agenda : Agenda{};
  };
  const Agenda diaria{Agenda::Diaria{12, 30}};
  EXPECT_EQ(agenda(R"({"minuto":30,"tipo":"diaria","hora":12})"), diaria);
  EXPECT_EQ(agenda(R"(["diaria",12,30])"), diaria);
  // The readers limit hour and minute by integer type alone: 99 and 75 pass here, while the table
  // above has 256 refused as not fitting u8.
  EXPECT_EQ(agenda(R"({"tipo":"diaria","hora":99,"minuto":75})"), (Agenda{Agenda::Diaria{99, 75}}));
  EXPECT_EQ(agenda(R"(["horas",6])"), (Agenda{Agenda::Horas{6}}));
  EXPECT_EQ(agenda(R"(["manual"])"), (Agenda{Agenda::Manual{}}));
  // A manual schedule takes no fields, so hora, minuto and the nested x are skipped, whatever they
  // hold.
  EXPECT_EQ(agenda(R"({"tipo":"manual","hora":1,"minuto":2,"x":{"y":[1,2]}})"), (Agenda{Agenda::Manual{}}));

  // The two destinations say the same thing in different forms: one has a plain string tag and an
  // unknown member z, the other the tag as a map with a null value. They must compare equal, and
  // the unknown "?" at plan level must be passed over as well.
  const std::string extra = R"({"tipo":"rede","caminho":"/d","rotulo":"L","z":{"a":[{"b":null}]}})";
  const std::string plano_extra =
      R"({"?":{"x":[1,{"y":2}]},"id":"p","nome":"n","origens":[],"destinos":[)" + extra + "," +
      R"({"tipo":{"rede":null},"caminho":"/d","rotulo":"L"}],"agenda":["manual"],"retencao_dias":1})";
  for (auto r : {pelo_arquivo(plano_extra), pelo_comando(plano_extra)}) {
    ASSERT_TRUE(r);
    ASSERT_EQ(r->destinos.size(), 2u);
    EXPECT_EQ(r->destinos[0], r->destinos[1]);
    EXPECT_EQ(r->destinos[0].tipo, TipoDestino::Rede);
  }
}

// The counterpart of the duplicate-field fault on the file path: the parsed tree holds just the
// second value by the time the reader sees it.
TEST(LeitoresDePlano, NomeRepetidoNoComandoFicaOUltimo) {
  auto r = pelo_comando(
      R"({"id":"p","nome":"a","nome":"b","origens":[],"destinos":[],"agenda":["manual"],"retencao_dias":1})",
      "salvar_plano");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nome, "b");
}

// An absent key and a null value are both ArgumentoInvalido but differ in text: the first is
// reported as a missing required key, the second as a type fault in the plan.
TEST(LeitoresDePlano, ArgumentoAusente) {
  auto r = ler_argumento_plano("salvar_plano", nlohmann::json::parse(R"({"outro":1})"));
  ASSERT_FALSE(r);
  const auto* invalido = r.error().se<ErroCofre::ArgumentoInvalido>();
  ASSERT_NE(invalido, nullptr);
  EXPECT_EQ(invalido->chave, "plano");
  EXPECT_EQ(invalido->comando, "salvar_plano");
  EXPECT_EQ(mostrar_erro(r.error()),
            "invalid args `plano` for command `salvar_plano`: command salvar_plano missing required key plano");
  auto n = ler_argumento_plano("validar", nlohmann::json::parse(R"({"plano":null})"));
  ASSERT_FALSE(n);
  EXPECT_TRUE(n.error().e<ErroCofre::ArgumentoInvalido>());
  EXPECT_EQ(mostrar_erro(n.error()), envolto("invalid type: null, expected struct Plano"));
}

// These texts are not JSON, so they go to the file reader alone. An unclosed plan runs into the
// wrapper's "]", which is why the first case reports a missing comma or brace and not an early end
// of text.
TEST(LeitoresDePlano, SintaxeSoNoArquivo) {
  const std::pair<std::string, std::string> casos[] = {
      {R"({"id":"p")", "expected `,` or `}`"},
      {R"({"id":"p" "nome":"n"})", "expected `,` or `}`"},
      {R"({"id":"p","origens":["/a" "/b"]})", "expected `,` or `]`"},
      {R"({"id":"p","origens":["/a",]})", "trailing comma"},
      {R"({"id":"p","nome":nul})", "expected ident"},
      {R"({"id":"p\x"})", "invalid escape"},
  };
  for (const auto& [plano, erro] : casos) {
    auto r = pelo_arquivo(plano);
    ASSERT_FALSE(r);
    EXPECT_EQ(sem_posicao(r.error()), erro) << plano;
  }
}

TEST(EscritaDePlano, TodosOsCamposECaminhos) {
  Plano p;
  p.id = "id-1";
  p.nome = "Fotos \"da\" família";
  p.origens = {"C:\\Dados\\Fotos\\", "/home/ana/fotos", "rel/x"};
  p.excluir = {"*.tmp", "Thumbs.db"};
  p.destinos = {{TipoDestino::Rede, "\\\\nas\\backup", "NAS"}, {TipoDestino::Nuvem, "/n", ""}};
  p.agenda.valor = Agenda::Diaria{23, 59};
  // The largest u32. One more, 4294967296, is refused in the table above.
  p.retencao_dias = 4294967295u;
  p.criptografado = true;
  p.teste_automatico = true;
  p.criado = "2024-05-01T09:30:00-03:00";
  json::SaidaTexto s;
  json::Escritor e(s, json::Forma::Compacta);
  ASSERT_TRUE(serializar_plano(p, e));
  EXPECT_EQ(s.texto,
            R"({"id":"id-1","nome":"Fotos \"da\" família","origens":["C:\\Dados\\Fotos\\","/home/ana/fotos","rel/x"],)"
            R"("excluir":["*.tmp","Thumbs.db"],"destinos":[{"tipo":"rede","caminho":"\\\\nas\\backup","rotulo":"NAS"},)"
            R"({"tipo":"nuvem","caminho":"/n","rotulo":""}],"agenda":{"tipo":"diaria","hora":23,"minuto":59},)"
            R"("retencao_dias":4294967295,"criptografado":true,"teste_automatico":true,"criado":"2024-05-01T09:30:00-03:00"})");
  auto a = pelo_arquivo(s.texto);
  ASSERT_TRUE(a);
  // The round trip compares whole plans, so escaped quotes, backslashes and the trailing separator
  // in the first path must survive both writing and reading.
  EXPECT_EQ(*a, p);
  auto c = pelo_comando(s.texto);
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, p);

  p.agenda.valor = Agenda::Horas{6};
  json::SaidaTexto s2;
  json::Escritor e2(s2, json::Forma::Compacta);
  ASSERT_TRUE(serializar_plano(p, e2));
  EXPECT_NE(s2.texto.find(R"("agenda":{"tipo":"horas","horas":6})"), std::string::npos);
}

// The writer does not take back what it has put out, so after a failure the output is a cut-off
// piece of JSON and callers must look at the result before using it. The byte 0xFF cannot occur in
// UTF-8. Writing stops after "/ok" without even a comma, so the path is checked before anything of
// its element is written.
TEST(EscritaDePlano, CaminhoNaoUtf8ParaAEscrita) {
  Plano p;
  p.id = "x";
  p.origens = {"/ok", "/ruim\xff", "/depois"};
  json::SaidaTexto s;
  json::Escritor e(s, json::Forma::Compacta);
  auto r = serializar_plano(p, e);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().texto(), "path contains invalid UTF-8 characters");
  EXPECT_EQ(s.texto, R"({"id":"x","nome":"","origens":["/ok")");

  Plano q;
  // 0xC3 opens a two-byte sequence and "(" cannot continue it. As rotulo is written after caminho,
  // its absence shows that the writer stopped at the path inside the destination.
  q.destinos = {{TipoDestino::Disco, "\xc3(", ""}};
  json::SaidaTexto s2;
  json::Escritor e2(s2, json::Forma::Compacta);
  EXPECT_FALSE(serializar_plano(q, e2));
  EXPECT_EQ(s2.texto.find("rotulo"), std::string::npos);
}

}  // namespace
