// The ".tbk" container of encrypted stored copies, its writer, and the
// readers of stored copies (plain or encrypted).
//
// Format: "TBK1", a 7-byte random nonce prefix, then blocks of 1 MiB of
// plaintext each sealed with AES-256-GCM (ciphertext + 16-byte tag); nonce =
// prefix, block number (u32 big-endian), flag (0x01 for the last block, else
// 0x00). There is always exactly one last block, empty only for empty content.
//
// A writer or reader belongs to the thread that uses it; different containers
// may be used on different threads at once.
#pragma once

#include <openssl/types.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cofre/cripto.h"
#include "cofre/erro_io.h"
#include "cofre/sistema.h"

namespace cofre {

inline constexpr std::size_t TAMANHO_BLOCO = 1048576;              // plaintext per block
inline constexpr std::size_t TAMANHO_BLOCO_SELADO = TAMANHO_BLOCO + 16;
inline constexpr std::size_t TAMANHO_CABECALHO = 11;               // "TBK1" + prefix

// Writes one container into a file descriptor opened for writing. The
// descriptor stays the caller's: the writer never closes it; after
// `terminar` the caller forces it to disk (fsync) and closes it.
class EscritorCifrado {
 public:
  // Draws the nonce prefix and holds the header until the first write to the
  // file. Fails with "gerador aleatório do sistema indisponível".
  static std::expected<EscritorCifrado, ErroIo> novo(int fd, const Chave& chave,
                                                     Sistema& sistema);

  EscritorCifrado(EscritorCifrado&&) noexcept;
  EscritorCifrado& operator=(EscritorCifrado&&) noexcept;
  ~EscritorCifrado();

  // Takes all the bytes (sealing and writing full blocks on the way) and
  // gives their count. "erro-cifrar" when encryption fails or the block
  // counter would run out; write errors as the system gives them.
  std::expected<std::size_t, ErroIo> escrever(std::span<const std::uint8_t> dados);

  // Seals and writes the last block. Call at most once; nothing may be
  // written afterwards. Abandon the writer after any error.
  std::expected<void, ErroIo> terminar();

 private:
  struct Estado;
  explicit EscritorCifrado(std::unique_ptr<Estado> e);
  std::unique_ptr<Estado> e_;
};

// A stored copy opened for reading. Destroying it closes the file.
class LeitorGuardado {
 public:
  virtual ~LeitorGuardado() = default;

  // Fills part of `destino` and gives the count; 0 at the end of the content.
  // The encrypted reader never hands out bytes of a block before its tag is
  // checked, and never bytes of two blocks in one call.
  virtual std::expected<std::size_t, ErroIo> ler(std::span<std::uint8_t> destino) = 0;

  // Appends everything up to the end; gives the number of bytes appended.
  std::expected<std::size_t, ErroIo> ler_ate_o_fim(std::vector<std::uint8_t>& saida);
  // Fills the whole buffer, or fails ("unexpected end of file" when the
  // content ends first).
  std::expected<void, ErroIo> ler_exato(std::span<std::uint8_t> destino);
};

// Opens a stored copy: the plain file when `chave` is empty, else the
// container reader (header checked: "erro-cifrado-incompleto",
// "erro-nao-e-tbk"; the first block is read ahead but not opened, so a wrong
// key shows at the first read as "erro-cifrado-danificado"). Anything but a
// regular file (links followed) fails at once, never blocks: EISDIR for a
// folder, ENXIO for a FIFO, socket or device.
std::expected<std::unique_ptr<LeitorGuardado>, ErroIo> abrir_guardado(
    const std::optional<Chave>& chave, const std::filesystem::path& caminho,
    Sistema& sistema);

// The same reader over `fd`, a regular file open for reading and placed at
// its start; the reader takes it over (closed on failure too).
std::expected<std::unique_ptr<LeitorGuardado>, ErroIo> ler_guardado_de(
    const std::optional<Chave>& chave, int fd, Sistema& sistema);

// A running SHA-256 over content handed in piece by piece. One object serves
// content after content (`iniciar` before each), so a thread that hashes
// many files keeps one context.
class Sha256Corrente {
 public:
  Sha256Corrente();  // already started
  // Starts over. False when OpenSSL cannot set the hash up; until a later
  // start succeeds, pieces are dropped and `hex` gives "".
  bool iniciar();
  void juntar(const void* dados, std::size_t n);
  void juntar(std::span<const std::uint8_t> dados) { juntar(dados.data(), dados.size()); }
  // 64 lowercase hex digits of everything since the start; `iniciar` again
  // before the next content.
  std::string hex();

 private:
  struct Liberar {
    void operator()(EVP_MD_CTX* ctx) const;
  };
  std::unique_ptr<EVP_MD_CTX, Liberar> ctx_;
  bool pronto_ = false;
};

// Starts `sha` and reads `leitor` to its end through `buffer`: the content's
// SHA-256 (as `sha256_hex`) and size. "SHA-256 unavailable" when the hash
// cannot be set up.
std::expected<std::pair<std::string, std::uint64_t>, ErroIo> resumir_guardado(
    LeitorGuardado& leitor, std::span<std::uint8_t> buffer, Sha256Corrente& sha);

inline constexpr std::size_t TAMANHO_BUFFER_COPIA = 1048576;

// A copy's buffer and hash context; one per thread that copies, restores or
// hashes stored copies one after another.
struct Ferramentas {
  Ferramentas();
  std::vector<std::uint8_t> buffer;
  Sha256Corrente sha;
};

// SHA-256 (as `sha256_hex`) and size of a stored copy's content, read
// through `abrir_guardado` (decrypting in an encrypted repository) in 1 MiB
// pieces: into the buffer of `ferramentas` when given, so a caller that
// hashes many copies reuses one, else into its own.
std::expected<std::pair<std::string, std::uint64_t>, ErroIo> sha256_guardado(
    const std::optional<Chave>& chave, const std::filesystem::path& caminho,
    Sistema& sistema, Ferramentas* ferramentas = nullptr);

// An opened repository: anything with a `chave` member of type
// std::optional<Chave> and the Contexto it was opened with, i.e. Repo.
template <class R>
concept RepoAberto = requires(const R& r) {
  { r.chave } -> std::convertible_to<const std::optional<Chave>&>;
  { r.ctx.sis() } -> std::convertible_to<Sistema&>;
};

template <RepoAberto R>
auto abrir_guardado(const R& repo, const std::filesystem::path& caminho) {
  return abrir_guardado(repo.chave, caminho, repo.ctx.sis());
}
template <RepoAberto R>
auto sha256_guardado(const R& repo, const std::filesystem::path& caminho,
                     Ferramentas* ferramentas = nullptr) {
  return sha256_guardado(repo.chave, caminho, repo.ctx.sis(), ferramentas);
}

// 64 lowercase hex digits.
std::string sha256_hex(std::span<const std::uint8_t, 32> digest);

}  // namespace cofre
