#include "formatos/container.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "formatos/gcm.h"
#include "cofre/descritor.h"

namespace cofre {

namespace {

using detalhe::CifraGcm;
using detalhe::TAMANHO_NONCE;
using detalhe::TAMANHO_TAG;

constexpr std::uint8_t MAGICA[4] = {'T', 'B', 'K', '1'};
constexpr std::size_t TAMANHO_PREFIXO = 7;
constexpr std::uint32_t CONTADOR_MAXIMO = std::numeric_limits<std::uint32_t>::max();

using Prefixo = std::array<std::uint8_t, TAMANHO_PREFIXO>;
using Nonce = std::array<std::uint8_t, TAMANHO_NONCE>;

Nonce montar_nonce(const Prefixo& prefixo, std::uint32_t contador, bool ultimo) {
  Nonce n{};
  std::memcpy(n.data(), prefixo.data(), prefixo.size());
  n[7] = static_cast<std::uint8_t>(contador >> 24);
  n[8] = static_cast<std::uint8_t>(contador >> 16);
  n[9] = static_cast<std::uint8_t>(contador >> 8);
  n[10] = static_cast<std::uint8_t>(contador);
  n[11] = ultimo ? 0x01 : 0x00;
  return n;
}

// Writes every byte of the pieces, repeating interrupted and partial writes.
std::expected<void, ErroIo> escrever_tudo(Sistema& s, int fd, iovec* pecas, int quantas) {
  while (quantas > 0) {
    ssize_t n = s.escrever_pecas(fd, pecas, quantas);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(ErroIo::do_sistema(errno));
    }
    auto resto = static_cast<std::size_t>(n);
    while (quantas > 0 && resto >= pecas->iov_len) {
      resto -= pecas->iov_len;
      ++pecas;
      --quantas;
    }
    if (quantas > 0) {
      pecas->iov_base = static_cast<std::uint8_t*>(pecas->iov_base) + resto;
      pecas->iov_len -= resto;
    }
  }
  return {};
}

// Reads until the buffer is full or the file ends; gives the count.
std::expected<std::size_t, ErroIo> ler_ate_encher(Sistema& s, int fd, std::uint8_t* destino,
                                                  std::size_t tamanho) {
  std::size_t feito = 0;
  while (feito < tamanho) {
    ssize_t n = s.ler(fd, destino + feito, tamanho - feito);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(ErroIo::do_sistema(errno));
    }
    if (n == 0) break;
    feito += static_cast<std::size_t>(n);
  }
  return feito;
}

ErroIo erro_cifrar() { return ErroIo::da_frase(TipoErroIo::Outro, "erro-cifrar"); }

// Block buffers are kept for reuse by the next container on the same thread:
// a fresh 1 MiB buffer per file costs a page fault per 4 KiB on first touch,
// which shows when many files are copied one after the other.
struct Reserva {
  std::vector<std::unique_ptr<std::uint8_t[]>> livres;
};
Reserva& reserva() {
  thread_local Reserva r;
  return r;
}
constexpr std::size_t RESERVA_MAXIMA = 4;

struct DevolverBuffer {
  void operator()(std::uint8_t* p) const {
    auto& r = reserva();
    if (r.livres.size() < RESERVA_MAXIMA) r.livres.emplace_back(p);
    else delete[] p;
  }
};
// Always TAMANHO_BLOCO_SELADO bytes.
using Buffer = std::unique_ptr<std::uint8_t[], DevolverBuffer>;

Buffer obter_buffer() {
  auto& r = reserva();
  if (r.livres.empty()) return Buffer(new std::uint8_t[TAMANHO_BLOCO_SELADO]);
  Buffer b(r.livres.back().release());
  r.livres.pop_back();
  return b;
}

}  // namespace

// ---------------------------------------------------------------------------
// Writer

