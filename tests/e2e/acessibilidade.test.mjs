// Every screen under axe-core in the real window (light and dark, pt-BR and
// ar), paths drawn in their true order in Arabic, and long paths that keep
// their end and the free space in view. Screenshots of each screen go to the
// artefact folder.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { test } from 'node:test';
import { By } from 'selenium-webdriver';
import { apagarMundo, criarMundo, iniciarApp } from './lib/app.mjs';
import { ESPERA, achar, clicar, escrever, escreverConfiguracao, planoDeTeste } from './lib/pagina.mjs';

const exigir = createRequire(import.meta.url);
const AXE = fs.readFileSync(exigir.resolve('axe-core/axe.min.js'), 'utf8');

const COMBINACOES = [['pt-BR', 'claro'], ['pt-BR', 'escuro'], ['ar', 'claro'], ['ar', 'escuro']];
const AUSENTE = '/media/e2e-ausente/BACKUP-USB';

// A world with a plan over a folder of contracts, backed up to a folder at the
// end of a long path and to a drive that is not there, and an encrypted plan
// whose key this computer does not have.
function preparar(mundo) {
  const origem = path.join(mundo.raiz, 'uma pasta de origem com um nome comprido', 'Contratos do escritório');
  const destino = path.join(mundo.raiz, 'destinos', 'um caminho bem comprido ate chegar ao disco de copias',
    'mais uma pasta no meio do caminho', 'e ainda outra pasta para passar da largura', 'Copias do escritorio');
  for (let i = 1; i <= 4; i += 1) escrever(path.join(origem, `contrato-${i}.txt`), `contrato ${i}\n`.repeat(100 * i));
  fs.mkdirSync(destino, { recursive: true });
  escreverConfiguracao(mundo, [
    planoDeTeste({
      origem, destino, nome: 'Documentos do escritório',
      destinos: [{ tipo: 'disco', caminho: destino, rotulo: '' }, { tipo: 'disco', caminho: AUSENTE, rotulo: '' }],
    }),
    planoDeTeste({ origem, destino, rotulo: 'Disco de cópias', id: 'plano-2', nome: 'Cofre', criptografado: true }),
  ]);
  return { origem, destino };
}

const script = (app, corpo, ...args) => app.driver.executeScript(corpo, ...args);
const esperar = (app, fn, msg) => app.driver.wait(fn, ESPERA, msg);

/** Language and theme as the title bar sets them. */
async function usar(app, idioma, tema) {
  await achar(app, '.tb-idioma select');
  await script(app, `const s = document.querySelector('.tb-idioma select');
    if (s.value !== arguments[0]) { s.value = arguments[0]; s.dispatchEvent(new Event('change', { bubbles: true })); }`, idioma);
  await esperar(app, () => script(app, 'return document.documentElement.lang === arguments[0]', idioma), `not ${idioma}`);
  const escuro = await script(app, "return document.documentElement.classList.contains('dark')");
  if (escuro !== (tema === 'escuro')) await (await app.driver.findElement(By.css('.titlebar .tb-botao'))).click();
  await esperar(app, () => script(app, "return document.documentElement.classList.contains('dark') === arguments[0]",
    tema === 'escuro'), `not ${tema}`);
}

// The rules of WCAG 2.0 to 2.2, levels A and AA, and axe-core's best practices
// (unique landmark names, one main heading per screen and the like).
const WCAG = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa', 'best-practice'];

/** Runs axe-core's WCAG and best-practice rules on the page as it stands and fails on any violation. */
async function auditar(app, nome) {
  await script(app, 'return document.fonts.ready.then(() => true);');
  await app.captura(`a11y-${nome}`);
  const r = await app.driver.executeAsyncScript(`
    const fim = arguments[arguments.length - 1];
    if (!window.axe) { ${AXE}\n }
    window.axe.run(document, { runOnly: { type: 'tag', values: arguments[0] }, resultTypes: ['violations'] }).then(
      (r) => fim(r.violations.map((v) => ({
        regra: v.id,
        nos: v.nodes.slice(0, 6).map((n) => n.target.join(' ') + ' — ' + (n.any[0]?.message ?? n.failureSummary)),
      }))),
      (e) => fim([{ regra: 'axe failed', nos: [String(e)] }]));`, WCAG);
  assert.deepEqual(r, [], `axe-core on ${nome}:\n${JSON.stringify(r, null, 2)}`);
}

/**
 * Whether the drawn characters of `trecho` inside an element's text (all of
 * its text when not given) go left to right, one after another: the order in
 * which a path must be read in any language.
 */
async function daEsquerdaParaDireita(app, el, trecho = null) {
  return script(app, `
    const [el, trecho] = arguments;
    const andar = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    const letras = [];
    for (let n = andar.nextNode(); n; n = andar.nextNode()) {
      for (let i = 0; i < n.length; i += 1) letras.push({ n, i, c: n.data[i] });
    }
    const texto = letras.map((l) => l.c).join('');
    const inicio = trecho == null ? 0 : texto.indexOf(trecho);
    if (inicio < 0) return false;
    const fim = trecho == null ? letras.length : inicio + trecho.length;
    const xs = [];
    const r = document.createRange();
    for (const { n, i, c } of letras.slice(inicio, fim)) {
      if (/\\s/.test(c)) continue;
      r.setStart(n, i);
      r.setEnd(n, i + 1);
      const q = r.getBoundingClientRect();
      // Characters cut off by an ellipsis are not drawn and have no width.
      if (q.width > 0) xs.push(q.left + q.width / 2);
    }
    return xs.length > 1 && xs.every((x, i) => i === 0 || x > xs[i - 1]);`, el, trecho);
}

