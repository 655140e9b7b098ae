/*
 * Checks the gzip writer and reader against each other and against zlib. Plain round trips go
 * through comprimir and descomprimir, while comprimir_zlib drives zlib directly to make members
 * with header fields, block kinds and flushes of the test's choosing. Other tests damage, cut or
 * extend a good member and check the error's type or its exact text. Some cases run with two piece
 * sizes, because the result must not depend on how the compressed bytes are split.
 */
#include "formatos/gzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "gzip_util.h"

namespace cofre {
namespace {

std::string comprimir(std::string_view texto) { return teste::gzip(texto); }

// Reads the whole text, handing the compressed bytes over in small pieces.
std::expected<std::string, ErroIo> descomprimir(const std::string& gz, std::size_t pedaco = 7) {
  // The default of 7 bytes is shorter than both the 10-byte fixed header and the 8-byte trailer,
  // so a test that names no size also covers both being split between reads.
  return teste::desgzip(gz, pedaco);
}

TEST(Gzip, CabecalhoFixo) {
  for (std::string_view texto : {std::string_view(""), std::string_view("{\"carimbo\":\"x\"}")}) {
    const std::string gz = comprimir(texto);
    // 10 header bytes plus 8 trailer bytes: even an empty text cannot give less.
    ASSERT_GE(gz.size(), 18u);
    // The length is passed because the literal holds zero bytes, where a plain C string would end.
    EXPECT_EQ(gz.substr(0, 10), std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10));
  }
}

TEST(Gzip, IdaEVoltaComTextoGrande) {
  std::string texto;
  for (int i = 0; i < 20000; ++i) texto += "\"home/ana/arquivo" + std::to_string(i) + ".txt\",";
  const std::string gz = comprimir(texto);
  EXPECT_LT(gz.size(), texto.size());
  auto volta = descomprimir(gz, 4096);
  ASSERT_TRUE(volta.has_value()) << volta.error().texto();
  EXPECT_EQ(*volta, texto);
}

// A member as another gzip writer makes it: any header fields, level,
// strategy and flushes.
std::string comprimir_zlib(const std::string& texto, int nivel, int estrategia, bool com_campos,
                           int flush_a_cada) {
  z_stream z;
  // Zeroed allocator pointers make zlib use its own default allocator.
  std::memset(&z, 0, sizeof z);
  // 31 is the largest window, 15 bits, plus 16 to ask for a gzip wrapper instead of a zlib one.
  EXPECT_EQ(deflateInit2(&z, nivel, Z_DEFLATED, 31, 8, estrategia), Z_OK);
  // zlib keeps a pointer to this struct and reads it while writing the header, so it and the
  // arrays it points to must outlive the deflate calls.
  gz_header h;
  std::memset(&h, 0, sizeof h);
  char nome[] = "indice.json", comentario[] = "copia";
  unsigned char extra[] = {'T', 'v', 2, 0, 1, 2};
  if (com_campos) {
    h.name = reinterpret_cast<Bytef*>(nome);
    h.comment = reinterpret_cast<Bytef*>(comentario);
    h.extra = extra;
    h.extra_len = sizeof extra;
    h.hcrc = 1;
    h.time = 1700000000;
    EXPECT_EQ(deflateSetHeader(&z, &h), Z_OK);
  }
  // The output gets no second buffer, so it must fit at once. deflateBound does not count the
  // bytes each flush adds, hence 64 more per 1000 bytes of text. It runs after deflateSetHeader so
  // that it sees the header fields.
  std::string saida(deflateBound(&z, texto.size()) + 64 * (texto.size() / 1000 + 1), '\0');
  z.next_out = reinterpret_cast<Bytef*>(saida.data());
  z.avail_out = static_cast<uInt>(saida.size());
  for (std::size_t pos = 0; pos < texto.size();) {
    // With 1 << 30 the whole text goes in on the first pass; with 1000 there is a full flush after
    // each 1000 bytes.
    const std::size_t n = std::min<std::size_t>(flush_a_cada, texto.size() - pos);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texto.data() + pos));
    z.avail_in = static_cast<uInt>(n);
    EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
    pos += n;
  }
  // Z_STREAM_END shows that the last block and the trailer fitted too.
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  saida.resize(z.total_out);
  deflateEnd(&z);
  return saida;
}

TEST(Gzip, MembrosDeOutrosEscritores) {
  std::mt19937 gerador(7);
  std::string texto;
  for (int i = 0; i < 30000; ++i) {
    texto += "\"home/ana/arquivo" + std::to_string(i) + "\":{\"tamanho\":";
    texto += std::to_string(gerador()) + "},";
  }
  for (int i = 0; i < 200000; ++i) texto += static_cast<char>(gerador());  // incompressible
  struct Caso {
    const char* nome;
    int nivel, estrategia;
    bool com_campos;
    int flush_a_cada;
  };
  const Caso casos[] = {
      {"nivel 9 com nome, comentario, extra e crc do cabecalho", 9, Z_DEFAULT_STRATEGY, true, 1 << 30},
      {"blocos guardados", 0, Z_DEFAULT_STRATEGY, false, 1 << 30},
      {"so huffman", 6, Z_HUFFMAN_ONLY, false, 1 << 30},
      {"codigos fixos", 6, Z_FIXED, false, 1 << 30},
      {"esvaziado a cada 1000 bytes", 1, Z_DEFAULT_STRATEGY, true, 1000},
  };
  for (const auto& c : casos) {
    const std::string gz = comprimir_zlib(texto, c.nivel, c.estrategia, c.com_campos, c.flush_a_cada);
    for (std::size_t pedaco : {std::size_t{1} << 15, std::size_t{13}}) {
      auto volta = descomprimir(gz, pedaco);
      ASSERT_TRUE(volta.has_value()) << c.nome << ": " << volta.error().texto();
      // Compared inside EXPECT_TRUE so that a mismatch prints the case name and not two texts of
      // over a megabyte.
      EXPECT_TRUE(*volta == texto) << c.nome;
    }
  }
}

