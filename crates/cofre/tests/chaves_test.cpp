/*
 * Exercises saving, loading and forgetting a remembered key, whose file holds the key's parameters
 * in clear and the key itself sealed to one user, machine and secret folder. The fixture makes two
 * keys once and gives every test its own folders through sis_, whose fields the tests change
 * before calling ctx() again. Loading is then tried with changed environments, malformed records,
 * odd file types and a child process. The last tests drive the JSON reader and writer of
 * InfoCripto directly, without any file.
 */
#include "cofre/chaves.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "backup_util.h"
#include "teste_util.h"
#include "formatos/cripto_json.h"
#include "cofre/json.h"
#include "plataforma/protecao.h"

namespace cofre {
namespace {

namespace fs = std::filesystem;
using plataforma::AmbienteProtecao;

using teste::escrever_arquivo;
using teste::ler_arquivo;

// A source of "random" bytes that counts up, so files come out the same on
// every run.
void aleatorio_previsivel(teste::SistemaComFalhas& s) {
  // The counter is shared so that copies of the callback continue one stream instead of restarting
  // it. That is why the model's salt is 00..0f and the later secret is 1c..3b. After 255 the count
  // wraps to 0.
  auto contador = std::make_shared<std::uint8_t>(0);
  s.fonte_aleatoria = [contador](std::span<std::uint8_t> d) {
    for (auto& b : d) b = (*contador)++;
    return true;
  };
}

// The protection environment `amb` as the system the engine is handed.
void usar_ambiente(teste::SistemaComFalhas& s, const AmbienteProtecao& amb) {
  // These three values decide whether a sealed key opens again. The configuration folder is set
  // apart from them, so a test can keep the file and change only the environment.
  s.dados = amb.pasta_segredo.string();
  s.maquina = amb.id_maquina;
  s.uid = amb.usuario;
}

// Remembered keys under a private configuration folder, with a private
// protection secret: tests never touch the real home.
class Chaves : public testing::Test {
 protected:
  // Runs once for the whole suite because each Argon2id derivation is slow and takes 64 MiB. The
  // tests share both results, so they must copy a value before altering it, as LeituraDoArquivo
  // does with um_.info.
  static void SetUpTestSuite() {
    auto a = criar_cripto("senha um", cofre::sistema_real());
    auto b = criar_cripto("senha dois", cofre::sistema_real());
    ASSERT_TRUE(a && b);
    um_ = *a;
    dois_ = *b;
  }

  void SetUp() override {
    amb_ = {raiz_ / "dados" / "tavori-backup", "5c0d3a1e9f0b4c6d8e7f6a5b4c3d2e1f", 1000};
    usar_ambiente(sis_, amb_);
    // The path is set but the folder is not created; several tests rely on its absence to see
    // whether a call made it.
    sis_.config = config_.string();
  }

  static inline ChaveGuardada um_, dois_;
  teste::PastaTemporaria pasta_;
  // Members are initialised in declaration order, so pasta_ must stay above raiz_, and raiz_
  // before config_.
  fs::path raiz_ = *pasta_, config_ = raiz_ / "config";
  AmbienteProtecao amb_;
  teste::SistemaComFalhas sis_;
  Contexto ctx() { return sis_.ctx(); }
};

// The model file was checked outside this code base: its verifier is
// AES-256-GCM of the verifier text under Argon2id("senha", salt 00..0f,
// 65536 KiB, 3 passes, 1 lane), and its `chave` is the key sealed under
// HKDF-SHA256(secret 1c..3b, salt "tavori-backup protecao v1", info
// "maquina=<id>;usuario=1000") with the entropy text as associated data.
TEST_F(Chaves, ArquivoDozeLinhasIgualAoModelo) {
  // Must come before criar_cripto: the salt takes the first bytes of the stream and the protection
  // secret takes later ones, so another order of draws would no longer match the model file.
  aleatorio_previsivel(sis_);
  auto g = criar_cripto("senha", sis_);
  ASSERT_TRUE(g);
  ASSERT_FALSE(fs::exists(config_));
  ASSERT_TRUE(salvar_chave("plano-1", g->info, g->chave, ctx()));
  const fs::path arquivo = config_ / "chaves" / "plano-1.json";
  EXPECT_EQ(caminho_chave("plano-1", ctx()), arquivo);
  std::string texto = ler_arquivo(arquivo);
  EXPECT_EQ(texto, ler_arquivo(fs::path(COFRE_FIXTURES_DIR) / "chave_guardada.json"));
  // Twelve lines without a final newline hold eleven breaks: the opening brace, the info line, its
  // seven members, its closing brace, the chave line and the last brace.
  EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), 11);
  EXPECT_NE(texto.back(), '\n');
  // The record goes through a ".tmp" neighbour, which must be gone once the save succeeds.
  EXPECT_FALSE(fs::exists(config_ / "chaves" / "plano-1.json.tmp"));
  auto carregada = carregar_chave_guardada("plano-1", ctx());
  ASSERT_TRUE(carregada);
  EXPECT_EQ(carregada->info, g->info);
  EXPECT_EQ(carregada->chave, g->chave);
}

