/*
 * Derives encryption keys from passwords with Argon2id and keeps a way to tell a right password
 * from a wrong one without storing either. criar_cripto draws a random salt, derives the key with
 * the default costs and seals a fixed text under it. It returns the key together with the salt,
 * costs and sealed text in printable form. A later check has to derive again from that same salt
 * and those costs, then hand the key to verificar_chave, which succeeds when the sealed text
 * opens. The hex helpers carry the binary parts in and out of text.
 */
#include "cofre/cripto.h"

#include <argon2.h>
#include <openssl/crypto.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "formatos/gcm.h"
#include "nucleo/idioma.h"

namespace cofre {

namespace {

// The plaintext sealed in every verifier; 13 ASCII bytes, never changed.
constexpr std::string_view TEXTO_VERIFICADOR = "TavoriBackup1";
static_assert(TEXTO_VERIFICADOR.size() == 13);

constexpr std::uint32_t MEMORIA_PADRAO = 65536;
constexpr std::uint32_t PASSADAS_PADRAO = 3;
constexpr std::uint32_t PARALELISMO_PADRAO = 1;

// Limits on costs read from outside (a description or a key file): beyond
// them the derivation would exhaust this machine instead of failing.
constexpr std::uint64_t MEMORIA_MAXIMA_KIB = 4ull * 1024 * 1024;  // 4 GiB
constexpr std::uint32_t PASSADAS_MAXIMAS = 64;

// When sysconf cannot tell, this gives twice the fixed limit, so that the half taken in
// derivar_chave comes out as exactly that limit. With 4 GiB of memory it gives 4194304, and
// derivar_chave then allows at most 2097152 KiB.
std::uint64_t memoria_fisica_kib() {
  long paginas = sysconf(_SC_PHYS_PAGES);
  long tamanho = sysconf(_SC_PAGESIZE);
  if (paginas <= 0 || tamanho <= 0) return MEMORIA_MAXIMA_KIB * 2;
  return static_cast<std::uint64_t>(paginas) * static_cast<std::uint64_t>(tamanho) / 1024;
}

}  // namespace

std::expected<void, ErroIo> bytes_aleatorios(std::span<std::uint8_t> destino, Sistema& sistema) {
  if (!sistema.aleatorio(destino))
    return std::unexpected(ErroIo::outro("gerador aleatório do sistema indisponível"));
  return {};
}

// High nibble first, lower case: the byte 0x2F becomes "2f".
std::string para_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char DIGITOS[] = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    s.push_back(DIGITOS[b >> 4]);
    s.push_back(DIGITOS[b & 0x0F]);
  }
  return s;
}

// Takes both letter cases, so "2F" and "2f" both give 2 << 4 | 15 = 47. An odd length or a foreign
// character gives none, while empty text gives an empty vector.
std::optional<std::vector<std::uint8_t>> de_hex(std::string_view texto) {
  if (texto.size() % 2 != 0) return std::nullopt;
  auto valor = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<std::uint8_t> bytes;
  bytes.reserve(texto.size() / 2);
  for (std::size_t i = 0; i < texto.size(); i += 2) {
    int alto = valor(texto[i]);
    int baixo = valor(texto[i + 1]);
    if (alto < 0 || baixo < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(alto << 4 | baixo));
  }
  return bytes;
}