TEST(Gzip, CabecalhosDanificados) {
  const std::string texto = "{\"carimbo\":\"x\"}";
  const std::string com_campos = comprimir_zlib(texto, 6, Z_DEFAULT_STRATEGY, true, 1 << 30);
  std::string crc_errado = com_campos;
  // The name starts at 18: 10 fixed bytes, 2 for the extra field's length and 6 of extra data.
  // Offset 20 is thus the 'd' of "indice", which becomes 'e'; the name keeps its length and only
  // the checksum can tell.
  crc_errado[20] ^= 0x01;  // a byte of the name, covered by the header CRC
  std::string flags = comprimir(texto);
  flags[3] = static_cast<char>(0x20);
  std::string metodo = comprimir(texto);
  metodo[2] = 7;
  struct Caso {
    std::string nome, bytes, erro;
  };
  // The messages are compared whole, so they are part of what the reader promises. The cut at 22
  // leaves "indi" of the name, without its terminating zero.
  const Caso casos[] = {
      {"magia errada", "\x1f\x8c", "incorrect header check"},
      {"metodo desconhecido", metodo, "unknown compression method"},
      {"bits reservados", flags, "unknown header flags set"},
      {"crc do cabecalho", crc_errado, "header crc mismatch"},
      {"cortado no nome", com_campos.substr(0, 22), "unexpected end of file"},
  };
  for (const auto& c : casos) {
    for (std::size_t pedaco : {std::size_t{1}, std::size_t{4096}}) {
      auto r = descomprimir(c.bytes, pedaco);
      ASSERT_FALSE(r.has_value()) << c.nome;
      EXPECT_EQ(r.error().texto(), c.erro) << c.nome;
    }
  }
}

TEST(Gzip, DanoNoMeioDoFluxo) {
  std::mt19937 gerador(11);
  std::string texto;
  for (int i = 0; i < 50000; ++i) texto += "linha " + std::to_string(gerador() % 1000) + "\n";
  const std::string gz = comprimir(texto);
  // Every damaged copy either fails or, if the deflate stream still parses,
  // is caught by the trailer: never the wrong text handed back as good.
  int falhas = 0;
  // Starts after the fixed header and stops before the trailer, in about fifty evenly spaced
  // positions. The text must stay large: a member under 50 bytes would make the step zero.
  for (std::size_t pos = 10; pos + 8 < gz.size(); pos += gz.size() / 50) {
    std::string danificado = gz;
    danificado[pos] ^= 0x5a;
    auto r = descomprimir(danificado, 4096);
    if (r) {
      EXPECT_EQ(*r, texto) << pos;
    } else {
      EXPECT_EQ(r.error().tipo, TipoErroIo::DadosInvalidos) << pos;
      ++falhas;
    }
  }
  EXPECT_GT(falhas, 40);
}

TEST(Gzip, BytesDepoisDoMembroSaoIgnorados) {
  const std::string gz = comprimir("abc") + "lixo que nao e gzip";
  auto volta = descomprimir(gz);
  ASSERT_TRUE(volta.has_value());
  EXPECT_EQ(*volta, "abc");
}

TEST(Gzip, DanosSaoErros) {
  const std::string gz = comprimir("conteudo do indice");
  std::string crc = gz;
  crc[crc.size() - 8] ^= 0x01;  // CRC-32
  std::string tamanho = gz;
  // The last byte is the highest of a little-endian length, so the trailer now claims 18 +
  // 16777216 bytes for an 18-byte text.
  tamanho[tamanho.size() - 1] ^= 0x01;  // ISIZE
  const std::string casos[] = {
      "",                                   // empty file
      "{\"carimbo\":\"x\"}",               // plain JSON
      gz.substr(0, gz.size() - 1),          // last byte cut off
      gz.substr(0, 5),                      // cut inside the header
      crc,
      tamanho,
  };
  for (const auto& c : casos) {
    auto r = descomprimir(c);
    ASSERT_FALSE(r.has_value()) << c.size();
    EXPECT_EQ(r.error().tipo, TipoErroIo::DadosInvalidos);
    EXPECT_FALSE(r.error().texto().empty());
  }
}

TEST(Gzip, ErroDaEntradaPassaAdiante) {
  // The source fails on its first call; the reader must hand back that system error code, not turn
  // it into a complaint about bad data.
  DescompressorGzip d([](char*, std::size_t) -> std::expected<std::size_t, ErroIo> {
    return std::unexpected(ErroIo::do_sistema(EIO));
  });
  char buf[8];
  auto r = d.ler(buf, sizeof buf);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().codigo_os, EIO);
}

}  // namespace
}  // namespace cofre
