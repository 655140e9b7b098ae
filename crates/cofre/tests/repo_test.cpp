/*
 * Checks how a backup repository is created, described and opened. preparar_repo builds the folder
 * under a plan's destination and writes its JSON description, or opens the one already there;
 * abrir_repo reads the description and, if it carries encryption data, tests the offered key or
 * password against it. Many tests place a description by hand, made with texto_info_repo or typed
 * out, to steer the opening path, then compare the error kind and the exact message. Messages
 * depend on the language set through nucleo::usar_idioma, so the fixture sets pt-BR around each
 * test. Encrypted cases use two keys derived beforehand.
 */
#include "cofre/repo.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <set>

#include "cofre/chaves.h"
#include "cofre/cripto.h"
#include "plataforma/protecao.h"
#include "nucleo/idioma.h"
#include "backup_util.h"
#include "teste_util.h"

namespace cofre {
namespace {

using teste::PastaTemporaria;

// Builds a remembered key from hex text without any derivation. std::copy does not check room, so
// `chave` must decode to no more bytes than c.chave holds; both samples below have 64 digits,
// which give 32 bytes. `sal` and `verificador` must come from the same run as the key, or opening
// with it would fail.
ChaveGuardada chave_fixa(const char* sal, const char* verificador, const char* chave) {
  ChaveGuardada c{InfoCripto{"AES-256-GCM-STREAM", "argon2id", sal, 65536, 3, 1, verificador}, {}};
  auto bytes = de_hex(chave).value();
  std::copy(bytes.begin(), bytes.end(), c.chave.begin());
  return c;
}

// Made once by criar_cripto("senha certa"), so that only the tests of a typed
// password pay for a derivation (64 MiB).
const ChaveGuardada& chave_exemplo() {
  // Built on the first call and kept until the process ends, so callers may hold the reference.
  static const ChaveGuardada c = chave_fixa(
      "c89609bab27897210a858313d4c1d720",
      "1f989c8d14abb1f2f0539038f412b4e4c472ea947fffed65ec5e2a7e61014c3c8dbddb1cbc2e095fb9",
      "7705847c29d2742f8dd408921e673d14ce0f15649b3b4989d6dc1f9ab1238752");
  return c;
}

// criar_cripto("outra senha").
const ChaveGuardada& chave_de_outra_senha() {
  static const ChaveGuardada c = chave_fixa(
      "9d8f947c04dc3a8d49f81b0331b9490a",
      "55f2ff8ee3212cd5ffc493fe892b206b3149add9d54793cf792fd8ca7b9735a5dc12f46a3a7e209f99",
      "3c68ef12504e202072724c3e92e5099c76953f989df45bc93536e9f85d8c9f9a");
  return c;
}

// The quotes in the plan name need escaping in JSON, and the slash in the computer name cannot
// appear in a folder name, so this one sample covers both conversions.
InfoRepo info_exemplo() {
  return InfoRepo{1, "Tavori Backup 0.1.1", "PC da Ana/2", "p1", "Fotos \"da família\"",
                  "2024-05-01T10:00:00.123-03:00", std::nullopt};
}

// The plan has a single destination, at index 0, and a caller that wants encryption must set
// criptografado itself.
Plano plano_em(const std::filesystem::path& destino, std::string id = "p1") {
  Plano p;
  p.id = std::move(id);
  p.nome = "Fotos";
  p.destinos.push_back(Destino{TipoDestino::Disco, destino.string(), ""});
  return p;
}

// A set makes the comparison independent of directory order. Since the names are compared in full,
// a leftover temporary file would fail the test too.
std::set<std::string> nomes_em(const std::filesystem::path& pasta) {
  std::set<std::string> r;
  for (const auto& e : std::filesystem::directory_iterator(pasta)) r.insert(e.path().filename());
  return r;
}

class Repositorio : public ::testing::Test {
 protected:
  void SetUp() override { nucleo::usar_idioma("pt-BR"); }
  // One test switches to English; resetting here keeps that from reaching whatever test runs next.
  void TearDown() override { nucleo::usar_idioma("pt-BR"); }
  // Places any text as the description without going through preparar_repo. Callers also pass
  // folders that do not exist yet.
  void descricao(const std::filesystem::path& pasta, std::string_view texto) {
    teste::escrever_arquivo(pasta / "tavori-backup.json", texto);
  }
  PastaTemporaria dest;
};

TEST_F(Repositorio, DescricaoDeReferencia) {
  // Compared byte for byte with the stored sample, so a change in field order, indentation or
  // escaping fails here.
  EXPECT_EQ(texto_info_repo(info_exemplo()), teste::fixture("tavori-backup.json"));
  InfoRepo cifrado{1, "Tavori Backup 0.1.1", "pc", "p1", "Fotos", "2024-05-01T10:00:00+00:00",
                   InfoCripto{"AES-256-GCM-STREAM", "argon2id", "000102030405060708090a0b0c0d0e0f",
                              65536, 3, 1,
                              "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff00"
                              "1122334455667788"}};
  EXPECT_EQ(texto_info_repo(cifrado), teste::fixture("tavori-backup-cripto.json"));
  teste::escrever_arquivo(dest / "d.json", teste::fixture("tavori-backup-cripto.json"));
  // The encrypted sample must also read back to an equal value, which covers both directions of
  // the conversion.
  EXPECT_EQ(ler_info_repo(dest / "d.json", cofre::sistema_real()).value(), cifrado);
}

TEST_F(Repositorio, CaminhoUsaNomesSeguros) {
  // The slash and the colon each become an underscore, so a name cannot add a folder level.
  EXPECT_EQ(caminho_repo("/media/ana/HD", "PC da Ana/2", "plano:1").string(),
            "/media/ana/HD/Tavori Backup/PC da Ana_2/plano_1");
  // A name of ".." or an empty one becomes "backup": otherwise the path would climb out of, or
  // collapse into, the folder above. The slash at the end of the destination is not doubled.
  EXPECT_EQ(caminho_repo("/media/ana/HD/", "..", "").string(),
            "/media/ana/HD/Tavori Backup/backup/backup");
  // The inverse step: drops the plan, the computer and the "Tavori Backup" folder to get back to
  // the destination.
  EXPECT_EQ(destino_do_repo(caminho_repo("/media/ana/HD", "PC da Ana/2", "plano:1")), "/media/ana/HD");
}

TEST_F(Repositorio, PrimeiroPrepararCriaSoOEssencial) {
  auto repo = preparar_repo("PC da Ana/2", plano_em(*dest), 0, ctx_real());
  ASSERT_TRUE(repo.has_value()) << mostrar_erro(repo.error());
  const auto pasta = dest / "Tavori Backup/PC da Ana_2/p1";
  EXPECT_EQ(repo->caminho, pasta);
  EXPECT_FALSE(repo->chave.has_value());
  EXPECT_EQ(nomes_em(*dest), (std::set<std::string>{"Tavori Backup"}));
  EXPECT_EQ(nomes_em(pasta), (std::set<std::string>{"atual", "tavori-backup.json", "LEIA-ME.txt"}));
  EXPECT_TRUE(std::filesystem::is_empty(pasta / "atual"));

  const std::string texto = teste::ler_arquivo(pasta / "tavori-backup.json");
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with". Field
  // order and the two-space indentation are part of the format.
  EXPECT_EQ(texto.rfind("{\n  \"formato\": 1,\n  \"app\": \"Tavori Backup 0.1.1\",\n"
                        "  \"computador\": \"PC da Ana/2\",\n  \"plano\": \"p1\",\n"
                        "  \"nome_plano\": \"Fotos\",\n  \"criado\": \"",
                        0),
            0u);
  EXPECT_EQ(texto.find("cripto"), std::string::npos);
  // No line break follows the closing brace.
  EXPECT_EQ(texto.back(), '}');
  // The fraction may be missing or have 3, 6 or 9 digits, and the offset must be numeric: "Z"
  // would not match.
  EXPECT_TRUE(std::regex_match(
      repo->info.criado,
      std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?[+-]\d\d:\d\d)")))
      << repo->info.criado;
  EXPECT_EQ(ler_info_repo(pasta / "tavori-backup.json", cofre::sistema_real()).value(), repo->info);
}

TEST_F(Repositorio, SegundoPrepararNaoReescreveNada) {
  auto primeiro = preparar_repo("pc", plano_em(*dest), 0, ctx_real());
  ASSERT_TRUE(primeiro.has_value());
  const auto pasta = primeiro->caminho;
  const std::string antes = teste::ler_arquivo(pasta / "tavori-backup.json");
  // With the description still in place, the second call opens the repository instead of creating
  // it. The missing LEIA-ME is therefore not written again, and the plan's new name does not reach
  // the description.
  std::filesystem::remove(pasta / "LEIA-ME.txt");
  Plano outro_nome = plano_em(*dest);
  outro_nome.nome = "Outro nome";
  auto segundo = preparar_repo("pc", outro_nome, 0, ctx_real());
  ASSERT_TRUE(segundo.has_value());
  EXPECT_EQ(segundo->info, primeiro->info);
  EXPECT_EQ(teste::ler_arquivo(pasta / "tavori-backup.json"), antes);
  EXPECT_FALSE(std::filesystem::exists(pasta / "LEIA-ME.txt"));
}

TEST_F(Repositorio, LeiaMeNoIdiomaDaCriacaoComCrLf) {
  nucleo::usar_idioma("en");
  auto repo = preparar_repo("pc", plano_em(*dest), 0, ctx_real());
  ASSERT_TRUE(repo.has_value());
  const std::string nome = nucleo::frase("leia-me-arquivo");
  // The file's name is a translated phrase as well, so it has to be looked up while English is
  // active.
  const std::string texto = teste::ler_arquivo(repo->caminho / nome);
  std::string esperado;
  // The phrase uses "\n" alone; each one becomes "\r\n" in the file.
  for (char c : nucleo::frase("leia-me")) esperado += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(texto, esperado);
  EXPECT_NE(texto.find("\r\n"), std::string::npos);
  // Looks for a "\n" that follows some character other than "\r". One at the very start would
  // escape this pattern, but the full comparison above covers it.
  EXPECT_EQ(std::regex_search(texto, std::regex("[^\r]\n")), false);
}

TEST_F(Repositorio, FalhasDoPreparar) {
  teste::escrever_arquivo(dest / "um-arquivo", "x");
  Plano p = plano_em(*dest);
  // Index 1 is past the end, since the plan has one destination.
  auto fora = preparar_repo("pc", p, 1, ctx_real());
  ASSERT_FALSE(fora.has_value());
  EXPECT_EQ(mostrar_erro(fora.error()), "Destino inexistente.");

  // A missing folder, a plain file and an empty path are the same error, which carries the path as
  // given.
  for (auto destino : {dest / "nao-existe", dest / "um-arquivo", std::filesystem::path("")}) {
    auto r = preparar_repo("pc", plano_em(destino), 0, ctx_real());
    ASSERT_FALSE(r.has_value());
    ASSERT_TRUE(r.error().e<ErroCofre::DestinoAusente>());
    EXPECT_EQ(r.error().se<ErroCofre::DestinoAusente>()->destino, destino.string());
  }
  // preparar_repo must not create the destination itself: a missing one may be a drive that is not
  // mounted.
  EXPECT_FALSE(std::filesystem::exists(dest / "nao-existe"));

  // An encrypted plan without a remembered key is refused before the
  // destination is looked at.
  PastaTemporaria config;
  teste::SistemaComPastas sis;
  // An empty configuration folder, so no key is remembered for the plan.
  sis.config = config->string();
  Plano cifrado = plano_em(dest / "nao-existe", "plano-sem-chave");
  cifrado.criptografado = true;
  auto r = preparar_repo("pc", cifrado, 0, sis.ctx());
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().e<ErroCofre::SenhaNecessaria>());
}

TEST_F(Repositorio, RepositorioCifradoRecusaPlanoSemChave) {
  const auto pasta = caminho_repo(dest->string(), "pc", "p1");
  InfoRepo info = info_exemplo();
  info.cripto = chave_exemplo().info;
  descricao(pasta, texto_info_repo(info));
  // The plan is not encrypted, but the description on disk is what decides, so a key is still
  // asked for.
  auto r = preparar_repo("pc", plano_em(*dest), 0, ctx_real());
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().e<ErroCofre::SenhaNecessaria>());
}

TEST_F(Repositorio, AbrirDescricoesAceitas) {
  const std::string campos = R"("formato": 0, "app": "a", "computador": "c", "plano": "p", "nome_plano": "n", "criado": "t")";
  const InfoRepo esperado{0, "a", "c", "p", "n", "t", std::nullopt};
  // `cripto` may be missing or null, and unknown fields are ignored. The array form is positional,
  // so its seventh element, `cripto`, can be left out but not the six before it. Format 0 is
  // accepted as well.
  const std::string textos[] = {
      "{" + campos + "}",
      "{" + campos + ", \"cripto\": null}",
      "{\"extra\": {\"x\": [1]}, " + campos + "}",
      R"([0, "a", "c", "p", "n", "t"])",
      R"([0, "a", "c", "p", "n", "t", null])",
  };
  for (const auto& t : textos) {
    descricao(*dest, t);
    auto r = abrir_repo(*dest, Acesso{Acesso::Nenhum{}}, ctx_real());
    ASSERT_TRUE(r.has_value()) << t << "\n" << mostrar_erro(r.error());
    EXPECT_EQ(r->info, esperado);
    EXPECT_FALSE(r->chave.has_value());
    EXPECT_EQ(r->caminho, *dest);
  }
}

TEST_F(Repositorio, AbrirDescricoesRecusadas) {
  const std::string pasta = dest->string();
  const std::string danificada = "A descrição do backup em " + pasta + " está danificada: ";
  struct Caso {
    std::string texto, erro;
  };
  // The position is part of the message. In the five-element array the closing bracket is
  // character 23, hence "column 23"; in the next case the extra 1 is character 36. 4294967296 is
  // one more than a u32 can hold. Format 2 parses correctly and is refused for its version, so it
  // has a message of its own.
  const Caso casos[] = {
      {"{\n  \"formato\": 1,\n  \"app\": \"a\",\n  \"computador\": \"c\",\n  \"plano\": \"p\",\n"
       "  \"nome_plano\": \"n\"\n}",
       danificada + "missing field `criado` at line 7 column 1"},
      {R"([1, "a", "c", "p", "n"])",
       danificada + "invalid length 5, expected struct InfoRepo with 7 elements at line 1 column 23"},
      {R"([1, "a", "c", "p", "n", "t", null, 1])", danificada + "trailing characters at line 1 column 36"},
      {R"({"formato": -1, "app": "a", "computador": "c", "plano": "p", "nome_plano": "n", "criado": "t"})",
       danificada + "invalid value: integer `-1`, expected u32 at line 1 column 15"},
      {R"({"formato": 4294967296, "app": "a", "computador": "c", "plano": "p", "nome_plano": "n", "criado": "t"})",
       danificada + "invalid value: integer `4294967296`, expected u32 at line 1 column 23"},
      {R"({"formato": 1, "formato": 1})", danificada + "duplicate field `formato` at line 1 column 25"},
      {"", danificada + "EOF while parsing a value at line 1 column 0"},
      {R"({"formato": 2, "app": "a", "computador": "c", "plano": "p", "nome_plano": "n", "criado": "t"})",
       "Este backup foi feito por uma versão mais nova do Tavori Backup. Atualize o app."},
  };
  for (const auto& c : casos) {
    descricao(*dest, c.texto);
    auto r = abrir_repo(*dest, Acesso{Acesso::Nenhum{}}, ctx_real());
    ASSERT_FALSE(r.has_value()) << c.texto;
    // The expected message tells the two error kinds apart: VersaoNova for the last case,
    // DescricaoDanificada for the others.
    const bool nova = c.erro.starts_with("Este backup");
    EXPECT_EQ(r.error().e<ErroCofre::VersaoNova>(), nova) << c.texto;
    EXPECT_EQ(r.error().e<ErroCofre::DescricaoDanificada>(), !nova) << c.texto;
    EXPECT_EQ(mostrar_erro(r.error()), c.erro);
  }
}

TEST_F(Repositorio, AbrirSemDescricaoOuComPastaNoLugar) {
  // The folder does not exist, which is reported as having no backup there, not as damage.
  auto r = abrir_repo(dest / "vazio", Acesso{Acesso::Nenhum{}}, ctx_real());
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().e<ErroCofre::SemBackupEm>());
  EXPECT_EQ(mostrar_erro(r.error()), "Não há um backup do Tavori Backup em " + (dest / "vazio").string() + ".");
  // Here the name exists but cannot be read as a file, so the system's error text is shown as
  // damage to the description.
  std::filesystem::create_directories(dest / "tavori-backup.json");
  r = abrir_repo(*dest, Acesso{Acesso::Nenhum{}}, ctx_real());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(mostrar_erro(r.error()), "A descrição do backup em " + dest->string() +
                                         " está danificada: Is a directory (os error 21)");
}

