// One gzip member (RFC 1952) over zlib, streamed both ways. The header is
// fixed: no flags, MTIME 0, XFL 0, OS 255; deflate at level 6.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "cofre/erro_io.h"

struct z_stream_s;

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
  // A damaged or cut stream gives an invalid-data error with zlib's text.
  std::expected<std::size_t, ErroIo> ler(char* destino, std::size_t n);

 private:
  Entrada entrada_;
  std::unique_ptr<z_stream_s> z_;
  std::vector<char> buf_;
  bool pronto_ = false;
  bool fim_ = false;
  bool fim_entrada_ = false;
};

}  // namespace cofre
