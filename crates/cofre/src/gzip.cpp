/*
 * Turns a byte stream into one gzip member and back through zlib, with a callback on the
 * compressed side in both directions. The compressor pushes: escrever feeds its input to bombear,
 * which hands each buffer of output to the callback, and terminar has to come last because it
 * writes out what zlib still holds and the trailer. The decompressor pulls: ler asks its callback
 * for more bytes when zlib has used up the last ones. In both classes pronto_ records that zlib's
 * set-up succeeded; without it the calls return an error and the destructor releases nothing.
 */
#include "gzip.h"

#include <zlib.h>

#include <cstring>

namespace cofre {

namespace {
constexpr std::size_t TAMANHO_BUFFER = 32 * 1024;

ErroIo erro_zlib(const z_stream& z, const char* padrao) {
  return ErroIo::dados_invalidos(z.msg ? z.msg : padrao);
}
}  // namespace

CompressorGzip::CompressorGzip(Saida saida)
    : saida_(std::move(saida)), z_(std::make_unique<z_stream>()), buf_(TAMANHO_BUFFER) {
  std::memset(z_.get(), 0, sizeof(z_stream));
  // Window bits 15 + 16: gzip framing.
  if (deflateInit2(z_.get(), 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  // zlib would write OS 3 (Unix); the file names no operating system.
  static gz_header cabecalho = [] {
    gz_header h;
    std::memset(&h, 0, sizeof h);
    h.text = 0;
    h.time = 0;
    h.os = 255;
    h.extra = Z_NULL;
    h.name = Z_NULL;
    h.comment = Z_NULL;
    h.hcrc = 0;
    return h;
  }();
  // zlib keeps this pointer and reads the header when it writes the first output, so cabecalho is
  // static and outlives the constructor.
  if (deflateSetHeader(z_.get(), &cabecalho) != Z_OK) {
    deflateEnd(z_.get());
    return;
  }
  pronto_ = true;
}

CompressorGzip::~CompressorGzip() {
  if (pronto_) deflateEnd(z_.get());
}

// Runs deflate until the input is used up, or until the stream has ended when flush is Z_FINISH.
// An error from saida_ stops it at once.
std::expected<void, ErroIo> CompressorGzip::bombear(int flush) {
  for (;;) {
    z_->next_out = reinterpret_cast<Bytef*>(buf_.data());
    z_->avail_out = static_cast<uInt>(buf_.size());
    int r = deflate(z_.get(), flush);
    if (r == Z_STREAM_ERROR) return std::unexpected(erro_zlib(*z_, "compression failed"));
    std::size_t produzido = buf_.size() - z_->avail_out;
    if (produzido) {
      if (auto s = saida_(buf_.data(), produzido); !s) return s;
    }
    // A completely filled buffer may mean zlib holds more output, so the loop goes round again
    // when avail_out is 0. If that round yields nothing, deflate reports Z_BUF_ERROR, which is
    // harmless and falls through to the return.
    if (flush == Z_FINISH) {
      if (r == Z_STREAM_END) return {};
    } else if (z_->avail_in == 0 && z_->avail_out != 0) {
      return {};
    }
  }
}

std::expected<void, ErroIo> CompressorGzip::escrever(std::string_view dados) {
  if (!pronto_) return std::unexpected(ErroIo::outro("compressor not initialised"));
  while (!dados.empty()) {
    // avail_in is 32-bit; feed huge inputs in pieces.
    std::size_t n = std::min<std::size_t>(dados.size(), 1u << 30);
    z_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
    z_->avail_in = static_cast<uInt>(n);
    if (auto r = bombear(Z_NO_FLUSH); !r) return r;
    dados.remove_prefix(n);
  }
  return {};
}

std::expected<void, ErroIo> CompressorGzip::terminar() {
  if (!pronto_) return std::unexpected(ErroIo::outro("compressor not initialised"));
  z_->next_in = Z_NULL;
  z_->avail_in = 0;
  return bombear(Z_FINISH);
}

DescompressorGzip::DescompressorGzip(Entrada entrada)
    : entrada_(std::move(entrada)), z_(std::make_unique<z_stream>()), buf_(TAMANHO_BUFFER) {
  std::memset(z_.get(), 0, sizeof(z_stream));
  z_->next_in = Z_NULL;
  z_->avail_in = 0;
  // Window bits 15 + 16: gzip only, header and trailer checked.
  pronto_ = inflateInit2(z_.get(), 31) == Z_OK;
}

DescompressorGzip::~DescompressorGzip() {
  if (pronto_) inflateEnd(z_.get());
}

// May return fewer bytes than asked for; a caller has to go on until it gets 0 to know that the
// trailer was checked.
std::expected<std::size_t, ErroIo> DescompressorGzip::ler(char* destino, std::size_t n) {
  if (!pronto_) return std::unexpected(ErroIo::outro("decompressor not initialised"));
  if (fim_ || n == 0) return 0;
  z_->next_out = reinterpret_cast<Bytef*>(destino);
  z_->avail_out = static_cast<uInt>(std::min<std::size_t>(n, 1u << 30));
  const uInt pedido = z_->avail_out;
  for (;;) {
    if (z_->avail_in == 0 && !fim_entrada_) {
      auto lidos = entrada_(buf_.data(), buf_.size());
      if (!lidos) return std::unexpected(lidos.error());
      if (*lidos == 0) {
        fim_entrada_ = true;
      } else {
        z_->next_in = reinterpret_cast<Bytef*>(buf_.data());
        z_->avail_in = static_cast<uInt>(*lidos);
      }
    }
    // Called even with no input left, since zlib may still hold output from earlier bytes.
    int r = inflate(z_.get(), Z_NO_FLUSH);
    std::size_t dados = pedido - z_->avail_out;
    if (r == Z_STREAM_END) {
      fim_ = true;
      return dados;
    }
    if (r == Z_NEED_DICT) return std::unexpected(ErroIo::dados_invalidos("invalid gzip stream"));
    if (r == Z_DATA_ERROR || r == Z_STREAM_ERROR || r == Z_MEM_ERROR) {
      return std::unexpected(erro_zlib(*z_, "corrupt deflate stream"));
    }
    if (dados > 0) return dados;
    // No progress: more input is needed; at the end of the file the member
    // was cut short.
    if (z_->avail_in == 0 && fim_entrada_) {
      return std::unexpected(ErroIo::dados_invalidos("unexpected end of file"));
    }
  }
}

}  // namespace cofre