TEST_F(Repositorio, AbrirCifrado) {
  const ChaveGuardada& certa = chave_exemplo();
  InfoRepo info = info_exemplo();
  info.cripto = certa.info;
  descricao(*dest, texto_info_repo(info));
  Chave errada = certa.chave;
  // One flipped bit is enough for the key to be refused.
  errada[0] ^= 1;
  ChaveGuardada outra_info = certa;
  // Makes the remembered salt differ from the repository's while the key stays right. It must
  // still open, because the key is tested against the description on disk and not against the
  // remembered copy.
  outra_info.info.sal = "ff";

  auto nenhum = abrir_repo(*dest, Acesso{Acesso::Nenhum{}}, ctx_real());
  ASSERT_FALSE(nenhum.has_value());
  EXPECT_TRUE(nenhum.error().e<ErroCofre::SenhaNecessaria>());

  // Key, password and remembered key all end in SenhaErrada. Only the password cases, here and
  // below, derive a key.
  for (const Acesso& a : {Acesso{Acesso::Chave{errada}}, Acesso{Acesso::Senha{"senha errada"}},
                          Acesso{Acesso::Guardada{ChaveGuardada{certa.info, errada}}}}) {
    auto r = abrir_repo(*dest, a, ctx_real());
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().e<ErroCofre::SenhaErrada>());
  }
  for (const Acesso& a : {Acesso{Acesso::Chave{certa.chave}}, Acesso{Acesso::Senha{"senha certa"}},
                          Acesso{Acesso::Guardada{outra_info}}}) {
    auto r = abrir_repo(*dest, a, ctx_real());
    ASSERT_TRUE(r.has_value()) << mostrar_erro(r.error());
    EXPECT_EQ(r->chave, certa.chave);
    EXPECT_EQ(r->info, info);
  }
}

