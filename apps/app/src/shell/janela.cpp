#include "shell/janela.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/acoes_janela.h"
#include "shell/ajuste_gtk.h"
#include "shell/automacao.h"
#include "shell/pintura.h"
#include "shell/recursos.h"
#include "shell/servidor.h"
#include "shell/shell.h"
#include "shell/vista.h"

// The embedded page (glib-compile-resources).
extern "C" GResource* tavori_ui_get_resource(void);

namespace app::shell {
namespace {

// The window's size and its minimum, logical pixels.
constexpr Tamanho TAMANHO{1280, 800};
constexpr Tamanho MINIMO{1024, 560};

GtkWidget* criar_janela(Shell& shell) {
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(janela);
  gtk_window_set_role(w, "main");
  gtk_window_set_title(w, "Tavori Backup");
  gtk_window_set_decorated(w, FALSE);
  gtk_window_set_default_size(w, TAMANHO.largura, TAMANHO.altura);
  GdkGeometry minimo{};
  minimo.min_width = MINIMO.largura;
  minimo.min_height = MINIMO.altura;
  gtk_window_set_geometry_hints(w, nullptr, &minimo, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  definir_icone(w, shell.recursos);
  gtk_container_add(GTK_CONTAINER(janela), GTK_WIDGET(shell.vista));
  g_signal_connect(janela, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  return janela;
}

}  // namespace

std::expected<void, std::string> abrir_janela(const cofre::Contexto& ctx) {
  g_set_prgname(NOME_PROGRAMA);
  g_set_application_name("Tavori Backup");
  GError* erro = nullptr;
  if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &erro)) {
    std::string motivo = erro != nullptr && erro->message != nullptr && *erro->message != '\0'
                             ? erro->message
                             : "GTK could not start (no display?)";
    g_clear_error(&erro);
    return std::unexpected(std::move(motivo));
  }
  // GTK takes the user's locale; numbers in JSON must keep the dot.
  std::setlocale(LC_NUMERIC, "C");

  // Before any web process starts: they read it from the environment.
  escolher_pintura();

  auto* shell = new Shell();  // lives until the process ends
  shell->recursos = tavori_ui_get_resource();
  shell->despachante = criar_despachante(shell->eventos, OpcoesDespacho{ctx});
  shell->contexto = criar_contexto(*shell);
  if (automacao_pedida()) preparar_automacao(*shell);
  shell->vista = criar_vista(*shell);
  shell->janela = criar_janela(*shell);
  seguir_estado(*shell);
  gtk_widget_show_all(shell->janela);

  JanelaGtk ajuste(GTK_WINDOW(shell->janela), MINIMO);
  ajustar_janela(ajuste);

  webkit_web_view_load_uri(shell->vista, std::string(ORIGEM).c_str());
  gtk_main();

  // The window is gone: the process ends now, without waiting for a job
  // still running on a worker.
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace app::shell
