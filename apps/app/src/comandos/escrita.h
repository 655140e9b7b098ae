// The compact JSON texts of command answers and event payloads, keys in the
// order the page relies on. Texts that may hold bytes that are not UTF-8
// (paths, keys) are written with U+FFFD in their place; plan objects go
// through serializar_plano, which refuses such paths instead.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cofre/backup.h"
#include "cofre/config.h"
#include "cofre/diario.h"
#include "cofre/erro_io.h"
#include "cofre/navegacao.h"
#include "cofre/plano.h"
#include "cofre/restauro.h"
#include "cofre/situacao.h"

namespace app {

// ---- events

std::string json_progresso(std::string_view plano, std::uint64_t destino,
                           const cofre::Andamento& andamento);
std::string json_linha_diario(const cofre::LinhaDiario& linha);
std::string json_progresso_restauro(const cofre::ProgressoRestauro& progresso);
// Whether the window is maximised (or full screen), for the page's resize edges.
std::string json_estado_janela(bool maximizada);

// ---- answers

struct Sobre {
  std::string versao;
  std::string computador;
  bool agenda_automatica = true;
  std::string pasta_config;
};
std::string json_sobre(const Sobre& sobre);

std::expected<std::string, cofre::ErroIo> json_config(const cofre::Config& config);
std::string json_textos(const std::vector<std::string>& textos);

std::string json_resultados_backup(const std::vector<cofre::ResultadoDestino>& resultados);
std::string json_resultados_teste(const std::vector<cofre::ResultadoTeste>& resultados);

// Fails only when a plan holds a path that is not UTF-8.
std::expected<std::string, cofre::ErroIo> json_painel(const cofre::Painel& painel);

std::string json_datas(const std::vector<cofre::DataBackup>& datas);
std::string json_itens(const std::vector<cofre::ItemLista>& itens);
std::string json_resultado_restauro(const cofre::ResultadoRestauro& resultado);

std::expected<std::string, cofre::ErroIo> json_plano_salvo(const cofre::Plano& plano,
                                                           const std::vector<std::string>& avisos);

// One suggestion of a source or destination folder.
struct DestinoSugerido {
  std::string nome;
  std::string caminho;
  std::optional<cofre::TipoDestino> tipo;  // none for a source folder
  std::optional<std::uint64_t> livre;
  std::optional<std::uint64_t> total;
  bool operator==(const DestinoSugerido&) const = default;
};
std::string json_sugestoes(const std::vector<DestinoSugerido>& sugestoes);

struct InfoPasta {
  std::string caminho;
  std::optional<std::uint64_t> livre;
  std::optional<std::uint64_t> total;
  std::vector<std::string> backups;
};
std::string json_info_pasta(const InfoPasta& info);

// A JSON string holding `texto` (invalid UTF-8 replaced).
std::string json_texto(std::string_view texto);

}  // namespace app