struct EscritorCifrado::Estado {
  Sistema& sistema;
  int fd;
  CifraGcm gcm;
  Prefixo prefixo{};
  std::array<std::uint8_t, TAMANHO_CABECALHO> cabecalho{};
  bool cabecalho_pendente = true;
  std::uint32_t contador = 0;
  // Plaintext not sealed yet (0 to 1 MiB); `alto` is how far it was ever
  // filled, so that much is wiped at the end.
  Buffer texto = obter_buffer();
  std::size_t cheio = 0;
  std::size_t alto = 0;
  // A whole block taken straight from the caller is sealed at once as not
  // the last (saving a copy of every block) and held here unwritten until
  // more data shows that it is not the last; when `terminar` comes first it
  // is opened again and sealed as the last. Never together with `cheio` > 0.
  Buffer selado = obter_buffer();
  bool selado_pendente = false;
  bool ativo = true;

  Estado(Sistema& s, int f, const Chave& chave) : sistema(s), fd(f), gcm(chave) {}
  ~Estado() { OPENSSL_cleanse(texto.get(), alto); }

  bool selar(std::span<const std::uint8_t> bloco, bool ultimo) {
    if (!ultimo && contador == CONTADOR_MAXIMO) return false;
    return gcm.selar(montar_nonce(prefixo, contador, ultimo), bloco, selado.get());
  }

  // Writes the sealed block (with the header before the first one).
  std::expected<void, ErroIo> gravar(std::size_t tamanho, bool ultimo) {
    iovec pecas[2];
    int quantas = 0;
    if (cabecalho_pendente) pecas[quantas++] = {cabecalho.data(), cabecalho.size()};
    pecas[quantas++] = {selado.get(), tamanho};
    if (auto r = escrever_tudo(sistema, fd, pecas, quantas); !r) return r;
    cabecalho_pendente = false;
    if (!ultimo) ++contador;
    return {};
  }
};

EscritorCifrado::EscritorCifrado(std::unique_ptr<Estado> e) : e_(std::move(e)) {}
EscritorCifrado::EscritorCifrado(EscritorCifrado&&) noexcept = default;
EscritorCifrado& EscritorCifrado::operator=(EscritorCifrado&&) noexcept = default;
EscritorCifrado::~EscritorCifrado() = default;

std::expected<EscritorCifrado, ErroIo> EscritorCifrado::novo(int fd, const Chave& chave,
                                                             Sistema& sistema) {
  auto e = std::make_unique<Estado>(sistema, fd, chave);
  if (auto r = bytes_aleatorios(e->prefixo, sistema); !r) return std::unexpected(r.error());
  if (!e->gcm.pronta()) return std::unexpected(erro_cifrar());
  std::memcpy(e->cabecalho.data(), MAGICA, sizeof MAGICA);
  std::memcpy(e->cabecalho.data() + sizeof MAGICA, e->prefixo.data(), e->prefixo.size());
  return EscritorCifrado(std::move(e));
}

std::expected<std::size_t, ErroIo> EscritorCifrado::escrever(std::span<const std::uint8_t> dados) {
  Estado& e = *e_;
  if (!e.ativo) return std::unexpected(erro_cifrar());
  const std::size_t total = dados.size();
  while (!dados.empty()) {
    // More data follows, so a held full block is not the last.
    if (e.selado_pendente) {
      e.selado_pendente = false;
      if (auto r = e.gravar(TAMANHO_BLOCO_SELADO, false); !r) return std::unexpected(r.error());
    } else if (e.cheio == TAMANHO_BLOCO) {
      if (!e.selar({e.texto.get(), TAMANHO_BLOCO}, false)) return std::unexpected(erro_cifrar());
      e.cheio = 0;
      if (auto r = e.gravar(TAMANHO_BLOCO_SELADO, false); !r) return std::unexpected(r.error());
    }
    if (e.cheio == 0 && dados.size() >= TAMANHO_BLOCO && e.contador != CONTADOR_MAXIMO) {
      if (!e.selar(dados.first(TAMANHO_BLOCO), false)) return std::unexpected(erro_cifrar());
      e.selado_pendente = true;
      dados = dados.subspan(TAMANHO_BLOCO);
      continue;
    }
    std::size_t n = std::min(dados.size(), TAMANHO_BLOCO - e.cheio);
    std::memcpy(e.texto.get() + e.cheio, dados.data(), n);
    e.cheio += n;
    e.alto = std::max(e.alto, e.cheio);
    dados = dados.subspan(n);
  }
  return total;
}

