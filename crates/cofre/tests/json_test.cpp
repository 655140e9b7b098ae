/*
 * Pins the behaviour of the JSON reader, the tree reader and the writer, including the exact
 * wording of their errors. Text flows from a Fonte into a Leitor, which calls back for fields,
 * items or keys and reports a fault with its line and column. The helper ler_registro sends a
 * fixed three-field record down that path. The TextoValor tests parse into an nlohmann tree
 * instead, collect repeated keys in a Repeticoes and read records over both with LeitorValor. The
 * Escritor tests compare the text gathered in a SaidaTexto.
 */
#include "cofre/json.h"
#include "cofre/json_valor.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

using namespace cofre::json;

namespace {

// A source that hands out one byte per read, to show that positions do not
// depend on how the bytes arrive.
class FonteGotas final : public Fonte {
 public:
  // Keeps only a view, so the text must outlive the source.
  explicit FonteGotas(std::string_view t) : t_(t) {}
  std::expected<std::size_t, cofre::ErroIo> ler(char* d, std::size_t n) override {
    // A count of 0 tells the reader that the input has ended.
    if (t_.empty() || n == 0) return 0;
    *d = t_[0];
    t_.remove_prefix(1);
    return 1;
  }

 private:
  std::string_view t_;
};

// Gives "[1" on the first read and EIO on later ones. The list and its number are still open after
// those two bytes, so a reader has to ask again and meets the failure in the middle of a value.
class FonteQuebrada final : public Fonte {
 public:
  std::expected<std::size_t, cofre::ErroIo> ler(char* d, std::size_t n) override {
    if (!dado_) {
      dado_ = true;
      // The cap keeps the copy inside a buffer shorter than two bytes.
      const std::size_t k = std::min<std::size_t>(n, 2);
      std::memcpy(d, "[1", k);
      return k;
    }
    return std::unexpected(cofre::ErroIo::do_sistema(EIO));
  }

