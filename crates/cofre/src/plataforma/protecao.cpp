#include "plataforma/protecao.h"

#include <fcntl.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <string_view>

#include "cofre/cripto.h"
#include "formatos/gcm.h"

namespace cofre::plataforma {

namespace {

constexpr std::string_view NOME_SEGREDO = "segredo-protecao";
constexpr std::size_t TAMANHO_SEGREDO = 32;
// Changing this makes every protected blob unreadable.
constexpr std::string_view SAL_HKDF = "tavori-backup protecao v1";

std::mutex mutex_ambiente;
std::optional<AmbienteProtecao> ambiente_substituto;

std::unexpected<ErroIo> erro_sistema(int codigo) { return std::unexpected(ErroIo::do_sistema(codigo)); }

std::expected<std::string, ErroIo> ler_id_maquina() {
  int ultimo = ENOENT;
  for (const char* caminho : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream f(caminho);
    if (!f) {
      ultimo = errno != 0 ? errno : ENOENT;
      continue;
    }
    std::string id;
    std::getline(f, id);
    while (!id.empty() && (id.back() == ' ' || id.back() == '\n' || id.back() == '\r' || id.back() == '\t'))
      id.pop_back();
    if (!id.empty()) return id;
  }
  return erro_sistema(ultimo);
}

std::expected<AmbienteProtecao, ErroIo> ambiente_atual() {
  {
    std::lock_guard trava(mutex_ambiente);
    if (ambiente_substituto) return *ambiente_substituto;
  }
  return ambiente_do_sistema();
}

// mkdir -p, each created folder 0700; the last one is made 0700 even when it
// existed already (it holds the secret).
std::expected<void, ErroIo> criar_pasta_privada(const std::filesystem::path& pasta) {
  std::filesystem::path atual;
  for (const auto& parte : pasta) {
    atual /= parte;
    if (::mkdir(atual.c_str(), 0700) != 0 && errno != EEXIST) return erro_sistema(errno);
  }
  struct stat st {};
  if (::stat(pasta.c_str(), &st) != 0) return erro_sistema(errno);
  if (!S_ISDIR(st.st_mode)) return erro_sistema(ENOTDIR);
  if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid() && ::chmod(pasta.c_str(), 0700) != 0)
    return erro_sistema(errno);
  return {};
}

using Segredo = std::array<std::uint8_t, TAMANHO_SEGREDO>;

// The secret as it is on disk; refused unless it is a regular file of ours
// that no one else can read.
std::expected<Segredo, ErroIo> ler_segredo(const std::filesystem::path& arquivo) {
  int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return erro_sistema(errno);
  Segredo s{};
  struct stat st {};
  int erro = 0;
  if (::fstat(fd, &st) != 0) {
    erro = errno;
  } else if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    erro = EACCES;
  } else if (st.st_size != static_cast<off_t>(TAMANHO_SEGREDO)) {
    erro = EBADMSG;
  } else {
    std::size_t feito = 0;
    while (feito < s.size()) {
      ssize_t n = ::read(fd, s.data() + feito, s.size() - feito);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        erro = n < 0 ? errno : EBADMSG;
        break;
      }
      feito += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  if (erro != 0) {
    OPENSSL_cleanse(s.data(), s.size());
    return erro_sistema(erro);
  }
  return s;
}

// The secret, made on first use: written to a private temporary file and
// linked into place, so two processes that race both end with the winner's.
std::expected<Segredo, ErroIo> obter_segredo(const std::filesystem::path& pasta, bool criar) {
  const auto arquivo = pasta / NOME_SEGREDO;
  auto s = ler_segredo(arquivo);
  if (s || !criar) return s;
  if (s.error().codigo_os == EBADMSG) {
    // A damaged secret (wrong size) opens nothing any more; replace it so
    // that keys can be remembered again.
    if (::unlink(arquivo.c_str()) != 0 && errno != ENOENT) return erro_sistema(errno);
  } else if (s.error().codigo_os != ENOENT) {
    return s;
  }

  if (auto r = criar_pasta_privada(pasta); !r) return std::unexpected(r.error());
  Segredo novo{};
  if (auto r = bytes_aleatorios(novo); !r) return std::unexpected(r.error());
  const auto temporario = pasta / (std::string(NOME_SEGREDO) + "." + std::to_string(::getpid()) + ".tmp");
  int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return erro_sistema(errno);
  int erro = 0;
  std::size_t feito = 0;
  while (erro == 0 && feito < novo.size()) {
    ssize_t n = ::write(fd, novo.data() + feito, novo.size() - feito);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) erro = errno;
    else feito += static_cast<std::size_t>(n);
  }
  if (erro == 0 && ::fsync(fd) != 0) erro = errno;
  if (::close(fd) != 0 && erro == 0) erro = errno;
  OPENSSL_cleanse(novo.data(), novo.size());
  if (erro == 0 && ::link(temporario.c_str(), arquivo.c_str()) != 0 && errno != EEXIST) erro = errno;
  ::unlink(temporario.c_str());
  if (erro != 0) return erro_sistema(erro);
  if (int dfd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return ler_segredo(arquivo);
}

// Key-encryption key: HKDF-SHA256 of the secret, bound to machine and user.
std::expected<Chave, ErroIo> chave_de_protecao(const AmbienteProtecao& amb, bool criar) {
  auto segredo = obter_segredo(amb.pasta_segredo, criar);
  if (!segredo) return std::unexpected(segredo.error());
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
  OPENSSL_cleanse(segredo->data(), segredo->size());
  if (!ok) return erro_sistema(EIO);
  return kek;
}

}  // namespace

