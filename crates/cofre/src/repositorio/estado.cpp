#include "cofre/estado.h"

#include "cofre/arquivo.h"
#include "formatos/entrada_json.h"
#include "nucleo/idioma.h"

namespace cofre {

void escrever_entrada(json::Escritor& e, const Entrada& entrada) {
  e.inicio_objeto();
  e.campo_numero("tamanho", entrada.tamanho);
  e.campo_numero("modificado", entrada.modificado);
  e.campo_texto("sha256", entrada.sha256);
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
          {"sha256", json::OBRIGATORIO, [&](json::Leitor& l) { return l.ler_texto(x.sha256); }},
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
  return std::unexpected(ErroCofre::Mensagem{
      nucleo::frase("erro-lista-danificada", {{"erro", r.error().texto()}})});
}

std::expected<void, ErroIo> salvar_estado(const std::filesystem::path& repo,
                                          const MapaEstado& estado, const Contexto& ctx) {
  return substituir_arquivo_json((repo / "estado.json").string(), json::Forma::Bonita,
                                 [&](json::Escritor& e) { escrever_mapa_estado(e, estado); }, {},
                                 ctx.sis());
}

}  // namespace cofre
