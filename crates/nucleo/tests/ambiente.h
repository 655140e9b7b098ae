// Test helpers that change process-wide state and put it back.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nucleo/idioma.h"

// Sets or unsets environment variables; restores them when it goes.
class AmbienteTemporario {
 public:
  AmbienteTemporario() = default;
  AmbienteTemporario(const AmbienteTemporario&) = delete;
  AmbienteTemporario& operator=(const AmbienteTemporario&) = delete;
  ~AmbienteTemporario() {
    for (auto it = antigos_.rbegin(); it != antigos_.rend(); ++it) aplicar(it->first, it->second);
  }

  // nullptr unsets the variable.
  void definir(const std::string& nome, const char* valor) {
    const char* antes = std::getenv(nome.c_str());
    antigos_.emplace_back(nome, antes ? std::optional<std::string>(antes) : std::nullopt);
    aplicar(nome, valor ? std::optional<std::string>(valor) : std::nullopt);
  }

 private:
  static void aplicar(const std::string& nome, const std::optional<std::string>& valor) {
    if (valor) {
      ::setenv(nome.c_str(), valor->c_str(), 1);
    } else {
      ::unsetenv(nome.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> antigos_;
};

// Puts the current language back when it goes.
class IdiomaTemporario {
 public:
  IdiomaTemporario() : antes_(nucleo::idioma_atual()) {}
  ~IdiomaTemporario() { nucleo::usar_idioma(antes_); }

 private:
  std::string_view antes_;
};
