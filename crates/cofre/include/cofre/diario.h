// The journal of one long operation (a few human-readable lines, each with
// its time, level and stage, handed to a listener as they are written) and
// the progress stages of one destination's backup run.
//
// A journal and a progress callback belong to one operation on one thread;
// nothing here locks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cofre {

enum class NivelDiario { Info, Ok, Aviso, Erro };

// "info", "ok", "aviso", "erro".
std::string_view nome_nivel(NivelDiario nivel);

struct LinhaDiario {
  std::string hora;  // local time "%Y-%m-%d %H:%M:%S"
  NivelDiario nivel = NivelDiario::Info;
  std::string etapa;     // "destino", "ler", "comparar", "limpar", "fim", "teste", "restaurar"
  std::string mensagem;  // already translated
};

// Receives each line before it is appended; must not fail.
using OuvinteDiario = std::function<void(const LinhaDiario&)>;

struct Diario {
  std::vector<LinhaDiario> linhas;
  OuvinteDiario ouvinte;  // empty: no listener
};

// Appends one line stamped with the local time now, calling the listener
// first. Never fails.
void registrar_diario(Diario& diario, NivelDiario nivel, std::string_view etapa,
                      std::string mensagem);

// Stages of one destination's backup run.
struct Andamento {
  struct Lendo {
    std::uint64_t arquivos = 0;  // files found so far
    bool operator==(const Lendo&) const = default;
  };
  struct Copiando {
    std::uint64_t feitos = 0;
    std::uint64_t total = 0;
    std::uint64_t bytes_feitos = 0;
    std::uint64_t bytes_total = 0;
    std::string atual;  // key of the file about to be copied
    bool operator==(const Copiando&) const = default;
  };
  struct Limpando {
    bool operator==(const Limpando&) const = default;
  };
  std::variant<Lendo, Copiando, Limpando> valor;
  bool operator==(const Andamento&) const = default;
};

// Called as progresso(destination position, stage) on the run's thread;
// must not fail.
using OuvinteProgresso = std::function<void(std::uint64_t destino, const Andamento&)>;

}  // namespace cofre