 private:
  bool dado_ = false;
};

struct Registro {
  std::uint32_t a = 0;
  std::string b;
  bool c = false;
};

// Reads the source as a record {a: u32 required, b: string required, c:
// bool default}, then requires the end; gives the error text or "ok".
std::string ler_registro_de(Fonte& f, Registro* saida = nullptr) {
  // Reading goes into a local record that is copied out only after the end check has passed, so a
  // failed read leaves the caller's record as it was. A successful one replaces it whole, which
  // puts c back to false when the text omits it.
  Leitor l(f);
  Registro r;
  // The order of this table matters: in the array form the items are matched by position, so
  // [7,"x",true] gives a=7, b="x", c=true. In the object form the names decide and the keys may
  // come in another order.
  auto res = l.ler_registro("struct R", {
                                            {"a", OBRIGATORIO, [&](Leitor& x) { return x.ler_u32(r.a); }},
                                            {"b", OBRIGATORIO, [&](Leitor& x) { return x.ler_texto(r.b); }},
                                            {"c", PADRAO, [&](Leitor& x) { return x.ler_booleano(r.c); }},
                                        });
  // The end is required only after a good record; otherwise the record's own error is the one
  // returned.
  if (res) res = l.fim();
  if (!res) return res.error().texto();
  if (saida) *saida = r;
  return "ok";
}

// The same over `texto` in memory.
std::string ler_registro(std::string_view texto, Registro* saida = nullptr) {
  FonteMemoria f(texto);
  return ler_registro_de(f, saida);
}

TEST(Leitor, RegistroEmTodasAsFormas) {
  Registro r;
  EXPECT_EQ(ler_registro(R"({"a":7,"b":"x"})", &r), "ok");
  EXPECT_EQ(r.a, 7u);
  EXPECT_EQ(r.b, "x");
  EXPECT_FALSE(r.c);
  EXPECT_EQ(ler_registro(R"([7,"x",true])", &r), "ok");
  EXPECT_TRUE(r.c);
  // The unknown key "zz" is skipped together with its nested value, and the fields still arrive
  // although they are out of table order.
  EXPECT_EQ(ler_registro(R"({"c":true,"zz":{"q":[1,{"w":null}]},"b":"y","a":1})", &r), "ok");
  EXPECT_EQ(r.b, "y");
  EXPECT_EQ(ler_registro(" \n\t[7,\"x\"] \r\n ", &r), "ok");
}

struct Caso {
  const char* texto;
  const char* erro;
};

// Texts and positions: the column counts the bytes taken from the current
// line, one byte of look-ahead included.
TEST(Leitor, TextosEPosicoes) {
  const Caso casos[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n ", "EOF while parsing a value at line 2 column 1"},
      {"{}", "missing field `a` at line 1 column 2"},
      {R"({"a":1})", "missing field `b` at line 1 column 7"},
      {"{\n  \"a\": 1\n}", "missing field `b` at line 3 column 1"},
      // A repeated key is seen before its value; the ":" was looked at.
      {R"({"a":1,"a":2})", "duplicate field `a` at line 1 column 11"},
      {R"({"a":"1","b":"x"})", "invalid type: string \"1\", expected u32 at line 1 column 8"},
      // A number is ended by looking at the byte after it.
      {R"({"a":30.0,"b":"x"})", "invalid type: floating point `30.0`, expected u32 at line 1 column 10"},
      {"{\"b\":\"x\",\"a\":30.0\n}", "invalid type: floating point `30.0`, expected u32 at line 2 column 0"},
      {R"({"a":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 8"},
      {R"({"a":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 16"},
      {R"({"a":1e2})", "invalid type: floating point `100.0`, expected u32 at line 1 column 9"},
      {R"({"a":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected u32 at line 1 column 26"},
      {R"({"a":-0})", "invalid type: floating point `-0.0`, expected u32 at line 1 column 8"},
      {R"({"a":null})", "invalid type: null, expected u32 at line 1 column 9"},
      {R"({"a":true})", "invalid type: boolean `true`, expected u32 at line 1 column 9"},
      {R"({"a":[1]})", "invalid type: sequence, expected u32 at line 1 column 6"},
      {R"({"a":{}})", "invalid type: map, expected u32 at line 1 column 6"},
      {R"({"a":1,"b":null})", "invalid type: null, expected a string at line 1 column 15"},
      {R"({"a":1,"b":"x","c":"true"})", "invalid type: string \"true\", expected a boolean at line 1 column 25"},
      {R"("x")", "invalid type: string \"x\", expected struct R at line 1 column 3"},
      {R"(5)", "invalid type: integer `5`, expected struct R at line 1 column 1"},
      {R"([])", "invalid length 0, expected struct R with 3 elements at line 1 column 2"},
      {R"([1])", "invalid length 1, expected struct R with 3 elements at line 1 column 3"},
      {R"([1,"x",true,4])", "trailing characters at line 1 column 13"},
      {R"([1,"x",true,])", "trailing comma at line 1 column 13"},
      {R"({"a":1,"b":"x"} x)", "trailing characters at line 1 column 17"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {R"({"a":1,"b":"x")", "EOF while parsing an object at line 1 column 14"},
      {R"({"a":1 "b":"x"})", "expected `,` or `}` at line 1 column 8"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {R"({"a":1,})", "trailing comma at line 1 column 8"},
      {R"({a:1})", "key must be a string at line 1 column 2"},
      {R"({"a":1,"b":"x)", "EOF while parsing a string at line 1 column 13"},
      {R"({"a":1,"b":"\q"})", "invalid escape at line 1 column 14"},
      {"{\"a\":1,\"b\":\"\x01\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 13"},
      {"{\"a\":1,\"b\":\"\xff\"}", "invalid unicode code point at line 1 column 14"},
      {R"({"a":1,"b":"x","c":tru})", "expected ident at line 1 column 23"},
      {R"({"a":01})", "invalid number at line 1 column 7"},
      {R"({"zz":[1,2,}, "a":1})", "expected value at line 1 column 12"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ler_registro(c.texto), c.erro) << c.texto;
    // A fresh source is needed because the first one has been consumed; text and position must
    // come out the same with one byte per read.
    FonteGotas g(c.texto);
    EXPECT_EQ(ler_registro_de(g), c.erro) << "byte by byte: " << c.texto;
  }
}

TEST(Leitor, EscapesDeTexto) {
  FonteMemoria f(R"(["a\"b\\c\/d\b\f\n\r\t", "\u00e9\ud83d\ude00", "ü"])");
  Leitor l(f);
  std::vector<std::string> v;
  ASSERT_TRUE(l.ler_lista([&](Leitor& x) {
    std::string s;
    auto r = x.ler_texto(s);
    v.push_back(s);
    return r;
  }));
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0], "a\"b\\c/d\b\f\n\r\t");
  EXPECT_EQ(v[1], "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(v[2], "\xC3\xBC");
}

TEST(Leitor, ProfundidadeMaxima) {
  auto ler = [](int niveis) {
    std::string t = std::string(niveis, '[') + std::string(niveis, ']');
    FonteMemoria f(t);
    Leitor l(f);
    auto r = l.ler_valor();
    return r ? std::string("ok") : r.error().texto();
  };
  // The limit falls between these two depths: 127 open brackets are accepted, and the 128th is
  // refused at its own column.
  EXPECT_EQ(ler(127), "ok");
  EXPECT_EQ(ler(128), "recursion limit exceeded at line 1 column 128");
  // Skipped values count too.
  std::string t = "{\"zz\":" + std::string(200, '[') + std::string(200, ']') + "}";
  // The object itself uses one level, so the 127th bracket is the one too many. It stands after
  // the 6 bytes of {"zz": and therefore at column 6 + 127 = 133.
  EXPECT_EQ(ler_registro(t), "recursion limit exceeded at line 1 column 133");
}

TEST(Leitor, FalhaDeLeituraNaoTemPosicao) {
  FonteQuebrada f;
  Leitor l(f);
  auto r = l.ler_valor();
  ASSERT_FALSE(r);
  // The text is that of the plain I/O error, with no line and column added, because the fault lies
  // in the source and not at a place in the JSON.
  EXPECT_EQ(r.error().texto(), cofre::ErroIo::do_sistema(EIO).texto());
  EXPECT_FALSE(r.error().tem_posicao);
}

TEST(Leitor, BufferDe8192NaoMudaNada) {
  // A key that crosses the 8192-byte boundary, and a fault behind it.
  std::string t = "{\"" + std::string(9000, 'k') + "\":1,\n\"a\":\"x\"}";
  // The long key is unknown to the record and is skipped. The column counts from the newline, not
  // from the buffer: "a":"x" is 3 + 1 + 3 = 7 bytes.
  EXPECT_EQ(ler_registro(t), "invalid type: string \"x\", expected u32 at line 2 column 7");
}

TEST(Leitor, Inteiros128) {
  FonteMemoria f(R"([170141183460469231731687303715884105727, -170141183460469231731687303715884105728,
                     340282366920938463463374607431768211455, 18446744073709551616])");
  Leitor l(f);
  __int128 a = 0, b = 0;
  unsigned __int128 c = 0;
  std::uint64_t d = 0;
  int i = 0;
  auto r = l.ler_lista([&](Leitor& x) -> Resultado<void> {
    // One callback serves the whole list, and the counter picks the integer type for each item.
    // The fourth item is 2^64, one above the u64 maximum, so its error is what ler_lista returns.
    switch (i++) {
      case 0: return x.ler_i128(a);
      case 1: return x.ler_i128(b);
      case 2: return x.ler_u128(c);
      default: return x.ler_u64(d);
    }
  });
  // The failure belongs to the last item alone; the three values read before it are checked below
  // and must have kept their extremes.
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().texto(),
            "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 2 column 83");
  // The shift is done unsigned because 2^127 does not fit the signed type. Converting it back
  // wraps to -2^127, the lowest value, which the next check uses.
  EXPECT_EQ(a, static_cast<__int128>((static_cast<unsigned __int128>(1) << 127) - 1));
  EXPECT_EQ(b, static_cast<__int128>(static_cast<unsigned __int128>(1) << 127));
  EXPECT_EQ(c, ~static_cast<unsigned __int128>(0));

  // Each number is one step outside the range: 2^127 above and -2^127 - 1 below.
  for (const char* fora : {"170141183460469231731687303715884105728", "-170141183460469231731687303715884105729"}) {
    FonteMemoria g(fora);
    Leitor m(g);
    __int128 x;
    auto e = m.ler_i128(x);
    ASSERT_FALSE(e) << fora;
    EXPECT_EQ(e.error().mensagem, "number out of range");
  }
  FonteMemoria g("2.5");
  Leitor m(g);
  __int128 x;
  ASSERT_TRUE(m.ler_i128(x));
  // ler_i128 takes the digits and stops before the point, so "2.5" gives 2 without an error. The
  // rest shows up only when fim asks for the end, so a caller that needs a whole integer has to
  // make that call.
  EXPECT_EQ(x, 2);
  EXPECT_EQ(m.fim().error().texto(), "trailing characters at line 1 column 2");
}

