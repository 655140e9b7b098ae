/*
 * Seals and opens messages with AES-256-GCM through OpenSSL's EVP interface. The constructor loads
 * the key into two contexts, one per direction, and each call then restarts its context with a new
 * nonce. Both directions follow the order GCM needs: nonce, associated data, text, tag. The
 * contexts change during a call, so calls on one object must not overlap.
 */
#include "formatos/gcm.h"

#include <climits>

namespace cofre::detalhe {

// On failure pronta_ stays false and both operations refuse to run; the destructor can still free
// whatever was created, as freeing a null context does nothing.
CifraGcm::CifraGcm(std::span<const std::uint8_t, 32> chave) {
  cifrar_ = EVP_CIPHER_CTX_new();
  decifrar_ = EVP_CIPHER_CTX_new();
  if (cifrar_ == nullptr || decifrar_ == nullptr) return;
  // The key schedule is done once here; each message only resets the nonce.
  pronta_ = EVP_EncryptInit_ex(cifrar_, EVP_aes_256_gcm(), nullptr, chave.data(), nullptr) == 1 &&
            EVP_DecryptInit_ex(decifrar_, EVP_aes_256_gcm(), nullptr, chave.data(), nullptr) == 1;
}

CifraGcm::~CifraGcm() {
  EVP_CIPHER_CTX_free(cifrar_);
  EVP_CIPHER_CTX_free(decifrar_);
}

namespace {

// EVP takes int lengths; blocks here are at most 1 MiB, but feed in pieces anyway.
constexpr std::size_t PEDACO = INT_MAX / 2;

}  // namespace

bool CifraGcm::selar(std::span<const std::uint8_t, TAMANHO_NONCE> nonce,
                     std::span<const std::uint8_t> texto, std::uint8_t* saida,
                     std::span<const std::uint8_t> associado) {
  if (!pronta_) return false;
  // Null cipher and key keep those already loaded. The caller must not repeat a nonce under one
  // key, since GCM loses both secrecy and authenticity then.
  if (EVP_EncryptInit_ex(cifrar_, nullptr, nullptr, nullptr, nonce.data()) != 1) return false;
  int n = 0;
  // A null output marks these bytes as authenticated but not encrypted. They must go in before the
  // first byte of text.
  if (!associado.empty() &&
      EVP_EncryptUpdate(cifrar_, nullptr, &n, associado.data(), static_cast<int>(associado.size())) != 1)
    return false;
  std::size_t feito = 0;
  while (feito < texto.size()) {
    std::size_t parte = std::min(PEDACO, texto.size() - feito);
    if (EVP_EncryptUpdate(cifrar_, saida + feito, &n, texto.data() + feito, static_cast<int>(parte)) != 1)
      return false;
    feito += static_cast<std::size_t>(n);
  }
  if (EVP_EncryptFinal_ex(cifrar_, saida + feito, &n) != 1) return false;
  // The tag exists only after the final call. It goes right behind the ciphertext: for 13 bytes of
  // text it fills offsets 13 to 28.
  return EVP_CIPHER_CTX_ctrl(cifrar_, EVP_CTRL_GCM_GET_TAG, TAMANHO_TAG, saida + texto.size()) == 1;
}

bool CifraGcm::abrir(std::span<const std::uint8_t, TAMANHO_NONCE> nonce,
                     std::span<const std::uint8_t> selado, std::uint8_t* saida,
                     std::span<const std::uint8_t> associado) {
  if (!pronta_ || selado.size() < TAMANHO_TAG) return false;
  std::size_t tamanho = selado.size() - TAMANHO_TAG;
  if (EVP_DecryptInit_ex(decifrar_, nullptr, nullptr, nullptr, nonce.data()) != 1) return false;
  int n = 0;
  if (!associado.empty() &&
      EVP_DecryptUpdate(decifrar_, nullptr, &n, associado.data(), static_cast<int>(associado.size())) != 1)
    return false;
  std::size_t feito = 0;
  while (feito < tamanho) {
    std::size_t parte = std::min(PEDACO, tamanho - feito);
    if (EVP_DecryptUpdate(decifrar_, saida + feito, &n, selado.data() + feito, static_cast<int>(parte)) != 1)
      return false;
    feito += static_cast<std::size_t>(n);
  }
  // The tag is only checked by the final call; until it succeeds `saida` is unauthenticated.
  if (EVP_CIPHER_CTX_ctrl(decifrar_, EVP_CTRL_GCM_SET_TAG, TAMANHO_TAG,
                          const_cast<std::uint8_t*>(selado.data() + tamanho)) != 1)
    return false;
  // Gives 1 only if the tag matches key, nonce, associated data and ciphertext together.
  return EVP_DecryptFinal_ex(decifrar_, saida + feito, &n) == 1;
}

}  // namespace cofre::detalhe
