// The restore screen in the real window on a real encrypted backup whose key
// this computer has forgotten: the password is given on the screen itself,
// two dates of one minute read differently, and the restore button stays in
// view over hundreds of search hits. Screenshots in light, dark and Arabic.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { By } from 'selenium-webdriver';
import { iniciarApp, criarMundo, apagarMundo } from './lib/app.mjs';
import { achar, clicar, escrever, escreverConfiguracao, planoDeTeste } from './lib/pagina.mjs';

const ESPERA = 60_000;
const SENHA = 'uma senha longa de teste';
const ARQUIVOS = 300;
const semMarcas = (t) => t.replace(/[\u2068\u2069]/g, '');
const script = (app, corpo, ...args) => app.driver.executeScript(corpo, ...args);

async function trocarIdioma(app, codigo) {
  await script(app, `const s = document.querySelector('.tb-idioma select');
    s.value = arguments[0]; s.dispatchEvent(new Event('change', { bubbles: true }));`, codigo);
  await app.driver.wait(() => script(app, 'return document.documentElement.lang === arguments[0]', codigo), ESPERA);
}

async function alternarTema(app) {
  const antes = await script(app, "return document.documentElement.classList.contains('dark')");
  await (await app.driver.findElement(By.css('.titlebar .tb-botao'))).click();
  await app.driver.wait(() => script(app,
    "return document.documentElement.classList.contains('dark') !== arguments[0]", antes), ESPERA);
}

/** Light, dark and Arabic pictures of what is shown; back to light pt-BR. */
async function fotos(app, nome) {
  await script(app, 'return document.fonts.ready.then(() => true);');
  await app.captura(`restaurar-${nome}-claro`);
  await alternarTema(app);
  await app.captura(`restaurar-${nome}-escuro`);
  await alternarTema(app);
  await trocarIdioma(app, 'ar');
  await script(app, 'return document.fonts.ready.then(() => true);');
  await app.captura(`restaurar-${nome}-ar`);
  await trocarIdioma(app, 'pt-BR');
}

/** Where the restore button is, and whether a click at its centre reaches it. */
function botaoVisivel(app) {
  return script(app, `
    const b = [...document.querySelectorAll('.pe-acoes .btn.primary')].find((e) => !e.disabled);
    if (!b) return null;
    const r = b.getBoundingClientRect();
    const alvo = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return { topo: r.top, base: r.bottom, altura: innerHeight, acerta: !!alvo && b.contains(alvo),
             texto: b.textContent.replace(/[\\u2068\\u2069]/g, '') };`);
}

test('restore screen: a forgotten key, dates of one minute, the restore button over hundreds of hits', async () => {
  const mundo = criarMundo();
  const origem = path.join(mundo.raiz, 'origem');
  const destino = path.join(mundo.raiz, 'destino');
  for (let i = 0; i < ARQUIVOS; i += 1) {
    escrever(path.join(origem, 'relatorios', `relatorio-${String(i).padStart(3, '0')}.txt`), `relatório ${i}\n`);
  }
  fs.mkdirSync(destino, { recursive: true });
  const plano = planoDeTeste({ origem, destino, rotulo: 'Disco de teste', nome: 'Relatórios', criptografado: true });
  escreverConfiguracao(mundo, [plano]);
  const app = await iniciarApp({ mundo });
  try {
    await app.driver.wait(() => script(app, "return !!document.querySelector('.tb-idioma select')"), ESPERA);
    await trocarIdioma(app, 'pt-BR');
    // Two encrypted backups, then the key is forgotten on this computer.
    await app.invoke('salvar_plano', { plano, senha: SENHA });
    for (const mudanca of ['primeira', 'segunda']) {
      fs.writeFileSync(path.join(origem, 'relatorios', 'relatorio-000.txt'), `${mudanca}\n`);
      const [r] = await app.invoke('fazer_backup', { id: 'plano-1' });
      assert.equal(r.ok, true, r.mensagem);
    }
    fs.rmSync(path.join(mundo.config, 'chaves'), { recursive: true, force: true });

    // The screen offers the password where the failure shows; a wrong one is refused there.
    await clicar(app, '[data-nav="restaurar"]');
    const caixa = await achar(app, '.restaurar [data-testid="caixa-senha"]');
    const campo = await caixa.findElement(By.css('input[type="password"]'));
    await campo.sendKeys('senha errada');
    await (await caixa.findElement(By.css('[data-testid="senha-conferir"]'))).click();
    await achar(app, '.restaurar [data-testid="caixa-senha"] .caixa-erro', 'A senha não abre este backup.');
    await fotos(app, 'senha');
    // A change of language draws the page anew: find the box again.
    const caixa2 = await achar(app, '.restaurar [data-testid="caixa-senha"]');
    const campo2 = await caixa2.findElement(By.css('input[type="password"]'));
    await campo2.clear();
    await campo2.sendKeys(SENHA);
    await (await caixa2.findElement(By.css('[data-testid="senha-conferir"]'))).click();
    await achar(app, '.data', 'Mais recente');
    await achar(app, '.item', origem.split('/')[1]);
    assert.equal((await app.driver.findElements(By.css('[data-testid="caixa-senha"]'))).length, 0);
    assert.ok(fs.existsSync(path.join(mundo.config, 'chaves')), 'no key was stored');
    await fotos(app, 'datas');

    // No two rows of the date list read the same unless their stamps share the second.
    const carimbos = (await app.invoke('datas', { id: 'plano-1', destino: 0 })).map((d) => d.carimbo);
    assert.equal(carimbos.length, 2);
    // The newest row shows its date under "Mais recente", the others in bold.
    const quando = (await script(app, `return [...document.querySelectorAll('.data')].map((e, i) =>
      i === 0 ? e.querySelector('small').textContent.split(' · ')[0] : e.querySelector('strong').textContent)`))
      .map(semMarcas);
    if (carimbos[0].slice(0, 19) !== carimbos[1].slice(0, 19)) {
      assert.notEqual(quando[0], quando[1], `two dates read the same: ${quando.join(' | ')}`);
    }
    if (carimbos[0].slice(0, 16) === carimbos[1].slice(0, 16)) {
      assert.match(quando[0], new RegExp(`:${carimbos[0].slice(17, 19)}$`));
      assert.match(quando[1], new RegExp(`:${carimbos[1].slice(17, 19)}$`));
    }

    // Hundreds of hits: after ticking one, the restore button is in view and takes the click.
    await (await app.driver.findElement(By.css('.busca input'))).sendKeys('relatorio-');
    await app.driver.wait(async () => (await app.driver.findElements(By.css('.item'))).length >= ARQUIVOS - 1, ESPERA);
    const linha = await achar(app, '.item', 'relatorio-250.txt');
    await script(app, 'arguments[0].scrollIntoView({ block: "center" })', linha);
    await (await linha.findElement(By.css('[role=checkbox]'))).click();
    const v = await app.driver.wait(async () => {
      const b = await botaoVisivel(app);
      return b && b.texto.includes('Restaurar (1)') ? b : null;
    }, ESPERA);
    assert.ok(v.topo >= 0 && v.base <= v.altura, `the button is outside the view: ${JSON.stringify(v)}`);
    assert.ok(v.acerta, 'something covers the restore button');
    await fotos(app, 'busca');
    await clicar(app, '.pe-acoes .btn.primary', 'Restaurar (1)');
    await achar(app, '.stage h1', 'Onde colocar');
  } finally {
    await app.encerrar();
    apagarMundo(mundo);
  }
});