std::expected<Chave, ErroIo> derivar_chave(std::string_view senha, std::span<const std::uint8_t> sal,
                                           std::uint32_t m, std::uint32_t t, std::uint32_t p) {
  auto erro = [](const char* texto) { return std::unexpected(ErroIo::outro(texto)); };
  // The product is taken in 64 bits so that a huge p cannot wrap to a small number. For p = 2 the
  // least memory is 16 KiB. A p of 0 passes here, since 8 * 0 is 0, and is refused by its own test
  // below.
  if (m < 8 || static_cast<std::uint64_t>(m) < 8ull * p) return erro("memory cost is too small");
  if (t == 0) return erro("time cost is too small");
  if (p == 0) return erro("not enough threads");
  if (p > 16777215) return erro("too many threads");
  // Obtaining the memory: refuse what this machine cannot give rather than
  // let the allocation take the process down.
  if (m > std::min(MEMORIA_MAXIMA_KIB, memoria_fisica_kib() / 2)) return erro("memory cost is too large");
  if (t > PASSADAS_MAXIMAS) return erro("time cost is too large");
  if (senha.size() > 0xFFFFFFFFull) return erro("password is too long");
  if (sal.size() < 8) return erro("salt is too short");
  if (sal.size() > 0xFFFFFFFFull) return erro("salt is too long");

  Chave chave{};
  // argon2_context holds non-const pointers, so it works on copies; the copy of the password is
  // wiped after the call.
  std::vector<std::uint8_t> pwd(senha.begin(), senha.end());
  std::vector<std::uint8_t> salt(sal.begin(), sal.end());
  argon2_context ctx{};
  ctx.out = chave.data();
  ctx.outlen = static_cast<std::uint32_t>(chave.size());
  ctx.pwd = pwd.empty() ? nullptr : pwd.data();
  ctx.pwdlen = static_cast<std::uint32_t>(pwd.size());
  ctx.salt = salt.data();
  ctx.saltlen = static_cast<std::uint32_t>(salt.size());
  ctx.t_cost = t;
  ctx.m_cost = m;
  // The number of lanes is an input to the hash and changes the key; the number of threads only
  // changes how the work is shared out.
  ctx.lanes = p;
  ctx.threads = 1;  // the derivation runs on the calling thread
  ctx.version = ARGON2_VERSION_13;
  ctx.flags = ARGON2_DEFAULT_FLAGS;
  int r = argon2_ctx(&ctx, Argon2_id);
  // Wiped before the result is looked at, so that success and failure both pass through it.
  OPENSSL_cleanse(pwd.data(), pwd.size());
  if (r != ARGON2_OK) {
    OPENSSL_cleanse(chave.data(), chave.size());
    return std::unexpected(ErroIo::outro(argon2_error_message(r)));
  }
  return chave;
}

// Expects the hex of nonce, ciphertext and tag: 12 + 13 + 16 = 41 bytes, 82 digits. Both length
// tests must stay ahead of the spans and the subtraction, which have no meaning on shorter input.
// Malformed text and a wrong key give the same false.
bool verificar_chave(std::string_view verificador, const Chave& chave) {
  auto bytes = de_hex(verificador);
  if (!bytes || bytes->size() < detalhe::TAMANHO_NONCE) return false;
  std::span<const std::uint8_t> tudo(*bytes);
  auto selado = tudo.subspan(detalhe::TAMANHO_NONCE);
  if (selado.size() < detalhe::TAMANHO_TAG) return false;
  std::vector<std::uint8_t> aberto(selado.size() - detalhe::TAMANHO_TAG);
  detalhe::CifraGcm gcm(chave);
  if (!gcm.abrir(tudo.first<detalhe::TAMANHO_NONCE>(), selado, aberto.data())) return false;
  // A matching tag shows the key fits but not which text was sealed; a sealed empty text, for
  // instance, would open and is refused here.
  return std::string_view(reinterpret_cast<const char*>(aberto.data()), aberto.size()) ==
         TEXTO_VERIFICADOR;
}

std::expected<ChaveGuardada, ErroIo> criar_cripto(std::string_view senha, Sistema& sistema) {
  std::array<std::uint8_t, 16> sal{};
  if (auto r = bytes_aleatorios(sal, sistema); !r) return std::unexpected(r.error());
  auto chave = derivar_chave(senha, sal, MEMORIA_PADRAO, PASSADAS_PADRAO, PARALELISMO_PADRAO);
  if (!chave) return std::unexpected(chave.error());

  std::array<std::uint8_t, detalhe::TAMANHO_NONCE + TEXTO_VERIFICADOR.size() + detalhe::TAMANHO_TAG>
      verificador{};
  // A view into the array, so the random bytes drawn next land directly in its first 12 places.
  auto nonce = std::span(verificador).first<detalhe::TAMANHO_NONCE>();
  if (auto r = bytes_aleatorios(nonce, sistema); !r) return std::unexpected(r.error());
  detalhe::CifraGcm gcm(*chave);
  auto texto = std::span(reinterpret_cast<const std::uint8_t*>(TEXTO_VERIFICADOR.data()),
                         TEXTO_VERIFICADOR.size());
  if (!gcm.selar(nonce, texto, verificador.data() + detalhe::TAMANHO_NONCE))
    return std::unexpected(ErroIo::outro(nucleo::frase("erro-cifrar")));

  ChaveGuardada g;
  g.info.algoritmo = "AES-256-GCM-STREAM";
  g.info.kdf = "argon2id";
  // Salt, memory, passes and lanes all have to be recorded: the same password gives the same key
  // only when every one of them is the same.
  g.info.sal = para_hex(sal);
  g.info.memoria_kib = MEMORIA_PADRAO;
  g.info.passadas = PASSADAS_PADRAO;
  g.info.paralelismo = PARALELISMO_PADRAO;
  g.info.verificador = para_hex(verificador);
  g.chave = *chave;
  return g;
}

}  // namespace cofre
