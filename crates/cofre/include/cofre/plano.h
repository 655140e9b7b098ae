// Plan records: what to protect, where, when, and for how long.
// Plain values; copies share nothing. Readers and the writer of the JSON form
// are declared in plano_json.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace cofre {

// A plan names at most this many destinations: validation refuses more, and
// a run or a restore test takes only the first ones of a plan that has more.
inline constexpr std::size_t MAXIMO_DESTINOS = 8;
// Versions are kept 1 to 3650 days: validation refuses other periods, and a
// run clamps a stored period into this range.
inline constexpr std::uint32_t MINIMO_DIAS_RETENCAO = 1;
inline constexpr std::uint32_t MAXIMO_DIAS_RETENCAO = 3650;

// What kind of place a destination folder is on; written as its word.
enum class TipoDestino { Disco, Rede, Nuvem };

struct Destino {
  TipoDestino tipo = TipoDestino::Disco;
  std::string caminho;  // folder path, exactly as given
  std::string rotulo;   // label; empty shows the path instead
  bool operator==(const Destino&) const = default;
};

// When a plan runs by itself; tagged by "tipo" in JSON.
struct Agenda {
  struct Manual {
    bool operator==(const Manual&) const = default;
  };
  struct Horas {
    std::uint32_t horas = 0;
    bool operator==(const Horas&) const = default;
  };
  struct Diaria {
    std::uint8_t hora = 0;
    std::uint8_t minuto = 0;
    bool operator==(const Diaria&) const = default;
  };
  std::variant<Manual, Horas, Diaria> valor;
  bool operator==(const Agenda&) const = default;
};

struct Plano {
  std::string id;
  std::string nome;
  std::vector<std::string> origens;  // source folders, in the user's order
  std::vector<std::string> excluir;  // extra exclusion patterns
  std::vector<Destino> destinos;
  Agenda agenda;
  std::uint32_t retencao_dias = 0;
  bool criptografado = false;
  bool teste_automatico = false;
  std::string criado;  // RFC 3339 local time of creation, or empty
  bool operator==(const Plano&) const = default;
};

}  // namespace cofre
