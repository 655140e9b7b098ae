/*
 * Encrypts and decrypts small blobs under a key that is worked out afresh on each call and not
 * kept. Both directions take the same path: find the environment, read the secret file, derive the
 * key from it, wipe the secret, run the cipher. Only sealing may create the secret; opening leaves
 * the disk as it is. Failures travel as errno codes, and the code that creates the secret depends
 * on them: ENOENT and EBADMSG lead to a new secret, while other codes stop the call with the file
 * untouched.
 */
#include "plataforma/protecao.h"

#include <fcntl.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "cofre/cripto.h"
#include "cofre/arquivo.h"
#include "cofre/descritor.h"
#include "formatos/gcm.h"
#include "plataforma/pasta.h"

namespace cofre::plataforma {

namespace {

constexpr std::string_view NOME_SEGREDO = "segredo-protecao";
constexpr std::size_t TAMANHO_SEGREDO = 32;
// Changing this makes every protected blob unreadable.
constexpr std::string_view SAL_HKDF = "tavori-backup protecao v1";

std::unexpected<ErroIo> erro_sistema(int codigo) { return std::unexpected(ErroIo::do_sistema(codigo)); }

// mkdir -p, each created folder 0700; the last one is made 0700 even when it
// existed already (it holds the secret).
std::expected<void, ErroIo> criar_pasta_privada(Sistema& s, const std::filesystem::path& pasta) {
  std::filesystem::path atual;
  // Walks down from the root: "/home/u/x" tries "/", "/home", "/home/u" and "/home/u/x", and those
  // that exist answer EEXIST. EEXIST also comes back for a plain file of that name; the
  // O_DIRECTORY open below is what rejects it.
  for (const auto& parte : pasta) {
    atual /= parte;
    if (s.criar_pasta(atual.c_str(), 0700) != 0 && errno != EEXIST) return erro_sistema(errno);
  }
  // The check and the change of mode go through one descriptor, so both concern the same folder
  // even if the path is renamed meanwhile.
  Descritor fd(s, s.abrir(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.ok()) return erro_sistema(errno == ENOTDIR ? ENOTDIR : errno);
  struct stat st {};
  if (s.estado_fd(fd.get(), &st) != 0) return erro_sistema(errno);
  // Ownership is the process's own; the environment's user id only binds
  // the protection.
  if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid() && s.mudar_modo(fd.get(), 0700) != 0)
    return erro_sistema(errno);
  return {};
}

using Segredo = std::array<std::uint8_t, TAMANHO_SEGREDO>;

// The secret as it is on disk; refused unless it is a regular file of ours
// that no one else can read.
std::expected<Segredo, ErroIo> ler_segredo(Sistema& sis, const std::filesystem::path& arquivo) {
  // O_NOFOLLOW makes a symbolic link fail, and O_NONBLOCK keeps a FIFO of this name from hanging
  // the open until a writer comes; the type check below then refuses it.
  Descritor fd(sis, sis.abrir(arquivo.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.ok()) return erro_sistema(errno);
  Segredo s{};
  struct stat st {};
  int erro = 0;
  if (sis.estado_fd(fd.get(), &st) != 0) {
    erro = errno;
  } else if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    // Kept apart from EBADMSG on purpose: obter_segredo deletes the file on EBADMSG, but must
    // leave a file with the wrong owner or mode alone.
    erro = EACCES;
  } else if (st.st_size != static_cast<off_t>(TAMANHO_SEGREDO)) {
    erro = EBADMSG;
  } else {
    std::size_t feito = 0;
    while (feito < s.size()) {
      ssize_t n = sis.ler(fd.get(), s.data() + feito, s.size() - feito);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // End of file before 32 bytes means the file shrank after its size was checked, so it
        // counts as damaged too.
        erro = n < 0 ? errno : EBADMSG;
        break;
      }
      feito += static_cast<std::size_t>(n);
    }
  }
  fd.fechar();
  if (erro != 0) {
    OPENSSL_cleanse(s.data(), s.size());
    return erro_sistema(erro);
  }
  return s;
}

// The secret, made on first use: written to a private temporary file and
// linked into place, so two processes that race both end with the winner's.
std::expected<Segredo, ErroIo> obter_segredo(Sistema& sis, const std::filesystem::path& pasta,
                                             bool criar) {
  const auto arquivo = pasta / NOME_SEGREDO;
  auto s = ler_segredo(sis, arquivo);
  if (s || !criar) return s;
  if (s.error().codigo_os == EBADMSG) {
    // A damaged secret (wrong size) opens nothing any more; replace it so
    // that keys can be remembered again.
    if (sis.apagar(arquivo.c_str()) != 0 && errno != ENOENT) return erro_sistema(errno);
  } else if (s.error().codigo_os != ENOENT) {
    // For example EACCES or EIO: the secret may still be good, and replacing it would make the
    // existing blobs unreadable.
    return s;
  }

  if (auto r = criar_pasta_privada(sis, pasta); !r) return std::unexpected(r.error());
  Segredo novo{};
  if (auto r = bytes_aleatorios(novo, sis); !r) return std::unexpected(r.error());
  // The process id keeps two racing processes from writing to the same temporary file.
  const auto temporario = pasta / (std::string(NOME_SEGREDO) + "." + std::to_string(::getpid()) + ".tmp");
  Descritor fd(sis, sis.abrir(temporario.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.ok()) return erro_sistema(errno);
  int erro = 0;
  if (auto w = escrever_tudo(sis, fd.get(), novo.data(), novo.size()); !w) erro = w.error().codigo_os;
  // Synced before it gets its final name, so that after a crash the name does not lead to a secret
  // whose bytes never reached the disk.
  if (erro == 0 && sis.sincronizar(fd.get()) != 0) erro = errno;
  if (fd.fechar() != 0 && erro == 0) erro = errno;
  OPENSSL_cleanse(novo.data(), novo.size());
  // A hard link fails with EEXIST where a rename would replace the file. The loser of a race must
  // not overwrite the winner's secret, since blobs may already be sealed under it.
  if (erro == 0 && sis.ligar(temporario.c_str(), arquivo.c_str()) != 0 && errno != EEXIST) erro = errno;
  // Runs after success and failure alike; once linked, the file lives on under its final name.
  sis.apagar(temporario.c_str());
  if (erro != 0) return erro_sistema(erro);
  (void)sincronizar_pasta(pasta, sis);
  // Read back rather than returned from memory, because the file in place may be another process's
  // secret.
  return ler_segredo(sis, arquivo);
}

// Key-encryption key: HKDF-SHA256 of the secret, bound to machine and user.
std::expected<Chave, ErroIo> chave_de_protecao(Sistema& sis, const AmbienteProtecao& amb,
                                               bool criar) {
  auto segredo = obter_segredo(sis, amb.pasta_segredo, criar);
  if (!segredo) return std::unexpected(segredo.error());
  // Machine "abc" and user 1000 give "maquina=abc;usuario=1000". Any change to this text gives
  // another key, and blobs sealed before no longer open.
  std::string info = "maquina=" + amb.id_maquina + ";usuario=" + std::to_string(amb.usuario);
  Chave kek{};
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  EVP_KDF_CTX* ctx = kdf ? EVP_KDF_CTX_new(kdf) : nullptr;
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>("SHA256"), 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, segredo->data(), segredo->size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(SAL_HKDF.data()),
                                        SAL_HKDF.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info.data(), info.size()),
      OSSL_PARAM_construct_end(),
  };
  bool ok = ctx != nullptr && EVP_KDF_derive(ctx, kek.data(), kek.size(), params) == 1;
  EVP_KDF_CTX_free(ctx);
  EVP_KDF_free(kdf);
  // Wiped before `ok` is looked at, so the failure path leaves no copy behind either.
  OPENSSL_cleanse(segredo->data(), segredo->size());
  if (!ok) return erro_sistema(EIO);
  return kek;
}

}  // namespace

