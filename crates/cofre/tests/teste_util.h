// Helpers shared by the repository tests: a temporary folder per test, an
// environment variable set for one test, whole-file reads and writes.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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

// Sets an environment variable (removes it for nullopt) for the life of the
// object, then puts back the value it had.
class Variavel {
 public:
  Variavel(const char* nome, const std::optional<std::string>& valor) : nome_(nome) {
    if (const char* v = std::getenv(nome)) antigo_ = v;
    if (valor) ::setenv(nome, valor->c_str(), 1);
    else ::unsetenv(nome);
  }
  ~Variavel() {
    if (antigo_) ::setenv(nome_, antigo_->c_str(), 1);
    else ::unsetenv(nome_);
  }
  Variavel(const Variavel&) = delete;
  Variavel& operator=(const Variavel&) = delete;

 private:
  const char* nome_;
  std::optional<std::string> antigo_;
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

#ifdef COFRE_FIXTURES_DIR
inline std::string fixture(std::string_view nome) {
  return ler_arquivo(std::filesystem::path(COFRE_FIXTURES_DIR) / nome);
}
#endif

}  // namespace cofre::teste