TEST_F(Chaves, SalvarDuasVezesSubstituiEChaveNaoApareceNaPasta) {
  ASSERT_TRUE(salvar_chave("p", um_.info, um_.chave, ctx()));
  ASSERT_TRUE(salvar_chave("p", dois_.info, dois_.chave, ctx()));
  auto c = carregar_chave_guardada("p", ctx());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->chave, dois_.chave);
  EXPECT_EQ(c->info, dois_.info);

  // Neither the key nor its hex lies anywhere in the configuration folder.
  for (const auto* g : {&um_, &dois_}) {
    // The file text is lowered before the search, so the key's hex would be found in either case.
    // Both keys are looked for, since the replaced one must not linger either.
    const std::string hex = para_hex(g->chave);
    const std::string bruto(g->chave.begin(), g->chave.end());
    // Walks config_ alone; the protection secret lives under the separate "dados" folder.
    for (const auto& e : fs::recursive_directory_iterator(config_)) {
      if (!e.is_regular_file()) continue;
      std::string t = ler_arquivo(e.path());
      std::string minusculo = t;
      std::transform(minusculo.begin(), minusculo.end(), minusculo.begin(), ::tolower);
      EXPECT_EQ(minusculo.find(hex), std::string::npos) << e.path();
      EXPECT_EQ(t.find(bruto), std::string::npos) << e.path();
    }
  }
}

TEST_F(Chaves, CopiaParaOutroUsuarioOuMaquinaNaoCarrega) {
  ASSERT_TRUE(salvar_chave("p", um_.info, um_.chave, ctx()));
  // Each variant starts again from amb_, so exactly one of user, machine and secret folder differs
  // at a time.
  auto outro = amb_;
  outro.usuario = 1001;
  usar_ambiente(sis_, outro);
  EXPECT_FALSE(carregar_chave_guardada("p", ctx()));
  outro = amb_;
  outro.id_maquina = "00000000000000000000000000000000";
  usar_ambiente(sis_, outro);
  EXPECT_FALSE(carregar_chave_guardada("p", ctx()));
  // The configuration folder copied, without the user's secret.
  outro = amb_;
  outro.pasta_segredo = raiz_ / "outro-usuario";
  usar_ambiente(sis_, outro);
  EXPECT_FALSE(carregar_chave_guardada("p", ctx()));
  // Going back to the first environment proves the file was still good and that the refusals came
  // from the environment.
  usar_ambiente(sis_, amb_);
  EXPECT_TRUE(carregar_chave_guardada("p", ctx()));
}

