/*
 * Runs a plan's backup to its destinations one after another, in plan order, and turns each
 * outcome into a result for the caller and, with one exception, a history entry. The history is
 * read once at the start, so each destination learns when its own previous run ended. An error at
 * one destination doesn't stop the next; a cancelled run does. Trimming the history comes last,
 * after the new entries are appended.
 */
#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "cofre/backup.h"
#include "cofre/config.h"
#include "cofre/historico.h"
#include "cofre/hora.h"
#include "nucleo/idioma.h"
#include "plataforma/montagem.h"
#include "nucleo/utf8.h"

namespace cofre {

namespace {

// When the latest backup run of the destination named `destino` in the
// history ended; none when it has no entry or its end does not read.
std::optional<Instante> fim_da_ultima_execucao(const std::vector<Execucao>& historico,
                                               std::string_view destino) {
  // Walks from the back, where the newest entries are. The first match decides: if its end does
  // not read, no older run stands in for it.
  for (auto it = historico.rbegin(); it != historico.rend(); ++it) {
    if (it->tipo != TipoExecucao::Backup || it->destino != destino) continue;
    const auto fim = ler_rfc3339(it->fim);
    if (!fim) return std::nullopt;
    return fim->instante;
  }
  return std::nullopt;
}

}  // namespace

std::vector<ResultadoDestino> executar_plano(const Config& config, const Plano& plano,
                                             Diario& diario, OuvinteProgresso& progresso,
                                             const std::atomic<bool>& cancelar,
                                             const Contexto& ctx) {
  Sistema& sis = ctx.sis();
  const std::uint32_t dias = std::clamp(plano.retencao_dias, MINIMO_DIAS_RETENCAO, MAXIMO_DIAS_RETENCAO);
  ParametrosBackup parametros{plano.origens, plano.excluir, dias};
  // Read before this run appends to it: the entries of earlier runs only.
  const std::vector<Execucao> anteriores = ler_historico(plano.id, ctx);

  std::vector<ResultadoDestino> lista;
  // Destinations past the limit are not run and get no entry in the result.
  const std::size_t n = std::min(plano.destinos.size(), MAXIMO_DESTINOS);
  for (std::size_t i = 0; i < n; ++i) {
    const Destino& destino = plano.destinos[i];
    const Instante inicio = sis.agora();
    // The text form serves the history, the messages and the lookup of the previous run, which
    // must match what was stored as `e.destino`. File access keeps the path's own bytes in
    // `destino.caminho`.
    const std::string pasta = nucleo::utf8_substituir(destino.caminho);
    const std::string rotulo = destino.rotulo.empty() ? pasta : destino.rotulo;
    parametros.fim_anterior = fim_da_ultima_execucao(anteriores, pasta);
    registrar_diario(diario, sis, NivelDiario::Info, "destino",
                     nucleo::frase("diario-destino", {{"destino", rotulo}}));

    auto resultado = [&]() -> std::expected<ResultadoBackup, ErroCofre> {
      // An unmounted disk leaves its empty mount point behind; never let a
      // repository be created there on the system disk.
      if (plataforma::destino_desmontado(destino.caminho, ctx.sis()))
        return std::unexpected(ErroCofre(ErroCofre::DestinoAusente{destino.caminho}));
      auto repo = preparar_repo(config.computador, plano, i, ctx);
      if (!repo) return std::unexpected(repo.error());
      return executar_backup_destino(*repo, parametros, diario, ProgressoDestino{&progresso, i},
                                     cancelar);
    }();

    ResultadoDestino rd;
    rd.destino = pasta;
    bool parcial = false;
    bool historico = true;
    // The order matters: a cancelled run that also met problems counts as interrupted, not
    // partial. `ok` stays false in each case but the last.
    if (!resultado) {
      rd.erro = resultado.error();
      rd.mensagem = mostrar_erro(*rd.erro);
      // A run already under way leaves no log line or history entry here, yet the caller still
      // gets the error in the list.
      if (resultado.error().e<ErroCofre::EmAndamento>())
        historico = false;
      else
        registrar_diario(diario, sis, NivelDiario::Erro, "destino", rd.mensagem);
    } else if (resultado->cancelado) {
      rd.mensagem = nucleo::frase("execucao-interrompido");
    } else if (!resultado->problemas.empty()) {
      parcial = true;
      rd.mensagem = nucleo::frase("execucao-parcial",
                                  {{"n", static_cast<double>(resultado->problemas.size())}});
    } else {
      rd.ok = true;
    }

    if (historico) {
      Execucao e;
      e.tipo = TipoExecucao::Backup;
      e.destino = pasta;
      e.inicio = rfc3339_local(inicio, sis);
      e.fim = rfc3339_local(sis.agora(), sis);
      e.ok = rd.ok;
      e.parcial = parcial;
      // After an error there are no counters to copy, so the entry keeps its defaults.
      if (resultado) {
        e.arquivos = resultado->arquivos;
        e.bytes = resultado->bytes;
        e.copiados = resultado->copiados;
        e.problemas = resultado->problemas.size();
      }
      e.mensagem = rd.mensagem;
      (void)anexar_historico(plano.id, e, ctx);  // a history that cannot be written changes nothing
    }

    // Taken before `*resultado` is moved from. With three destinations and a cancel during the
    // second, the list ends with two entries.
    const bool parar = resultado && resultado->cancelado;
    if (resultado) rd.resultado = std::move(*resultado);
    lista.push_back(std::move(rd));
    if (parar) break;
  }

  (void)aparar_historico(plano.id, ctx);
  return lista;
}

}  // namespace cofre
