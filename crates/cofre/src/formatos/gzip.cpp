/*
 * Compresses to and decompresses from a single gzip member in bounded memory, using callbacks for
 * the compressed side. The compressor is pushed: escrever feeds zlib, bombear passes each filled
 * buffer to the sink, and terminar must close the stream. The decompressor is pulled: ler fetches
 * input when it runs out, parses the gzip header itself byte by byte, then lets ISA-L inflate the
 * rest. Both keep their progress in members between calls, so input may be split anywhere.
 */
#include "formatos/gzip.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <cstdint>

#include <cstring>

namespace cofre {

namespace {
constexpr std::size_t TAMANHO_BUFFER = 32 * 1024;

ErroIo erro_zlib(const z_stream& z, const char* padrao) {
  return ErroIo::dados_invalidos(z.msg ? z.msg : padrao);
}

// The texts users already know from zlib for the same faults.
ErroIo erro_inflar(int codigo) {
  switch (codigo) {
    case ISAL_INVALID_WRAPPER: return ErroIo::dados_invalidos("incorrect header check");
    case ISAL_UNSUPPORTED_METHOD: return ErroIo::dados_invalidos("unknown compression method");
    case ISAL_INCORRECT_CHECKSUM: return ErroIo::dados_invalidos("incorrect data check");
    case ISAL_INVALID_BLOCK: return ErroIo::dados_invalidos("invalid block type");
    case ISAL_INVALID_SYMBOL: return ErroIo::dados_invalidos("invalid code");
    case ISAL_INVALID_LOOKBACK: return ErroIo::dados_invalidos("invalid distance too far back");
    default: return ErroIo::dados_invalidos("corrupt deflate stream");
  }
}
}  // namespace

CompressorGzip::CompressorGzip(Saida saida)
    : saida_(std::move(saida)), z_(std::make_unique<z_stream>()), buf_(TAMANHO_BUFFER) {
  // Null allocator fields make zlib use its default ones.
  std::memset(z_.get(), 0, sizeof(z_stream));
  // Window bits 15 + 16: gzip framing.
  if (deflateInit2(z_.get(), 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  // zlib would write OS 3 (Unix); the file names no operating system.
  static gz_header cabecalho = [] {
    // zlib keeps the pointer to this header and reads it when the first output is made, after the
    // constructor has returned; hence the static lifetime.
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
  if (deflateSetHeader(z_.get(), &cabecalho) != Z_OK) {
    // Freed here because the destructor calls deflateEnd only when pronto_ is true.
    deflateEnd(z_.get());
    return;
  }
  pronto_ = true;
}

CompressorGzip::~CompressorGzip() {
  if (pronto_) deflateEnd(z_.get());
}

// Runs deflate until it has nothing more to give for the current input. Each round offers the
// whole buffer again, so the sink must be done with the bytes when it returns.
std::expected<void, ErroIo> CompressorGzip::bombear(int flush) {
  for (;;) {
    z_->next_out = reinterpret_cast<Bytef*>(buf_.data());
    z_->avail_out = static_cast<uInt>(buf_.size());
    int r = deflate(z_.get(), flush);
    // Z_BUF_ERROR is let through: it only says no progress was possible, which can happen when the
    // previous round filled the buffer exactly.
    if (r == Z_STREAM_ERROR) return std::unexpected(erro_zlib(*z_, "compression failed"));
    std::size_t produzido = buf_.size() - z_->avail_out;
    if (produzido) {
      if (auto s = saida_(buf_.data(), produzido); !s) return s;
    }
    // Finishing is over only at Z_STREAM_END. Otherwise the input must be used up and room left in
    // the buffer, because a full buffer may mean that more output is waiting.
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

// Call once, after the last escrever. The destructor only releases memory, so without this call
// the member has no end.
std::expected<void, ErroIo> CompressorGzip::terminar() {
  if (!pronto_) return std::unexpected(ErroIo::outro("compressor not initialised"));
  z_->next_in = Z_NULL;
  z_->avail_in = 0;
  return bombear(Z_FINISH);
}

DescompressorGzip::DescompressorGzip(Entrada entrada)
    : entrada_(std::move(entrada)), z_(std::make_unique<inflate_state>()), buf_(TAMANHO_BUFFER) {
  // The call resets the state, including the checksum mode, so that mode has to be set after it.
  isal_inflate_init(z_.get());
  // The header is read here (ISA-L checks a header CRC split over two reads
  // wrongly); ISA-L takes the deflate stream and checks the trailer.
  z_->crc_flag = ISAL_GZIP_NO_HDR_VER;
}

DescompressorGzip::~DescompressorGzip() = default;

namespace {
constexpr std::uint8_t FHCRC = 2, FEXTRA = 4, FNAME = 8, FCOMMENT = 16;
}  // namespace

// The first optional field at or after `f` that the flags announce.
void DescompressorGzip::seguir(Fase f) {
  // Listed in file order, which is also the order of the enum, as the comparison with `f` relies
  // on it. With flags 10 (FNAME and FHCRC) the path is Fixo, Nome, Crc, Pronto. The counter
  // restarts for the two-byte fields.
  const std::pair<Fase, std::uint8_t> ordem[] = {
      {Fase::TamanhoExtra, FEXTRA}, {Fase::Nome, FNAME}, {Fase::Comentario, FCOMMENT}, {Fase::Crc, FHCRC}};
  for (const auto& [fase, bit] : ordem) {
    if (fase >= f && (flags_ & bit)) {
      fase_ = fase;
      contagem_ = 0;
      return;
    }
  }
  fase_ = Fase::Pronto;
}

// Success does not mean the header is complete: it also returns when the input runs out, and ler
// looks at fase_ to tell. Bytes are taken from the inflate state's own input, so at the end
// next_in points at the first deflate byte.
std::expected<void, ErroIo> DescompressorGzip::tomar_cabecalho() {
  auto& z = *z_;
  while (fase_ != Fase::Pronto && z.avail_in) {
    const std::uint8_t b = *z.next_in;
    ++z.next_in;
    --z.avail_in;
    // The header CRC covers every header byte before the CRC field, but not the field itself.
    if (fase_ != Fase::Crc) crc_cabecalho_ = crc32(crc_cabecalho_, &b, 1);
    switch (fase_) {
      case Fase::Fixo:
        ++contagem_;
        if (contagem_ == 1 && b != 0x1f) return std::unexpected(erro_inflar(ISAL_INVALID_WRAPPER));
        if (contagem_ == 2 && b != 0x8b) return std::unexpected(erro_inflar(ISAL_INVALID_WRAPPER));
        if (contagem_ == 3 && b != 8) return std::unexpected(erro_inflar(ISAL_UNSUPPORTED_METHOD));
        if (contagem_ == 4) {
          if (b & 0xe0) return std::unexpected(ErroIo::dados_invalidos("unknown header flags set"));
          flags_ = b;
        }
        // Bytes 5 to 10 hold the time, extra flags and system, and are passed over unchecked.
        if (contagem_ == 10) seguir(Fase::TamanhoExtra);
        break;
      case Fase::TamanhoExtra:
        // Low byte first: 0x05 then 0x01 gives 0x0105, or 261 bytes to skip.
        resto_ |= std::uint32_t{b} << (8 * contagem_);
        if (++contagem_ == 2) {
          // An empty extra field must bypass Fase::Extra, where the decrement would wrap from 0.
          if (resto_ == 0) seguir(Fase::Nome);
          else fase_ = Fase::Extra;
        }
        break;
      case Fase::Extra:
        if (--resto_ == 0) seguir(Fase::Nome);
        break;
      case Fase::Nome:
        if (b == 0) seguir(Fase::Comentario);
        break;
      case Fase::Comentario:
        if (b == 0) seguir(Fase::Crc);
        break;
      case Fase::Crc:
        crc_guardado_ |= std::uint32_t{b} << (8 * contagem_);
        if (++contagem_ == 2) {
          // The stored value is the low 16 bits of the CRC-32.
          if (crc_guardado_ != (crc_cabecalho_ & 0xffff))
            return std::unexpected(ErroIo::dados_invalidos("header crc mismatch"));
          fase_ = Fase::Pronto;
        }
        break;
      case Fase::Pronto:
        break;
    }
  }
  return {};
}

// May give fewer bytes than asked before the end. Text is handed out before the trailer is
// reached, so only reading on to 0 shows that the whole member passed its check.
std::expected<std::size_t, ErroIo> DescompressorGzip::ler(char* destino, std::size_t n) {
  if (fim_ || n == 0) return 0;
  z_->next_out = reinterpret_cast<std::uint8_t*>(destino);
  z_->avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(n, 1u << 30));
  const std::uint32_t pedido = z_->avail_out;
  for (;;) {
    // New input is fetched only once the old is used up, as it overwrites the same buffer. After
    // the source reports its end it is not called again.
    if (z_->avail_in == 0 && !fim_entrada_) {
      auto lidos = entrada_(buf_.data(), buf_.size());
      if (!lidos) return std::unexpected(lidos.error());
      if (*lidos == 0) {
        fim_entrada_ = true;
      } else {
        z_->next_in = reinterpret_cast<std::uint8_t*>(buf_.data());
        z_->avail_in = static_cast<std::uint32_t>(*lidos);
      }
    }
    if (fase_ != Fase::Pronto) {
      if (auto r = tomar_cabecalho(); !r) return std::unexpected(r.error());
      if (fase_ != Fase::Pronto) {
        if (fim_entrada_) return std::unexpected(ErroIo::dados_invalidos("unexpected end of file"));
        continue;
      }
    }
    // Called even without new input, since the inflate state can still hold output that did not
    // fit earlier.
    const int r = isal_inflate(z_.get());
    const std::size_t dados = pedido - z_->avail_out;
    if (r < 0) return std::unexpected(erro_inflar(r));
    // This state comes after the trailer check. The last bytes go out now, and fim_ makes the next
    // call give 0.
    if (z_->block_state == ISAL_BLOCK_FINISH) {
      fim_ = true;
      return dados;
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
