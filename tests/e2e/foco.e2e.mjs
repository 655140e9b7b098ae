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
import { achar, clicar, escreverConfiguracao, planoDeTeste } from './lib/pagina.mjs';

const ESPERA = 30000;

// Two plans that never ran, each with a destination folder that exists.
function escreverPlanos(mundo) {
  const planos = ['Documentos', 'Fotos da família'].map((nome, i) => {
    const origem = path.join(mundo.raiz, `origem-${i}`);
    const destino = path.join(mundo.raiz, `destino-${i}`);
    fs.mkdirSync(origem, { recursive: true });
    fs.mkdirSync(destino, { recursive: true });
    return planoDeTeste({ origem, destino, id: `plano-${i}`, nome, teste_automatico: true });
  });
  escreverConfiguracao(mundo, planos);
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

// ---------- focus after screen changes, and the radio groups ----------

/** Waits until the focus is on the first element matching `css` whose text holds `texto`. */
async function focoEm(outro, css, texto = '') {
  await outro.driver.wait(() => outro.driver.executeScript(`
    const a = document.activeElement;
    const limpo = (t) => t.replace(/[\\u2066-\\u2069]/g, '');
    return !!a && a.matches(arguments[0]) && limpo(a.textContent).includes(arguments[1]);`, css, texto),
  ESPERA, `the focus is not on ${css} "${texto}"`).catch(async (e) => {
    const onde = await outro.driver.executeScript(
      'const a = document.activeElement; return a ? a.tagName + "." + a.className + " " + a.textContent.slice(0, 60) : null');
    throw new Error(`${e.message}; it is on ${onde}`);
  });
}

/** Focuses the first element matching `css` (with `texto`) and presses `tecla` there. */
async function pressionar(outro, css, texto = '', tecla = Key.ENTER) {
  await outro.driver.wait(() => outro.driver.executeScript(`
    const limpo = (t) => t.replace(/[\\u2066-\\u2069]/g, '');
    const e = [...document.querySelectorAll(arguments[0])].find((x) => limpo(x.textContent).includes(arguments[1]) && !x.disabled);
    if (!e) return false;
    e.focus();
    return document.activeElement === e;`, css, texto), ESPERA, `cannot focus ${css} "${texto}"`);
  await teclar(outro, tecla);
}

/** The radios of the group shown: which is checked, which is the Tab stop, which has the focus. */
function radios(outro) {
  return outro.driver.executeScript(`
    return [...document.querySelectorAll('[role="radiogroup"] [role="radio"]')].map((r) => ({
      texto: r.querySelector('strong').textContent, marcado: r.getAttribute('aria-checked') === 'true',
      parada: r.tabIndex === 0, focado: document.activeElement === r }));`);
}

test('each screen change puts the focus where the user goes on; arrows move the choice in both option groups', async () => {
  const m = criarMundo();
  const docs = path.join(m.home, 'Documents');
  for (let i = 1; i <= 3; i += 1) fs.mkdirSync(path.join(docs, `pasta-${i}`), { recursive: true });
  fs.writeFileSync(path.join(docs, 'pasta-1', 'nota.txt'), 'nota\n');
  fs.mkdirSync(path.join(m.home, 'Dropbox'), { recursive: true });
  const outro = await iniciarApp({ mundo: m });
  try {
    await achar(outro, '[data-testid="boas-criar"]');
    await outro.driver.executeScript(`const s = document.querySelector('.tb-idioma select');
      s.value = 'pt-BR'; s.dispatchEvent(new Event('change', { bubbles: true }));`);
    await achar(outro, '[data-testid="boas-criar"]', 'Criar meu primeiro backup');
    // Welcome → wizard: the first step's heading.
    await pressionar(outro, '[data-testid="boas-criar"]');
    await focoEm(outro, '.stage h1', 'O que você quer proteger?');
    await clicar(outro, '.bloco-pasta[role=checkbox]', 'Documentos');
    await pressionar(outro, '.pe-acoes .btn.primary');
    await focoEm(outro, '.stage h1', 'Onde guardar a cópia?');
    await clicar(outro, '.linha-destino[role=checkbox]', 'Dropbox');
    await pressionar(outro, '.pe-acoes .btn.primary');
    await focoEm(outro, '.stage h1', 'Quando fazer o backup?');

    // The schedule: one Tab stop, the chosen option; the arrows choose, going round.
    assert.deepEqual((await radios(outro)).map((r) => [r.marcado, r.parada]), [[true, true], [false, false], [false, false]]);
    await outro.driver.executeScript("document.querySelector('[role=radio][tabindex=\"0\"]').focus()");
    const passos = [
      [Key.ARROW_DOWN, 'Várias vezes ao dia'], [Key.ARROW_RIGHT, 'Só quando eu pedir'],
      [Key.ARROW_DOWN, 'Todo dia'], [Key.ARROW_UP, 'Só quando eu pedir'], [Key.ARROW_LEFT, 'Várias vezes ao dia'],
    ];
    for (const [tecla, texto] of passos) {
      await teclar(outro, tecla);
      const r = await radios(outro);
      assert.deepEqual(r.filter((x) => x.marcado).map((x) => x.texto), [texto], `after ${tecla}`);
      assert.deepEqual(r.filter((x) => x.focado).map((x) => x.texto), [texto]);
      assert.deepEqual(r.filter((x) => x.parada).map((x) => x.texto), [texto]);
    }
    await pressionar(outro, '.pe-acoes .btn.primary');
    await focoEm(outro, '.stage h1', 'Tudo certo?');

    // Save → the running screen's heading, still there when the backup ends.
    await pressionar(outro, '.pe-acoes .btn.primary', 'Salvar e fazer o primeiro backup');
    await focoEm(outro, 'section.rodando h1');
    await outro.driver.wait(() => outro.driver.executeScript(
      "return document.querySelector('section.rodando')?.getAttribute('aria-busy') === 'false'"), ESPERA);
    await focoEm(outro, 'section.rodando[aria-busy="false"] h1');

    // Back to the dashboard → its heading.
    await pressionar(outro, 'section.rodando .pe-acoes .btn.primary');
    await focoEm(outro, '[data-testid="hero-status"] h1');

    // The rail keeps the focus on its own button.
    await pressionar(outro, '[data-nav="restaurar"]');
    await achar(outro, '.item .nome-item');
    await focoEm(outro, '[data-nav="restaurar"]');

    // Opening folders from their rows → the first row of each opened folder.
    const partes = [...docs.split('/').filter(Boolean), 'pasta-1'];
    for (const parte of partes) {
      await pressionar(outro, '.item .nome-item', parte);
      await outro.driver.wait(() => outro.driver.executeScript(`
        const m = [...document.querySelectorAll('.migalha-parte .migalha')].at(-1);
        return !!m && m.textContent === arguments[0];`, parte), ESPERA, `folder ${parte} not opened`);
      await focoEm(outro, '.itens li:first-child .nome-item');
    }

    // Restaurar (1) → where to; the arrows between its two options.
    await pressionar(outro, '.item [role=checkbox]', '', Key.SPACE);
    await pressionar(outro, '.pe-acoes .btn.primary', 'Restaurar (1)');
    await focoEm(outro, '.stage h1', 'Onde colocar');
    assert.deepEqual((await radios(outro)).map((r) => [r.marcado, r.parada]), [[false, false], [true, true]]);
    await outro.driver.executeScript("document.querySelector('[role=radio][tabindex=\"0\"]').focus()");
    // Onto the folder option the arrow only moves the focus: choosing it opens the picker, on Space or Enter.
    await teclar(outro, Key.ARROW_UP);
    let r = await radios(outro);
    assert.deepEqual(r.map((x) => [x.marcado, x.focado]), [[false, true], [true, false]]);
    await teclar(outro, Key.ARROW_DOWN);
    r = await radios(outro);
    assert.deepEqual(r.map((x) => [x.marcado, x.focado]), [[false, false], [true, true]]);

    // Voltar → the choosing phase's heading; and forth again.
    await pressionar(outro, '.pe-fluxo .btn', 'Voltar');
    await focoEm(outro, '.stage h1', 'Restaurar');
    await pressionar(outro, '.pe-acoes .btn.primary', 'Restaurar (1)');
    await focoEm(outro, '.stage h1', 'Onde colocar');

    // Restaurar → the running heading, then the end's.
    await pressionar(outro, '.pe-acoes .btn.primary', 'Restaurar');
    await focoEm(outro, '.stage h1', 'Arquivos restaurados');
    await pressionar(outro, '.pe-acoes .btn.primary', 'Restaurar mais arquivos');
    await focoEm(outro, '.stage h1', 'Restaurar');
  } finally {
    await outro.encerrar();
    apagarMundo(m);
  }
});