TEST_F(Chaves, LeituraDoArquivo) {
  // Saved as "base" but tried below as "p": the plan id is not part of the seal, so the same
  // sealed text opens under another file name.
  ASSERT_TRUE(salvar_chave("base", um_.info, um_.chave, ctx()));
  const std::string valido = ler_arquivo(caminho_chave("base", ctx()));
  // Pieces of the valid record to build the variants from.
  json::SaidaTexto info_texto;
  {
    json::Escritor w(info_texto, json::Forma::Compacta);
    escrever_info_cripto(w, um_.info);
  }
  const std::string info = info_texto.texto;
  // The searched text `"chave": "` is 10 characters long, so the value starts 10 past its
  // position. The last quote in the file closes that value, because chave is the last member.
  const std::string hex = valido.substr(valido.find("\"chave\": \"") + 10,
                                        valido.rfind('"') - valido.find("\"chave\": \"") - 10);
  const std::string chave = "\"" + hex + "\"";
  // Seals n bytes under the current environment, so the result opens correctly and is refused for
  // its length alone; an AES-256 key has 32 bytes.
  auto blob_de = [this](std::size_t n) {
    auto b = dpapi(std::vector<std::uint8_t>(n, 7), true, ctx());
    return "\"" + para_hex(*b) + "\"";
  };
  // Works on a copy and fails the test when the text to replace is missing; otherwise a row could
  // silently hold the unchanged, valid record.
  auto trocar = [&](std::string t, std::string_view de, std::string_view para) {
    auto pos = t.find(de);
    EXPECT_NE(pos, std::string::npos) << de;
    if (pos != std::string::npos) t.replace(pos, de.size(), para);
    return t;
  };
  // The info of another key: its verifier refuses this key.
  json::SaidaTexto info_dois;
  {
    json::Escritor w(info_dois, json::Forma::Compacta);
    escrever_info_cripto(w, dois_.info);
  }
  // The verifier stays that of um_, and this is enough to load. The sealed key is checked against
  // it directly, with no derivation from a password, so a salt that is not hex does no harm.
  InfoCripto estranha = um_.info;
  estranha.algoritmo = "outra coisa";
  estranha.kdf = "";
  estranha.sal = "não é hex";
  json::SaidaTexto info_estranha;
  {
    json::Escritor w(info_estranha, json::Forma::Compacta);
    escrever_info_cripto(w, estranha);
  }
  // The list form has no names, so its values must follow the field order, from algoritmo to
  // verificador.
  const std::string info_lista = "[\"" + um_.info.algoritmo + "\",\"" + um_.info.kdf + "\",\"" + um_.info.sal +
                                 "\",65536,3,1,\"" + um_.info.verificador + "\"]";

  // The rows fail at different stages: JSON syntax, shape, hex, seal, key length and finally the
  // verifier. In the damaged row the digit at index 40 becomes "1" if it was "0" and "0"
  // otherwise, so it always changes while the text stays valid hex. A null info is refused here,
  // although ler_info_cripto alone reads null without an error.
  struct Caso {
    const char* nome;
    std::string texto;
    bool carrega;
  } casos[] = {
      {"o arquivo escrito", valido, true},
      {"compacto", "{\"info\":" + info + ",\"chave\":" + chave + "}", true},
      {"ordem trocada e membro extra",
       "{\"chave\":" + chave + ",\"x\":{\"a\":[1,null]},\"info\":" + info + "}", true},
      {"lista de dois", "[" + info + "," + chave + "]", true},
      {"info em lista", "{\"info\":" + info_lista + ",\"chave\":" + chave + "}", true},
      {"espaço em volta", " \r\n\t" + valido + "\n\n ", true},
      {"algoritmo e sal estranhos", "{\"info\":" + info_estranha.texto + ",\"chave\":" + chave + "}", true},
      {"vazio", "", false},
      {"brancos", "  \n\n ", false},
      {"null", "null", false},
      {"número", "12", false},
      {"texto", "\"x\"", false},
      {"lista de um", "[" + info + "]", false},
      {"lista de três", "[" + info + "," + chave + ",1]", false},
      {"BOM", "\xEF\xBB\xBF" + valido, false},
      {"lixo depois", valido + "x", false},
      {"info duas vezes", "{\"info\":" + info + ",\"info\":" + info + ",\"chave\":" + chave + "}", false},
      {"chave duas vezes", "{\"info\":" + info + ",\"chave\":" + chave + ",\"chave\":" + chave + "}", false},
      {"Info maiúsculo", "{\"Info\":" + info + ",\"chave\":" + chave + "}", false},
      {"sem chave", "{\"info\":" + info + "}", false},
      {"info null", "{\"info\":null,\"chave\":" + chave + "}", false},
      {"info texto", "{\"info\":\"x\",\"chave\":" + chave + "}", false},
      {"info sem kdf", "{\"info\":" + trocar(info, "\"kdf\":\"argon2id\",", "") + ",\"chave\":" + chave + "}",
       false},
      {"memoria negativa", "{\"info\":" + trocar(info, "65536", "-1") + ",\"chave\":" + chave + "}", false},
      {"chave número", "{\"info\":" + info + ",\"chave\":5}", false},
      {"chave ímpar", "{\"info\":" + info + ",\"chave\":\"" + hex.substr(1) + "\"}", false},
      {"chave não hex", "{\"info\":" + info + ",\"chave\":\"" + hex.substr(2) + "zz\"}", false},
      {"chave vazia", "{\"info\":" + info + ",\"chave\":\"\"}", false},
      {"chave danificada", "{\"info\":" + info + ",\"chave\":\"" + hex.substr(0, 40) +
                               (hex[40] == '0' ? "1" : "0") + hex.substr(41) + "\"}",
       false},
      {"abre em 16 bytes", "{\"info\":" + info + ",\"chave\":" + blob_de(16) + "}", false},
      {"abre em 64 bytes", "{\"info\":" + info + ",\"chave\":" + blob_de(64) + "}", false},
      {"info de outro plano", "{\"info\":" + info_dois.texto + ",\"chave\":" + chave + "}", false},
  };
  for (const auto& c : casos) {
    // Overwrites the same file for every row, so each load sees just that row's text.
    escrever_arquivo(caminho_chave("p", ctx()), c.texto);
    auto r = carregar_chave_guardada("p", ctx());
    EXPECT_EQ(r.has_value(), c.carrega) << c.nome;
    if (r) {
      EXPECT_EQ(r->chave, um_.chave) << c.nome;
    }
  }
  // Maiúsculas na chave protegida: de_hex accepts them.
  std::string maiusculo = hex;
  std::transform(maiusculo.begin(), maiusculo.end(), maiusculo.begin(), ::toupper);
  escrever_arquivo(caminho_chave("p", ctx()), "{\"info\":" + info + ",\"chave\":\"" + maiusculo + "\"}");
  EXPECT_TRUE(carregar_chave_guardada("p", ctx()));
}

