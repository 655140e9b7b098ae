/*
 * Checks the path from a password to a stored record and back. derivar_chave turns password, salt
 * and costs into a key; criar_cripto makes a fresh salt, derives the key and adds a verifier
 * sealed under it; verificar_chave later tells whether a key opens that verifier. The hex helpers
 * carry salt and verifier as text between these steps. The verifier tests share one record made at
 * suite start, while the others build their own inputs.
 */
#include "cofre/cripto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "backup_util.h"
#include "formatos/gcm.h"
#include "nucleo/idioma.h"

namespace cofre {
namespace {

// The span only borrows the text, so the string behind it has to outlive the call it is passed to.
std::span<const std::uint8_t> bytes_de(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(DerivarChave, ArgonIdVersao13RespostasConhecidas) {
  struct Caso {
    std::uint32_t passadas;
    const char* esperado;
  } casos[] = {
      {2, "09316115d5cf24ed5a15a31a3ba326e5cf32edc24702987c02b6566f61913cf7"},
      {3, "9e8789c8b42834220afc00085ac73acc308651216994abbfddd69b2592032efd"},
  };
  for (const auto& c : casos) {
    auto chave = derivar_chave("password", bytes_de("somesalt"), 65536, c.passadas, 1);
    ASSERT_TRUE(chave) << chave.error().texto();
    EXPECT_EQ(para_hex(*chave), c.esperado) << "passadas " << c.passadas;
  }
}

// The costs are chosen so that one check decides each row. Memory must be at least 8 per lane:
// with p = 2, 15 is refused and 16 passes. {0, 0, 1} breaks two rules and shows that memory is
// tested before time. In the thread row 134217728 is exactly 8 * 16777216, so the memory minimum
// holds and the thread limit is what answers.
TEST(DerivarChave, VerificacoesNaOrdemCertaComTextosFixos) {
  const std::string sal8 = "12345678";
  struct Caso {
    std::uint32_t m, t, p;
    std::string sal;
    const char* erro;  // nullptr: a key
  } casos[] = {
      {7, 1, 1, sal8, "memory cost is too small"},
      {8, 1, 1, sal8, nullptr},
      {15, 1, 2, sal8, "memory cost is too small"},
      {16, 1, 2, sal8, nullptr},
      {0, 0, 1, sal8, "memory cost is too small"},
      {8, 0, 1, sal8, "time cost is too small"},
      {8, 1, 0, sal8, "not enough threads"},
      {134217728, 1, 16777216, sal8, "too many threads"},
      {8, 1, 1, "1234567", "salt is too short"},
      {8, 1, 1, "", "salt is too short"},
      // Costs read from outside that this machine cannot afford.
      {4294967295u, 1, 1, sal8, "memory cost is too large"},
      {8, 65, 1, sal8, "time cost is too large"},
      {8, 64, 1, sal8, nullptr},
  };
  for (const auto& c : casos) {
    auto r = derivar_chave("senha", bytes_de(c.sal), c.m, c.t, c.p);
    SCOPED_TRACE(testing::Message() << c.m << "/" << c.t << "/" << c.p << " sal " << c.sal.size());
    if (c.erro == nullptr) {
      EXPECT_TRUE(r) << r.error().texto();
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().texto(), c.erro);
      EXPECT_EQ(r.error().tipo, TipoErroIo::Outro);
    }
  }
}

TEST(DerivarChave, DeterministicaESensivelAEntradas) {
  auto a = derivar_chave("", bytes_de("saltsalt"), 8, 1, 1);
  auto b = derivar_chave("", bytes_de("saltsalt"), 8, 1, 1);
  auto c = derivar_chave(" ", bytes_de("saltsalt"), 8, 1, 1);
  // Two lanes need a memory cost of at least 16, so memory has to rise together with the
  // parallelism here.
  auto d = derivar_chave("", bytes_de("saltsalt"), 16, 1, 2);
  ASSERT_TRUE(a && b && c && d);
  EXPECT_EQ(*a, *b);
  EXPECT_NE(*a, *c);
  EXPECT_NE(*a, *d);
}

TEST(Hex, ParaHex) {
  EXPECT_EQ(para_hex({}), "");
  const std::uint8_t b[] = {0x00, 0x0F, 0xA0, 0xFF};
  EXPECT_EQ(para_hex(b), "000fa0ff");
}

TEST(Hex, DeHex) {
  struct Caso {
    std::string texto;
    std::optional<std::vector<std::uint8_t>> esperado;
  } casos[] = {
      {"", std::vector<std::uint8_t>{}},
      {"0", std::nullopt},
      {"0A", std::vector<std::uint8_t>{0x0A}},
      {"0a", std::vector<std::uint8_t>{0x0A}},
      {"aB", std::vector<std::uint8_t>{0xAB}},
      {"000fA0fF", std::vector<std::uint8_t>{0x00, 0x0F, 0xA0, 0xFF}},
      {"zz", std::nullopt},
      {" a", std::nullopt},
      {"a ", std::nullopt},
      {"0x", std::nullopt},
      {"+a", std::nullopt},
      {"-a", std::nullopt},
      {"é", std::nullopt},
      {"0a0", std::nullopt},
      {"0ag0", std::nullopt},
  };
  // An empty text is a valid empty result, distinct from nullopt. One bad digit refuses the whole
  // text, as in "0ag0", whose first byte is good. "0x", "+a" and "-a" have an even length, so they
  // must fail on their characters, not on the length check.
  for (const auto& c : casos) EXPECT_EQ(de_hex(c.texto), c.esperado) << '"' << c.texto << '"';
}

TEST(Hex, IdaEVolta) {
  std::vector<std::uint8_t> todos(256);
  for (int i = 0; i < 256; ++i) todos[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(de_hex(para_hex(todos)), todos);
}

// An empty text passes as well, so this is meaningful only next to the size checks.
bool hex_minusculo(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); });
}

