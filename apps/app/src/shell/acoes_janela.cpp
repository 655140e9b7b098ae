/*
 * Carries out the window requests the page sends as JSON and reports the window's state back to
 * it. A drag takes two steps: ao_clicar keeps a copy of each press on the view, and acao_janela
 * later hands that press to the window manager if the button is still down. State travels the
 * other way, from the window's signal or from contar_estado, through enfileirar_estado into the
 * event queue of Shell. The signal handlers hold the address of that Shell, so it must outlive
 * their connections.
 */
#include "shell/acoes_janela.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "comandos/escrita.h"
#include "shell/ponte.h"

namespace app::shell {

namespace {

// A drag starts only while the button of the page's last press is still
// held; otherwise the window would follow a released pointer.
const GdkEventButton* clique_segurado(const Shell& shell) {
  if (shell.ultimo_clique == nullptr) return nullptr;
  const auto* b = &shell.ultimo_clique->button;
  GdkWindow* gw = gtk_widget_get_window(shell.janela);
  GdkDevice* dispositivo = gdk_event_get_device(shell.ultimo_clique);
  // The range check keeps the shift below inside GDK's five button masks: button 3 gives
  // GDK_BUTTON1_MASK << 2, which is GDK_BUTTON3_MASK.
  if (gw == nullptr || dispositivo == nullptr || b->button < 1 || b->button > 5) return nullptr;
  GdkModifierType estado{};
  // Asks for the device's state now; the state stored in the event only tells how things were at
  // the press.
  gdk_window_get_device_position(gw, dispositivo, nullptr, nullptr, &estado);
  const guint bit = static_cast<guint>(GDK_BUTTON1_MASK) << (b->button - 1);
  return (estado & bit) != 0 ? b : nullptr;
}

// An unknown or empty edge name gives none, and the resize request then does nothing.
std::optional<GdkWindowEdge> borda_de(std::string_view b) {
  static constexpr std::pair<std::string_view, GdkWindowEdge> bordas[] = {
      {"n", GDK_WINDOW_EDGE_NORTH},      {"s", GDK_WINDOW_EDGE_SOUTH},
      {"e", GDK_WINDOW_EDGE_EAST},       {"w", GDK_WINDOW_EDGE_WEST},
      {"ne", GDK_WINDOW_EDGE_NORTH_EAST}, {"nw", GDK_WINDOW_EDGE_NORTH_WEST},
      {"se", GDK_WINDOW_EDGE_SOUTH_EAST}, {"sw", GDK_WINDOW_EDGE_SOUTH_WEST},
  };
  for (const auto& [nome, borda] : bordas)
    if (nome == b) return borda;
  return std::nullopt;
}

// Fullscreen counts as maximised for the page.
constexpr auto CHEIA = static_cast<GdkWindowState>(GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN);

void enfileirar_estado(Shell& shell, bool maximizada) {
  // Set only when the queue goes from empty to filled, so it keeps the time of the oldest waiting
  // event.
  if (shell.fila_eventos.empty()) shell.fila_desde = g_get_real_time();
  shell.fila_eventos.emplace_back("janela", json_estado_janela(maximizada));
  shell.enviar_eventos();
}

gboolean ao_mudar_estado(GtkWidget*, GdkEventWindowState* evento, gpointer dados) {
  // Other changes, such as focus or minimising, send nothing to the page.
  if ((evento->changed_mask & CHEIA) != 0)
    enfileirar_estado(*static_cast<Shell*>(dados), (evento->new_window_state & CHEIA) != 0);
  return FALSE;
}

gboolean ao_clicar(GtkWidget*, GdkEventButton* evento, gpointer dados) {
  Shell& shell = *static_cast<Shell*>(dados);
  // Shell owns one copied event at a time, so the previous copy is freed before it is replaced.
  // Returning FALSE lets the view handle the press as usual.
  if (shell.ultimo_clique != nullptr) gdk_event_free(shell.ultimo_clique);
  shell.ultimo_clique = gdk_event_copy(reinterpret_cast<GdkEvent*>(evento));
  return FALSE;
}

}  // namespace

void acao_janela(Shell& shell, const nlohmann::json& msg) {
  GtkWindow* janela = GTK_WINDOW(shell.janela);
  const std::string acao = campo_texto(msg, "acao");
  if (acao == "minimizar") {
    gtk_window_iconify(janela);
  } else if (acao == "alternarMaximizar") {
    if (gtk_window_is_maximized(janela))
      gtk_window_unmaximize(janela);
    else
      gtk_window_maximize(janela);
  } else if (acao == "fechar") {
    // After the answer has left.
    g_idle_add(
        [](gpointer j) -> gboolean {
          gtk_widget_destroy(GTK_WIDGET(j));
          return G_SOURCE_REMOVE;
        },
        shell.janela);
  } else if (acao == "arrastar") {
    // The drag gets the button, root position and time of the original press, not those of the
    // moment the request arrives.
    if (const auto* b = clique_segurado(shell))
      gtk_window_begin_move_drag(janela, static_cast<gint>(b->button), static_cast<gint>(b->x_root),
                                 static_cast<gint>(b->y_root), b->time);
  } else if (acao == "redimensionar") {
    const auto borda = borda_de(campo_texto(msg, "borda"));
    if (const auto* b = clique_segurado(shell); b != nullptr && borda)
      gtk_window_begin_resize_drag(janela, *borda, static_cast<gint>(b->button),
                                   static_cast<gint>(b->x_root), static_cast<gint>(b->y_root), b->time);
  }
}

void seguir_cliques(Shell& shell, WebKitWebView* vista) {
  g_signal_connect(vista, "button-press-event", G_CALLBACK(ao_clicar), &shell);
}

void seguir_estado(Shell& shell) {
  g_signal_connect(shell.janela, "window-state-event", G_CALLBACK(ao_mudar_estado), &shell);
}

void contar_estado(Shell& shell) {
  GdkWindow* gw = gtk_widget_get_window(shell.janela);
  // A window not yet realized has no GdkWindow and is reported as not maximised.
  enfileirar_estado(shell, gw != nullptr && (gdk_window_get_state(gw) & CHEIA) != 0);
}

}  // namespace app::shell
