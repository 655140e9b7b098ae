/*
 * Builds a log line stamped with the local time, hands it to the listener if one is set, then
 * stores it in the log's list.
 */
#include "cofre/diario.h"

#include <cstdio>

#include "cofre/hora.h"
#include "cofre/sistema.h"

namespace cofre {

std::string_view nome_nivel(NivelDiario nivel) {
  switch (nivel) {
    case NivelDiario::Info: return "info";
    case NivelDiario::Ok: return "ok";
    case NivelDiario::Aviso: return "aviso";
    case NivelDiario::Erro: return "erro";
  }
  return "info";
}

std::string hora_diario(std::chrono::system_clock::time_point instante, Sistema& sistema) {
  const DataHoraLocal c = campos_locais(segundos_locais(instante, sistema));
  char hora[32];
  const int n = std::snprintf(hora, sizeof hora, "%04d-%02d-%02d %02d:%02d:%02d", c.ano, c.mes,
                              c.dia, c.hora, c.minuto, c.segundo);
  // snprintf returns the length written: 19 characters for a four-digit year, well inside the 32.
  return std::string(hora, static_cast<std::size_t>(n));
}

void registrar_diario(Diario& diario, Sistema& sistema, NivelDiario nivel,
                      std::string_view etapa, std::string mensagem) {
  LinhaDiario linha{hora_diario(sistema.agora(), sistema), nivel, std::string(etapa),
                    std::move(mensagem)};
  // The listener must run before the push, which moves the line's texts away.
  if (diario.ouvinte) diario.ouvinte(linha);
  diario.linhas.push_back(std::move(linha));
}

}  // namespace cofre