std::expected<AmbienteProtecao, ErroIo> ambiente_do_sistema(Sistema& sistema) {
  auto dados = sistema.pasta_dados();
  if (!dados) return erro_sistema(errno != 0 ? errno : ENOENT);
  auto id = sistema.id_maquina();
  if (!id) return erro_sistema(errno != 0 ? errno : ENOENT);
  return AmbienteProtecao{*dados, *id, sistema.usuario()};
}

std::expected<std::vector<std::uint8_t>, ErroIo> proteger(std::span<const std::uint8_t> dados,
                                                          std::span<const std::uint8_t> entropia,
                                                          Sistema& sistema) {
  auto amb = ambiente_do_sistema(sistema);
  if (!amb) return std::unexpected(amb.error());
  auto kek = chave_de_protecao(sistema, *amb, true);
  if (!kek) return std::unexpected(kek.error());
  // Five bytes of data make a blob of 12 + 5 + 16 = 33 bytes.
  std::vector<std::uint8_t> blob(detalhe::TAMANHO_NONCE + dados.size() + detalhe::TAMANHO_TAG);
  auto nonce = std::span(blob).first<detalhe::TAMANHO_NONCE>();
  // A fresh nonce for each blob: the key is the same on every call, and GCM loses its protection
  // when a nonce repeats under one key.
  if (auto r = bytes_aleatorios(nonce, sistema); !r) return std::unexpected(r.error());
  detalhe::CifraGcm gcm(*kek);
  OPENSSL_cleanse(kek->data(), kek->size());
  if (!gcm.selar(nonce, dados, blob.data() + detalhe::TAMANHO_NONCE, entropia)) return erro_sistema(EIO);
  return blob;
}

std::expected<std::vector<std::uint8_t>, ErroIo> desproteger(std::span<const std::uint8_t> blob,
                                                             std::span<const std::uint8_t> entropia,
                                                             Sistema& sistema) {
  // Checked first because the size subtraction further down would wrap around on a shorter blob.
  // Exactly 28 bytes is valid and holds empty data.
  if (blob.size() < detalhe::TAMANHO_NONCE + detalhe::TAMANHO_TAG) return erro_sistema(EBADMSG);
  auto amb = ambiente_do_sistema(sistema);
  if (!amb) return std::unexpected(amb.error());
  auto kek = chave_de_protecao(sistema, *amb, false);
  if (!kek) return std::unexpected(kek.error());
  detalhe::CifraGcm gcm(*kek);
  OPENSSL_cleanse(kek->data(), kek->size());
  std::vector<std::uint8_t> dados(blob.size() - detalhe::TAMANHO_NONCE - detalhe::TAMANHO_TAG);
  if (!gcm.abrir(blob.first<detalhe::TAMANHO_NONCE>(), blob.subspan(detalhe::TAMANHO_NONCE), dados.data(),
                 entropia)) {
    // The cipher may have written plaintext before the tag was found not to match.
    OPENSSL_cleanse(dados.data(), dados.size());
    return erro_sistema(EBADMSG);
  }
  return dados;
}

}  // namespace cofre::plataforma
