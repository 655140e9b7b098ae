/*
 * Translates between the physical pixels of the fitting step and the logical pixels GTK works in:
 * sizes read are multiplied by the scale factor, sizes set are divided by it. The object remembers
 * the minimum and the last size it asked for, and later calls answer from these.
 */
#include "shell/ajuste_gtk.h"

#include <algorithm>

namespace app::shell {

JanelaAjustavel* JanelaGtk::janela(std::string_view rotulo) {
  const char* papel = gtk_window_get_role(janela_);
  // The label is compared with the window's GTK role, so the role must be set for the window to be
  // found.
  return papel != nullptr && rotulo == papel ? this : nullptr;
}

std::expected<std::optional<Tamanho>, std::string> JanelaGtk::area_de_trabalho() {
  GdkMonitor* m = monitor();
  if (m == nullptr) return std::nullopt;
  GdkRectangle r;
  gdk_monitor_get_workarea(m, &r);
  const int escala = gdk_monitor_get_scale_factor(m);
  return Tamanho{r.width * escala, r.height * escala};
}

std::expected<Tamanho, std::string> JanelaGtk::tamanho_externo() {
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(janela_));
  if (gw == nullptr) return std::unexpected("window not realized");
  GdkRectangle r;
  gdk_window_get_frame_extents(gw, &r);
  const int escala = gdk_window_get_scale_factor(gw);
  return Tamanho{r.width * escala, r.height * escala};
}

std::expected<Tamanho, std::string> JanelaGtk::tamanho_minimo() {
  const int escala = gtk_widget_get_scale_factor(GTK_WIDGET(janela_));
  return Tamanho{minimo_.largura * escala, minimo_.altura * escala};
}

std::expected<void, std::string> JanelaGtk::definir_minimo(Tamanho t) {
  const int escala = gtk_widget_get_scale_factor(GTK_WIDGET(janela_));
  // Division rounds down, so 1001 physical pixels at scale 2 become 500; the floor of 1 avoids a
  // zero size. The stored value is what tamanho_minimo reports next.
  minimo_ = Tamanho{std::max(1, t.largura / escala), std::max(1, t.altura / escala)};
  GdkGeometry g{};
  g.min_width = minimo_.largura;
  g.min_height = minimo_.altura;
  gtk_window_set_geometry_hints(janela_, nullptr, &g, GDK_HINT_MIN_SIZE);
  return {};
}

std::expected<void, std::string> JanelaGtk::definir_tamanho(Tamanho t) {
  const int escala = gtk_widget_get_scale_factor(GTK_WIDGET(janela_));
  // Kept for centralizar: GTK may apply the resize later, and gtk_window_get_size could still
  // return the old size.
  pedido_ = Tamanho{std::max(1, t.largura / escala), std::max(1, t.altura / escala)};
  gtk_window_resize(janela_, pedido_->largura, pedido_->altura);
  return {};
}

std::expected<void, std::string> JanelaGtk::centralizar() {
  GdkMonitor* m = monitor();
  if (m == nullptr) return std::unexpected("no monitor");
  GdkRectangle r;
  gdk_monitor_get_workarea(m, &r);
  Tamanho t;
  if (pedido_)
    t = *pedido_;
  else
    gtk_window_get_size(janela_, &t.largura, &t.altura);
  // All logical pixels: a 1200 wide window in a 1920 wide area starting at 0 goes to x = 360.
  gtk_window_move(janela_, r.x + (r.width - t.largura) / 2, r.y + (r.height - t.altura) / 2);
  return {};
}

GdkMonitor* JanelaGtk::monitor() {
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(janela_));
  if (gw == nullptr) return nullptr;
  return gdk_display_get_monitor_at_window(gdk_window_get_display(gw), gw);
}

}  // namespace app::shell
