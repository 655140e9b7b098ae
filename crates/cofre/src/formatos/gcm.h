// AES-256-GCM with a key set once and a fresh 12-byte nonce per message,
// no associated data unless given. One object per thread.
#pragma once

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "cofre/cripto.h"

namespace cofre::detalhe {

inline constexpr std::size_t TAMANHO_NONCE = 12;
inline constexpr std::size_t TAMANHO_TAG = 16;

class CifraGcm {
 public:
  explicit CifraGcm(std::span<const std::uint8_t, 32> chave);
  ~CifraGcm();
  CifraGcm(const CifraGcm&) = delete;
  CifraGcm& operator=(const CifraGcm&) = delete;

  // False when the key could not be set up.
  bool pronta() const { return pronta_; }

  // Writes plaintext.size() + 16 bytes (ciphertext, tag) to `saida`.
  bool selar(std::span<const std::uint8_t, TAMANHO_NONCE> nonce, std::span<const std::uint8_t> texto,
             std::uint8_t* saida, std::span<const std::uint8_t> associado = {});

  // Opens `selado` (ciphertext + tag) into `saida` (selado.size() - 16 bytes).
  // `saida` is scratch until this returns true: callers must not use its
  // content after a false.
  bool abrir(std::span<const std::uint8_t, TAMANHO_NONCE> nonce, std::span<const std::uint8_t> selado,
             std::uint8_t* saida, std::span<const std::uint8_t> associado = {});

 private:
  EVP_CIPHER_CTX* cifrar_ = nullptr;
  EVP_CIPHER_CTX* decifrar_ = nullptr;
  bool pronta_ = false;
};

}  // namespace cofre::detalhe
