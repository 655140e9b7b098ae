// The command table: each name bound to its body, a short one answered on
// the calling thread, a long one's job handed to the job runner.
#include "comandos/despacho.h"

#include <exception>
#include <utility>

#include "comandos/argumentos.h"
#include "comandos/corpos.h"
#include "comandos/trabalhadores.h"

namespace app {

namespace {

class DespachanteReal final : public Despachante {
 public:
  // Members are set in the order they are declared, so sistema_ is bound from opcoes.contexto
  // before the corpos_ initializer moves opcoes away. Moving sistema_ below corpos_ would read an
  // object already moved from. Only a reference is kept, so the system must outlive the
  // dispatcher.
  DespachanteReal(SaidaEventos& eventos, OpcoesDespacho opcoes)
      : sistema_(opcoes.contexto.sis()), corpos_(eventos, std::move(opcoes)),
        trabalhadores_(sistema_) {}

  // The destructor body runs before any member is destroyed, so the stop request is out before
  // trabalhadores_ starts joining. Without it, the join would wait for a whole backup or restore
  // to finish.
  ~DespachanteReal() override {
    // A backup or restore still running stops at its next file; every job
    // answers before the dispatcher is gone.
    corpos_.pedir_parada();
  }

  // Looks for an exact match among the short commands, then among the long ones. Argument text
  // that cannot be read still counts as handled: the caller gets the error as the answer and true
  // as the return value.
  bool despachar_comando(std::string_view nome, std::string_view args,
                         Responder responder) override {
    using Curto = Resposta (CorposComandos::*)(const Argumentos&);
    using Longo = CorposComandos::Trabalho (CorposComandos::*)(const Argumentos&);
    struct Curtos {
      std::string_view nome;
      Curto f;
    };
    struct Longos {
      std::string_view nome;
      Longo f;
    };
    static constexpr Curtos CURTOS[] = {
        {"sobre", &CorposComandos::sobre},
        {"config", &CorposComandos::config},
        {"validar", &CorposComandos::validar},
        {"mostrar", &CorposComandos::mostrar},
        {"abrir", &CorposComandos::abrir},
        {"cancelar", &CorposComandos::cancelar},
        {"remover_plano", &CorposComandos::remover_plano},
        {"definir_idioma", &CorposComandos::definir_idioma},
        {"info_pasta", &CorposComandos::info_pasta},
        {"pastas_sugeridas", &CorposComandos::pastas_sugeridas},
        {"destinos_sugeridos", &CorposComandos::destinos_sugeridos},
    };
    static constexpr Longos LONGOS[] = {
        {"salvar_plano", &CorposComandos::salvar_plano},
        {"informar_senha", &CorposComandos::informar_senha},
        {"fazer_backup", &CorposComandos::fazer_backup},
        {"testar", &CorposComandos::testar},
        {"datas", &CorposComandos::datas},
        {"listar", &CorposComandos::listar},
        {"painel", &CorposComandos::painel},
        {"restaurar", &CorposComandos::restaurar},
    };
    for (const auto& c : CURTOS) {
      if (c.nome != nome) continue;
      auto argumentos = ler_argumentos(args, nome);
      if (!argumentos) {
        responder({false, std::move(argumentos.error())});
        return true;
      }
      Resposta r;
      // An exception from the body becomes a failed answer, so the caller still gets its reply.
      try {
        r = (corpos_.*c.f)(*argumentos);
      } catch (const std::exception& e) {
        r = {false, std::string("the command failed: ") + e.what()};
      }
      // This call sits outside the try, so an exception thrown while answering cannot lead to a
      // second answer.
      responder(std::move(r));
      return true;
    }
    for (const auto& c : LONGOS) {
      if (c.nome != nome) continue;
      auto argumentos = ler_argumentos(args, nome);
      if (!argumentos) {
        responder({false, std::move(argumentos.error())});
        return true;
      }
      // The placeholder only gives corpo a value to be declared with; the body's result or the
      // caught error replaces it before it is read.
      CorposComandos::Trabalho corpo = std::unexpected(Resposta{});
      try {
        corpo = (corpos_.*c.f)(*argumentos);
      } catch (const std::exception& e) {
        corpo = std::unexpected(Resposta{false, std::string("the command failed: ") + e.what()});
      }
      // A long command that ends early answers here, on the calling thread. Otherwise the
      // responder moves to the worker together with the job, so it must not be used here
      // afterwards.
      if (!corpo) responder(std::move(corpo.error()));
      else trabalhadores_.iniciar(std::move(*corpo), std::move(responder));
      return true;
    }
    return false;
  }

 private:
  cofre::Sistema& sistema_;
  CorposComandos corpos_;
  // Last member: its destruction joins every job while the bodies still live.
  Trabalhadores trabalhadores_;
};

}  // namespace

std::unique_ptr<Despachante> criar_despachante(SaidaEventos& eventos, OpcoesDespacho opcoes) {
  return std::make_unique<DespachanteReal>(eventos, std::move(opcoes));
}

}  // namespace app