TEST(Leitor, MapaGuardaRepetidos) {
  FonteMemoria f(R"({"b":"1","a":"2","b":"3"})");
  Leitor l(f);
  std::vector<std::pair<std::string, std::string>> vistos;
  ASSERT_TRUE(l.ler_mapa([&](std::string k, Leitor& x) {
    std::string v;
    auto r = x.ler_texto(v);
    vistos.emplace_back(k, v);
    return r;
  }));
  // Unlike a record, a map hands over repeated keys one by one in text order, and the callback
  // decides what a repetition means.
  ASSERT_EQ(vistos.size(), 3u);
  EXPECT_EQ(vistos[2], (std::pair<std::string, std::string>{"b", "3"}));
}

TEST(Inesperado, FlutuanteComoOLeitorMostra) {
  // The values sit on both sides of the switch to exponent form: 1e15 is still written out and
  // 1e16 is not, 1e-5 is written out and 1e-6 is not. Whole numbers keep ".0", and negative zero
  // keeps its sign.
  const std::pair<double, const char*> casos[] = {
      {30.0, "30.0"},     {0.5, "0.5"},         {-1.25, "-1.25"},   {1e15, "1000000000000000.0"},
      {1e16, "1e16"},     {1.5e16, "1.5e16"},   {0.001, "0.001"},   {0.0001, "0.0001"},
      {1e-5, "0.00001"},   {1e-6, "1e-6"},     {1.5e-7, "1.5e-7"},   {123.456, "123.456"}, {-0.0, "-0.0"},
  };
  for (auto [v, t] : casos) {
    EXPECT_EQ(inesperado::flutuante(v), std::string("floating point `") + t + "`") << t;
  }
  EXPECT_EQ(inesperado::texto("a\"b\\c\n\x01"), "string \"a\\\"b\\\\c\\n\\u{1}\"");
}

