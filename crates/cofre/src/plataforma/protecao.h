// Stand-in for the per-user data protection of the key files: AES-256-GCM
// under a key derived (HKDF-SHA256) from a 32-byte secret of the user, bound
// to this machine's id and the user id. The secret lives in a file only the
// user can read (0600 in a 0700 folder) under the user's data folder, found
// from the password database (not the environment), so a scheduled run with a
// bare environment finds it. No desktop session, keyring or D-Bus is needed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cofre/erro_io.h"
#include "cofre/sistema.h"

namespace cofre::plataforma {

// Where the secret lives and what the protection is bound to.
struct AmbienteProtecao {
  std::filesystem::path pasta_segredo;  // folder of the secret file
  std::string id_maquina;               // machine id text
  uid_t usuario = 0;                    // user id
};

// The environment of `sistema`: its data folder (<home from the password
// database>/.local/share/tavori-backup for the real one), its machine id
// and its user id.
std::expected<AmbienteProtecao, ErroIo> ambiente_do_sistema(Sistema& sistema);

// Blob: nonce(12) + ciphertext + tag(16); `entropia` is mixed in both ways
// (as associated data). `proteger` creates the secret on first use;
// `desproteger` never creates it. A blob that does not open (another user,
// machine, secret or entropy; damage) fails with EBADMSG.
std::expected<std::vector<std::uint8_t>, ErroIo> proteger(std::span<const std::uint8_t> dados,
                                                          std::span<const std::uint8_t> entropia,
                                                          Sistema& sistema);
std::expected<std::vector<std::uint8_t>, ErroIo> desproteger(std::span<const std::uint8_t> blob,
                                                             std::span<const std::uint8_t> entropia,
                                                             Sistema& sistema);

}  // namespace cofre::plataforma
