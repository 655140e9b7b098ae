// Encryption parameters of a repository, key derivation (Argon2id), the
// password verifier, the hex text form of byte strings and the system random
// source.
//
// Everything here is synchronous, keeps no state between calls and touches no
// file; any thread may call any function at any time.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cofre/erro_io.h"
#include "cofre/sistema.h"

namespace cofre {

// The 32-byte AES-256 key of an encrypted repository.
using Chave = std::array<std::uint8_t, 32>;

// The encryption parameters of a repository; declaration order is JSON order.
struct InfoCripto {
  std::string algoritmo;          // "AES-256-GCM-STREAM"; never checked when read
  std::string kdf;                // "argon2id"; never checked when read
  std::string sal;                // hex text of the Argon2id salt (16 bytes when made here)
  std::uint32_t memoria_kib = 0;  // Argon2id memory cost in KiB
  std::uint32_t passadas = 0;     // Argon2id passes
  std::uint32_t paralelismo = 0;  // Argon2id lanes
  std::string verificador;        // hex text: nonce(12) + sealed verifier text(13) + tag(16)

  bool operator==(const InfoCripto&) const = default;
};

// A key description with its key, in memory only.
struct ChaveGuardada {
  InfoCripto info;
  Chave chave{};
};

// A new salt, the key of the password under (65536 KiB, 3 passes, 1 lane) and
// a new verifier. Fails with "gerador aleatório do sistema indisponível" when
// the random source fails, a derivation error, or "erro-cifrar".
std::expected<ChaveGuardada, ErroIo> criar_cripto(std::string_view senha,
                                                Sistema& sistema);

// Argon2id v0x13, 32-byte output, no secret, no associated data. Parameter
// and input checks give their fixed English texts ("memory cost is too small",
// "time cost is too small", "not enough threads", "too many threads",
// "password is too long", "salt is too short", "salt is too long"). Costs
// beyond what this machine can afford (memory above min(4 GiB, half the
// physical memory), more than 64 passes) are refused with an error too.
// Runs on the calling thread; with the default costs it holds 64 MiB.
std::expected<Chave, ErroIo> derivar_chave(std::string_view senha, std::span<const std::uint8_t> sal,
                                           std::uint32_t memoria_kib, std::uint32_t passadas,
                                           std::uint32_t paralelismo);

// True exactly when the key opens the verifier and finds the verifier text.
bool verificar_chave(std::string_view verificador, const Chave& chave);

// Two lowercase hex digits per byte.
std::string para_hex(std::span<const std::uint8_t> bytes);
// Either case accepted; none for odd length or any non-hex character.
std::optional<std::vector<std::uint8_t>> de_hex(std::string_view texto);

// Fills the whole buffer from the system's cryptographic random source, or
// fails with "gerador aleatório do sistema indisponível".
std::expected<void, ErroIo> bytes_aleatorios(std::span<std::uint8_t> destino,
                                             Sistema& sistema);

// The JSON form (escrever_info_cripto, ler_info_cripto, campo_info_cripto)
// is the engine's own, in src/formatos/cripto_json.h.

}  // namespace cofre