TEST(Escritor, FormasCompactaEBonita) {
  // The same calls run under both forms, so the two expected texts may differ only in white space.
  auto escrever = [](Forma forma) {
    SaidaTexto s;
    Escritor e(s, forma);
    e.inicio_objeto();
    e.campo_numero("n", std::uint64_t{1});
    e.chave("vazio");
    e.inicio_lista();
    e.fim_lista();
    e.chave("obj");
    e.inicio_objeto();
    e.fim_objeto();
    e.chave("lista");
    e.inicio_lista();
    e.texto("a");
    e.inicio_objeto();
    e.campo_booleano("b", true);
    e.chave("z");
    e.nulo();
    e.fim_objeto();
    e.numero(static_cast<__int128>(-5));
    e.fim_lista();
    e.campo_texto("t", "é \"q\" \\ / \n\r\t\b\f\x01\x1f\x7f");
    e.fim_objeto();
    EXPECT_TRUE(e.resultado());
    return s.texto;
  };
  // The byte 0x7f is written as it is, while those below 0x20 are escaped. It needs an ordinary
  // literal after the raw one, since raw strings do not interpret \x7f.
  EXPECT_EQ(escrever(Forma::Compacta),
            R"({"n":1,"vazio":[],"obj":{},"lista":["a",{"b":true,"z":null},-5],"t":"é \"q\" \\ / \n\r\t\b\f\u0001\u001f)"
            "\x7f\"}");
  // Empty lists and objects stay closed on one line in this form too; only filled ones break and
  // indent by two spaces a level.
  EXPECT_EQ(escrever(Forma::Bonita),
            "{\n"
            "  \"n\": 1,\n"
            "  \"vazio\": [],\n"
            "  \"obj\": {},\n"
            "  \"lista\": [\n"
            "    \"a\",\n"
            "    {\n"
            "      \"b\": true,\n"
            "      \"z\": null\n"
            "    },\n"
            "    -5\n"
            "  ],\n"
            "  \"t\": \"é \\\"q\\\" \\\\ / \\n\\r\\t\\b\\f\\u0001\\u001f\x7f\"\n"
            "}");
}

