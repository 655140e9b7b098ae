/*
 * Checks which phrases validar_plano returns for a plan, and in what order. The tests start from
 * the plan built by valido, change the fields under test and compare the whole returned vector
 * with phrases fetched through frase, so a missing, extra or misplaced text fails. Where
 * destinations are compared with sources, destinos builds the list and dentro builds the expected
 * text.
 */
#include "cofre/validacao.h"

#include <gtest/gtest.h>

#include "nucleo/idioma.h"

namespace {

using cofre::Agenda;
using cofre::Destino;
using cofre::Plano;
using nucleo::frase;

// The baseline has to stay free of problems: each test puts down any text it gets to the fields it
// changed itself.
Plano valido() {
  Plano p;
  p.id = "p1";
  p.nome = "Documentos";
  p.origens = {"/home/ana/Documentos"};
  p.destinos = {Destino{cofre::TipoDestino::Disco, "/media/ana/USB", ""}};
  p.agenda = Agenda{Agenda::Manual{}};
  p.retencao_dias = 30;
  return p;
}

// The order given is kept, because the expected texts follow the order of the destinations.
std::vector<Destino> destinos(std::initializer_list<const char*> caminhos) {
  std::vector<Destino> d;
  for (const char* c : caminhos) d.push_back(Destino{cofre::TipoDestino::Disco, c, ""});
  return d;
}

// The destination goes into the phrase exactly as written: "/dados//copias/" keeps its double and
// final slashes, although the comparison with the sources ignores them.
std::string dentro(const std::string& destino) {
  return frase("plano-destino-dentro", {{"destino", destino}});
}

TEST(ValidarPlano, PlanoValidoNaoTemProblemas) {
  EXPECT_TRUE(cofre::validar_plano(valido()).empty());
}

// The texts come as name, sources, destinations, retention. One problem doesn't stop the later
// checks, so setting the retention to 0 appends a fourth text after the first three.
TEST(ValidarPlano, PlanoVazioDaTresProblemasNaOrdem) {
  Plano p = valido();
  p.nome = "";
  p.origens.clear();
  p.destinos.clear();
  EXPECT_EQ(cofre::validar_plano(p),
            (std::vector<std::string>{frase("plano-sem-nome"), frase("plano-sem-origem"),
                                      frase("plano-sem-destino")}));
  p.retencao_dias = 0;
  EXPECT_EQ(cofre::validar_plano(p),
            (std::vector<std::string>{frase("plano-sem-nome"), frase("plano-sem-origem"),
                                      frase("plano-sem-destino"), frase("plano-prazo-minimo")}));
}

TEST(ValidarPlano, NomeEmBranco) {
  // Blank goes beyond ASCII: the list includes the no-break space U+00A0 and the ideographic space
  // U+3000, both written as UTF-8 bytes.
  for (const char* nome : {"", "   ", "\t \t", "\xC2\xA0", " \xE3\x80\x80\n"}) {
    Plano p = valido();
    p.nome = nome;
    EXPECT_EQ(cofre::validar_plano(p), std::vector<std::string>{frase("plano-sem-nome")})
        << "name: " << nome;
  }
  Plano p = valido();
  // Spaces around a name are accepted as long as something else remains.
  p.nome = " a ";
  EXPECT_TRUE(cofre::validar_plano(p).empty());
}

TEST(ValidarPlano, Limites) {
  struct Caso {
    std::uint32_t dias;
    std::size_t n_destinos;
    std::vector<std::string> esperado;
  };
  // Both ends are inclusive: 1 to 3650 days, and up to 8 destinations. UINT32_MAX has to count as
  // too long; read as a signed number it would be -1 and give the minimum text instead. The last
  // row fixes the order, destination count before retention.
  const Caso casos[] = {
      {1, 1, {}},
      {3650, 8, {}},
      {3651, 1, {frase("plano-prazo-maximo")}},
      {0, 1, {frase("plano-prazo-minimo")}},
      {UINT32_MAX, 1, {frase("plano-prazo-maximo")}},
      {30, 9, {frase("plano-destinos-demais")}},
      {0, 9, {frase("plano-destinos-demais"), frase("plano-prazo-minimo")}},
  };
  for (const auto& c : casos) {
    Plano p = valido();
    p.retencao_dias = c.dias;
    p.destinos.clear();
    for (std::size_t i = 0; i < c.n_destinos; ++i) {
      p.destinos.push_back(Destino{cofre::TipoDestino::Disco, "/media/d" + std::to_string(i), ""});
    }
    EXPECT_EQ(cofre::validar_plano(p), c.esperado) << c.dias << " days, " << c.n_destinos;
  }
}

TEST(ValidarPlano, NoveDestinosAindaComparadosComAsOrigens) {
  Plano p = valido();
  p.origens = {"/dados"};
  // The ninth destination is the one inside "/dados", so a check that stopped at the count, or
  // looked at just the first eight, would lose the second text.
  p.destinos = destinos({"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h", "/dados/copia"});
  EXPECT_EQ(cofre::validar_plano(p),
            (std::vector<std::string>{frase("plano-destinos-demais"), dentro("/dados/copia")}));
}

TEST(ValidarPlano, HorarioDiario) {
  struct Caso {
    // Held as int so that a failure prints numbers; a std::uint8_t would be streamed as a
    // character.
    int hora, minuto;
    bool problema;
  };
  // 23:59 is the last valid time, and 24:00 is not taken as midnight. An hour and a minute both
  // out of range still give a single text.
  const Caso casos[] = {{23, 59, false}, {0, 0, false}, {24, 0, true}, {23, 60, true}, {255, 255, true}};
  for (const auto& c : casos) {
    Plano p = valido();
    p.agenda = Agenda{Agenda::Diaria{static_cast<std::uint8_t>(c.hora), static_cast<std::uint8_t>(c.minuto)}};
    EXPECT_EQ(cofre::validar_plano(p),
              c.problema ? std::vector<std::string>{frase("plano-horario")} : std::vector<std::string>{})
        << c.hora << ":" << c.minuto;
  }
  Plano p = valido();
  // The time-of-day check doesn't apply to an interval in hours, and an interval of 0 gives no
  // text.
  p.agenda = Agenda{Agenda::Horas{0}};
  EXPECT_TRUE(cofre::validar_plano(p).empty());
}

// Destination against sources, by components with POSIX rules.
TEST(ValidarPlano, DestinoContraOrigens) {
  struct Caso {
    std::vector<std::string> origens;
    std::string destino;
    bool dentro;
    // Equality comes on top of being inside: a destination equal to a source gives both texts, so
    // no row has igual without dentro.
    bool igual;
  };
  const Caso casos[] = {
      {{"/dados"}, "/dados", true, true},
      {{"/dados"}, "/dados/copias", true, false},
      {{"/dados/"}, "/dados/copias", true, false},
      {{"/dados"}, "/dados//copias/", true, false},
      {{"/dados"}, "/dados/./copias", true, false},
      {{"/dados/."}, "/dados", true, true},
      {{"//dados//"}, "/dados", true, true},
      {{"/dad"}, "/dados/copias", false, false},
      {{"/Dados"}, "/dados/copias", false, false},  // case matters
      {{"/dados"}, "/", false, false},              // a source inside the destination is fine
      {{"/"}, "/dados", true, false},
      {{"dados"}, "/dados/copias", false, false},   // relative against absolute
      {{"dados"}, "dados/copias", true, false},
      {{"./dados"}, "dados/x", false, false},       // a leading "." is a component
      {{"./dados"}, "./dados/x", true, false},
      {{"/dados/../x"}, "/x/y", false, false},      // ".." is not resolved
      {{"/dados/.."}, "/dados/../y", true, false},
      {{""}, "copias", true, false},                // the empty source is a relative path with no names
      {{""}, "", true, true},
      {{""}, "/copias", false, false},
  };
  for (const auto& c : casos) {
    Plano p = valido();
    p.origens = c.origens;
    p.destinos = destinos({c.destino.c_str()});
    std::vector<std::string> esperado;
    // The "dentro" text precedes the "igual" one for the same destination.
    if (c.dentro) esperado.push_back(dentro(c.destino));
    if (c.igual) esperado.push_back(frase("plano-destino-igual"));
    EXPECT_EQ(cofre::validar_plano(p), esperado) << c.origens[0] << " vs " << c.destino;
  }
}

TEST(ValidarPlano, RepetidosVizinhosSaem) {
  Plano p = valido();
  // Inside two sources: the second, equal text goes.
  p.origens = {"/dados", "/dados/fotos"};
  // Each of the two sources contains this destination, so the same text arises twice in a row and
  // one copy stays.
  p.destinos = destinos({"/dados/fotos/copia"});
  EXPECT_EQ(cofre::validar_plano(p), std::vector<std::string>{dentro("/dados/fotos/copia")});

  // Two destinations each equal to a source: nothing removed.
  p.origens = {"/a", "/b"};
  // The two "igual" texts are kept apart by the "dentro" text of "/b", so they are not neighbours.
  p.destinos = destinos({"/a", "/b"});
  const auto igual = frase("plano-destino-igual");
  EXPECT_EQ(cofre::validar_plano(p), (std::vector<std::string>{dentro("/a"), igual, dentro("/b"), igual}));

  // Equal to two sources: "igual" once; the two "dentro" texts merge.
  p.origens = {"/a", "/a/"};
  p.destinos = destinos({"/a"});
  EXPECT_EQ(cofre::validar_plano(p), (std::vector<std::string>{dentro("/a"), igual}));

  // Equal texts that are not neighbours all stay; neighbours merge.
  p.origens = {"/a", "/b"};
  // "/a/x" is listed twice with "/b/y" between, so its text appears first and third. Without
  // "/b/y", as in the next case, the two copies touch and become one.
  p.destinos = destinos({"/a/x", "/b/y", "/a/x"});
  EXPECT_EQ(cofre::validar_plano(p),
            (std::vector<std::string>{dentro("/a/x"), dentro("/b/y"), dentro("/a/x")}));
  p.destinos = destinos({"/a/x", "/a/x"});
  EXPECT_EQ(cofre::validar_plano(p), std::vector<std::string>{dentro("/a/x")});
}

}  // namespace
