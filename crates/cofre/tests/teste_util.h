// Helpers shared by the repository tests: a temporary folder per test and
// whole-file reads and writes.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace cofre::teste {

class PastaTemporaria {
 public:
  PastaTemporaria() {
    std::string modelo = (std::filesystem::temp_directory_path() / "tavori-repo-XXXXXX").string();
    char* r = ::mkdtemp(modelo.data());
    caminho_ = r ? std::filesystem::path(r) : std::filesystem::path();
  }
  ~PastaTemporaria() {
    std::error_code ec;
    std::filesystem::permissions(caminho_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(caminho_, ec);
  }
  const std::filesystem::path& operator*() const { return caminho_; }
  const std::filesystem::path* operator->() const { return &caminho_; }
  std::filesystem::path operator/(const std::filesystem::path& p) const { return caminho_ / p; }

 private:
  std::filesystem::path caminho_;
};

inline std::string ler_arquivo(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void escrever_arquivo(const std::filesystem::path& p, std::string_view conteudo) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
}

inline std::string fixture(std::string_view nome) {
  return ler_arquivo(std::filesystem::path(COFRE_FIXTURES_DIR) / nome);
}

}  // namespace cofre::teste
