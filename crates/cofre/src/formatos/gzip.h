// One gzip member (RFC 1952), streamed both ways. Written through zlib with a
// fixed header (no flags, MTIME 0, XFL 0, OS 255) and deflate at level 6;
// read through ISA-L's inflate, which takes any valid member about 2.5 times
// faster than zlib does: browsing a large index is mostly inflating it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "cofre/erro_io.h"

struct z_stream_s;
struct inflate_state;

namespace cofre {

class CompressorGzip {
 public:
  // Receives the compressed bytes, 32 KiB at a time at most.
  using Saida = std::function<std::expected<void, ErroIo>(const char*, std::size_t)>;

  explicit CompressorGzip(Saida saida);
  ~CompressorGzip();
  CompressorGzip(const CompressorGzip&) = delete;
  CompressorGzip& operator=(const CompressorGzip&) = delete;

  std::expected<void, ErroIo> escrever(std::string_view dados);
  // The rest of the deflate stream and the 8-byte trailer.
  std::expected<void, ErroIo> terminar();

 private:
  std::expected<void, ErroIo> bombear(int flush);
  Saida saida_;
  std::unique_ptr<z_stream_s> z_;
  std::vector<char> buf_;
  bool pronto_ = false;
};

class DescompressorGzip {
 public:
  // Gives up to n bytes of the compressed file; 0 at its end.
  using Entrada = std::function<std::expected<std::size_t, ErroIo>(char*, std::size_t)>;

  explicit DescompressorGzip(Entrada entrada);
  ~DescompressorGzip();
  DescompressorGzip(const DescompressorGzip&) = delete;
  DescompressorGzip& operator=(const DescompressorGzip&) = delete;

  // Up to n bytes of the decompressed text; 0 once the member ended and its
  // CRC-32 and length were checked. Bytes after the member are never read.
  // A damaged or cut stream gives an invalid-data error with the text zlib
  // gives for that fault.
  std::expected<std::size_t, ErroIo> ler(char* destino, std::size_t n);

 private:
  // The gzip header's parts, in file order.
  enum class Fase { Fixo, TamanhoExtra, Extra, Nome, Comentario, Crc, Pronto };
  void seguir(Fase f);
  // Takes header bytes from the input until the header is whole.
  std::expected<void, ErroIo> tomar_cabecalho();

  Entrada entrada_;
  std::unique_ptr<inflate_state> z_;
  std::vector<char> buf_;
  Fase fase_ = Fase::Fixo;
  std::uint8_t flags_ = 0;
  std::uint32_t contagem_ = 0, resto_ = 0;
  unsigned long crc_cabecalho_ = 0;
  std::uint32_t crc_guardado_ = 0;
  bool fim_ = false;
  bool fim_entrada_ = false;
};

}  // namespace cofre
