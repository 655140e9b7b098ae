#include "gzip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace cofre {
namespace {

std::string comprimir(std::string_view texto) {
  std::string saida;
  CompressorGzip c([&](const char* p, std::size_t n) -> std::expected<void, ErroIo> {
    saida.append(p, n);
    return {};
  });
  EXPECT_TRUE(c.escrever(texto).has_value());
  EXPECT_TRUE(c.terminar().has_value());
  return saida;
}

// Reads the whole text, handing the compressed bytes over in small pieces.
std::expected<std::string, ErroIo> descomprimir(const std::string& gz, std::size_t pedaco = 7) {
  std::size_t pos = 0;
  DescompressorGzip d([&](char* p, std::size_t n) -> std::expected<std::size_t, ErroIo> {
    n = std::min({n, pedaco, gz.size() - pos});
    gz.copy(p, n, pos);
    pos += n;
    return n;
  });
  std::string texto;
  char buf[100];
  for (;;) {
    auto r = d.ler(buf, sizeof buf);
    if (!r) return std::unexpected(r.error());
    if (*r == 0) return texto;
    texto.append(buf, *r);
  }
}

TEST(Gzip, CabecalhoFixo) {
  for (std::string_view texto : {std::string_view(""), std::string_view("{\"carimbo\":\"x\"}")}) {
    const std::string gz = comprimir(texto);
    ASSERT_GE(gz.size(), 18u);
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
