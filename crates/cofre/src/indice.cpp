/*
 * Finds the stamps of the indexes in a repository: the names in "indices" lose their ".json.gz",
 * and the stems that start with a real date and time are returned in ascending order.
 */
#include "cofre/indice.h"

#include <algorithm>

#include "pasta.h"
#include "utf8.h"

namespace cofre {

namespace {

// The caller must make sure that s reaches pos + n; carimbo_valido does so by checking for 19
// bytes first.
bool digitos(std::string_view s, std::size_t pos, std::size_t n, int& valor) {
  valor = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    valor = valor * 10 + (s[i] - '0');
  }
  return true;
}

int dias_do_mes(int ano, int mes) {
  static constexpr int DIAS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
  return mes == 2 && bissexto ? 29 : DIAS[mes - 1];
}

constexpr std::string_view SUFIXO_INDICE = ".json.gz";

}  // namespace

bool carimbo_valido(std::string_view nome) {
  if (nome.size() < 19) return false;
  if (nome.size() > 19) {
    auto c = static_cast<unsigned char>(nome[19]);
    // A continuation byte here would mean that the 19-byte prefix cuts a UTF-8 character in two.
    if (c >= 0x80 && c <= 0xBF) return false;
  }
  int ano, mes, dia, hora, minuto, segundo;
  if (!digitos(nome, 0, 4, ano) || nome[4] != '-' || !digitos(nome, 5, 2, mes) ||
      nome[7] != '-' || !digitos(nome, 8, 2, dia) || nome[10] != 'T' ||
      !digitos(nome, 11, 2, hora) || nome[13] != '-' || !digitos(nome, 14, 2, minuto) ||
      nome[16] != '-' || !digitos(nome, 17, 2, segundo)) {
    return false;
  }
  // The month is checked first because dias_do_mes uses it as an index. 2023-02-29 fails against
  // 28 days, 2024-02-29 passes.
  if (mes < 1 || mes > 12 || dia < 1 || dia > dias_do_mes(ano, mes)) return false;
  return hora <= 23 && minuto <= 59 && segundo <= 59;
}

std::vector<std::string> listar_indices(const std::filesystem::path& repo) {
  std::vector<std::string> r;
  auto nomes = listar_nomes(repo / "indices");
  // A folder that can't be listed gives the same empty result as one without indexes.
  if (!nomes) return r;
  for (auto& nome : *nomes) {
    if (!utf8_valido(nome)) continue;
    if (nome.size() < SUFIXO_INDICE.size() || !nome.ends_with(SUFIXO_INDICE)) continue;
    std::string tronco = nome.substr(0, nome.size() - SUFIXO_INDICE.size());
    if (!carimbo_valido(tronco)) continue;
    r.push_back(std::move(tronco));
  }
  std::sort(r.begin(), r.end());
  return r;
}

}  // namespace cofre