TEST(CriarCripto, RegistroNovoACadaChamadaEVerificadorPreso) {
  auto a = criar_cripto("segredo", cofre::sistema_real());
  auto b = criar_cripto("segredo", cofre::sistema_real());
  ASSERT_TRUE(a && b);
  for (const auto* g : {&*a, &*b}) {
    EXPECT_EQ(g->info.algoritmo, "AES-256-GCM-STREAM");
    EXPECT_EQ(g->info.kdf, "argon2id");
    EXPECT_EQ(g->info.memoria_kib, 65536u);
    EXPECT_EQ(g->info.passadas, 3u);
    EXPECT_EQ(g->info.paralelismo, 1u);
    EXPECT_EQ(g->info.sal.size(), 32u);
    // 82 digits are 41 bytes: a 12-byte nonce, 13 bytes of sealed text and a 16-byte tag.
    EXPECT_EQ(g->info.verificador.size(), 82u);
    EXPECT_TRUE(hex_minusculo(g->info.sal));
    EXPECT_TRUE(hex_minusculo(g->info.verificador));
  }
  EXPECT_NE(a->info.sal, b->info.sal);
  EXPECT_NE(a->info.verificador, b->info.verificador);
  EXPECT_NE(a->chave, b->chave);
  EXPECT_TRUE(verificar_chave(a->info.verificador, a->chave));
  EXPECT_TRUE(verificar_chave(b->info.verificador, b->chave));
  // Both records come from the same password, so only the salt keeps their keys apart; a key must
  // not open the other record's verifier.
  EXPECT_FALSE(verificar_chave(a->info.verificador, b->chave));
  EXPECT_FALSE(verificar_chave(b->info.verificador, a->chave));

  // The key is the derivation of the password under the written parameters.
  auto sal = de_hex(a->info.sal);
  ASSERT_TRUE(sal);
  auto chave = derivar_chave("segredo", *sal, 65536, 3, 1);
  ASSERT_TRUE(chave);
  EXPECT_EQ(*chave, a->chave);
}

TEST(CriarCripto, FalhaDoGeradorNaoCriaNada) {
  teste::SistemaComFalhas s;
  s.fonte_aleatoria = [](std::span<std::uint8_t>) { return false; };
  auto r = criar_cripto("x", s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().texto(), "gerador aleatório do sistema indisponível");
}

class VerificarChave : public testing::Test {
 protected:
  // Runs once for the suite, because each record costs a full derivation at 65536 KiB and 3
  // passes. The tests only read the shared values and change copies.
  static void SetUpTestSuite() {
    auto g = criar_cripto("x", cofre::sistema_real());
    ASSERT_TRUE(g);
    verificador_ = g->info.verificador;
    chave_ = g->chave;
  }
  static inline Chave chave_{};
  static inline std::string verificador_;
};

TEST_F(VerificarChave, MaiusculasAceitas) {
  std::string maiusculo = verificador_;
  std::transform(maiusculo.begin(), maiusculo.end(), maiusculo.begin(), ::toupper);
  EXPECT_TRUE(verificar_chave(maiusculo, chave_));
}

TEST_F(VerificarChave, QualquerDigitoTrocadoRecusa) {
  for (std::size_t i = 0; i < verificador_.size(); ++i) {
    std::string v = verificador_;
    // The replacement differs from the old digit and is still valid hex, so the refusal has to
    // come from authentication. The loop reaches nonce, sealed text and tag alike.
    v[i] = v[i] == '0' ? '1' : '0';
    EXPECT_FALSE(verificar_chave(v, chave_)) << "posição " << i;
  }
}

TEST_F(VerificarChave, CurtosOuInvalidosRecusam) {
  // The lengths sit on the edges of the layout: 22 digits are 11 bytes, one short of the nonce; 24
  // are the nonce alone; 54 leave 15 bytes after it, one short of a tag; 81 is odd. The last two
  // are a byte too long and a final byte that is not hex.
  for (std::string v : {std::string(), verificador_.substr(0, 22), verificador_.substr(0, 24),
                        verificador_.substr(0, 24 + 30), verificador_.substr(0, 81), verificador_ + "00",
                        verificador_.substr(0, 80) + "zz"})
    EXPECT_FALSE(verificar_chave(v, chave_)) << v.size();
}

TEST_F(VerificarChave, SeloValidoDeOutroTextoRecusa) {
  // Authentic under the key, but not the verifier text.
  for (std::string_view texto : {"TavoriBackup2", "TavoriBackup", "TavoriBackup1 "}) {
    std::array<std::uint8_t, 12> nonce{1, 2, 3};
    // The 16 extra bytes hold the tag, which selar writes along with the encrypted text.
    std::vector<std::uint8_t> selado(texto.size() + 16);
    detalhe::CifraGcm gcm(chave_);
    ASSERT_TRUE(gcm.selar(nonce, bytes_de(texto), selado.data()));
    EXPECT_FALSE(verificar_chave(para_hex(nonce) + para_hex(selado), chave_)) << texto;
  }
}

}  // namespace
}  // namespace cofre