TEST_F(Repositorio, AbrirCifradoComParametrosRuins) {
  InfoRepo info = info_exemplo();
  info.cripto = chave_exemplo().info;
  // Not hexadecimal. The password is right, so the failure must come out as an Io error with its
  // own text and not as a wrong password.
  info.cripto->sal = "zz";
  descricao(*dest, texto_info_repo(info));
  auto r = abrir_repo(*dest, Acesso{Acesso::Senha{"senha certa"}}, ctx_real());
  ASSERT_FALSE(r.has_value());
  ASSERT_TRUE(r.error().e<ErroCofre::Io>());
  EXPECT_EQ(mostrar_erro(r.error()), "sal inválido");

  info.cripto = chave_exemplo().info;
  // Argon2 needs at least 8 KiB for each lane, so 7 with one lane is just under the limit.
  info.cripto->memoria_kib = 7;
  descricao(*dest, texto_info_repo(info));
  r = abrir_repo(*dest, Acesso{Acesso::Senha{"senha certa"}}, ctx_real());
  ASSERT_FALSE(r.has_value());
  ASSERT_TRUE(r.error().e<ErroCofre::Io>());
  EXPECT_EQ(mostrar_erro(r.error()), "memory cost is too small");

  // A newer format is refused before any key is looked at.
  info.cripto = chave_exemplo().info;
  info.formato = 2;
  descricao(*dest, texto_info_repo(info));
  // The key is the right one, which leaves the format as the only reason to refuse.
  r = abrir_repo(*dest, Acesso{Acesso::Chave{chave_exemplo().chave}}, ctx_real());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(mostrar_erro(r.error()),
            "Este backup foi feito por uma versão mais nova do Tavori Backup. Atualize o app.");
}

