// Fitting the main window to the work area, against a fake window that
// keeps sizes the way the display does: logical size times the scale.
#include "shell/ajustar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace app::shell {
namespace {

class JanelaFalsa final : public JanelaAjustavel, public JanelasDaAplicacao {
 public:
  // Work area in physical pixels, window in logical pixels; the window's
  // minimum is 1024x560 logical, as the program gives it.
  JanelaFalsa(Tamanho area, Tamanho logico, double escala)
      : area_(area),
        tamanho_{static_cast<int>(logico.largura * escala), static_cast<int>(logico.altura * escala)},
        minimo_{static_cast<int>(1024 * escala), static_cast<int>(560 * escala)} {}

  std::string rotulo = "main";
  bool sem_monitor = false, monitor_falha = false, tamanho_falha = false, definir_falha = false,
       centrar_falha = false, minimo_falha = false;
  std::vector<std::string> chamadas;

  JanelaAjustavel* janela(std::string_view r) override { return r == rotulo ? this : nullptr; }
  std::expected<std::optional<Tamanho>, std::string> area_de_trabalho() override {
    chamadas.push_back("monitor");
    if (monitor_falha) return std::unexpected("monitor");
    if (sem_monitor) return std::nullopt;
    return area_;
  }
  std::expected<Tamanho, std::string> tamanho_externo() override {
    chamadas.push_back("tamanho");
    if (tamanho_falha) return std::unexpected("tamanho");
    return tamanho_;
  }
  std::expected<Tamanho, std::string> tamanho_minimo() override {
    if (minimo_falha) return std::unexpected("minimo");
    return minimo_;
  }
  std::expected<void, std::string> definir_minimo(Tamanho t) override {
    chamadas.push_back("minimo " + std::to_string(t.largura) + "x" + std::to_string(t.altura));
    minimo_ = t;
    return {};
  }
  std::expected<void, std::string> definir_tamanho(Tamanho t) override {
    // The display holds the window to its minimum.
    t = {std::max(t.largura, minimo_.largura), std::max(t.altura, minimo_.altura)};
    chamadas.push_back("definir " + std::to_string(t.largura) + "x" + std::to_string(t.altura));
    if (definir_falha) return std::unexpected("definir");
    tamanho_ = t;
    return {};
  }
  std::expected<void, std::string> centralizar() override {
    chamadas.push_back("centrar");
    if (centrar_falha) return std::unexpected("centrar");
    return {};
  }

 private:
  Tamanho area_;
  Tamanho tamanho_;
  Tamanho minimo_;

 public:
  Tamanho tamanho() const { return tamanho_; }
};

using Chamadas = std::vector<std::string>;

TEST(AjustarJanela, EncolheSoOEixoQueNaoCabeECentraliza) {
  struct Caso {
    Tamanho area;
    double escala;
    Chamadas esperado;
  };
  const std::vector<Caso> casos = {
      // Larger than the window at scale 1 and 1.5: nothing changes.
      {{1920, 1080}, 1.0, {"monitor", "tamanho"}},
      {{2560, 1400}, 1.5, {"monitor", "tamanho"}},
      // Exactly the window's size fits.
      {{1280, 800}, 1.0, {"monitor", "tamanho"}},
      // 1366x728 at scale 1: too tall only, keeps its width.
      {{1366, 728}, 1.0, {"monitor", "tamanho", "definir 1280x728", "centrar"}},
      // At 1.5 the window is 1920x1200 physical: both axes shrink, below
      // the minimum of 1536x840 physical, which comes down to the work area.
      {{1366, 728}, 1.5, {"monitor", "tamanho", "minimo 1366x728", "definir 1366x728", "centrar"}},
      // A screen narrower than the minimum: the minimum's width comes down,
      // its height (560) fits and stays.
      {{800, 600}, 1.0, {"monitor", "tamanho", "minimo 800x560", "definir 800x600", "centrar"}},
      // Too wide only.
      {{1200, 900}, 1.0, {"monitor", "tamanho", "definir 1200x800", "centrar"}},
  };
  for (const auto& c : casos) {
    JanelaFalsa j(c.area, {1280, 800}, c.escala);
    ajustar_janela(j);
    EXPECT_EQ(j.chamadas, c.esperado) << c.area.largura << "x" << c.area.altura << " @" << c.escala;
    // Whatever changed, the window ends inside the work area.
    EXPECT_LE(j.tamanho().largura, c.area.largura);
    EXPECT_LE(j.tamanho().altura, c.area.altura);
  }
}

TEST(AjustarJanela, CadaFalhaDeixaAJanelaComoEstaSemErro) {
  const Tamanho pequena{1366, 728};
  {
    JanelaFalsa j(pequena, {1280, 800}, 1.0);
    j.rotulo = "outra";
    ajustar_janela(j);
    EXPECT_TRUE(j.chamadas.empty());
  }
  {
    JanelaFalsa j(pequena, {1280, 800}, 1.0);
    j.sem_monitor = true;
    ajustar_janela(j);
    EXPECT_EQ(j.chamadas, (Chamadas{"monitor"}));
  }
  {
    JanelaFalsa j(pequena, {1280, 800}, 1.0);
    j.monitor_falha = true;
    ajustar_janela(j);
    EXPECT_EQ(j.chamadas, (Chamadas{"monitor"}));
  }
  {
    JanelaFalsa j(pequena, {1280, 800}, 1.0);
    j.tamanho_falha = true;
    ajustar_janela(j);
    EXPECT_EQ(j.chamadas, (Chamadas{"monitor", "tamanho"}));
  }
  {
    // A refused resize is not followed by centring.
    JanelaFalsa j(pequena, {1280, 800}, 1.0);
    j.definir_falha = true;
    ajustar_janela(j);
    EXPECT_EQ(j.chamadas, (Chamadas{"monitor", "tamanho", "definir 1280x728"}));
  }
  {
    // An unreadable minimum is left alone; the resize still goes ahead.
    JanelaFalsa j({800, 600}, {1280, 800}, 1.0);
    j.minimo_falha = true;
    ajustar_janela(j);
    EXPECT_EQ(j.chamadas, (Chamadas{"monitor", "tamanho", "definir 1024x600", "centrar"}));
  }
  {
    JanelaFalsa j(pequena, {1280, 800}, 1.0);
    j.centrar_falha = true;
    ajustar_janela(j);
    EXPECT_EQ(j.chamadas, (Chamadas{"monitor", "tamanho", "definir 1280x728", "centrar"}));
  }
}

}  // namespace
}  // namespace app::shell
