// The state of the one window application, shared by the shell's parts and
// handed to every GTK and WebKit callback as its user data. Touched on the
// main thread only, except through `caixa` and `eventos`.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "comandos/despacho.h"
#include "shell/caixa.h"

namespace app::shell {

struct Shell;
struct Chamada;

inline constexpr const char* NOME_PROGRAMA = "tavori-backup";

// The dispatcher's events on their way to the page (any thread).
class EventosDaPagina final : public SaidaEventos {
 public:
  explicit EventosDaPagina(Shell& shell) : shell_(shell) {}
  void emitir(std::string_view nome, std::string payload) override;

 private:
  Shell& shell_;
};

struct Shell {
  Shell() : eventos(*this), caixa([this] { enviar_eventos(); }) {}
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  GtkWidget* janela = nullptr;
  WebKitWebView* vista = nullptr;
  WebKitWebContext* contexto = nullptr;
  GResource* recursos = nullptr;
  bool automacao = false;
  EventosDaPagina eventos;
  std::unique_ptr<Despachante> despachante;
  Caixa caixa;

  // The document whose messages count, and whether its page has said it is
  // ready for events.
  std::string documento;
  bool pronto = false;
  std::vector<std::pair<std::string, std::string>> fila_eventos;
  gint64 fila_desde = 0;  // when the oldest queued event was emitted (wall clock, µs)
  // The last button press on the page, for a move or resize drag.
  GdkEvent* ultimo_clique = nullptr;

  // Answers one call of the page, after the events queued before it.
  void responder(const std::shared_ptr<Chamada>& c, Resposta r);
  // Hands the queued events to the page once it is ready for them.
  void enviar_eventos();
};

}  // namespace app::shell