// An encrypted plan with a key remembered in a configuration folder of its own.
class RepositorioCifrado : public Repositorio {
 protected:
  // Runs the base SetUp first for the language. The folders and the machine id must be set before
  // salvar_chave, which works through this context, and the tests must use the same `sis` to find
  // the key again. "p1" has to match the default id in plano_em.
  void SetUp() override {
    Repositorio::SetUp();
    sis.config = config->string();
    sis.dados = (*segredo / "dados").string();
    sis.maquina = "maquina-de-teste";
    ASSERT_TRUE(salvar_chave("p1", chave_exemplo().info, chave_exemplo().chave, sis.ctx()).has_value());
    plano = plano_em(*dest);
    plano.criptografado = true;
  }
  PastaTemporaria config, segredo;
  teste::SistemaComFalhas sis;
  Plano plano;
};

TEST_F(RepositorioCifrado, NovoRepositorioLevaADescricaoDaChaveLembrada) {
  auto repo = preparar_repo("pc", plano, 0, sis.ctx());
  ASSERT_TRUE(repo.has_value()) << mostrar_erro(repo.error());
  EXPECT_EQ(repo->chave, chave_exemplo().chave);
  // The new repository takes over the remembered salt and verifier instead of making its own, so
  // the remembered key opens it.
  EXPECT_EQ(repo->info.cripto, chave_exemplo().info);
  const std::string texto = teste::ler_arquivo(repo->caminho / "tavori-backup.json");
  EXPECT_EQ(texto.rfind("{\n  \"formato\": 1,", 0), 0u);
  EXPECT_NE(texto.find("\n  \"cripto\": {\n    \"algoritmo\": \"AES-256-GCM-STREAM\",\n"), std::string::npos);
  // Those six characters close the inner object and then the outer one, so `cripto` is the last
  // field.
  EXPECT_EQ(texto.substr(texto.size() - 6), "\n  }\n}");
  // Opened again with the remembered key.
  auto de_novo = preparar_repo("pc", plano, 0, sis.ctx());
  ASSERT_TRUE(de_novo.has_value());
  EXPECT_EQ(de_novo->chave, chave_exemplo().chave);
}

