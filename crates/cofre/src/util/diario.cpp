#include "cofre/diario.h"

#include <ctime>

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

std::string hora_diario(std::chrono::system_clock::time_point instante) {
  std::time_t t = std::chrono::system_clock::to_time_t(instante);
  // to_time_t truncates toward zero; a line's second is the one it lies in.
  if (std::chrono::system_clock::from_time_t(t) > instante) --t;
  std::tm local{};
  localtime_r(&t, &local);
  char hora[32];
  std::size_t n = std::strftime(hora, sizeof hora, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(hora, n);
}

void registrar_diario(Diario& diario, NivelDiario nivel, std::string_view etapa,
                      std::string mensagem) {
  LinhaDiario linha{hora_diario(std::chrono::system_clock::now()), nivel, std::string(etapa),
                    std::move(mensagem)};
  if (diario.ouvinte) diario.ouvinte(linha);
  diario.linhas.push_back(std::move(linha));
}

}  // namespace cofre
