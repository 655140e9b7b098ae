/*
 * Checks the backup's list of files, kept in estado.json as a map from path to size, modification
 * time and hash. Saving writes the sorted text to a temporary file and renames it over the old
 * one; reading treats a missing file as an empty map and a malformed one as ListaDanificada with
 * line and column. Most tests write a file by hand or save a map, then read it back. The last one
 * leaves files aside and compares MapaEstado with std::map under thousands of changes.
 */
#include "cofre/estado.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "nucleo/idioma.h"
#include "backup_util.h"
#include "teste_util.h"

namespace cofre {
namespace {

using teste::PastaTemporaria;

// The cast comes before the multiplication because the product, 1833029933770955161500, does not
// fit in 64 bits.
constexpr __int128 MAIOR_MODIFICADO =
    static_cast<__int128>(18446744073709551615ULL - 116444736000000000ULL) * 100;

// The entries sit at the edges of the format: keys with a tab, quotes, a backslash and a control
// character that JSON must escape, the largest 64-bit size, times below zero and beyond 64 bits,
// and hashes that are short, empty or in capitals. In byte order "home/ana/Z.txt" comes before the
// names starting with a small a.
MapaEstado mapa_exemplo() {
  MapaEstado m;
  // Inserted out of order on purpose.
  m["home/ana/ä\x01.txt"] = {2, 0, "x"};
  m["home/ana/b.txt"] = {1, static_cast<__int128>(1) << 63, ""};
  m["C/x.txt"] = {12, 1714557600123456789, "a591a6d40bf420404a011733cfb7b190d62c65bf0bcda32b57b277d9ad9f146e"};
  m["home/ana/a\tb \"c\" \\d.txt"] = {0, -5, "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"};
  m["home/ana/Z.txt"] = {18446744073709551615ULL, MAIOR_MODIFICADO,
                         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"};
  return m;
}

// The expected error texts are Portuguese, so the language is fixed first. Each test gets its own
// temporary folder.
class Estado : public ::testing::Test {
 protected:
  void SetUp() override { nucleo::usar_idioma("pt-BR"); }
  PastaTemporaria repo;
};

TEST_F(Estado, ArquivoDeReferencia) {
  // The comparison with a stored file pins the exact bytes, which a round trip alone would not:
  // writer and reader could change together and still agree.
  EXPECT_EQ(texto_estado(mapa_exemplo()), teste::fixture("estado.json"));
  ASSERT_TRUE(salvar_estado(*repo, mapa_exemplo(), ctx_real()).has_value());
  EXPECT_EQ(teste::ler_arquivo(repo / "estado.json"), teste::fixture("estado.json"));
  EXPECT_FALSE(std::filesystem::exists(repo / "estado.json.tmp"));
  auto lido = ler_estado(*repo, ctx_real());
  ASSERT_TRUE(lido.has_value()) << mostrar_erro(lido.error());
  EXPECT_EQ(*lido, mapa_exemplo());
}

TEST_F(Estado, MapaVazioSaoDoisBytes) {
  ASSERT_TRUE(salvar_estado(*repo, {}, ctx_real()).has_value());
  EXPECT_EQ(teste::ler_arquivo(repo / "estado.json"), "{}");
}

TEST_F(Estado, SalvarCriaAPastaDoRepositorio) {
  ASSERT_TRUE(salvar_estado(repo / "novo/repo", mapa_exemplo(), ctx_real()).has_value());
  EXPECT_EQ(ler_estado(repo / "novo/repo", ctx_real()).value(), mapa_exemplo());
}

TEST_F(Estado, SemArquivoEMapaVazio) {
  EXPECT_EQ(ler_estado(*repo, ctx_real()).value(), MapaEstado{});
  EXPECT_EQ(ler_estado(repo / "nao/existe", ctx_real()).value(), MapaEstado{});
  // A file where a folder on the path should be: ENOTDIR counts as missing.
  teste::escrever_arquivo(repo / "arquivo", "x");
  EXPECT_EQ(ler_estado(repo / "arquivo", ctx_real()).value(), MapaEstado{});
}

TEST_F(Estado, LeiturasAceitas) {
  // The quotes are part of the value so that it can be pasted into the JSON; substr(1, 64) drops
  // them for the expected hash.
  const std::string sha = "\"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\"";
  struct Caso {
    std::string conteudo;
    MapaEstado esperado;
  };
  const Caso casos[] = {
      {"{}", {}},
      {" \t\r\n{}\n\n", {}},
      // Members in another order and an extra member.
      {"{\"a\": {\"sha256\": \"h\", \"extra\": [1, {\"x\": null}], \"modificado\": -7, \"tamanho\": 3}}",
       {{"a", {3, -7, "h"}}}},
      // The array form.
      {"{\"a\": [3, 4, \"h\"]}", {{"a", {3, 4, "h"}}}},
      // A repeated key keeps the later entry.
      {"{\"a\": [1, 1, \"x\"], \"b\": [2, 2, \"y\"], \"a\": [3, 3, \"z\"]}",
       {{"a", {3, 3, "z"}}, {"b", {2, 2, "y"}}}},
      // Beyond 64 bits in both directions.
      {"{\"a\": [0, 1833029933770955161500, \"\"], \"b\": [0, -1833029933770955161500, \"\"]}",
       {{"a", {0, MAIOR_MODIFICADO, ""}}, {"b", {0, -MAIOR_MODIFICADO, ""}}}},
      {"{\"k\": [18446744073709551615, 0, " + sha + "]}",
       {{"k", {18446744073709551615ULL, 0, sha.substr(1, 64)}}}},
      // As the writer lays it out, keys repeated and out of order, in both
      // layouts: the later entry of a key wins wherever it goes.
      {"{\n  \"b\": {\n    \"tamanho\": 1,\n    \"modificado\": -2,\n    \"sha256\": \"x\"\n  },"
       "\n  \"a\": {\n    \"tamanho\": 3,\n    \"modificado\": 4,\n    \"sha256\": \"y\"\n  },"
       "\"b\":{\"tamanho\":5,\"modificado\":6,\"sha256\":\"z\"}\n}",
       {{"a", {3, 4, "y"}}, {"b", {5, 6, "z"}}}},
  };
  for (const auto& c : casos) {
    teste::escrever_arquivo(repo / "estado.json", c.conteudo);
    auto lido = ler_estado(*repo, ctx_real());
    ASSERT_TRUE(lido.has_value()) << c.conteudo << "\n" << mostrar_erro(lido.error());
    EXPECT_EQ(*lido, c.esperado) << c.conteudo;
  }
}

TEST_F(Estado, LeiturasRecusadas) {
  const std::string prefixo = "A lista do backup está danificada: ";
  struct Caso {
    std::string conteudo, erro;
  };
  // The column can be that of the byte after the fault, since a number's end is known only once
  // the next byte is seen. In the -1 row the number fills columns 19 and 20, and the error names
  // 21, the comma.
  const Caso casos[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n ", "EOF while parsing a value at line 2 column 1"},
      {"null", "invalid type: null, expected a map at line 1 column 4"},
      {"[]", "invalid type: sequence, expected a map at line 1 column 1"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"{} {}", "trailing characters at line 1 column 4"},
      {"{\n  \"a\": {\n    \"tamanho\": 1,\n    \"modificado\": 2\n  }\n}",
       "missing field `sha256` at line 5 column 3"},
      {"{\"a\": {\"tamanho\": 1, \"modificado\": 2, \"sha256\": null}}",
       "invalid type: null, expected a string at line 1 column 52"},
      {"{\"a\": {\"tamanho\": -1, \"modificado\": 2, \"sha256\": \"\"}}",
       "invalid value: integer `-1`, expected u64 at line 1 column 21"},
      {"{\"a\": {\"tamanho\": 1.5, \"modificado\": 2, \"sha256\": \"\"}}",
       "invalid type: floating point `1.5`, expected u64 at line 1 column 22"},
      {"{\"a\": {\"tamanho\": 1, \"modificado\": 1e3, \"sha256\": \"\"}}",
       "expected `,` or `}` at line 1 column 37"},
      {"{\"a\": {\"tamanho\": 1, \"tamanho\": 1, \"modificado\": 2, \"sha256\": \"\"}}",
       "duplicate field `tamanho` at line 1 column 31"},
      {"{\"a\": [1, 2]}", "invalid length 2, expected struct Entrada with 3 elements at line 1 column 12"},
      // A fault after members read as the writer lays them out is placed as
      // if every byte before it had been read one by one.
      {"{\n  \"a\": {\n    \"tamanho\": 1,\n    \"modificado\": 2,\n    \"sha256\": \"x\"\n  },"
       "\n  \"b\": {\n    \"tamanho\": 1.5,\n    \"modificado\": 2,\n    \"sha256\": \"x\"\n  }\n}",
       "invalid type: floating point `1.5`, expected u64 at line 8 column 19"},
  };
  for (const auto& c : casos) {
    teste::escrever_arquivo(repo / "estado.json", c.conteudo);
    auto lido = ler_estado(*repo, ctx_real());
    ASSERT_FALSE(lido.has_value()) << c.conteudo;
    ASSERT_TRUE(lido.error().e<ErroCofre::ListaDanificada>());
    EXPECT_EQ(mostrar_erro(lido.error()), prefixo + c.erro) << c.conteudo;
  }
}

// Only a missing path counts as an empty map. Here the name exists but cannot be read as a file,
// and taking that for a first run would hide a damaged backup.
TEST_F(Estado, PastaNoLugarDoArquivoEDanificada) {
  std::filesystem::create_directories(repo / "estado.json");
  auto lido = ler_estado(*repo, ctx_real());
  ASSERT_FALSE(lido.has_value());
  EXPECT_EQ(mostrar_erro(lido.error()),
            "A lista do backup está danificada: Is a directory (os error 21)");
}

// Reading accepts more than the writer produces, and saving brings it back to one form: the
// unknown member "x" is gone, the keys are sorted, the array form becomes an object, and of the
// two "b" entries the later one, with 9 and 9, remains.
TEST_F(Estado, SalvarDepoisDeLerNormaliza) {
  teste::escrever_arquivo(repo / "estado.json",
                          "{\"b\": {\"sha256\": \"h\", \"x\": 1, \"modificado\": 2, \"tamanho\": 3},"
                          " \"a\": [1, 1, \"x\"], \"b\": [9, 9, \"z\"]}");
  auto lido = ler_estado(*repo, ctx_real());
  ASSERT_TRUE(lido.has_value());
  ASSERT_TRUE(salvar_estado(*repo, *lido, ctx_real()).has_value());
  EXPECT_EQ(teste::ler_arquivo(repo / "estado.json"),
            "{\n  \"a\": {\n    \"tamanho\": 1,\n    \"modificado\": 1,\n    \"sha256\": \"x\"\n  },\n"
            "  \"b\": {\n    \"tamanho\": 9,\n    \"modificado\": 9,\n    \"sha256\": \"z\"\n  }\n}");
}

TEST_F(Estado, FalhaAoSalvarMantemOAnteriorIgualByteAByte) {
  ASSERT_TRUE(salvar_estado(*repo, {{"a", {1, 1, "x"}}}, ctx_real()).has_value());
  // Taken once, since no case may change the file. The cases share the folder, so each also starts
  // with whatever the one before left there.
  const std::string antes = teste::ler_arquivo(*repo / "estado.json");
  struct Caso {
    const char* nome;
    teste::Regra regra;
    int erro;
  };
  // One row for each step of the save: opening, writing, syncing and renaming the temporary file.
  // Until the rename succeeds the old estado.json is untouched, which is why it must survive all
  // four.
  const Caso casos[] = {
      {"temporario recusado", {teste::Chamada::Abrir, "*/estado.json.tmp", EACCES}, EACCES},
      {"disco cheio", {teste::Chamada::Escrever, "*/estado.json.tmp", ENOSPC}, ENOSPC},
      {"fsync falha", {teste::Chamada::Sincronizar, "*/estado.json.tmp", EIO}, EIO},
      {"rename falha", {teste::Chamada::Renomear, "*/estado.json.tmp", EIO}, EIO},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    teste::SistemaComFalhas s;
    s.armar(c.regra);
    auto r = salvar_estado(*repo, mapa_exemplo(), s.ctx());
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().codigo_os, c.erro);
    EXPECT_EQ(teste::ler_arquivo(*repo / "estado.json"), antes);
    EXPECT_EQ(ler_estado(*repo, ctx_real()).value(), (MapaEstado{{"a", {1, 1, "x"}}}));
  }
}

// The map against std::map under a long mix of changes: keys in order and
// out of it, sharing long prefixes or being prefixes of others, erased and
// set again, hashes as bytes and as kept texts; enough of them to merge the
// keys waiting beside the records several times.
TEST(MapaEstadoComoMap, MesmoConteudoQueStdMap) {
  std::map<std::string, Entrada> esperado;
  MapaEstado m;
  // A fixed seed makes every run draw the same sequence, so a failure can be repeated. It must not
  // be zero: the shifts and xors below would then yield zero forever.
  std::uint64_t x = 88172645463325252ULL;
  auto sorteio = [&x](std::uint64_t n) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    return x % n;
  };
  // Four families of keys that strain ordering and shared prefixes: i = 4 gives
  // "home/ana/fotos/1/img.jpg" and i = 5 gives "home/ana/fotos/1", a prefix of it. Case 2 yields
  // zero to four letters, so the empty key occurs too. The % 700 and % 5 make different draws meet
  // on the same key, which is what leads to replacing and erasing.
  auto chave = [&](std::uint64_t i) {
    switch (i % 4) {
      case 0: return "home/ana/fotos/" + std::to_string(i / 4 % 700) + "/img.jpg";
      case 1: return "home/ana/fotos/" + std::to_string(i / 4 % 700);
      case 2: return std::string(i / 4 % 5, 'a');
      default: return "z/" + std::to_string(i) + std::string(i % 40, 'q');
    }
  };
  // Walks both maps in step, so order is checked as well as content. A failed ASSERT leaves only
  // this lambda, and the test goes on after it.
  auto conferir = [&] {
    ASSERT_EQ(m.size(), esperado.size());
    auto it = m.begin();
    for (const auto& [k, e] : esperado) {
      ASSERT_NE(it, m.end());
      ASSERT_EQ(it->first, k);
      ASSERT_EQ(it->second, e) << k;
      ++it;
    }
    EXPECT_EQ(it, m.end());
  };
  // In order first, as a reader or a first run fills it.
  for (std::uint64_t i = 0; i < 3000; ++i) {
    // Starting at 100000 keeps every number at six digits, so text order equals numeric order and
    // each key goes in at the end.
    const std::string k = "a/" + std::to_string(100000 + i);
    // The shift takes times far below the 64-bit range. Every seventh hash is the short text "x",
    // the others are 64 hex digits, so both ways of keeping a hash are mixed.
    const Entrada e{i, -static_cast<__int128>(i) << 70, i % 7 ? Sha256(std::string(64, "0f"[i % 2])) : Sha256("x")};
    m.insert_or_assign(k, e);
    esperado.insert_or_assign(k, e);
  }
  conferir();
  for (int rodada = 0; rodada < 4; ++rodada) {
    for (int n = 0; n < 6000; ++n) {
      const std::string k = chave(sorteio(12000));
      // One draw in four erases, one looks up and two set, so the map keeps changing in size while
      // keys are replaced.
      switch (sorteio(4)) {
        case 0:
          EXPECT_EQ(m.erase(k), esperado.erase(k)) << k;
          break;
        case 1: {
          auto a = m.find(k);
          auto b = esperado.find(k);
          // Both must agree on whether the key exists before either iterator is read.
          ASSERT_EQ(a == m.end(), b == esperado.end()) << k;
          if (b != esperado.end()) {
            EXPECT_EQ(a->first, b->first);
            EXPECT_EQ(a->second, b->second);
          }
          break;
        }
        default: {
          const Entrada e{sorteio(1000), static_cast<__int128>(sorteio(1u << 30)),
                          sorteio(3) ? Sha256(std::string(64, "abc"[sorteio(3)])) : Sha256(k)};
          m.insert_or_assign(k, e);
          esperado.insert_or_assign(k, e);
        }
      }
    }
    conferir();
  }
  // Almost everything erased, then set again.
  for (auto it = esperado.begin(); it != esperado.end();) {
    // Zero comes up about once in ten draws, so roughly nine entries in ten go.
    if (sorteio(10)) {
      // m is erased first because the key is read through it, which the next line invalidates.
      EXPECT_EQ(m.erase(it->first), 1u);
      it = esperado.erase(it);
    } else {
      ++it;
    }
  }
  conferir();
  // This key was among those filled in order; whether it survived or was erased, setting it must
  // give the same result in both maps.
  m.insert_or_assign("a/100007", Entrada{1, 2, "y"});
  esperado.insert_or_assign("a/100007", Entrada{1, 2, "y"});
  conferir();
}

}  // namespace
}  // namespace cofre