TEST(Escritor, NumerosGrandes) {
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  e.inicio_lista();
  e.numero(~static_cast<unsigned __int128>(0));
  e.numero(static_cast<__int128>(static_cast<unsigned __int128>(1) << 127));
  e.numero(std::numeric_limits<std::uint64_t>::max());
  e.fim_lista();
  EXPECT_EQ(s.texto,
            "[340282366920938463463374607431768211455,-170141183460469231731687303715884105728,"
            "18446744073709551615]");
}

TEST(Escritor, CaminhoInvalidoParaTudo) {
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  e.inicio_lista();
  e.texto("a");
  // 0xff can occur in a path but never in UTF-8, so the path cannot become a JSON string.
  auto r = e.caminho("x\xff");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().texto(), "path contains invalid UTF-8 characters");
  e.texto("depois");
  // After the failure nothing more is written, not even the comma before the refused item, and the
  // later text call is ignored. The error stays in resultado, so checking once at the end is
  // enough.
  EXPECT_EQ(s.texto, "[\"a\"");
  EXPECT_FALSE(e.resultado());
}

TEST(Escritor, LidoDeVoltaIgual) {
  const std::string original = "a\x01\x1f\"\\/\n\xC3\xA9\xF0\x9F\x98\x80";
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  e.texto(original);
  FonteMemoria f(s.texto);
  Leitor l(f);
  std::string lido;
  ASSERT_TRUE(l.ler_texto(lido));
  EXPECT_EQ(lido, original);
}

