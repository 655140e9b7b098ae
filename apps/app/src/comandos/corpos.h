// The bodies of the page's commands: each reads its arguments, calls the
// workflow or the engine, and turns the outcome into the answer. A short
// command answers here; a long one gives back the job to run on a worker.
#pragma once

#include <expected>

#include "comandos/argumentos.h"
#include "comandos/despacho.h"
#include "comandos/estado.h"
#include "comandos/trabalhadores.h"

namespace app {

class CorposComandos {
 public:
  // `eventos` must outlive the bodies and every job they gave.
  CorposComandos(SaidaEventos& eventos, OpcoesDespacho opcoes);

  // Asks a running backup or restore to stop at its next file.
  void pedir_parada();

  // ---- short
  Resposta sobre(const Argumentos& args);
  Resposta config(const Argumentos& args);
  Resposta validar(const Argumentos& args);
  Resposta mostrar(const Argumentos& args);
  Resposta abrir(const Argumentos& args);
  Resposta cancelar(const Argumentos& args);
  Resposta remover_plano(const Argumentos& args);
  Resposta definir_idioma(const Argumentos& args);
  Resposta info_pasta(const Argumentos& args);
  Resposta pastas_sugeridas(const Argumentos& args);
  Resposta destinos_sugeridos(const Argumentos& args);

  // ---- long: the job, or the answer when the call ends before one starts
  using Trabalho = std::expected<Corpo, Resposta>;
  Trabalho salvar_plano(const Argumentos& args);
  Trabalho informar_senha(const Argumentos& args);
  Trabalho fazer_backup(const Argumentos& args);
  Trabalho testar(const Argumentos& args);
  Trabalho datas(const Argumentos& args);
  Trabalho listar(const Argumentos& args);
  Trabalho painel(const Argumentos& args);
  Trabalho restaurar(const Argumentos& args);

 private:
  SaidaEventos& eventos_;
  OpcoesDespacho opcoes_;
  Estado estado_;
};

}  // namespace app
