// Where the keyboard focus goes when a screen changes under it. A button that
// starts a change is often gone once the change is drawn, and the focus would
// drop to the page body, so the next Tab would start again at the rail.

/** Whether the focus has been lost: on the page body, or on an element no longer in the page. */
export function foco_perdido(doc = document) {
  const a = doc.activeElement;
  return !a || a === doc.body || a === doc.documentElement || !a.isConnected;
}

/** Puts the focus on `el`; a heading first gets tabindex -1 so that it can take it. */
export function focar(el) {
  if (!el) return false;
  if (!el.matches('button, input, select, textarea, a[href], [tabindex]')) el.setAttribute('tabindex', '-1');
  el.focus();
  return el.ownerDocument.activeElement === el;
}

/**
 * Focuses the first element of `raiz` matching `seletor` as soon as it is
 * drawn (a screen may draw its heading only once its data arrived), for up
 * to `limite_ms`. Returns a function that gives up waiting.
 */
export function focar_quando_surgir(raiz, seletor = 'h1', limite_ms = 10_000) {
  if (!raiz) return () => {};
  const tentar = () => {
    const el = raiz.querySelector(seletor);
    return el != null && focar(el);
  };
  if (tentar()) return () => {};
  const observador = new MutationObserver(() => {
    if (tentar()) parar();
  });
  const relogio = setTimeout(() => parar(), limite_ms);
  function parar() {
    observador.disconnect();
    clearTimeout(relogio);
  }
  observador.observe(raiz, { childList: true, subtree: true });
  return parar;
}

/**
 * Keeps the focused element above a foot that stays over the bottom of its
 * scrolling stage: scrolls the stage when the element (and its ring) would
 * sit under the foot.
 */
export function acima_do_pe(el, pe, folga = 8) {
  if (!el || !pe || pe.contains(el)) return;
  const palco = pe.closest('.stage');
  if (!palco) return;
  const cobre = el.getBoundingClientRect().bottom + folga - pe.getBoundingClientRect().top;
  if (cobre > 0) palco.scrollTop += cobre;
}
