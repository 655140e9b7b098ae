/*
 * Answers the page's commands by joining argument reading, the workflows, engine calls and JSON
 * writing. Short commands work at once and return a Resposta; long ones read their arguments first
 * and return either a failure or a Corpo that does the work when it is called. Bodies capture
 * this, so the object must outlive them, while the arguments they need are moved into the closure.
 * Backup, test and restore also hold a guard from estado_, and backup and restore watch the cancel
 * flag that pedir_parada sets. Their journal and progress go out through eventos_.
 */
#include "comandos/corpos.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <type_traits>
#include <utility>

#include "aplicacao/fluxos.h"
#include "aplicacao/repo_do_plano.h"
#include "cofre/config.h"
#include "cofre/erro.h"
#include "cofre/navegacao.h"
#include "cofre/restauro.h"
#include "cofre/situacao.h"
#include "cofre/validacao.h"
#include "comandos/abridor.h"
#include "comandos/escrita.h"
#include "comandos/eventos.h"
#include "comandos/sugestoes.h"
#include "idioma_salvo.h"
#include "nucleo/idioma.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// The text must already be JSON, as it becomes the answer unchanged.
Resposta sucesso(std::string json) { return {true, std::move(json)}; }
Resposta falha(std::string texto) { return {false, std::move(texto)}; }
// The one place an engine error becomes the answer's text.
Resposta falha(const cofre::ErroCofre& erro) { return falha(cofre::mostrar_erro(erro)); }
// For commands with nothing to return; the page still gets valid JSON.
Resposta nulo() { return {true, "null"}; }

// Turns a serializer's result into an answer, since writing the JSON can itself fail. The branch
// is chosen at compile time: ErroIo gives its own text, and another error type must fit one of the
// falha overloads.
template <class T>
Resposta de(const std::expected<std::string, T>& r) {
  if (r) return sucesso(*r);
  if constexpr (std::is_same_v<T, cofre::ErroIo>) return falha(r.error().texto());
  else return falha(r.error());
}

// On Linux this link names the running binary. If it cannot be read the path is empty.
fs::path executavel_atual(cofre::Sistema& s) {
  return s.ler_link("/proc/self/exe").value_or(std::string());
}

}  // namespace

CorposComandos::CorposComandos(SaidaEventos& eventos, OpcoesDespacho opcoes)
    : eventos_(eventos), opcoes_(std::move(opcoes)) {
  // Tests opcoes_ and not opcoes, which has just been moved from. A path given by the caller is
  // kept.
  if (opcoes_.executavel.empty()) opcoes_.executavel = executavel_atual(opcoes_.contexto.sis());
}

