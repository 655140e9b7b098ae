// Small and scaled screens in the real window. Runs on a display of its own
// (CTest e2e_tela_pequena: an 800x600 screen; e2e_tela_escalada: a 1366x768
// laptop at 150 %, whose 910x512 CSS pixels GTK 3 can only give with a whole
// scale: 2 on a 1820x1024 screen). The window fits the screen, and every
// screen reflows to it: nothing sticks out, names and folder names read whole,
// a focused row never hides under the restore screen's foot, search hits show
// the folder that tells them apart, and a name keeps its plain x.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { apagarMundo, criarMundo, iniciarApp } from './lib/app.mjs';
import { ESPERA, achar, clicar, escrever, escreverConfiguracao, planoDeTeste } from './lib/pagina.mjs';
import { teclar } from './lib/foco.mjs';

const [LARGURA, ALTURA] = (process.env.TAVORI_E2E_TELA || '800x600').split('x').map(Number);
const NOME_TELA = `${LARGURA}x${ALTURA}`;
const script = (app, corpo, ...args) => app.driver.executeScript(corpo, ...args);
const semMarcas = (t) => t.replace(/[\u2066-\u2069]/g, '');

// A year of reports in many folders, each month's final report under the same
// name; a folder of 40 files; a picture whose name has an x between digits.
const MESES = ['janeiro', 'fevereiro', 'marco', 'abril', 'maio', 'junho'];
function preparar(mundo) {
  const origem = path.join(mundo.raiz, 'Documentos da empresa');
  const destino = path.join(mundo.raiz, 'destino');
  for (const mes of MESES) {
    escrever(path.join(origem, 'Relatórios mensais', '2026', mes, 'relatório final 109.pdf'), `${mes}\n`);
  }
  for (let i = 1; i <= 40; i += 1) {
    escrever(path.join(origem, 'Lista longa', `arquivo-${String(i).padStart(2, '0')}.txt`), `${i}\n`);
  }
  escrever(path.join(origem, 'Fotos', 'tam1024x560', 'IMG_1920x1080.jpg'), 'jpg\n');
  fs.mkdirSync(destino, { recursive: true });
  const plano = planoDeTeste({ origem, destino, nome: 'Documentos da empresa' });
  return { origem, plano };
}

/** Language and theme as the title bar sets them. */
async function usar(app, idioma, escuro) {
  await script(app, `const s = document.querySelector('.tb-idioma select');
    if (s.value !== arguments[0]) { s.value = arguments[0]; s.dispatchEvent(new Event('change', { bubbles: true })); }`, idioma);
  await app.driver.wait(() => script(app, 'return document.documentElement.lang === arguments[0]', idioma), ESPERA);
  if (await script(app, "return document.documentElement.classList.contains('dark')") !== escuro) {
    await (await app.driver.findElement(By.css('.titlebar .tb-botao'))).click();
  }
  await app.driver.wait(() => script(app,
    "return document.documentElement.classList.contains('dark') === arguments[0]", escuro), ESPERA);
  await script(app, 'return document.fonts.ready.then(() => true);');
}

// Runs in the page: what sticks out of the window or cannot be read whole.
const SOBRAS = `
const fora = [];
const w = innerWidth;
if (document.documentElement.scrollWidth > w) fora.push('page ' + document.documentElement.scrollWidth);
const palco = document.querySelector('.stage');
if (palco && palco.scrollWidth > palco.clientWidth + 1) fora.push('stage scrolls sideways ' + palco.scrollWidth);
for (const e of document.querySelectorAll('.titlebar *, .rail *, .pe-fluxo *, .busca, .barra-navegar')) {
  const r = e.getBoundingClientRect();
  if (r.width > 0 && (r.left < -0.5 || r.right > w + 0.5)) fora.push((e.className || e.tagName) + ' at ' + r.left + '..' + r.right);
}
// Names of files and folders, and the folder names of the bar, whole and on one line.
for (const e of document.querySelectorAll('.item .nome, .migalha')) {
  const alto = parseFloat(getComputedStyle(e).lineHeight) || 21;
  if (e.scrollWidth > e.clientWidth + 1) fora.push('cut: ' + e.textContent);
  if (e.getBoundingClientRect().height > Math.max(alto, 30) * 1.5) fora.push('wraps: ' + e.textContent);
}
return fora;`;

