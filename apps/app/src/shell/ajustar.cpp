/*
 * Reads the work area and the outer size, gives up if either is missing, and then changes the
 * minimum, the size and the position in that order.
 */
#include "shell/ajustar.h"

#include <algorithm>

namespace app::shell {

void ajustar_janela(JanelasDaAplicacao& app) {
  JanelaAjustavel* janela = app.janela("main");
  if (janela == nullptr) return;
  const auto area = janela->area_de_trabalho();
  if (!area || !*area) return;
  const auto externo = janela->tamanho_externo();
  if (!externo) return;
  const Tamanho a = **area;
  if (externo->largura <= a.largura && externo->altura <= a.altura) return;
  // Each axis on its own: one that fits keeps its size.
  const Tamanho novo{std::min(a.largura, externo->largura), std::min(a.altura, externo->altura)};
  // With a work area of 1024x600, a window of 1200x700 and a minimum of 1100x500, the minimum
  // becomes 1024x500.
  if (const auto minimo = janela->tamanho_minimo();
      minimo && (minimo->largura > novo.largura || minimo->altura > novo.altura))
    (void)janela->definir_minimo({std::min(minimo->largura, novo.largura), std::min(minimo->altura, novo.altura)});
  if (janela->definir_tamanho(novo)) (void)janela->centralizar();
}

}  // namespace app::shell
