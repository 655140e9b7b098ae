// Keyboard focus in the real window: where it is, and whether its ring can
// be seen whole (not cut by the window's edge or by a scrolling or clipping
// ancestor).
import { Key } from 'selenium-webdriver';

// Runs in the page: the focused element's name and the places that cut its
// ring. Marks each element it sees, to tell when the Tab order comes round.
const ANEL = `
const el = document.activeElement;
if (!el || el === document.body || el === document.documentElement) return null;
const nome = el.dataset.testid || el.getAttribute('aria-label') || el.textContent.trim().slice(0, 40) || el.tagName;
const visto = el.dataset.e2eVisto === '1';
el.dataset.e2eVisto = '1';
const cs = getComputedStyle(el);
let alcance = null;
if (cs.outlineStyle !== 'none' && parseFloat(cs.outlineWidth) > 0) {
  alcance = parseFloat(cs.outlineWidth) + parseFloat(cs.outlineOffset);
} else {
  // A ring drawn as a shadow, on the element or on the box around it.
  for (const a of [el, el.parentElement]) {
    const s = a && getComputedStyle(a).boxShadow;
    if (s && s !== 'none') {
      const px = s.match(/(-?[0-9.]+)px/g) || [];
      alcance = px.length >= 4 ? parseFloat(px[3]) : 0;
      break;
    }
  }
}
const cortes = [];
if (alcance === null) return { nome, visto, classe: el.className, cortes: ['no ring'] };
const r = el.getBoundingClientRect();
const c = { l: r.left - alcance, t: r.top - alcance, r: r.right + alcance, b: r.bottom + alcance };
const fora = (q) => c.l < q.l - 0.5 || c.t < q.t - 0.5 || c.r > q.r + 0.5 || c.b > q.b + 0.5;
if (fora({ l: 0, t: 0, r: innerWidth, b: innerHeight })) cortes.push('window');
for (let a = el.parentElement; a && a !== document.documentElement; a = a.parentElement) {
  const s = getComputedStyle(a);
  if (s.overflowX === 'visible' && s.overflowY === 'visible') continue;
  const q = a.getBoundingClientRect();
  const dentro = {
    l: q.left + parseFloat(s.borderLeftWidth), t: q.top + parseFloat(s.borderTopWidth),
    r: q.right - parseFloat(s.borderRightWidth), b: q.bottom - parseFloat(s.borderBottomWidth),
  };
  if (fora(dentro)) cortes.push(String(a.className || a.tagName));
}
return { nome, visto, classe: String(el.className), cortes };`;

/** The focused element: {nome, visto, classe, cortes}, or null on the page body. */
export function focado(app) {
  return app.driver.executeScript(ANEL);
}

/** Presses keys on whatever has the focus. */
export async function teclar(app, ...teclas) {
  await app.driver.actions().sendKeys(...teclas).perform();
}

/**
 * Tabs through the page from its start until the order comes round, and
 * returns every element reached with the places that cut its ring.
 */
export async function percorrer(app, limite = 80) {
  await app.driver.executeScript(`
    for (const e of document.querySelectorAll('[data-e2e-visto]')) delete e.dataset.e2eVisto;
    document.activeElement?.blur();`);
  const vistos = [];
  for (let i = 0; i < limite; i += 1) {
    await teclar(app, Key.TAB);
    const f = await focado(app);
    if (f === null) continue;
    if (f.visto) break;
    vistos.push(f);
  }
  return vistos;
}