void CorposComandos::pedir_parada() {
  // Relaxed order is enough because the flag publishes no other data; the running job only has to
  // notice it at some point.
  estado_.sinal_cancelar->store(true, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- short

Resposta CorposComandos::sobre(const Argumentos&) {
  auto config = cofre::ler_config(opcoes_.contexto);
  if (!config) return falha(config.error());
  return sucesso(json_sobre(
      {TAVORI_VERSAO, config->computador, true, cofre::pasta_config(opcoes_.contexto)}));
}

Resposta CorposComandos::config(const Argumentos&) {
  auto config = cofre::ler_config(opcoes_.contexto);
  if (!config) return falha(config.error());
  return de(json_config(*config));
}

Resposta CorposComandos::validar(const Argumentos& args) {
  auto plano = arg_plano(args, "validar");
  if (!plano) return falha(plano.error());
  auto config = cofre::ler_config(opcoes_.contexto);
  if (!config) return falha(config.error());
  return sucesso(json_textos(cofre::validar_plano(*plano)));
}

// The page's path reaches the file manager only when it is an absolute
// path that exists: a folder for `abrir`, anything for `mostrar`, whose
// folder is then shown.
Resposta CorposComandos::abrir(const Argumentos& args) {
  auto caminho = arg_texto(args, "caminho", "abrir");
  if (!caminho) return falha(caminho.error());
  struct stat st {};
  // The slash is tested first, so a relative path is refused without asking the file system.
  if (!caminho->starts_with('/') || opcoes_.contexto.sis().estado(caminho->c_str(), &st) != 0 ||
      !S_ISDIR(st.st_mode))
    return falha(nucleo::frase("app-pasta-inexistente"));
  if (auto r = abrir_no_explorer(*caminho, opcoes_.contexto.sis()); !r) return falha(r.error().texto());
  return nulo();
}

Resposta CorposComandos::mostrar(const Argumentos& args) {
  auto caminho = arg_texto(args, "caminho", "mostrar");
  if (!caminho) return falha(caminho.error());
  struct stat st {};
  if (!caminho->starts_with('/') || opcoes_.contexto.sis().estado_link(caminho->c_str(), &st) != 0)
    return falha(nucleo::frase("app-caminho-inexistente"));
  // Trailing slashes must go before the parent is taken: parent_path of "/a/b/" is "/a/b", but of
  // "/a/b" it is "/a". A lone "/" is kept and is its own parent.
  std::string pasta = *caminho;
  while (pasta.size() > 1 && pasta.back() == '/') pasta.pop_back();
  pasta = fs::path(pasta).parent_path().string();
  if (pasta.empty()) pasta.push_back('/');
  if (auto r = abrir_no_explorer(pasta, opcoes_.contexto.sis()); !r) return falha(r.error().texto());
  return nulo();
}

Resposta CorposComandos::cancelar(const Argumentos&) {
  pedir_parada();
  return nulo();
}

Resposta CorposComandos::remover_plano(const Argumentos& args) {
  auto id = arg_texto(args, "id", "remover_plano");
  if (!id) return falha(id.error());
  // The app:: is needed, because the plain name would find this method and not the workflow.
  auto r = app::remover_plano(*id, opcoes_.contexto);
  return r ? nulo() : falha(std::move(r.error()));
}

Resposta CorposComandos::definir_idioma(const Argumentos& args) {
  auto codigo = arg_texto(args, "codigo", "definir_idioma");
  if (!codigo) return falha(codigo.error());
  return sucesso(json_texto(app::definir_idioma(*codigo, opcoes_.contexto)));
}

Resposta CorposComandos::info_pasta(const Argumentos& args) {
  auto caminho = arg_texto(args, "caminho", "info_pasta");
  if (!caminho) return falha(caminho.error());
  auto info = app::info_pasta(*caminho, opcoes_.limite_consulta, opcoes_.contexto);
  if (!info) return falha(info.error());
  return sucesso(json_info_pasta(*info));
}

Resposta CorposComandos::pastas_sugeridas(const Argumentos&) {
  return sucesso(json_sugestoes(app::pastas_sugeridas(opcoes_.contexto.sis())));
}

Resposta CorposComandos::destinos_sugeridos(const Argumentos&) {
  return sucesso(
      json_sugestoes(app::destinos_sugeridos(opcoes_.limite_consulta, opcoes_.contexto.sis())));
}

// ---------------------------------------------------------------- long

CorposComandos::Trabalho CorposComandos::salvar_plano(const Argumentos& args) {
  auto plano = arg_plano(args, "salvar_plano");
  if (!plano) return std::unexpected(falha(plano.error()));
  auto senha = arg_texto_opcional(args, "senha", "salvar_plano");
  if (!senha) return std::unexpected(falha(senha.error()));
  // Mutable because the call moves the plan out, so this body can be run only once.
  return Corpo([this, plano = std::move(*plano), senha = std::move(*senha)]() mutable {
    auto gravado = app::salvar_plano(std::move(plano), senha, opcoes_.executavel, opcoes_.contexto);
    if (!gravado) return falha(std::move(gravado.error()));
    return de(json_plano_salvo(gravado->plano, gravado->avisos));
  });
}

CorposComandos::Trabalho CorposComandos::informar_senha(const Argumentos& args) {
  auto id = arg_texto(args, "id", "informar_senha");
  if (!id) return std::unexpected(falha(id.error()));
  auto senha = arg_texto(args, "senha", "informar_senha");
  if (!senha) return std::unexpected(falha(senha.error()));
  return Corpo([this, id = std::move(*id), senha = std::move(*senha)] {
    // Success also stores the derived key, which datas, listar and restaurar need later to open an
    // encrypted backup.
    auto r = conferir_senha(id, senha, opcoes_.contexto);
    return r ? nulo() : falha(std::move(r.error()));
  });
}

CorposComandos::Trabalho CorposComandos::fazer_backup(const Argumentos& args) {
  auto id = arg_texto(args, "id", "fazer_backup");
  if (!id) return std::unexpected(falha(id.error()));
  // Taken here and not in the body, so a refusal is answered before any work is handed out. The
  // closure then owns the guard, which lives until the body is destroyed, not merely until it
  // returns.
  auto guarda = ocupar(estado_, *id);
  if (!guarda) return std::unexpected(falha(guarda.error()));
  // Clears a stop asked for while nothing was running, which would otherwise end this job early.
  // It must follow the guard: a refused call would else wipe a stop meant for the job in progress.
  estado_.sinal_cancelar->store(false, std::memory_order_relaxed);
  return Corpo([this, id = std::move(*id), guarda = std::move(*guarda),
                cancelar = estado_.sinal_cancelar]() -> Resposta {
    // Read when the body runs, so a plan edited after the command was accepted is backed up as it
    // now stands.
    auto achado = carregar_plano(id, opcoes_.contexto);
    if (!achado) return falha(std::move(achado.error()));
    auto diario = criar_relator(eventos_);
    auto progresso = emitir_progresso(eventos_, id, opcoes_.contexto.sis());
    // The test's results are not part of the answer: the page learns of it
    // through the journal and the history.
    const auto rodada =
        rodar_plano(achado->config, achado->plano, diario, progresso, *cancelar, opcoes_.contexto);
    // A destination that failed still gives a successful answer, with its failure among the
    // results.
    return sucesso(json_resultados_backup(rodada.resultados));
  });
}

CorposComandos::Trabalho CorposComandos::testar(const Argumentos& args) {
  auto id = arg_texto(args, "id", "testar");
  if (!id) return std::unexpected(falha(id.error()));
  auto guarda = ocupar(estado_, *id);
  if (!guarda) return std::unexpected(falha(guarda.error()));
  // The cancel flag is neither cleared nor passed on here, so a stop asked for during a test does
  // not reach it; the next backup or restore clears the flag.
  return Corpo([this, id = std::move(*id), guarda = std::move(*guarda)]() -> Resposta {
    auto achado = carregar_plano(id, opcoes_.contexto);
    if (!achado) return falha(std::move(achado.error()));
    auto diario = criar_relator(eventos_);
    return sucesso(json_resultados_teste(
        cofre::executar_teste(achado->config, achado->plano, diario, opcoes_.contexto)));
  });
}

CorposComandos::Trabalho CorposComandos::datas(const Argumentos& args) {
  auto id = arg_texto(args, "id", "datas");
  if (!id) return std::unexpected(falha(id.error()));
  auto destino = arg_indice(args, "destino", "datas");
  if (!destino) return std::unexpected(falha(destino.error()));
  // Browsing takes no guard, so dates can be listed while another job holds one.
  return Corpo([this, id = std::move(*id), destino = *destino]() -> Resposta {
    auto repo = abrir_repo_do_plano(id, destino, opcoes_.contexto);
    if (!repo) return falha(repo.error());
    return sucesso(json_datas(cofre::listar_datas(*repo)));
  });
}

CorposComandos::Trabalho CorposComandos::listar(const Argumentos& args) {
  constexpr std::string_view C = "listar";
  auto id = arg_texto(args, "id", C);
  if (!id) return std::unexpected(falha(id.error()));
  auto destino = arg_indice(args, "destino", C);
  if (!destino) return std::unexpected(falha(destino.error()));
  auto carimbo = arg_texto(args, "carimbo", C);
  if (!carimbo) return std::unexpected(falha(carimbo.error()));
  auto pasta = arg_texto(args, "pasta", C);
  if (!pasta) return std::unexpected(falha(pasta.error()));
  // Missing and null both mean no search, while an empty string is passed on as a search text.
  auto busca = arg_texto_opcional(args, "busca", C);
  if (!busca) return std::unexpected(falha(busca.error()));
  return Corpo([this, id = std::move(*id), destino = *destino, carimbo = std::move(*carimbo),
                pasta = std::move(*pasta), busca = std::move(*busca)]() -> Resposta {
    auto repo = abrir_repo_do_plano(id, destino, opcoes_.contexto);
    if (!repo) return falha(repo.error());
    // The view of busca points into a string the closure owns, so it stays valid for the whole
    // call.
    auto itens = cofre::listar_pasta(*repo, carimbo, pasta,
                                     busca ? std::optional<std::string_view>(*busca)
                                           : std::nullopt);
    if (!itens) return falha(itens.error());
    return sucesso(json_itens(*itens));
  });
}

CorposComandos::Trabalho CorposComandos::painel(const Argumentos&) {
  // The job running when the dashboard was asked for, even if it ends
  // while the plans are judged.
  auto ocupado = ler_ocupado(estado_);
  return Corpo([this, ocupado = std::move(ocupado)]() -> Resposta {
    auto painel = cofre::montar_painel(opcoes_.contexto);
    if (!painel) return falha(painel.error());
    // montar_painel gets only the context and cannot see estado_, so the running job is filled in
    // here.
    painel->ocupado = ocupado;
    return de(json_painel(*painel));
  });
}

CorposComandos::Trabalho CorposComandos::restaurar(const Argumentos& args) {
  auto pedido = arg_pedido(args);
  if (!pedido) return std::unexpected(falha(pedido.error()));
  // Needs the plan id from the request, so it comes after the parsing but before the request is
  // moved away.
  auto guarda = ocupar(estado_, pedido->id);
  if (!guarda) return std::unexpected(falha(guarda.error()));
  // Guard first, then the flag, in the same order as fazer_backup and for the same reason.
  estado_.sinal_cancelar->store(false, std::memory_order_relaxed);
  return Corpo([this, pedido = std::move(*pedido), guarda = std::move(*guarda),
                cancelar = estado_.sinal_cancelar]() -> Resposta {
    // A missing plan, destination or key ends the job here, before any journal or progress is set
    // up.
    auto repo = abrir_repo_do_plano(pedido.id, pedido.destino, opcoes_.contexto);
    if (!repo) return falha(repo.error());
    auto diario = criar_relator(eventos_);
    auto progresso = emitir_restauro(eventos_, opcoes_.contexto.sis());
    auto r = cofre::restaurar_selecao(*repo, pedido, diario, progresso, *cancelar);
    if (!r) return falha(r.error());
    return sucesso(json_resultado_restauro(*r));
  });
}

}  // namespace app