/** Whether `el` lies inside `caixa` on the screen, and has a size. */
async function dentro(app, el, caixa) {
  return script(app, `const a = arguments[0].getBoundingClientRect(); const b = arguments[1].getBoundingClientRect();
    return a.width > 0 && a.left >= b.left - 0.5 && a.right <= b.right + 0.5;`, el, caixa);
}

async function irPara(app, nav) {
  await clicar(app, `[data-nav="${nav}"]`);
}

test('the welcome screen has no axe-core violation in either theme or language', async () => {
  const app = await iniciarApp();
  try {
    for (const [idioma, tema] of COMBINACOES) {
      await usar(app, idioma, tema);
      await achar(app, '[data-testid="boas-vindas"]');
      await auditar(app, `boas-vindas-${idioma}-${tema}`);
    }
  } finally {
    await app.encerrar();
  }
});

test('dashboard, wizard, running and restore screens: axe-core clean, paths in order, long paths keep their end', async () => {
  const mundo = criarMundo();
  const { origem, destino } = preparar(mundo);
  const app = await iniciarApp({ mundo });
  try {
    for (const [idioma, tema] of COMBINACOES) {
      const nome = (tela) => `${tela}-${idioma}-${tema}`;
      await usar(app, idioma, tema);

      // Running screen: a backup to a present and an absent destination, its journal open.
      await achar(app, '[data-testid="dashboard"]');
      await clicar(app, '.card.plan[data-plano="plano-1"] [data-acao="fazer"]');
      const voltar = await achar(app, 'section.rodando[aria-busy="false"] .pe-acoes .btn.primary');
      await (await achar(app, '.diario summary')).click();
      await auditar(app, nome('rodando'));
      if (idioma === 'ar') {
        // The journal names the absent destination by its path.
        const linha = await achar(app, '.diario li', AUSENTE);
        assert.ok(await daEsquerdaParaDireita(app, linha, AUSENTE), 'a journal path is out of order');
      }
      await voltar.click();

      // Dashboard: reasons, destinations, the password box of the encrypted plan.
      await achar(app, '.card.plan[data-plano="plano-2"] [data-testid="caixa-senha"]');
      const motivo = await achar(app, '.card.plan .motivos li[data-chave="destino_ausente"]');
      if (idioma === 'ar') {
        await esperar(app, () => script(app, 'return /[\\u0600-\\u06ff]/.test(arguments[0].textContent)', motivo),
          'the reason is not in Arabic');
        assert.ok(await daEsquerdaParaDireita(app, motivo, AUSENTE), 'the path of a reason is out of order');
      }
      const linha = await achar(app, '.card.plan[data-plano="plano-1"] .destino', 'Copias do escritorio');
      const caminho = await linha.findElement(By.css('.caminho-cortado'));
      assert.equal(await caminho.getAttribute('title'), destino);
      assert.ok(await dentro(app, await caminho.findElement(By.css('.caminho-fim')), linha),
        'the end of a long destination path is hidden');
      assert.ok(await dentro(app, await linha.findElement(By.css('.destino-livre')), linha),
        'the free space of a destination is hidden');
      if (idioma === 'ar') assert.ok(await daEsquerdaParaDireita(app, caminho), 'a destination path is out of order');
      await auditar(app, nome('painel'));

      // Wizard, editing the plan: its four steps.
      await clicar(app, '.card.plan[data-plano="plano-1"] [data-acao="editar"]');
      const bloco = await achar(app, '.bloco-pasta[aria-checked="true"]', 'Contratos');
      const fimOrigem = await bloco.findElement(By.css('.caminho-fim'));
      assert.equal(await script(app, 'return arguments[0].textContent', fimOrigem), `/${path.basename(origem)}`);
      assert.ok(await dentro(app, fimOrigem, bloco), 'the end of a source path is hidden');
      await auditar(app, nome('assistente-1'));
      for (let passo = 2; passo <= 4; passo += 1) {
        await clicar(app, '.pe-acoes .btn.primary');
        await achar(app, `.passo.atual:nth-child(${passo})`);
        if (passo === 2) {
          const row = await achar(app, '.linha-destino.marcado', 'Copias do escritorio');
          assert.ok(await dentro(app, await row.findElement(By.css('.caminho-fim')), row),
            'the end of a destination path is hidden in the wizard');
        }
        await auditar(app, nome(`assistente-${passo}`));
      }
      await irPara(app, 'painel');

      // Restore: browse, search, choose where, the end.
      await achar(app, '[data-testid="dashboard"]');
      await irPara(app, 'restaurar');
      await achar(app, '.item .nome-item');
      await auditar(app, nome('restaurar'));
      await (await achar(app, '.busca input')).sendKeys('contrato-3');
      const hit = await achar(app, '.item .rel', 'contrato-3.txt');
      const nomeItem = await app.driver.executeScript('return arguments[0].closest(".nome-item")', hit);
      assert.ok(await dentro(app, await hit.findElement(By.css('.caminho-fim')), nomeItem),
        'the end of a search hit is hidden');
      if (idioma === 'ar') assert.ok(await daEsquerdaParaDireita(app, hit), 'a search hit is out of order');
      await auditar(app, nome('restaurar-busca'));
      await clicar(app, '.item .nome-item', 'contrato-3.txt');
      await clicar(app, '.pe-fluxo .btn.primary');
      await achar(app, '.opcoes [role="radio"]');
      await auditar(app, nome('restaurar-onde'));
      await clicar(app, '.pe-fluxo .btn.primary');
      await achar(app, '.cartao-resultado');
      await auditar(app, nome('restaurar-fim'));
      await irPara(app, 'painel');
    }
  } finally {
    await app.encerrar();
    apagarMundo(mundo);
  }
});