std::expected<void, ErroIo> EscritorCifrado::terminar() {
  Estado& e = *e_;
  if (!e.ativo) return std::unexpected(erro_cifrar());
  e.ativo = false;
  if (e.selado_pendente) {
    // The held block is the last after all: take its plaintext back.
    e.selado_pendente = false;
    if (!e.gcm.abrir(montar_nonce(e.prefixo, e.contador, false), {e.selado.get(), TAMANHO_BLOCO_SELADO},
                     e.texto.get()))
      return std::unexpected(erro_cifrar());
    e.cheio = TAMANHO_BLOCO;
    e.alto = TAMANHO_BLOCO;
  }
  if (!e.selar({e.texto.get(), e.cheio}, true)) return std::unexpected(erro_cifrar());
  return e.gravar(e.cheio + TAMANHO_TAG, true);
}

// ---------------------------------------------------------------------------
// Readers

std::expected<std::size_t, ErroIo> LeitorGuardado::ler_ate_o_fim(std::vector<std::uint8_t>& saida) {
  std::size_t total = 0;
  for (;;) {
    std::size_t antes = saida.size();
    saida.resize(antes + 65536);
    auto n = ler(std::span(saida).subspan(antes));
    if (!n) {
      saida.resize(antes);
      return std::unexpected(n.error());
    }
    saida.resize(antes + *n);
    if (*n == 0) return total;
    total += *n;
  }
}

std::expected<void, ErroIo> LeitorGuardado::ler_exato(std::span<std::uint8_t> destino) {
  while (!destino.empty()) {
    auto n = ler(destino);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return std::unexpected(ErroIo::outro("unexpected end of file"));
    destino = destino.subspan(*n);
  }
  return {};
}

namespace {

// The stored file itself behind a 1 MiB read buffer.
class LeitorSimples final : public LeitorGuardado {
 public:
  LeitorSimples(Sistema& s, int fd) : sistema_(s), arquivo_(s, fd), buffer_(obter_buffer()) {}

  std::expected<std::size_t, ErroIo> ler(std::span<std::uint8_t> destino) override {
    if (inicio_ == fim_) {
      if (destino.size() >= TAMANHO_BLOCO) return ler_bruto(destino.data(), destino.size());
      auto n = ler_bruto(buffer_.get(), TAMANHO_BLOCO);
      if (!n) return n;
      inicio_ = 0;
      fim_ = *n;
    }
    std::size_t n = std::min(destino.size(), fim_ - inicio_);
    std::memcpy(destino.data(), buffer_.get() + inicio_, n);
    inicio_ += n;
    return n;
  }

 private:
  std::expected<std::size_t, ErroIo> ler_bruto(std::uint8_t* destino, std::size_t tamanho) {
    for (;;) {
      ssize_t n = sistema_.ler(arquivo_.get(), destino, tamanho);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return std::unexpected(ErroIo::do_sistema(errno));
    }
  }

  Sistema& sistema_;
  Descritor arquivo_;
  Buffer buffer_;
  std::size_t inicio_ = 0;
  std::size_t fim_ = 0;
};

// One sealed block as read from the file.
struct Bloco {
  Buffer dados = obter_buffer();
  std::size_t tamanho = 0;
};

// Fills the block with the next sealed block: 1048592 bytes when more follow,
// fewer only for the final piece, none at the end of the file.
std::expected<void, ErroIo> ler_bloco(Sistema& s, int fd, Bloco& bloco) {
  bloco.tamanho = 0;
  auto n = ler_ate_encher(s, fd, bloco.dados.get(), TAMANHO_BLOCO_SELADO);
  if (!n) return std::unexpected(n.error());
  bloco.tamanho = *n;
  return {};
}

class LeitorCifrado final : public LeitorGuardado {
 public:
  LeitorCifrado(Sistema& s, int fd, const Chave& chave, const Prefixo& prefixo)
      : sistema_(s), arquivo_(s, fd), gcm_(chave), prefixo_(prefixo), texto_(obter_buffer()) {}
  ~LeitorCifrado() override { OPENSSL_cleanse(texto_.get(), alto_); }