/** Pictures in light, dark and Arabic; what sticks out in each; back to light pt-BR. */
async function conferir(app, nome) {
  for (const [idioma, escuro, tema] of [['pt-BR', false, 'claro'], ['pt-BR', true, 'escuro'], ['ar', false, 'ar']]) {
    await usar(app, idioma, escuro);
    await app.captura(`tela-${NOME_TELA}-${nome}-${tema}`);
    assert.deepEqual(await script(app, SOBRAS), [], `${nome} (${tema}) at ${NOME_TELA}`);
  }
  await usar(app, 'pt-BR', false);
}

async function titulo(app, texto) {
  await app.driver.wait(() => script(app,
    "const h = document.querySelector('.stage h1'); return !!h && h.textContent.replace(/[\\u2066-\\u2069]/g, '').includes(arguments[0])",
    texto), ESPERA, `no heading "${texto}"`);
}

async function abrirPasta(app, nome) {
  await clicar(app, '.item .nome-item', nome);
  await app.driver.wait(async () => {
    const m = await app.driver.findElements(By.css('.migalha-parte .migalha'));
    return m.length > 0 && semMarcas(await m.at(-1).getText()) === nome;
  }, ESPERA, `folder ${nome} not opened`);
  await achar(app, '.item .nome-item');
}

let app;
let mundo;
// The source folder's path, whose parts are the top folders of the restore screen.
let partesOrigem = [];
before(async () => {
  mundo = criarMundo();
  app = await iniciarApp({ mundo });
});
after(async () => {
  if (app) await app.encerrar();
  if (mundo) apagarMundo(mundo);
});

test(`every screen reflows to ${NOME_TELA} in light, dark and Arabic`, async () => {
  const tela = await script(app, 'return { largura: innerWidth, altura: innerHeight }');
  assert.ok(tela.largura <= LARGURA && tela.altura <= ALTURA, `a window of ${tela.largura}x${tela.altura}`);

  await achar(app, '[data-testid="boas-vindas"]');
  await conferir(app, 'boas-vindas');

  const { origem, plano } = preparar(mundo);
  partesOrigem = origem.split('/').filter(Boolean);
  escreverConfiguracao(mundo, [plano]);
  const [r] = await app.invoke('fazer_backup', { id: plano.id });
  assert.equal(r.ok, true, r.mensagem);
  await clicar(app, '[data-nav="painel"]');
  await achar(app, '[data-testid="dashboard"]');
  await conferir(app, 'painel');

  await clicar(app, '.card.plan [data-acao="editar"]');
  await titulo(app, 'O que você quer proteger?');
  await conferir(app, 'assistente-1');
  for (const [passo, texto] of [[2, 'Onde guardar a cópia?'], [3, 'Quando fazer o backup?'], [4, 'Tudo certo?']]) {
    await clicar(app, '.pe-acoes .btn.primary');
    await titulo(app, texto);
    await conferir(app, `assistente-${passo}`);
  }
  await clicar(app, '[data-nav="painel"]');

  await clicar(app, '.card.plan [data-acao="fazer"]');
  await achar(app, 'section.rodando[aria-busy="false"]');
  await (await achar(app, '.diario summary')).click();
  await conferir(app, 'rodando');
  await clicar(app, 'section.rodando .pe-acoes .btn.primary');

  await achar(app, '[data-testid="dashboard"]');
  await clicar(app, '[data-nav="restaurar"]');
  await achar(app, '.item .nome-item', partesOrigem[0]);
  await conferir(app, 'restaurar');
  for (const parte of [...partesOrigem, 'Relatórios mensais', '2026', 'janeiro']) await abrirPasta(app, parte);
  await conferir(app, 'restaurar-pasta');

  await (await achar(app, '.item [role=checkbox]')).click();
  await clicar(app, '.pe-acoes .btn.primary', 'Restaurar (1)');
  await titulo(app, 'Onde colocar');
  await conferir(app, 'restaurar-onde');
  await clicar(app, '.pe-acoes .btn.primary', 'Restaurar');
  await titulo(app, 'Arquivos restaurados');
  await conferir(app, 'restaurar-fim');
  await clicar(app, '.pe-acoes .btn.primary', 'Restaurar mais arquivos');
  await achar(app, '.item .nome-item');
});

