// Keeps the main window inside the work area of the monitor it opens on.
// Written against a few window operations so it runs without a display.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace app::shell {

// Width and height in physical pixels.
struct Tamanho {
  int largura = 0;
  int altura = 0;
  bool operator==(const Tamanho&) const = default;
};

// What the fitting step needs of one window; every size is physical pixels.
class JanelaAjustavel {
 public:
  virtual ~JanelaAjustavel() = default;
  // The work area of the monitor holding most of the window; none when the
  // window is on no monitor.
  virtual std::expected<std::optional<Tamanho>, std::string> area_de_trabalho() = 0;
  // The whole window, frame included.
  virtual std::expected<Tamanho, std::string> tamanho_externo() = 0;
  // The smallest content size the window accepts.
  virtual std::expected<Tamanho, std::string> tamanho_minimo() = 0;
  virtual std::expected<void, std::string> definir_minimo(Tamanho) = 0;
  // Sets the content size.
  virtual std::expected<void, std::string> definir_tamanho(Tamanho) = 0;
  // Centres the window in its monitor's work area.
  virtual std::expected<void, std::string> centralizar() = 0;
};

// The application's windows by label.
class JanelasDaAplicacao {
 public:
  virtual ~JanelasDaAplicacao() = default;
  virtual JanelaAjustavel* janela(std::string_view rotulo) = 0;
};

// Shrinks the window "main" to the work area on each axis that does not fit,
// then centres it. On a work area smaller than the window's minimum size the
// minimum comes down to the work area first, or the window would keep part
// of itself (its title bar's buttons) off the screen. Every failure leaves
// the window as it is; never fails.
void ajustar_janela(JanelasDaAplicacao& app);

}  // namespace app::shell
