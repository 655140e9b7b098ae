// The journal of one long operation (a plan's backup run, a restore test, a
// restore) and the progress reports of a backup run.
//
// A journal and a progress callback belong to the one thread that runs the
// operation; they are called synchronously on it and take no lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cofre {

class Sistema;

// Level of a journal line; travels as "info", "ok", "aviso", "erro".
enum class NivelDiario { Info, Ok, Aviso, Erro };

std::string_view nome_nivel(NivelDiario nivel);

// One journal line; immutable once written.
struct LinhaDiario {
  std::string hora;      // local wall-clock time "%Y-%m-%d %H:%M:%S"
  NivelDiario nivel = NivelDiario::Info;
  std::string etapa;     // "destino", "ler", "comparar", "limpar", "fim", "teste", "restaurar"
  std::string mensagem;  // already translated
  bool operator==(const LinhaDiario&) const = default;
};

// Receives each line as it is written, before it joins `linhas`. Must be
// quick and must not throw.
using OuvinteDiario = std::function<void(const LinhaDiario&)>;

struct Diario {
  std::vector<LinhaDiario> linhas;  // in writing order; only appended to
  OuvinteDiario ouvinte;            // optional
};

// The `hora` text of a line written at `instante`, in `sistema`'s time zone.
std::string hora_diario(std::chrono::system_clock::time_point instante, Sistema& sistema);

// Writes one line stamped with the local time now, both as `sistema` (the
// one the operation runs on) tells them: the listener (if any) sees it
// first, then it is appended to `linhas`. Never fails.
void registrar_diario(Diario& diario, Sistema& sistema, NivelDiario nivel,
                      std::string_view etapa, std::string mensagem);

// The stage a destination's backup run has reached.
struct Andamento {
  struct Lendo {  // scanning; files found so far
    std::uint64_t arquivos = 0;
    bool operator==(const Lendo&) const = default;
  };
  struct Copiando {  // copying; counts of the copy phase
    std::uint64_t feitos = 0;
    std::uint64_t total = 0;
    std::uint64_t bytes_feitos = 0;
    std::uint64_t bytes_total = 0;
    std::string atual;  // relative key of the file about to be copied
    bool operator==(const Copiando&) const = default;
  };
  struct Limpando {  // applying retention
    bool operator==(const Limpando&) const = default;
  };
  std::variant<Lendo, Copiando, Limpando> valor;
  bool operator==(const Andamento&) const = default;
};

// Called as progresso(destination position in the plan, stage). Must be
// quick and must not throw; it may keep state between calls.
using OuvinteProgresso = std::function<void(std::uint64_t destino, const Andamento& andamento)>;

// The plan's progress callback bound to one destination's position; what the
// parts of a destination's run report through. An empty callback drops all.
struct ProgressoDestino {
  OuvinteProgresso* ouvinte = nullptr;
  std::uint64_t destino = 0;
  void operator()(const Andamento& andamento) const {
    if (ouvinte != nullptr && *ouvinte) (*ouvinte)(destino, andamento);
  }
};

}  // namespace cofre
