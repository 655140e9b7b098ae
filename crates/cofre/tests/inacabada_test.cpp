#include "repositorio/inacabada.h"
#include "repositorio/registro.h"
#include "repositorio/temporario.h"

#include <gtest/gtest.h>

#include <fstream>

#include "backup_util.h"
#include "cofre/backup.h"
#include "util/chave.h"
#include "cofre/estado.h"
#include "repositorio/trava.h"
#include "repositorio/versoes.h"
#include "teste_util.h"

namespace cofre {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;
using teste::ler_arquivo;
using teste::sha_hex;

// The base of the estado.json in `repo` as it stands (none: no bytes).
BaseEstado base_de(const fs::path& repo) {
  BaseEstado base;
  EXPECT_TRUE(ler_estado(repo, base, ctx_real()).has_value());
  return base;
}

TEST(Reconciliar, SemMarcadorNaoFazNada) {
  teste::PastaTemporaria pasta;
  Repo repo{*pasta, {}, std::nullopt, ctx_real()};
  escrever_arquivo(*pasta / "atual" / ".x.tbk-tmp", "sobra");
  auto r = reconciliar(repo);
  ASSERT_TRUE(r.has_value());
  EXPECT_FALSE(*r);
  EXPECT_TRUE(fs::exists(*pasta / "atual" / ".x.tbk-tmp"));
}

// What a run killed between two saves leaves: a previous copy in its
// version folder that the content list does not name, a new current copy
// the state does not describe, and a temporary file.
TEST(Reconciliar, ListaCopiasSoltasECorrigeOEstado) {
  teste::PastaTemporaria pasta;
  Repo repo{*pasta, {}, std::nullopt, ctx_real()};
  const std::string carimbo = "2026-03-15T10-00-00";
  MapaEstado estado{{"a/velho.txt", Entrada{5, 111, sha_hex("velho")}},
                    {"a/igual.txt", Entrada{5, 222, sha_hex("igual")}}};
  ASSERT_TRUE(salvar_estado(*pasta, estado, ctx_real()));
  escrever_arquivo(caminho_atual(repo, "a/igual.txt"), "igual");
  ASSERT_TRUE(salvar_conteudo_versao(*pasta, carimbo, {{"a/ja-listado.txt", sha_hex("listado")}}, ctx_real()));
  escrever_arquivo(caminho_versao(repo, carimbo, "a/ja-listado.txt"), "listado");
  ASSERT_TRUE(escrever_marcador(*pasta, carimbo, ctx_real()));
  // After the state's last save:
  escrever_arquivo(caminho_versao(repo, carimbo, "a/velho.txt"), "velho");
  escrever_arquivo(caminho_atual(repo, "a/velho.txt"), "novo conteudo");
  escrever_arquivo(caminho_atual(repo, "b/novo.txt"), "nunca salvo");
  escrever_arquivo(caminho_tmp_copia(caminho_atual(repo, "a/outro.txt")), "pela metade");

  auto r = reconciliar(repo);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(*r);
  auto depois = ler_estado(*pasta, ctx_real());
  ASSERT_TRUE(depois.has_value());
  EXPECT_EQ(*depois, (MapaEstado{{"a/velho.txt", Entrada{13, 0, sha_hex("novo conteudo")}},
                                 {"a/igual.txt", Entrada{5, 222, sha_hex("igual")}},
                                 {"b/novo.txt", Entrada{11, 0, sha_hex("nunca salvo")}}}));
  Localizador loc{listar_versoes(*pasta, ctx_real()), repo, *depois, {}};
  auto achado = localizar_guardado(loc, "a/velho.txt", sha_hex("velho"), "2026-03-14T10-00-00");
  ASSERT_TRUE(achado.has_value());
  EXPECT_EQ(*achado, caminho_versao(repo, carimbo, "a/velho.txt"));
  EXPECT_TRUE(localizar_guardado(loc, "a/ja-listado.txt", sha_hex("listado"), "2026-03-14T10-00-00"));
  EXPECT_FALSE(fs::exists(caminho_tmp_copia(caminho_atual(repo, "a/outro.txt"))));
  EXPECT_TRUE(marcador_existe(*pasta, ctx_real()));  // the index is still owed

  // A second repair changes nothing.
  auto texto = teste::ler_arquivo(*pasta / "estado.json");
  ASSERT_TRUE(reconciliar(repo).has_value());
  EXPECT_EQ(teste::ler_arquivo(*pasta / "estado.json"), texto);
}

// A run killed while it wrote one of its lists leaves its temporary file;
// the repair removes them all and nothing else.
TEST(Reconciliar, RemoveTemporariosDasListas) {
  teste::PastaTemporaria pasta;
  Repo repo{*pasta, {}, std::nullopt, ctx_real()};
  const std::string carimbo = "2026-03-15T10-00-00";
  ASSERT_TRUE(salvar_estado(*pasta, {}, ctx_real()));
  ASSERT_TRUE(salvar_conteudo_versao(*pasta, carimbo, {{"a", sha_hex("a")}}, ctx_real()));
  const fs::path sobras[] = {*pasta / "indices" / (carimbo + ".tmp"),
                             *pasta / "indices" / (carimbo + "b.tmp"),
                             *pasta / "estado.json.tmp",
                             *pasta / "versoes" / carimbo / ".conteudo.json.tmp"};
  for (const auto& p : sobras) escrever_arquivo(p, "pela metade");
  const fs::path ficam[] = {*pasta / "indices" / (carimbo + ".json.gz"),
                            *pasta / "indices" / "outro.tmp",
                            *pasta / "versoes" / carimbo / ".conteudo.json"};
  escrever_arquivo(ficam[0], "");
  escrever_arquivo(ficam[1], "");
  ASSERT_TRUE(escrever_marcador(*pasta, carimbo, ctx_real()));
  ASSERT_TRUE(reconciliar(repo).has_value());
  for (const auto& p : sobras) EXPECT_FALSE(fs::exists(p)) << p;
  for (const auto& p : ficam) EXPECT_TRUE(fs::exists(p)) << p;
}

// A stored copy that cannot be read does not block the repair: a current
// one leaves the state (to be copied again), a version one is skipped.
TEST(Reconciliar, CopiaIlegivelNaoImpedeOReparo) {
  teste::PastaTemporaria pasta;
  Chave k{};
  k.fill(0x5a);
  Repo repo{*pasta, {}, k, ctx_real()};
  const std::string carimbo = "2026-03-15T10-00-00";
  MapaEstado estado{{"a/estragado.txt", Entrada{5, 111, sha_hex("velho")}}};
  ASSERT_TRUE(salvar_estado(*pasta, estado, ctx_real()));
  ASSERT_TRUE(escrever_marcador(*pasta, carimbo, ctx_real()));
  escrever_arquivo(caminho_atual(repo, "a/estragado.txt"), "nao e um conteiner");
  escrever_arquivo(caminho_versao(repo, carimbo, "a/outro.txt"), "tambem nao");

  auto r = reconciliar(repo);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(*r);
  auto depois = ler_estado(*pasta, ctx_real());
  ASSERT_TRUE(depois.has_value());
  EXPECT_FALSE(depois->contains("a/estragado.txt"));
}


// The change log: what each checkpoint appended applies over the state the
// run started from, in order.
TEST(Registro, CheckpointsSeAplicamSobreOEstado) {
  teste::PastaTemporaria pasta;
  const Entrada a{1, 10, sha_hex("a")}, b{2, 20, sha_hex("b")}, c{3, 30, sha_hex("c")};
  ASSERT_TRUE(salvar_estado(*pasta, {{"a", a}, {"b", b}}, ctx_real()));
  const BaseEstado base = base_de(*pasta);
  EXPECT_EQ(base.tamanho, fs::file_size(*pasta / "estado.json"));
  EXPECT_EQ(base.sha256, sha_hex(ler_arquivo(*pasta / "estado.json")));
  {
    RegistroEstado r(sistema_real(), *pasta, "2026-03-15T10-00-00", base);
    r.entrada("c\tcom\nquebra", &c);
    const std::string va = sha_hex("a velho");
    r.versao("a", &va);
    ASSERT_TRUE(r.gravar());
    r.entrada("b", nullptr);
    r.versao("a", nullptr);
    const std::string vx = sha_hex("x");
    r.versao("x", &vx);
    ASSERT_TRUE(r.gravar());
    // The third one names the first one's write time.
    r.entrada("a", &a);
    ASSERT_TRUE(r.gravar());
  }
  auto estado = ler_estado(*pasta, ctx_real());
  ASSERT_TRUE(estado.has_value());
  auto lido = aplicar_registro(*pasta, *estado, base, sistema_real());
  ASSERT_TRUE(lido.has_value());
  ASSERT_TRUE(lido->has_value());
  EXPECT_FALSE((*lido)->alheio);
  EXPECT_EQ(*estado, (MapaEstado{{"a", a}, {"c\tcom\nquebra", c}}));
  EXPECT_EQ((*lido)->carimbo, "2026-03-15T10-00-00");
  EXPECT_GT((*lido)->desde, 0);
  MapaConteudo conteudo{{"y", "ja listado"}};
  aplicar_versoes(**lido, conteudo);
  EXPECT_EQ(conteudo, (MapaConteudo{{"x", sha_hex("x")}, {"y", "ja listado"}}));

  teste::PastaTemporaria vazia;
  MapaEstado nada;
  auto sem = aplicar_registro(*vazia, nada, base_de(*vazia), sistema_real());
  ASSERT_TRUE(sem.has_value());
  EXPECT_FALSE(sem->has_value());
}

// A power loss during an append leaves a torn last line, or garbage where
// lines were meant to be: what comes after it is not trusted.
TEST(Registro, LinhaCortadaOuEstragadaTerminaALeitura) {
  const BaseEstado base{0, sha_hex("")};
  const std::string inicio =
      "{\"carimbo\":\"2026-03-15T10-00-00\",\"base\":{\"tamanho\":0,\"sha256\":\"" + base.sha256 +
      "\"}}\n{\"antes\":5}\n"
      "{\"chave\":\"c\",\"entrada\":{\"tamanho\":3,\"modificado\":30,\"sha256\":\"cc\"}}\n";
  const std::string d = "{\"chave\":\"d\",\"entrada\":{\"tamanho\":4,\"modificado\":40,\"sha256\":\"dd\"}}";
  struct Caso {
    const char* nome;
    std::string resto;
    bool tem_d;
  };
  const Caso casos[] = {
      {"inteiro", d + "\n", true},
      {"ultima linha cortada", d.substr(0, 30), false},
      {"linha sem fim", d, false},
      {"linha estragada antes", "{\"chave\":\n" + d + "\n", false},
      {"zeros de uma queda de energia", std::string(4, '\0') + "\n" + d + "\n", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    teste::PastaTemporaria pasta;
    escrever_arquivo(*pasta / NOME_REGISTRO, inicio + caso.resto);
    MapaEstado estado{{"a", Entrada{1, 10, "aa"}}};
    auto lido = aplicar_registro(*pasta, estado, base, sistema_real());
    ASSERT_TRUE(lido.has_value());
    ASSERT_TRUE(lido->has_value());
    EXPECT_FALSE((*lido)->alheio);
    EXPECT_EQ((*lido)->desde, 5);
    EXPECT_EQ(estado.at("c"), (Entrada{3, 30, "cc"}));
    EXPECT_EQ(estado.contains("d"), caso.tem_d);
    EXPECT_EQ(estado.at("a"), (Entrada{1, 10, "aa"}));
  }
}

// One append of `falha` fails on a full disk (after half a line when
// `meia`), the run keeps its notes, then notes `depois` and saves.
void append_falho_e_seguinte(RegistroEstado& r, teste::SistemaComFalhas& sis, const Entrada& falha,
                             const Entrada& depois, bool meia) {
  if (meia) sis.armar({.chamada = teste::Chamada::Escrever, .padrao = "*estado.log", .vezes = 1, .curta = true});
  sis.armar({.chamada = teste::Chamada::Escrever, .padrao = "*estado.log", .erro = ENOSPC, .vezes = 1});
  r.entrada("falha", &falha);
  std::string notas = r.tirar();
  ASSERT_FALSE(r.gravar_notas(notas, false));
  r.devolver(std::move(notas));
  r.entrada("depois", &depois);
  ASSERT_TRUE(r.gravar());
}

// The log is of `base` and, applied over {"a"}, gives `esperado`.
void confere_registro(const fs::path& pasta, const BaseEstado& base, const Entrada& a,
                      const MapaEstado& esperado) {
  MapaEstado estado{{"a", a}};
  auto lido = aplicar_registro(pasta, estado, base, sistema_real());
  ASSERT_TRUE(lido.has_value());
  ASSERT_TRUE(lido->has_value());
  EXPECT_FALSE((*lido)->alheio);
  EXPECT_EQ(estado, esperado);
}

// The first append failing (a full disk) leaves the run going with its notes
// kept; the checkpoint that later succeeds must still make a log that names
// its base, else the repair would never apply it.
TEST(Registro, PrimeiraEscritaQueFalhaNaoTiraABaseDoRegistro) {
  const Entrada a{1, 10, sha_hex("a")}, c{3, 30, sha_hex("c")}, d{4, 40, sha_hex("d")};
  for (bool meia : {false, true}) {
    SCOPED_TRACE(meia ? "meia linha escrita" : "nada escrito");
    teste::PastaTemporaria pasta;
    ASSERT_TRUE(salvar_estado(*pasta, {{"a", a}}, ctx_real()));
    const BaseEstado base = base_de(*pasta);
    teste::SistemaComFalhas sis;
    {
      RegistroEstado r(sis, *pasta, "2026-03-15T10-00-00", base);
      append_falho_e_seguinte(r, sis, c, d, meia);
    }
    confere_registro(*pasta, base, a, {{"a", a}, {"falha", c}, {"depois", d}});
  }
}

// A later append cut short by a full disk must not leave half a line that
// the next append would join: the reader trusts nothing after it.
TEST(Registro, EscritaCortadaNaoEstragaOsCheckpointsSeguintes) {
  const Entrada a{1, 10, sha_hex("a")}, c{3, 30, sha_hex("c")}, d{4, 40, sha_hex("d")},
      e{5, 50, sha_hex("e")};
  teste::PastaTemporaria pasta;
  ASSERT_TRUE(salvar_estado(*pasta, {{"a", a}}, ctx_real()));
  const BaseEstado base = base_de(*pasta);
  teste::SistemaComFalhas sis;
  {
    RegistroEstado r(sis, *pasta, "2026-03-15T10-00-00", base);
    r.entrada("c", &c);
    ASSERT_TRUE(r.gravar());
    append_falho_e_seguinte(r, sis, d, e, true);
  }
  confere_registro(*pasta, base, a, {{"a", a}, {"c", c}, {"falha", d}, {"depois", e}});
}

// A first run killed after a checkpoint leaves a log and no estado.json; a
// log can also be found without its marker. The repair folds it into the
// state and the run's content list, then removes it.
TEST(Reconciliar, RegistroSemEstadoEntraNoEstado) {
  for (bool com_marcador : {true, false}) {
    SCOPED_TRACE(com_marcador ? "com marcador" : "sem marcador");
    teste::PastaTemporaria pasta;
    Repo repo{*pasta, {}, std::nullopt, ctx_real()};
    const std::string carimbo = "2026-03-15T10-00-00";
    if (com_marcador) {
      ASSERT_TRUE(escrever_marcador(*pasta, carimbo, ctx_real()));
    }
    escrever_arquivo(caminho_atual(repo, "a/x.txt"), "xis");
    escrever_arquivo(caminho_versao(repo, carimbo, "a/v.txt"), "antiga");
    const Entrada x{3, 1234, sha_hex("xis")};
    const std::string v = sha_hex("antiga");
    {
      RegistroEstado r(sistema_real(), *pasta, carimbo, base_de(*pasta));
      r.entrada("a/x.txt", &x);
      r.versao("a/v.txt", &v);
      ASSERT_TRUE(r.gravar());
    }
    ASSERT_FALSE(fs::exists(*pasta / "estado.json"));
    auto r = reconciliar(repo);
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(*r);
    EXPECT_FALSE(fs::exists(*pasta / NOME_REGISTRO));
    auto estado = ler_estado(*pasta, ctx_real());
    ASSERT_TRUE(estado.has_value());
    EXPECT_EQ(*estado, (MapaEstado{{"a/x.txt", x}}));
    EXPECT_EQ(ler_arquivo(*pasta / "versoes" / carimbo / ".conteudo.json"),
              texto_conteudo({{"a/v.txt", v}}));
  }
}


// A log is applied only over the estado.json it extends. A stale one put back
// beside a newer state, or one that names no base, is never applied: a
// reader beside a running backup only leaves it out, and the repair sets it
// aside under a name of its own (never over an earlier one) and says so. A
// log whose run saved its lists whole before dying changes nothing and just
// goes.
TEST(Reconciliar, RegistroDeOutroEstadoNaoEAplicado) {
  const std::string carimbo = "2026-03-15T10-00-00";
  const Entrada a1{1, 10, sha_hex("a")}, a2{2, 20, sha_hex("aa")}, c{3, 30, sha_hex("c")};
  const std::string vb = sha_hex("b velho");
  // The log a run wrote over the state {a1}: a became a2, b's copy went to
  // the version folder.
  auto registro_sobre = [&](const fs::path& pasta) {
    EXPECT_TRUE(salvar_estado(pasta, {{"a", a1}}, ctx_real()));
    {
      RegistroEstado r(sistema_real(), pasta, carimbo, base_de(pasta));
      r.entrada("a", &a2);
      r.versao("b", &vb);
      EXPECT_TRUE(r.gravar());
    }
    return ler_arquivo(pasta / NOME_REGISTRO);
  };
  teste::PastaTemporaria modelo;
  const std::string velho = registro_sobre(*modelo);
  std::string sem_base = velho;
  const auto fim = sem_base.find(",\"base\"");
  ASSERT_NE(fim, std::string::npos);
  sem_base.erase(fim, sem_base.find('\n') - 1 - fim);
  ASSERT_TRUE(sem_base.starts_with("{\"carimbo\":\"" + carimbo + "\"}\n")) << sem_base;

  struct Caso {
    const char* nome;
    std::string registro;
    MapaEstado estado;     // estado.json beside it
    MapaConteudo lista;    // the content list of its stamp
    bool de_lado;          // set aside and reported (else removed quietly)
  };
  const Caso casos[] = {
      {"estado mais novo", velho, {{"a", c}}, {}, true},
      {"sem base", sem_base, {{"a", a1}}, {}, true},
      {"ja salvo inteiro", velho, {{"a", a2}}, {{"b", vb}}, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    teste::PastaTemporaria pasta;
    Repo repo{*pasta, {}, std::nullopt, ctx_real()};
    ASSERT_TRUE(salvar_estado(*pasta, caso.estado, ctx_real()));
    ASSERT_TRUE(salvar_conteudo_versao(*pasta, carimbo, caso.lista, ctx_real()));
    escrever_arquivo(*pasta / NOME_REGISTRO, caso.registro);
    const std::string estado_antes = ler_arquivo(*pasta / "estado.json");

    {
      // Beside a run that holds the lock: the log is left out, and left.
      auto outra = travar_repo(*pasta, ctx_real());
      ASSERT_TRUE(outra.has_value());
      auto loc = localizador_reparado(repo);
      ASSERT_TRUE(loc.has_value());
      EXPECT_EQ(loc->estado, caso.estado);
      EXPECT_FALSE(loc->cache.contains(carimbo) && loc->cache.at(carimbo) != caso.lista);
      EXPECT_EQ(ler_arquivo(*pasta / NOME_REGISTRO), caso.registro);
    }

    std::string posto;
    auto r = reconciliar(repo, &posto);
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(*r);
    EXPECT_EQ(ler_arquivo(*pasta / "estado.json"), estado_antes);
    const fs::path lista = *pasta / "versoes" / carimbo / ".conteudo.json";
    if (caso.lista.empty())
      EXPECT_FALSE(fs::exists(lista));
    else
      EXPECT_EQ(ler_arquivo(lista), texto_conteudo(caso.lista));
    EXPECT_FALSE(fs::exists(*pasta / NOME_REGISTRO));
    if (!caso.de_lado) {
      EXPECT_EQ(posto, "");
      EXPECT_FALSE(fs::exists(*pasta / "estado.log.alheio"));
      continue;
    }
    EXPECT_EQ(posto, "estado.log.alheio");
    EXPECT_EQ(ler_arquivo(*pasta / posto), caso.registro);
    // Put back once more: the first one set aside stays as it is.
    escrever_arquivo(*pasta / NOME_REGISTRO, caso.registro);
    ASSERT_TRUE(reconciliar(repo, &posto).has_value());
    EXPECT_EQ(posto, "estado.log.alheio.2");
    EXPECT_EQ(ler_arquivo(*pasta / "estado.log.alheio"), caso.registro);
    EXPECT_EQ(ler_estado(*pasta, ctx_real()).value(), caso.estado);
  }
}

}  // namespace
}  // namespace cofre