// A text read once into a tree: of a repeated key the tree keeps the later
// value, and a record read over it with the noted repetitions refuses a
// repeated field at any depth, also after the tree has moved.
TEST(TextoValor, ChaveRepetidaNotadaERecusadaComoCampo) {
  // Maps an object of the tree to the keys repeated in it. This text fills three entries: "x" in
  // the object under "a", "q" in the list item and "a2" in the root.
  Repeticoes rep;
  auto lido =
      ler_texto_valor(R"( {"a":{"x":1,"y":2,"x":3},"z":[{"q":1,"q":2}],"a2":0,"a2":1} )", rep);
  ASSERT_TRUE(lido) << lido.error().texto();
  // The notes are keyed by the address of the object's own map. Moving the tree keeps those heap
  // objects in place, whereas a copy would create new ones that the notes do not know.
  const nlohmann::json arvore = std::move(*lido);
  EXPECT_EQ(arvore["a"]["x"], 3);
  EXPECT_EQ(arvore["a2"], 1);
  EXPECT_EQ(rep.size(), 3u);

  std::uint32_t x = 0, y = 0;
  auto registro = [&](LeitorValor& l) {
    return l.ler_registro("struct A",
                          {{"x", OBRIGATORIO, [&](LeitorValor& v) { return v.ler_u32(x); }},
                           {"y", OBRIGATORIO, [&](LeitorValor& v) { return v.ler_u32(y); }}});
  };
  auto externo = [&](const LeitorValor& raiz) {
    LeitorValor l = raiz;
    // The list callback reads no item, so the repeated "q" inside "z" is not what makes the record
    // fail.
    auto lista = [](LeitorValor& v) {
      return v.ler_lista([](LeitorValor&) -> Resultado<void> { return {}; });
    };
    return l.ler_registro("struct B", {{"a", OBRIGATORIO, registro}, {"z", PADRAO, lista}});
  };
  auto r = externo(LeitorValor(arvore, rep));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().texto(), "duplicate field `x`");
  // Without the notes (a value never read from text), the later value counts.
  ASSERT_TRUE(externo(LeitorValor(arvore)));
  EXPECT_EQ(x, 3u);
  EXPECT_EQ(y, 2u);
  // A repeated key that names no field is skipped like any unknown key.
  auto nada = [](LeitorValor&) -> Resultado<void> { return {}; };
  // The root repeats "a2", which this record does not name, and the callback never enters "a", so
  // the repeated "x" in there goes unread too.
  ASSERT_TRUE(LeitorValor(arvore, rep).ler_registro("struct C", {{"a", OBRIGATORIO, nada}}));

  EXPECT_EQ(ler_texto_valor("{\"a\":1} x", rep).error().texto(),
            "trailing characters at line 1 column 9");
  EXPECT_EQ(ler_texto_valor("", rep).error().texto(), "EOF while parsing a value at line 1 column 0");
}

// A repeated key drops its earlier value; the repetitions noted inside
// that value must go with it, or an object read later in the freed room
// would be taken to repeat a field it holds once.
TEST(TextoValor, ValorDescartadoNaoDeixaRepeticoes) {
  // Whether a new object lands on a freed address is up to the allocator, so one round alone could
  // pass by chance.
  for (int volta = 0; volta < 8; ++volta) {
    Repeticoes rep;
    // The first "x" leaves a note on its object and is then replaced by 0; the objects after it
    // hold "a" once each and must read without error.
    auto lido = ler_texto_valor(
        R"({"x":{"a":1,"a":2},"x":0,"y":{"a":3},"z":[{"a":4}],"w":{"v":{"a":5}}})", rep);
    ASSERT_TRUE(lido) << lido.error().texto();
    for (const char* chave : {"y", "w"}) {
      std::uint32_t a = 0;
      const nlohmann::json& v = chave == std::string("w") ? (*lido)["w"]["v"] : (*lido)[chave];
      auto r = LeitorValor(v, rep).ler_registro(
          "struct A", {{"a", OBRIGATORIO, [&](LeitorValor& x) { return x.ler_u32(a); }}});
      ASSERT_TRUE(r) << chave << ": " << r.error().texto();
    }
    auto r = LeitorValor((*lido)["z"], rep).ler_lista([](LeitorValor& e) -> Resultado<void> {
      std::uint32_t a = 0;
      return e.ler_registro("struct A",
                            {{"a", OBRIGATORIO, [&](LeitorValor& x) { return x.ler_u32(a); }}});
    });
    ASSERT_TRUE(r) << r.error().texto();
    // Only the root's own repetition is left.
    ASSERT_EQ(rep.size(), 1u);
    // The surviving key must be the address of the root's map itself, which shows that the note
    // belongs to the root and not to a reused address.
    EXPECT_EQ(rep.begin()->first, &lido->get_ref<const nlohmann::json::object_t&>());
    EXPECT_EQ(rep.begin()->second, std::vector<std::string>{"x"});
  }
}

}  // namespace