test(`search hits at ${NOME_TELA} show the folder that tells them apart, with no gap before "/"`, async () => {
  await (await achar(app, '.busca input')).sendKeys('relatório final 109');
  await app.driver.wait(async () => (await app.driver.findElements(By.css('.item .rel'))).length === MESES.length,
    ESPERA, 'not one hit per month');
  await conferir(app, 'restaurar-busca');
  // Each hit's month is drawn whole (what lies under each point of its box is
  // asked of the page, since a cut text reports no honest character boxes),
  // and the part before the name ends right at the name's "/".
  const hits = await script(app, `
    return [...document.querySelectorAll('.item .rel')].map((rel) => {
      rel.scrollIntoView({ block: 'center' });
      const caixa = rel.getBoundingClientRect();
      const texto = rel.textContent;
      const y = caixa.top + caixa.height / 2;
      const vistos = new Set();
      for (let x = Math.ceil(caixa.left); x < caixa.right; x += 1) {
        const c = document.caretRangeFromPoint(x, y);
        if (!c || !rel.contains(c.startContainer)) continue;
        let antes = 0;
        const andar = document.createTreeWalker(rel, NodeFilter.SHOW_TEXT);
        for (let n = andar.nextNode(); n && n !== c.startContainer; n = andar.nextNode()) antes += n.length;
        vistos.add(antes + c.startOffset);
      }
      const mes = texto.split('/').at(-2);
      const i = texto.lastIndexOf('/' + mes + '/') + 1;
      const mesVisivel = [...mes].every((_, k) => vistos.has(i + k));
      const inicio = rel.querySelector('.caminho-inicio');
      const fimInicio = inicio.firstElementChild.getBoundingClientRect().right;
      const caixaInicio = inicio.getBoundingClientRect().right;
      const barra = rel.querySelector('.caminho-fim > span').getBoundingClientRect().left;
      return { texto, mes, mesVisivel, fimInicio, caixaInicio, barra, titulo: rel.getAttribute('title') };
    });`);
  for (const h of hits) {
    assert.ok(h.mesVisivel, `the folder ${h.mes} of ${h.texto} is not on screen`);
    assert.ok(Math.abs(h.fimInicio - h.caixaInicio) < 1 && Math.abs(h.barra - h.caixaInicio) < 1,
      `the folders before the name do not end at its "/": ${JSON.stringify(h)}`);
    assert.equal(semMarcas(h.titulo), semMarcas(h.texto), 'the tooltip is not the whole path');
  }
  assert.deepEqual(hits.map((h) => h.mes).sort(), [...MESES].sort());
});

