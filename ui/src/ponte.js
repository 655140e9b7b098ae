// The page's only ways into the back-end: commands, events, the folder picker
// and window control. Inside the window shell they go through the injected
// window.__TAVORI__; in a plain browser they answer from the sample data.

export function dentro_do_shell() {
  return typeof window !== 'undefined' && window.__TAVORI__ != null;
}

let amostra = null;
function usar_amostra() {
  if (!amostra) amostra = import('./amostra/amostra.js');
  return amostra;
}

/** Invokes a back-end command; rejects with the back-end's translated text. */
export async function chamar(cmd, args = {}) {
  if (dentro_do_shell()) return window.__TAVORI__.invoke(cmd, args);
  const m = await usar_amostra();
  return m.invocar(cmd, args);
}

/** Subscribes to a back-end event; resolves with the function that ends it. */
export async function ouvir(evento, tratar) {
  if (dentro_do_shell()) return window.__TAVORI__.listen(evento, tratar);
  const m = await usar_amostra();
  return m.ouvir(evento, tratar);
}

let dialogo = null;
/** Opens the folder picker; resolves with the chosen paths ([] when cancelled). */
export async function escolher_pastas(titulo, varias) {
  if (!dialogo) dialogo = import('./dialogo.js');
  const m = await dialogo;
  return m.escolher_pastas(titulo, varias);
}

let janela = null;
export function usar_janela() {
  if (!janela) janela = import('./janela.js');
  return janela;
}

/** Window actions of the frameless window: 'minimizar', 'maximizar' or 'fechar'. */
export async function controlar_janela(acao) {
  const m = await usar_janela();
  m.controlar(acao);
}

/** The text a failed command carries, whatever shape the rejection has. */
export function texto_do_erro(e) {
  if (e == null) return '';
  if (typeof e === 'string') return e;
  if (typeof e.message === 'string') return e.message;
  return String(e);
}