  Bloco& adiante() { return adiante_; }

  // The next sealed block into `bloco`. A block that came back short ended
  // the file, so the one after it is known empty without another read.
  std::expected<void, ErroIo> ler_seguinte(Bloco& bloco) {
    if (fim_visto_) {
      bloco.tamanho = 0;
      return {};
    }
    auto r = ler_bloco(sistema_, arquivo_.get(), bloco);
    if (r && bloco.tamanho < TAMANHO_BLOCO_SELADO) fim_visto_ = true;
    return r;
  }

  std::expected<std::size_t, ErroIo> ler(std::span<std::uint8_t> destino) override {
    for (;;) {
      if (posicao_ < tamanho_texto_) {
        std::size_t n = std::min(destino.size(), tamanho_texto_ - posicao_);
        std::memcpy(destino.data(), texto_.get() + posicao_, n);
        posicao_ += n;
        return n;
      }
      if (terminado_) return 0;

      // Take the look-ahead out (the reader then holds an empty one) and read
      // the block after it, which tells whether it is the last. `adiante_`
      // stays the taken block's storage until it has been opened.
      Bloco& atual = adiante_;
      auto soltar = [&] { atual.tamanho = 0; };
      if (auto r = ler_seguinte(proximo_); !r) {
        soltar();
        return std::unexpected(r.error());
      }

      if (proximo_.tamanho > 0) {
        bool ok = guardado_ && contador_ != CONTADOR_MAXIMO && decifrar_bloco(contador_, false, atual);
        soltar();
        if (!guardado_) return std::unexpected(ErroIo::da_frase(TipoErroIo::DadosInvalidos, "erro-leitura-fim"));
        if (!ok) return std::unexpected(danificado());
        ++contador_;
        std::swap(adiante_, proximo_);
      } else {
        bool estava = guardado_;
        guardado_ = false;
        bool ok = estava && decifrar_bloco(contador_, true, atual);
        soltar();
        if (!estava) return std::unexpected(ErroIo::da_frase(TipoErroIo::DadosInvalidos, "erro-leitura-fim"));
        if (!ok) return std::unexpected(danificado());
        terminado_ = true;
      }
    }
  }

 private:
  static ErroIo danificado() { return ErroIo::da_frase(TipoErroIo::DadosInvalidos, "erro-cifrado-danificado"); }

  // Opens a sealed block into the private plaintext buffer; only a block
  // whose tag checked becomes readable.
  bool decifrar_bloco(std::uint32_t contador, bool ultimo, const Bloco& bloco) {
    posicao_ = 0;
    tamanho_texto_ = 0;
    if (bloco.tamanho < TAMANHO_TAG) return false;
    Nonce nonce = montar_nonce(prefixo_, contador, ultimo);
    alto_ = std::max(alto_, bloco.tamanho - TAMANHO_TAG);
    if (!gcm_.abrir(nonce, {bloco.dados.get(), bloco.tamanho}, texto_.get())) return false;
    tamanho_texto_ = bloco.tamanho - TAMANHO_TAG;
    return true;
  }

  Sistema& sistema_;
  Descritor arquivo_;
  CifraGcm gcm_;
  Prefixo prefixo_;
  std::uint32_t contador_ = 0;
  Bloco adiante_;
  Bloco proximo_;
  bool guardado_ = true;
  Buffer texto_;
  std::size_t alto_ = 0;
  std::size_t posicao_ = 0;
  std::size_t tamanho_texto_ = 0;
  bool terminado_ = false;
  bool fim_visto_ = false;
};

}  // namespace