std::expected<std::filesystem::path, ErroIo> pasta_pessoal() {
  long sugerido = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(sugerido > 0 ? static_cast<std::size_t>(sugerido) : 4096);
  for (;;) {
    passwd pw{};
    passwd* resultado = nullptr;
    int r = ::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &resultado);
    if (r == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (r != 0) return erro_sistema(r);
    if (resultado == nullptr || pw.pw_dir == nullptr || pw.pw_dir[0] == '\0') return erro_sistema(ENOENT);
    return std::filesystem::path(pw.pw_dir);
  }
}

std::expected<AmbienteProtecao, ErroIo> ambiente_do_sistema() {
  auto casa = pasta_pessoal();
  if (!casa) return std::unexpected(casa.error());
  auto id = ler_id_maquina();
  if (!id) return std::unexpected(id.error());
  return AmbienteProtecao{*casa / ".local" / "share" / "tavori-backup", *id, ::geteuid()};
}

void substituir_ambiente(std::optional<AmbienteProtecao> ambiente) {
  std::lock_guard trava(mutex_ambiente);
  ambiente_substituto = std::move(ambiente);
}

std::expected<std::vector<std::uint8_t>, ErroIo> proteger(std::span<const std::uint8_t> dados,
                                                          std::span<const std::uint8_t> entropia) {
  auto amb = ambiente_atual();
  if (!amb) return std::unexpected(amb.error());
  auto kek = chave_de_protecao(*amb, true);
  if (!kek) return std::unexpected(kek.error());
  std::vector<std::uint8_t> blob(detalhe::TAMANHO_NONCE + dados.size() + detalhe::TAMANHO_TAG);
  auto nonce = std::span(blob).first<detalhe::TAMANHO_NONCE>();
  if (auto r = bytes_aleatorios(nonce); !r) return std::unexpected(r.error());
  detalhe::CifraGcm gcm(*kek);
  OPENSSL_cleanse(kek->data(), kek->size());
  if (!gcm.selar(nonce, dados, blob.data() + detalhe::TAMANHO_NONCE, entropia)) return erro_sistema(EIO);
  return blob;
}

std::expected<std::vector<std::uint8_t>, ErroIo> desproteger(std::span<const std::uint8_t> blob,
                                                             std::span<const std::uint8_t> entropia) {
  if (blob.size() < detalhe::TAMANHO_NONCE + detalhe::TAMANHO_TAG) return erro_sistema(EBADMSG);
  auto amb = ambiente_atual();
  if (!amb) return std::unexpected(amb.error());
  auto kek = chave_de_protecao(*amb, false);
  if (!kek) return std::unexpected(kek.error());
  detalhe::CifraGcm gcm(*kek);
  OPENSSL_cleanse(kek->data(), kek->size());
  std::vector<std::uint8_t> dados(blob.size() - detalhe::TAMANHO_NONCE - detalhe::TAMANHO_TAG);
  if (!gcm.abrir(blob.first<detalhe::TAMANHO_NONCE>(), blob.subspan(detalhe::TAMANHO_NONCE), dados.data(),
                 entropia)) {
    OPENSSL_cleanse(dados.data(), dados.size());
    return erro_sistema(EBADMSG);
  }
  return dados;
}

}  // namespace cofre::plataforma
