#include "cofre/estado.h"

#include "cofre/arquivo.h"
#include "formatos/entrada_json.h"

namespace cofre {

namespace {

int valor_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // upper case too: that text would not come back the same
}

}  // namespace

Sha256::Sha256(std::string_view texto) {
  std::array<std::uint8_t, 32> bytes;
  bool hex = texto.size() == 64;
  for (std::size_t i = 0; hex && i < 32; ++i) {
    const int alto = valor_hex(texto[2 * i]), baixo = valor_hex(texto[2 * i + 1]);
    hex = alto >= 0 && baixo >= 0;
    bytes[i] = static_cast<std::uint8_t>(alto * 16 + baixo);
  }
  if (hex)
    valor_.emplace<1>(bytes);
  else
    valor_.emplace<0>(texto);
}

std::string Sha256::texto() const {
  if (const auto* t = std::get_if<0>(&valor_)) return *t;
  static constexpr char DIGITOS[] = "0123456789abcdef";
  const auto& bytes = std::get<1>(valor_);
  std::string r(64, '0');
  for (std::size_t i = 0; i < 32; ++i) {
    r[2 * i] = DIGITOS[bytes[i] >> 4];
    r[2 * i + 1] = DIGITOS[bytes[i] & 15];
  }
  return r;
}

void escrever_entrada(json::Escritor& e, const Entrada& entrada) {
  e.inicio_objeto();
  e.campo_numero("tamanho", entrada.tamanho);
  e.campo_numero("modificado", entrada.modificado);
  e.campo_texto("sha256", entrada.sha256.texto());
  e.fim_objeto();
}

void escrever_mapa_estado(json::Escritor& e, const MapaEstado& mapa) {
  e.inicio_objeto();
  for (const auto& [chave, entrada] : mapa) {
    e.chave(chave);
    escrever_entrada(e, entrada);
  }
  e.fim_objeto();
}

json::Resultado<void> ler_entrada(json::Leitor& l, Entrada& x) {
  return l.ler_registro(
      "struct Entrada",
      {
          {"tamanho", json::OBRIGATORIO, [&](json::Leitor& l) { return l.ler_u64(x.tamanho); }},
          {"modificado", json::OBRIGATORIO,
           [&](json::Leitor& l) { return l.ler_i128(x.modificado); }},
          {"sha256", json::OBRIGATORIO,
           [&](json::Leitor& l) {
             std::string texto;
             auto r = l.ler_texto(texto);
             if (r) x.sha256 = Sha256(texto);
             return r;
           }},
      });
}

json::Resultado<void> ler_mapa_estado(json::Leitor& l, MapaEstado& mapa) {
  return l.ler_mapa([&](std::string chave, json::Leitor& l) -> json::Resultado<void> {
    Entrada entrada;
    if (auto r = ler_entrada(l, entrada); !r) return r;
    mapa.insert_or_assign(std::move(chave), std::move(entrada));
    return {};
  });
}

std::string texto_estado(const MapaEstado& estado) {
  json::SaidaTexto saida;
  json::Escritor e(saida, json::Forma::Bonita);
  escrever_mapa_estado(e, estado);
  return saida.texto;
}

std::expected<MapaEstado, ErroCofre> ler_estado(const std::filesystem::path& repo,
                                               const Contexto& ctx) {
  MapaEstado mapa;
  auto r = ler_arquivo_json((repo / "estado.json").string(),
                            [&](json::Leitor& l) { return ler_mapa_estado(l, mapa); }, ctx.sis());
  if (r) return mapa;
  // No state file yet: nothing is stored.
  if (r.error().tipo == TipoErroIo::NaoEncontrado) return MapaEstado{};
  return std::unexpected(ErroCofre::ListaDanificada{r.error()});
}

std::expected<void, ErroIo> salvar_estado(const std::filesystem::path& repo,
                                          const MapaEstado& estado, const Contexto& ctx) {
  return substituir_arquivo_json((repo / "estado.json").string(), json::Forma::Bonita,
                                 [&](json::Escritor& e) { escrever_mapa_estado(e, estado); }, {},
                                 ctx.sis());
}

}  // namespace cofre