TEST_F(Chaves, SemArquivoOuComPastaNoLugarNadaECriado) {
  EXPECT_FALSE(carregar_chave_guardada("p", ctx()));
  // A failed load must leave no trace, not even an empty configuration folder.
  EXPECT_FALSE(fs::exists(config_));
  // Besides putting a folder where the key file belongs, this creates "chaves", which mkfifo needs
  // below.
  fs::create_directories(caminho_chave("p", ctx()));
  EXPECT_FALSE(carregar_chave_guardada("p", ctx()));
  esquecer_chave("p", ctx());  // a folder is not a key file: left alone
  EXPECT_TRUE(fs::is_directory(caminho_chave("p", ctx())));
  // A pipe in its place gives none at once instead of blocking.
  ASSERT_EQ(::mkfifo(caminho_chave("q", ctx()).c_str(), 0600), 0);
  EXPECT_FALSE(carregar_chave_guardada("q", ctx()));
}

TEST_F(Chaves, FalhaDaProtecaoNaoMexeEmNada) {
  ASSERT_TRUE(salvar_chave("antigo", um_.info, um_.chave, ctx()));
  const std::string antes = ler_arquivo(caminho_chave("antigo", ctx()));
  auto quebrado = amb_;
  escrever_arquivo(raiz_ / "arquivo", "x");
  // A path that runs through a regular file fails with ENOTDIR for any user, root included, which
  // denied permissions would not guarantee.
  quebrado.pasta_segredo = raiz_ / "arquivo" / "segredo";  // cannot be created
  usar_ambiente(sis_, quebrado);
  auto r = salvar_chave("antigo", dois_.info, dois_.chave, ctx());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().codigo_os, ENOTDIR);
  // The key is sealed before the old file is touched, so a failed seal keeps the earlier record
  // byte for byte.
  EXPECT_EQ(ler_arquivo(caminho_chave("antigo", ctx())), antes);
  EXPECT_FALSE(fs::exists(caminho_chave("antigo", ctx()).string() + ".tmp"));

  // With the folder gone, the failed save must not create it again: sealing comes before making
  // folders too.
  fs::remove_all(config_);
  EXPECT_FALSE(salvar_chave("novo", dois_.info, dois_.chave, ctx()));
  EXPECT_FALSE(fs::exists(config_));
}

