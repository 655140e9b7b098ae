#include "modulo_memoria.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace app {
namespace {

std::vector<std::byte> bytes_de(std::string_view texto) {
  std::vector<std::byte> b(texto.size());
  std::memcpy(b.data(), texto.data(), texto.size());
  return b;
}

// Bytes that are no shared object fail with the loader's reason instead of
// ending the process.
TEST(CarregarDaMemoria, BytesQueNaoSaoUmObjetoFalhamComOMotivoDoCarregador) {
  const std::vector<std::vector<std::byte>> casos = {
      {},
      bytes_de("not an ELF file"),
      bytes_de(std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(64, '\0')),  // truncated header
  };
  for (const auto& bytes : casos) {
    auto r = carregar_da_memoria(bytes, "tavori_abrir_janela");
    ASSERT_FALSE(r) << bytes.size();
    EXPECT_TRUE(r.error().starts_with("dlopen: ")) << r.error();
    EXPECT_GT(r.error().size(), 8u) << r.error();
  }
}

}  // namespace
}  // namespace app
