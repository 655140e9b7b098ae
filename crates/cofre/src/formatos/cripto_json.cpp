/*
 * Converts the key-derivation record between memory and JSON. One table of member names serves the
 * writer, the reader and the key lookup, so the three agree on spelling and numbering.
 */
#include "formatos/cripto_json.h"

#include <array>

namespace cofre {

namespace {

// The position is the field's number: the writer and the reader pick names by index, and
// campo_info_cripto returns it. Moving a name here without moving its uses would pair it with
// another field's value.
constexpr std::array<std::string_view, 7> CAMPOS = {
    "algoritmo", "kdf", "sal", "memoria_kib", "passadas", "paralelismo", "verificador"};

}  // namespace

void escrever_info_cripto(json::Escritor& w, const InfoCripto& info) {
  w.inicio_objeto();
  w.campo_texto(CAMPOS[0], info.algoritmo);
  w.campo_texto(CAMPOS[1], info.kdf);
  w.campo_texto(CAMPOS[2], info.sal);
  w.campo_numero(CAMPOS[3], info.memoria_kib);
  w.campo_numero(CAMPOS[4], info.passadas);
  w.campo_numero(CAMPOS[5], info.paralelismo);
  w.campo_texto(CAMPOS[6], info.verificador);
  w.fim_objeto();
}

json::Resultado<std::optional<InfoCripto>> ler_info_cripto(json::Leitor& l) {
  // Null has to be tried first, because it stands for "no record" and ler_registro is meant for
  // the record itself. A failed read is kept apart from an absent record.
  auto nulo = l.ler_nulo();
  if (!nulo) return std::unexpected(nulo.error());
  if (*nulo) return std::optional<InfoCripto>();
  InfoCripto info;
  using json::OBRIGATORIO;
  auto r = l.ler_registro(
      "struct InfoCripto",
      {
          {CAMPOS[0], OBRIGATORIO, [&](json::Leitor& x) { return x.ler_texto(info.algoritmo); }},
          {CAMPOS[1], OBRIGATORIO, [&](json::Leitor& x) { return x.ler_texto(info.kdf); }},
          {CAMPOS[2], OBRIGATORIO, [&](json::Leitor& x) { return x.ler_texto(info.sal); }},
          {CAMPOS[3], OBRIGATORIO, [&](json::Leitor& x) { return x.ler_u32(info.memoria_kib); }},
          {CAMPOS[4], OBRIGATORIO, [&](json::Leitor& x) { return x.ler_u32(info.passadas); }},
          {CAMPOS[5], OBRIGATORIO, [&](json::Leitor& x) { return x.ler_u32(info.paralelismo); }},
          {CAMPOS[6], OBRIGATORIO, [&](json::Leitor& x) { return x.ler_texto(info.verificador); }},
      });
  if (!r) return std::unexpected(r.error());
  // Costs are only known to be 32-bit numbers at this point; derivar_chave applies the limits.
  return std::optional<InfoCripto>(std::move(info));
}

// "memoria_kib" gives 3, for example.
std::optional<std::size_t> campo_info_cripto(std::string_view chave) {
  for (std::size_t i = 0; i < CAMPOS.size(); ++i)
    if (CAMPOS[i] == chave) return i;
  return std::nullopt;
}

}  // namespace cofre