TEST_F(Chaves, EsquecerEIdsQueViramOMesmoNome) {
  // Both "/" and ":" become "_", so the two ids share one file. Saving or forgetting under one id
  // therefore acts on the other as well.
  EXPECT_EQ(caminho_chave("a/b", ctx()), caminho_chave("a:b", ctx()));
  EXPECT_EQ(caminho_chave("a/b", ctx()), config_ / "chaves" / "a_b.json");
  // Forgetting an id that has no file is harmless, even before the folders exist.
  esquecer_chave("nunca-salvo", ctx());
  ASSERT_TRUE(salvar_chave("a/b", um_.info, um_.chave, ctx()));
  auto c = carregar_chave_guardada("a:b", ctx());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->chave, um_.chave);
  esquecer_chave("a:b", ctx());
  EXPECT_FALSE(fs::exists(caminho_chave("a/b", ctx())));
  EXPECT_TRUE(fs::is_directory(config_ / "chaves"));
  EXPECT_FALSE(carregar_chave_guardada("a/b", ctx()));
}

// ---------------------------------------------------------------------------
// A scheduled run starts with a bare environment: a child process with only
// HOME set finds the key through the password database's folders, not the
// environment. The child's system is the real one, reading that environment.

TEST_F(Chaves, ProcessoComAmbienteVazio) {
  const fs::path casa = raiz_ / "casa";
  // The parent saves where a process knowing only HOME will look: ".config/tavori-backup" below
  // it.
  sis_.config = (casa / ".config" / "tavori-backup").string();
  ASSERT_TRUE(salvar_chave("agendado", um_.info, um_.chave, ctx()));

  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::clearenv();
    ::setenv("HOME", casa.c_str(), 1);
    // Drops the fixed folder so that the lookup has to start from HOME. The secret folder, machine
    // id and user stay as SetUp left them, since the seal needs the same three values.
    sis_.config.reset();
    // The exit code tells the parent what happened: 1 for no key, 2 for a wrong key, 0 for the
    // right one. Leaving through _exit skips destructors, so the child does not tear down the
    // fixture the parent is still using.
    auto c = carregar_chave_guardada("agendado", ctx());
    ::_exit(!c ? 1 : c->chave != um_.chave ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // WIFEXITED comes first because a child killed by a signal has no meaningful exit code.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// ---------------------------------------------------------------------------
// The JSON form of InfoCripto on its own.

struct LidoInfo {
  // There are three outcomes: info set for a record, erro set for a failure, and both empty when
  // the text was null.
  std::optional<InfoCripto> info;
  std::optional<json::ErroJson> erro;
};
LidoInfo ler_info(std::string_view texto) {
  json::FonteMemoria fonte(texto);
  json::Leitor leitor(fonte);
  LidoInfo r;
  // The result nests two levels: the outer one holds an error or a value, and that value is itself
  // optional, empty for null.
  auto v = ler_info_cripto(leitor);
  if (!v) r.erro = v.error();
  else r.info = *v;
  return r;
}

TEST(InfoCriptoJson, LeituraComOsTextosDoLeitor) {
  const std::string base =
      R"({"algoritmo":"AES-256-GCM","kdf":"argon2id","sal":"00ff","memoria_kib":65536,"passadas":3,"paralelismo":1,"verificador":"ab"})";
  auto ok = ler_info(base);
  ASSERT_TRUE(ok.info) << ok.erro->texto();
  EXPECT_EQ(ok.info->algoritmo, "AES-256-GCM");  // never checked, kept
  EXPECT_EQ(ok.info->memoria_kib, 65536u);
  EXPECT_EQ(ok.info->verificador, "ab");

  // The same seven values by position must give an equal record, so both forms are interchangeable
  // for a reader.
  auto em_lista = ler_info(R"(["AES-256-GCM","argon2id","00ff",65536,3,1,"ab"])");
  ASSERT_TRUE(em_lista.info);
  EXPECT_EQ(*em_lista.info, *ok.info);
  auto nulo = ler_info("null");
  EXPECT_FALSE(nulo.info);
  EXPECT_FALSE(nulo.erro);

  auto trocar = [&](std::string_view de, std::string_view para) {
    std::string t = base;
    t.replace(t.find(de), de.size(), para);
    return t;
  };
  // The number rows sit at the edges of u32: 4294967296 is 2^32, one above the largest value, and
  // 65536.0 is refused although it is whole, because its written form is a floating point number.
  struct Caso {
    std::string texto;
    const char* mensagem;  // nullptr: any error
  } casos[] = {
      {trocar("\"kdf\":\"argon2id\",", ""), "missing field `kdf`"},
      {trocar("\"sal\":\"00ff\"", "\"sal\":\"00ff\",\"sal\":\"00\""), "duplicate field `sal`"},
      {trocar("65536", "-1"), "invalid value: integer `-1`, expected u32"},
      {trocar("65536", "4294967296"), "invalid value: integer `4294967296`, expected u32"},
      {trocar("65536", "65536.0"), "invalid type: floating point `65536.0`, expected u32"},
      {trocar("\"00ff\"", "1"), "invalid type: integer `1`, expected a string"},
      {R"(["a","b","c",1,2,3])", "invalid length 6, expected struct InfoCripto with 7 elements"},
      {R"(["a","b","c",1,2,3,"d","e"])", nullptr},
      {R"("x")", "invalid type: string \"x\", expected struct InfoCripto"},
      {"true", "invalid type: boolean `true`, expected struct InfoCripto"},
  };
  for (const auto& c : casos) {
    auto r = ler_info(c.texto);
    ASSERT_TRUE(r.erro) << c.texto;
    if (c.mensagem) {
      EXPECT_EQ(r.erro->mensagem, c.mensagem) << c.texto;
    }
    // Shape errors must carry a position as well as syntax errors, even where the message is left
    // open.
    EXPECT_TRUE(r.erro->tem_posicao) << c.texto;
  }
}

TEST(InfoCriptoJson, MembroExtraSomeAoReescrever) {
  // The members come in reverse with an unknown nested one in front. The reader must skip that
  // whole value to reach the rest, and the writer puts the known ones back in its fixed order.
  auto lido = ler_info(
      R"({"x":[1,{"y":null}],"verificador":"ab","paralelismo":1,"passadas":3,"memoria_kib":65536,"sal":"00ff","kdf":"argon2id","algoritmo":"AES-256-GCM-STREAM"})");
  ASSERT_TRUE(lido.info);
  json::SaidaTexto saida;
  json::Escritor w(saida, json::Forma::Bonita);
  escrever_info_cripto(w, *lido.info);
  EXPECT_EQ(saida.texto,
            "{\n"
            "  \"algoritmo\": \"AES-256-GCM-STREAM\",\n"
            "  \"kdf\": \"argon2id\",\n"
            "  \"sal\": \"00ff\",\n"
            "  \"memoria_kib\": 65536,\n"
            "  \"passadas\": 3,\n"
            "  \"paralelismo\": 1,\n"
            "  \"verificador\": \"ab\"\n"
            "}");
}

TEST(InfoCriptoJson, CampoPorChave) {
  // The index is the field's place in the list form, 0 to 6. Names match by exact case, so "Sal"
  // is unknown and would be skipped like any extra member.
  EXPECT_EQ(campo_info_cripto("algoritmo"), 0u);
  EXPECT_EQ(campo_info_cripto("verificador"), 6u);
  EXPECT_EQ(campo_info_cripto("Sal"), std::nullopt);
  EXPECT_EQ(campo_info_cripto(""), std::nullopt);
}

}  // namespace
}  // namespace cofre