test(`a name with an x between digits keeps its plain x at ${NOME_TELA}`, async () => {
  const busca = await achar(app, '.busca input');
  await busca.clear();
  await busca.sendKeys('IMG_1920');
  const nome = await achar(app, '.item .nome', 'IMG_1920x1080.jpg');
  await conferir(app, 'restaurar-x');
  // The drawn width of "1920x1080" in the row, against the same name in the
  // same face with and without the face's contextual alternates.
  const larguras = await script(app, `
    const el = arguments[0];
    const cs = getComputedStyle(el);
    const medir = (no) => {
      const texto = no.firstChild;
      const i = texto.data.indexOf('1920x1080');
      const r = document.createRange();
      r.setStart(texto, i);
      r.setEnd(texto, i + 9);
      return r.getBoundingClientRect().width;
    };
    const outro = (ligaduras) => {
      const s = document.createElement('span');
      s.style.cssText = 'position:absolute;white-space:pre;visibility:hidden';
      for (const p of ['fontFamily', 'fontSize', 'fontWeight', 'fontFeatureSettings', 'letterSpacing']) s.style[p] = cs[p];
      s.style.fontVariantLigatures = ligaduras;
      s.textContent = el.textContent;
      el.parentElement.append(s);
      const w = medir(s);
      s.remove();
      return w;
    };
    return { linha: medir(el), simples: outro('no-contextual'), alternada: outro('normal') };`, nome);
  assert.notEqual(larguras.simples, larguras.alternada, 'this face draws 1920x1080 the same either way');
  assert.ok(Math.abs(larguras.linha - larguras.simples) < 0.5, `1920x1080 drawn with the alternate: ${JSON.stringify(larguras)}`);
  await busca.clear();
});

test(`tabbing down a list of 40 files at ${NOME_TELA} keeps every focused row above the foot`, async () => {
  await clicar(app, '.migalha');
  for (const parte of [...partesOrigem, 'Lista longa']) await abrirPasta(app, parte);
  // The 40 rows of the opened folder, not those of the folder before that a
  // render still to come replaces, take the focus.
  await app.driver.wait(() => script(app, `
    const linhas = document.querySelectorAll('.itens [role=checkbox]');
    if (linhas.length < 40) return false;
    if (document.activeElement !== linhas[0]) linhas[0].focus();
    return document.activeElement === linhas[0];`), ESPERA, 'the list of 40 files did not take the focus');
  const escondidos = [];
  for (let i = 0; i < 40; i += 1) {
    const f = await script(app, `
      const el = document.activeElement;
      const r = el.getBoundingClientRect();
      const pe = document.querySelector('.pe-fluxo.fixo').getBoundingClientRect();
      const palco = document.querySelector('.stage').getBoundingClientRect();
      return { nome: el.getAttribute('aria-label') || el.textContent.trim(), topo: r.top, base: r.bottom, pe: pe.top, palco: palco.top };`);
    if (f.base > f.pe || f.topo < f.palco) escondidos.push(f);
    await teclar(app, Key.TAB);
  }
  assert.deepEqual(escondidos, [], 'focused rows under the foot');
  await app.captura(`tela-${NOME_TELA}-restaurar-tab`);
});

test(`the window fits the ${NOME_TELA} screen and its close button closes it`, async () => {
  const tela = await script(app, 'return { largura: screen.width, altura: screen.height }');
  assert.deepEqual(tela, { largura: LARGURA, altura: ALTURA });
  const j = await script(app, `return { x: screenX, y: screenY, largura: innerWidth, altura: innerHeight,
    fechar: document.querySelector('.tb-win.fechar').getBoundingClientRect().toJSON(),
    larguraPagina: document.documentElement.scrollWidth }`);
  assert.ok(j.x >= 0 && j.y >= 0, `window at ${j.x},${j.y}`);
  assert.ok(j.x + j.largura <= LARGURA && j.y + j.altura <= ALTURA, `window ${j.largura}x${j.altura} at ${j.x},${j.y}`);
  // The page fits the window: nothing sticks out to scroll to.
  assert.equal(j.larguraPagina, j.largura);
  assert.ok(j.fechar.right <= j.largura && j.fechar.left >= 0, 'close button off the window');
  await app.captura(`tela-${NOME_TELA}`);
  // The middle of the button (its corner is the resize edge's: the window is
  // not maximised), in the screen's pixels.
  const escala = Number(process.env.GDK_SCALE || 1);
  const x = Math.round((j.x + (j.fechar.left + j.fechar.right) / 2) * escala);
  const y = Math.round((j.y + (j.fechar.top + j.fechar.bottom) / 2) * escala);
  execFileSync('xdotool', ['mousemove', String(x), String(y), 'click', '1']);
  assert.equal(await app.statusFinal(), 0, 'the window stayed open');
});