TEST_F(RepositorioCifrado, RepositorioSimplesContinuaSimples) {
  Plano simples = plano;
  simples.criptografado = false;
  // Creates a plain repository first. The encrypted plan below then opens it without a key, and no
  // encryption is added to what already exists.
  ASSERT_TRUE(preparar_repo("pc", simples, 0, sis.ctx()).has_value());
  auto repo = preparar_repo("pc", plano, 0, sis.ctx());
  ASSERT_TRUE(repo.has_value());
  EXPECT_FALSE(repo->chave.has_value());
  EXPECT_FALSE(repo->info.cripto.has_value());
}

TEST_F(RepositorioCifrado, RepositorioDeOutraSenhaRecusaAChaveLembrada) {
  InfoRepo info = info_exemplo();
  info.cripto = chave_de_outra_senha().info;
  descricao(caminho_repo(dest->string(), "pc", "p1"), texto_info_repo(info));
  auto repo = preparar_repo("pc", plano, 0, sis.ctx());
  ASSERT_FALSE(repo.has_value());
  // A key is remembered but does not fit this description, so the error is SenhaErrada and not
  // SenhaNecessaria.
  EXPECT_TRUE(repo.error().e<ErroCofre::SenhaErrada>());
}

TEST_F(Repositorio, ProcurarBackups) {
  EXPECT_TRUE(procurar_backups(*dest, ctx_real()).empty());
  const auto raiz = dest / "Tavori Backup";
  // Keeps the plan's folder name and the `plano` field equal, so the results can be checked by
  // either.
  auto criar = [&](const std::string& comp, const std::string& plano, InfoRepo info) {
    info.plano = plano;
    descricao(raiz / comp / plano, texto_info_repo(info));
  };
  InfoRepo base = info_exemplo();
  criar("pc-1", "a", base);
  criar("pc", "b", base);
  // "b" and "B" are two folders only on a case-sensitive file system.
  criar("pc", "B", base);
  criar("pc", "a", base);
  InfoRepo nova = base;
  // abrir_repo refuses a newer format, but the search still lists it, with its format and
  // encryption data.
  nova.formato = 7;
  nova.cripto = chave_exemplo().info;
  criar("Zeta", "x", nova);
  // A damaged description, a folder without one and a plain file must each be passed over without
  // stopping the search.
  descricao(raiz / "pc/danificado", "{");
  std::filesystem::create_directories(raiz / "pc/sem-descricao");
  teste::escrever_arquivo(raiz / "um-arquivo", "x");

  auto achados = procurar_backups(*dest, ctx_real());
  std::vector<std::string> caminhos;
  for (const auto& [caminho, info] : achados) caminhos.push_back(caminho.lexically_relative(raiz).string());
  // Sorted by byte value, so "Zeta" precedes "pc" and "B" precedes "a". The order goes folder by
  // folder: "pc" comes before "pc-1", whereas comparing whole strings would put "pc-1/a" ahead of
  // "pc/B", since "-" sorts before "/".
  EXPECT_EQ(caminhos, (std::vector<std::string>{"Zeta/x", "pc/B", "pc/a", "pc/b", "pc-1/a"}));
  EXPECT_EQ(achados[0].second.formato, 7u);
  EXPECT_TRUE(achados[0].second.cripto.has_value());
  EXPECT_EQ(achados[1].second.plano, "B");
}

