// Keyboard use of the dashboard in the real window: every focus ring whole,
// and the removal question driven by keys alone. Runs on a display of its own
// (CTest e2e_foco): the page shows focus only while its window has the
// keyboard, which another test's window would take.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { iniciarApp, criarMundo, apagarMundo } from './lib/app.mjs';
import { focado, percorrer, teclar } from './lib/foco.mjs';

const ESPERA = 30000;

// Two plans that never ran, each with a destination folder that exists.
function escreverPlanos(mundo) {
  const planos = ['Documentos', 'Fotos da família'].map((nome, i) => {
    const origem = path.join(mundo.raiz, `origem-${i}`);
    const destino = path.join(mundo.raiz, `destino-${i}`);
    fs.mkdirSync(origem, { recursive: true });
    fs.mkdirSync(destino, { recursive: true });
    return {
      id: `plano-${i}`, nome, origens: [origem], excluir: [],
      destinos: [{ tipo: 'disco', caminho: destino, rotulo: '' }],
      agenda: { tipo: 'manual' }, retencao_dias: 30, criptografado: false, teste_automatico: true,
      criado: '2026-01-05T10:00:00+00:00',
    };
  });
  fs.mkdirSync(mundo.config, { recursive: true });
  fs.writeFileSync(path.join(mundo.config, 'config.json'),
    JSON.stringify({ formato: 1, computador: 'e2e', planos, idioma: '' }, null, 2));
}

let app;
let mundo;
before(async () => {
  mundo = criarMundo();
  escreverPlanos(mundo);
  app = await iniciarApp({ mundo });
  await app.driver.wait(
    () => app.driver.executeScript("return document.querySelectorAll('.card.plan').length === 2"),
    ESPERA, 'no dashboard with two plans');
  await escolherIdioma('pt-BR');
});
after(async () => {
  if (app) await app.encerrar();
  if (mundo) apagarMundo(mundo);
});

const script = (corpo, ...args) => app.driver.executeScript(corpo, ...args);

// The title bar's language selector, as a user's choice.
async function escolherIdioma(codigo) {
  await script(`const s = document.querySelector('.tb-idioma select');
    s.value = arguments[0]; s.dispatchEvent(new Event('change', { bubbles: true }));`, codigo);
  await app.driver.wait(() => script('return document.documentElement.lang === arguments[0]', codigo), ESPERA);
}

test('every focus ring on the dashboard is whole, the window buttons\' too', async () => {
  const vistos = await percorrer(app);
  const classes = vistos.map((v) => v.classe);
  for (const c of ['tb-win', 'tb-win fechar', 'nav atual', 'btn link']) {
    assert.ok(classes.some((k) => k === c || k.startsWith(`${c} `)), `Tab never reached .${c}: ${classes.join(' | ')}`);
  }
  const cortados = vistos.filter((v) => v.cortes.length > 0);
  assert.deepEqual(cortados, [], 'rings cut off');
});

test('the removal question by keyboard: focus, Escape, Manter, removal and its announcement', async () => {
  const cartao = '.card.plan[data-plano="plano-1"]';
  const abrir = async () => {
    await script(`document.querySelector(arguments[0] + ' [data-testid="plano-tirar"]').focus()`, cartao);
    await teclar(app, Key.ENTER);
    await app.driver.wait(async () => (await focado(app))?.nome === 'plano-manter', ESPERA, 'the question took no focus');
  };

  await abrir();
  const dialogo = await script(`
    const d = document.querySelector('[role="alertdialog"]');
    const texto = (id) => document.getElementById(id)?.textContent ?? null;
    return d && { nome: texto(d.getAttribute('aria-labelledby')), descricao: texto(d.getAttribute('aria-describedby')) };`);
  assert.deepEqual(dialogo, {
    nome: 'Fotos da família', descricao: 'Tirar este plano? Os backups já feitos continuam no destino.',
  });
  // Both answers show their rings whole.
  assert.deepEqual((await focado(app)).cortes, []);
  await teclar(app, Key.TAB);
  const sim = await focado(app);
  assert.equal(sim.nome, 'plano-tirar-sim');
  assert.deepEqual(sim.cortes, []);
  await app.captura('foco-confirmar-claro');

  // Escape cancels from either answer; the focus goes back to the link.
  await teclar(app, Key.ESCAPE);
  assert.equal(await script("return document.querySelector('[role=\"alertdialog\"]')"), null);
  await app.driver.wait(async () => (await focado(app))?.nome === 'plano-tirar', ESPERA, 'Escape lost the focus');

  await abrir();
  await teclar(app, Key.ENTER);
  await app.driver.wait(async () => (await focado(app))?.nome === 'plano-tirar', ESPERA, 'Manter lost the focus');

  await abrir();
  await teclar(app, Key.TAB, Key.ENTER);
  await app.driver.wait(
    () => script("return document.querySelectorAll('.card.plan').length === 1"), ESPERA, 'the card stayed');
  await app.driver.wait(
    () => script("return document.activeElement === document.querySelector('[data-testid=\"hero-status\"] h1')"),
    ESPERA, 'the focus did not go to the heading');
  const anuncio = await script(`const a = document.querySelector('[data-testid="anuncio"]');
    return { papel: a.getAttribute('role'), texto: a.textContent.replace(/[\\u2068\\u2069]/g, '') };`);
  assert.deepEqual(anuncio, { papel: 'status', texto: 'O plano Fotos da família foi tirado.' });
  const config = JSON.parse(fs.readFileSync(path.join(mundo.config, 'config.json'), 'utf8'));
  assert.deepEqual(config.planos.map((p) => p.id), ['plano-0']);
});

test('pictures of the question in dark and in Arabic', async () => {
  const abrir = async () => {
    await script(`document.querySelector('[data-testid="plano-tirar"]').focus()`);
    await teclar(app, Key.ENTER);
    await app.driver.wait(async () => (await focado(app))?.nome === 'plano-manter', ESPERA, 'no question');
  };
  await script("document.querySelector('.tb-botao').click()");
  await app.driver.wait(() => script("return document.documentElement.classList.contains('dark')"), ESPERA);
  await abrir();
  await app.captura('foco-confirmar-escuro');
  await teclar(app, Key.ESCAPE);
  await escolherIdioma('ar');
  assert.equal(await script('return document.documentElement.dir'), 'rtl');
  await abrir();
  // Keyboard focus rings stay whole in right-to-left layout too, the open
  // question's answers among them.
  const vistos = await percorrer(app);
  assert.ok(vistos.some((v) => v.nome === 'plano-tirar-sim'));
  assert.deepEqual(vistos.filter((v) => v.cortes.length > 0), [], 'rings cut off in Arabic');
  await script(`document.querySelector('[data-testid="plano-manter"]').focus()`);
  await app.captura('foco-confirmar-ar');
});
