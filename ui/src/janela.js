// Window control of the frameless window, loaded on first use. Outside the
// shell the buttons do nothing.
import { dentro_do_shell } from './ponte.js';

function acoes() {
  return dentro_do_shell() ? window.__TAVORI__.janela : null;
}

export function controlar(acao) {
  const j = acoes();
  if (!j) return;
  if (acao === 'minimizar') j.minimizar();
  else if (acao === 'maximizar') j.alternarMaximizar();
  else if (acao === 'fechar') j.fechar();
}

export function arrastar() {
  acoes()?.arrastar();
}

export function alternar_maximizar() {
  acoes()?.alternarMaximizar();
}

export function redimensionar(borda) {
  acoes()?.redimensionar(borda);
}