TEST_F(Repositorio, CriacaoSimultaneaPorVariosProcessos) {
  constexpr int N = 6;
  int largada[2];
  // Nothing is written to this pipe. The children block in read until every copy of the write end
  // is closed, so each child has to close its own as well, or end of file would not arrive.
  ASSERT_EQ(::pipe(largada), 0);
  std::vector<pid_t> filhos;
  for (int i = 0; i < N; ++i) {
    pid_t f = ::fork();
    ASSERT_GE(f, 0);
    // The child ends with _exit, so neither the rest of the test nor the fixture's teardown runs
    // in it. Its exit status is the only result the parent sees.
    if (f == 0) {
      ::close(largada[1]);
      char c;
      (void)!::read(largada[0], &c, 1);  // all start together
      Plano p = plano_em(*dest);
      // Each process has its own plan name, and the 4000 extra characters make the description
      // long, so text mixed from two writers would show.
      p.nome = "Plano do processo " + std::to_string(i) + std::string(4000, 'x');
      auto r = preparar_repo("pc", p, 0, ctx_real());
      ::_exit(r.has_value() ? 0 : 1);
    }
    filhos.push_back(f);
  }
  ::close(largada[0]);
  ::close(largada[1]);  // end of file releases every child at once
  for (pid_t f : filhos) {
    int status = 0;
    ASSERT_EQ(::waitpid(f, &status, 0), f);
    // All six must succeed: a process that loses the race has to accept the description another
    // one wrote.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto pasta = caminho_repo(dest->string(), "pc", "p1");
  auto info = ler_info_repo(pasta / "tavori-backup.json", cofre::sistema_real());
  ASSERT_TRUE(info.has_value()) << info.error().texto();
  EXPECT_EQ(info->nome_plano.rfind("Plano do processo ", 0), 0u);
  // Writing the parsed value out again must give the very bytes on disk, which shows that the file
  // is one complete description and not a mixture.
  EXPECT_EQ(teste::ler_arquivo(pasta / "tavori-backup.json"), texto_info_repo(*info));
}

}  // namespace
}  // namespace cofre
