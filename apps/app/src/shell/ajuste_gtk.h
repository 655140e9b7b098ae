// The fitting step's window operations on a GTK window.
#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "shell/ajustar.h"

namespace app::shell {

class JanelaGtk final : public JanelaAjustavel, public JanelasDaAplicacao {
 public:
  // `minimo`: the minimum size the window was given, logical pixels.
  JanelaGtk(GtkWindow* j, Tamanho minimo) : janela_(j), minimo_(minimo) {}

  JanelaAjustavel* janela(std::string_view rotulo) override;
  std::expected<std::optional<Tamanho>, std::string> area_de_trabalho() override;
  std::expected<Tamanho, std::string> tamanho_externo() override;
  std::expected<Tamanho, std::string> tamanho_minimo() override;
  std::expected<void, std::string> definir_minimo(Tamanho t) override;
  std::expected<void, std::string> definir_tamanho(Tamanho t) override;
  std::expected<void, std::string> centralizar() override;

 private:
  GdkMonitor* monitor();

  GtkWindow* janela_;
  Tamanho minimo_;
  std::optional<Tamanho> pedido_;
};

}  // namespace app::shell