std::expected<std::unique_ptr<LeitorGuardado>, ErroIo> abrir_guardado(
    const std::optional<Chave>& chave, const std::filesystem::path& caminho, Sistema& s) {
  int fd;
  do {
    // Non-blocking so that a FIFO planted in the repository cannot hold the
    // open; only a regular file is read, then in blocking mode.
    fd = s.abrir(caminho.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(ErroIo::do_sistema(errno));
  Descritor guarda(s, fd);
  struct stat st;
  if (s.estado_fd(fd, &st) != 0) return std::unexpected(ErroIo::do_sistema(errno));
  if (!S_ISREG(st.st_mode))
    return std::unexpected(ErroIo::do_sistema(S_ISDIR(st.st_mode) ? EISDIR : ENXIO));
  // O_NONBLOCK was the only status flag set at the open: clearing them all
  // clears it, with no F_GETFL first (one call less per stored copy read).
  if (s.controlar(fd, F_SETFL, 0) != 0) return std::unexpected(ErroIo::do_sistema(errno));
  return ler_guardado_de(chave, guarda.soltar(), s);
}

std::expected<std::unique_ptr<LeitorGuardado>, ErroIo> ler_guardado_de(
    const std::optional<Chave>& chave, int fd, Sistema& s) {
  Descritor guarda(s, fd);
  if (!chave) {
    (void)guarda.soltar();  // now owned by the reader
    return std::make_unique<LeitorSimples>(s, fd);
  }

  std::array<std::uint8_t, TAMANHO_CABECALHO> cabecalho{};
  auto n = ler_ate_encher(s, fd, cabecalho.data(), cabecalho.size());
  if (!n || *n < cabecalho.size())
    return std::unexpected(ErroIo::da_frase(TipoErroIo::DadosInvalidos, "erro-cifrado-incompleto"));
  if (std::memcmp(cabecalho.data(), MAGICA, sizeof MAGICA) != 0)
    return std::unexpected(ErroIo::da_frase(TipoErroIo::DadosInvalidos, "erro-nao-e-tbk"));
  Prefixo prefixo{};
  std::memcpy(prefixo.data(), cabecalho.data() + sizeof MAGICA, prefixo.size());

  (void)guarda.soltar();  // now owned by the reader
  auto leitor = std::make_unique<LeitorCifrado>(s, fd, *chave, prefixo);
  if (auto r = leitor->ler_seguinte(leitor->adiante()); !r) return std::unexpected(r.error());
  return leitor;
}

void Sha256Corrente::Liberar::operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }

Sha256Corrente::Sha256Corrente() : ctx_(EVP_MD_CTX_new()) { iniciar(); }

bool Sha256Corrente::iniciar() {
  pronto_ = ctx_ && EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) == 1;
  return pronto_;
}

void Sha256Corrente::juntar(const void* dados, std::size_t n) {
  if (pronto_) EVP_DigestUpdate(ctx_.get(), dados, n);
}

std::string Sha256Corrente::hex() {
  if (!pronto_) return {};
  pronto_ = false;
  std::array<std::uint8_t, 32> digest{};
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx_.get(), digest.data(), &len) != 1) return {};
  return sha256_hex(digest);
}

std::expected<std::pair<std::string, std::uint64_t>, ErroIo> resumir_guardado(
    LeitorGuardado& leitor, std::span<std::uint8_t> buffer, Sha256Corrente& sha) {
  if (!sha.iniciar()) return std::unexpected(ErroIo::outro("SHA-256 unavailable"));
  std::uint64_t tamanho = 0;
  for (;;) {
    auto n = leitor.ler(buffer);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) break;
    sha.juntar(buffer.data(), *n);
    tamanho += *n;
  }
  return std::pair{sha.hex(), tamanho};
}

Ferramentas::Ferramentas() : buffer(TAMANHO_BUFFER_COPIA) {}

std::expected<std::pair<std::string, std::uint64_t>, ErroIo> sha256_guardado(
    const std::optional<Chave>& chave, const std::filesystem::path& caminho, Sistema& s,
    Ferramentas* ferramentas) {
  auto leitor = abrir_guardado(chave, caminho, s);
  if (!leitor) return std::unexpected(leitor.error());
  std::optional<Ferramentas> proprias;
  Ferramentas& f = ferramentas ? *ferramentas : proprias.emplace();
  return resumir_guardado(**leitor, f.buffer, f.sha);
}

std::string sha256_hex(std::span<const std::uint8_t, 32> digest) { return para_hex(digest); }

}  // namespace cofre
