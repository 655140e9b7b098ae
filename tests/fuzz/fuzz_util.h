// Helpers of the fuzz targets: one scratch folder per process, removed at
// exit, and whole-file writes of the input.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "cofre/sistema.h"

namespace fuzz {

class Pasta {
 public:
  Pasta() {
    std::string modelo = (std::filesystem::temp_directory_path() / "tavori-fuzz-XXXXXX").string();
    if (::mkdtemp(modelo.data()) == nullptr) ::abort();
    caminho_ = modelo;
  }
  ~Pasta() {
    std::error_code ec;
    std::filesystem::remove_all(caminho_, ec);
  }
  const std::filesystem::path& operator*() const { return caminho_; }

 private:
  std::filesystem::path caminho_;
};

inline const std::filesystem::path& pasta() {
  static Pasta p;
  return *p;
}

// The real system, with the configuration folder in the scratch folder.
class Sistema final : public cofre::SistemaEnvolvido {
 public:
  Sistema() : SistemaEnvolvido(cofre::sistema_real()) {}
  std::string pasta_config() override { return pasta().string(); }
};

// The context every target hands the engine.
inline const cofre::Contexto& contexto() {
  static Sistema sistema;
  static const cofre::Contexto ctx{sistema};
  return ctx;
}

inline std::string_view texto(const std::uint8_t* dados, std::size_t n) {
  return {reinterpret_cast<const char*>(dados), n};
}

inline void gravar(const std::filesystem::path& arquivo, const std::uint8_t* dados, std::size_t n) {
  std::filesystem::create_directories(arquivo.parent_path());
  std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(dados), static_cast<std::streamsize>(n));
}

}  // namespace fuzz
