/*
 * Stamps each entry with local time, shows it to the listener if one is set, then appends it to
 * the diary.
 */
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
  // Reached only by a value that matches no case above.
  return "info";
}

void registrar_diario(Diario& diario, NivelDiario nivel, std::string_view etapa,
                      std::string mensagem) {
  std::time_t agora = std::time(nullptr);
  std::tm local{};
  localtime_r(&agora, &local);
  char hora[32];
  std::strftime(hora, sizeof hora, "%Y-%m-%d %H:%M:%S", &local);
  LinhaDiario linha{hora, nivel, std::string(etapa), std::move(mensagem)};
  // Must come before the push_back, which moves `linha` away.
  if (diario.ouvinte) diario.ouvinte(linha);
  diario.linhas.push_back(std::move(linha));
}

}  // namespace cofre
