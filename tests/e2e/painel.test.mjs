// The page's frame, welcome screen and dashboard in the real window, against a
// private configuration: levels and reasons from the real back-end, a backup
// started from the page, language and theme, and the password box.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { iniciarApp, criarMundo, apagarMundo, ARTEFATOS } from './lib/app.mjs';
import { escreverConfiguracao, planoDeTeste } from './lib/pagina.mjs';

const ESPERA = 30000;
const aqui = path.dirname(fileURLToPath(import.meta.url));
const LOCALES = path.resolve(aqui, '../../crates/nucleo/locales');

// One engine message as the back-end renders it (the ids used here take no arguments).
function frase(codigo, id) {
  const texto = fs.readFileSync(path.join(LOCALES, `${codigo}.ftl`), 'utf8');
  const linha = texto.split(/\r?\n/).find((l) => l.startsWith(`${id} = `));
  assert.ok(linha, `${id} missing in ${codigo}.ftl`);
  return linha.slice(id.length + 3);
}

// A plan over a small source folder, backed up to one local folder.
function escreverConfig(mundo, plano = {}) {
  const origem = path.join(mundo.raiz, 'origem');
  const destino = path.join(mundo.raiz, 'destino');
  fs.mkdirSync(path.join(origem, 'Contratos'), { recursive: true });
  fs.mkdirSync(destino, { recursive: true });
  for (let i = 1; i <= 5; i += 1) {
    fs.writeFileSync(path.join(origem, 'Contratos', `contrato-${i}.txt`), `contrato ${i}\n`.repeat(200 * i));
  }
  fs.writeFileSync(path.join(origem, 'notas.txt'), 'notas\n');
  const p = planoDeTeste({
    origem, destino, rotulo: 'Disco de teste', nome: 'Documentos do escritório', teste_automatico: true, ...plano,
  });
  escreverConfiguracao(mundo, [p]);
  return { plano: p, origem, destino };
}

const el = (app, css) => app.driver.wait(until.elementLocated(By.css(css)), ESPERA, `no ${css}`);
// The driver can fail a search with a stale element when a match leaves the
// page during it: the element was there an instant ago.
const existe = async (app, css) => {
  try {
    return (await app.driver.findElements(By.css(css))).length > 0;
  } catch (e) {
    if (e.name === 'StaleElementReferenceError') return true;
    throw e;
  }
};
const script = (app, corpo, ...args) => app.driver.executeScript(corpo, ...args);
const esperar = (app, fn, msg) => app.driver.wait(fn, ESPERA, msg);
const semMarcas = (t) => t.replace(/[\u2066-\u2069]/g, '');

async function raiz(app) {
  return script(app, `const h = document.documentElement;
    return { lang: h.lang, dir: h.dir, escuro: h.classList.contains('dark'), claro: h.classList.contains('light') };`);
}

// Stored language and theme, then a reload, as a user's earlier choice would leave them.
async function preferir(app, idioma, tema) {
  // The reload runs after the script has answered: one inside it can unload
  // the page before the answer leaves, and the driver then reports an error.
  await script(app, `localStorage.setItem('idioma', arguments[0]); localStorage.setItem('tema', arguments[1]);
    window.__recarregando = true; setTimeout(() => location.reload(), 0);`, idioma, tema);
  await app.driver.wait(async () => {
    try {
      return await app.driver.executeScript('return !window.__recarregando');
    } catch {
      return false;  // between the two pages
    }
  }, 60_000, 'the page did not reload');
  await app.esperarPagina();
  await esperar(app, async () => (await raiz(app)).lang === idioma, `page not in ${idioma}`);
}

async function escolherIdioma(app, codigo) {
  await script(app, `const s = document.querySelector('.tb-idioma select');
    s.value = arguments[0]; s.dispatchEvent(new Event('change', { bubbles: true }));`, codigo);
}

async function cartao(app) {
  return el(app, '.card.plan[data-plano="plano-1"]');
}

async function fotografar(app, nome) {
  // Fonts settle and two frames are painted before the picture: on a busy
  // machine WebKit's painting trails the document.
  await script(app, 'return document.fonts.ready.then(() => true);');
  await app.driver.executeAsyncScript(
    'const fim = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => fim(true)));');
  await app.driver.sleep(1000);
  return app.captura(nome);
}

test('no plan: the welcome screen, no level chip, pictures in pt-BR and ar, light and dark', async () => {
  const app = await iniciarApp();
  try {
    await el(app, '[data-testid="boas-vindas"]');
    assert.equal(await existe(app, '[data-testid="tb-chip"]'), false);
    assert.equal(await (await el(app, '[data-nav="restaurar"]')).isEnabled(), false);
    for (const idioma of ['pt-BR', 'ar']) {
      for (const tema of ['claro', 'escuro']) {
        await preferir(app, idioma, tema);
        await el(app, '[data-testid="boas-vindas"]');
        const r = await raiz(app);
        assert.equal(r.dir, idioma === 'ar' ? 'rtl' : 'ltr');
        assert.equal(r.escuro, tema === 'escuro');
        await fotografar(app, `boas-vindas-${idioma}-${tema}`);
      }
    }
  } finally {
    await app.encerrar();
  }
});

test('a plan that never ran is unprotected; a backup from the page protects it; language and theme', async () => {
  const mundo = criarMundo();
  escreverConfig(mundo);
  const inicio = Date.now();
  let app = await iniciarApp({ mundo });
  try {
    await el(app, '[data-testid="dashboard"]');
    const desenhado = Date.now() - inicio;
    const marca = await script(app,
      "const e = performance.getEntriesByName('tavori-painel-desenhado')[0]; return e ? e.startTime : null;");
    fs.mkdirSync(ARTEFATOS, { recursive: true });
    fs.writeFileSync(path.join(ARTEFATOS, 'inicio-painel.json'),
      JSON.stringify({ ms_do_inicio_ao_painel: desenhado, ms_da_pagina_ao_painel: marca }, null, 2));
    console.log(`start to drawn dashboard: ${desenhado} ms (page load to dashboard: ${Math.round(marca)} ms)`);
    await preferir(app, 'pt-BR', 'claro');
    await el(app, '[data-testid="dashboard"]');

    // Never backed up: unprotected, with the engine's reasons, and no test yet.
    let c = await cartao(app);
    assert.equal(await c.getAttribute('data-nivel'), 'desprotegido');
    assert.equal(await (await el(app, '[data-testid="hero-status"]')).getAttribute('data-nivel'), 'desprotegido');
    assert.equal(await (await el(app, '[data-testid="tb-chip"]')).isDisplayed(), true);
    await esperar(app, async () => (await (await el(app, '.card.plan .motivos li[data-chave="nunca"]')).getText())
      === frase('pt-BR', 'sit-nunca'), 'no "nunca" reason in Portuguese');
    assert.equal(await (await el(app, '.card.plan [data-acao="testar"]')).isEnabled(), false);
    assert.equal(await (await el(app, '.card.plan [data-acao="fazer"]')).isEnabled(), true);
    assert.equal(semMarcas(await (await el(app, '.card.plan .metrica-valor')).getText()).toLowerCase(), 'nunca');
    await fotografar(app, 'painel-pt-BR-claro-desprotegido');

    // Back up now: the running screen, then back to a protected dashboard.
    await (await el(app, '.card.plan [data-acao="fazer"]')).click();
    const voltar = await el(app, 'section.rodando[aria-busy="false"] .pe-acoes .btn.primary');
    // The header's level follows the run's end without waiting for the dashboard.
    await esperar(app, async () => (await (await el(app, '[data-testid="tb-chip"]')).getAttribute('class')).includes(' ok'),
      'the header still showed the level from before the run');
    await voltar.click();
    c = await cartao(app);
    await esperar(app, async () => (await (await cartao(app)).getAttribute('data-nivel')) === 'protegido',
      'the plan did not turn protegido');
    assert.equal(await (await el(app, '[data-testid="hero-status"]')).getAttribute('data-nivel'), 'protegido');
    assert.equal(await (await el(app, '.card.plan [data-acao="testar"]')).isEnabled(), true);
    assert.equal(await (await el(app, '.card.plan p.nota[data-chave="um_destino"]')).getText(),
      frase('pt-BR', 'sit-um-destino'));
    await fotografar(app, 'painel-pt-BR-claro');

    // Arabic: right to left at once, the back-end's reasons after the refresh.
    await escolherIdioma(app, 'ar');
    await esperar(app, async () => (await raiz(app)).dir === 'rtl', 'not right to left');
    await esperar(app, async () => semMarcas(await (await el(app, '.card.plan p.nota[data-chave="um_destino"]')).getText())
      === frase('ar', 'sit-um-destino'), 'reasons not in Arabic');
    await fotografar(app, 'painel-ar-claro');
    // Japanese, for the picture: the set-up installs a Japanese face, without which it shows boxes.
    await escolherIdioma(app, 'ja');
    await esperar(app, async () => semMarcas(await (await el(app, '.card.plan p.nota[data-chave="um_destino"]')).getText())
      === frase('ja', 'sit-um-destino'), 'reasons not in Japanese');
    await fotografar(app, 'painel-ja-claro');
    await escolherIdioma(app, 'pt-BR');
    await esperar(app, async () => (await el(app, '.card.plan p.nota[data-chave="um_destino"]').then((e) => e.getText()))
      === frase('pt-BR', 'sit-um-destino'), 'reasons not back in Portuguese');
    assert.equal((await raiz(app)).dir, 'ltr');

    // The theme button flips the theme, and the choice outlives a restart.
    const antes = await raiz(app);
    await (await el(app, '.titlebar .tb-botao')).click();
    const depois = await raiz(app);
    assert.equal(depois.escuro, !antes.escuro);
    await el(app, '[data-testid="dashboard"]');
    if (depois.escuro) await fotografar(app, 'painel-pt-BR-escuro');
    await app.encerrar();
    app = await iniciarApp({ mundo });
    await el(app, '[data-testid="dashboard"]');
    assert.equal((await raiz(app)).escuro, depois.escuro);
    await escolherIdioma(app, 'ar');
    await esperar(app, async () => semMarcas(await (await el(app, '.card.plan p.nota[data-chave="um_destino"]')).getText())
      === frase('ar', 'sit-um-destino'), 'reasons not in Arabic');
    await fotografar(app, `painel-ar-${depois.escuro ? 'escuro' : 'claro'}`);
    if (!depois.escuro) {
      await (await el(app, '.titlebar .tb-botao')).click();
      await fotografar(app, 'painel-ar-escuro');
    }
  } finally {
    await app.encerrar();
    apagarMundo(mundo);
  }
});

test('the password box of an encrypted plan refuses a wrong password and accepts the right one', async () => {
  const mundo = criarMundo();
  const { plano } = escreverConfig(mundo, { criptografado: true, teste_automatico: false });
  const SENHA = 'uma senha longa de teste';
  let app = await iniciarApp({ mundo });
  try {
    await el(app, '[data-testid="dashboard"]');
    // A backup made with the password, whose key this computer then forgets.
    const salvo = await app.invoke('salvar_plano', { plano, senha: SENHA });
    assert.equal(salvo.plano.id, 'plano-1');
    const resultados = await app.invoke('fazer_backup', { id: 'plano-1' });
    assert.equal(resultados[0].ok, true, resultados[0].mensagem);
    fs.rmSync(path.join(mundo.config, 'chaves'), { recursive: true, force: true });
    await app.encerrar();
    app = await iniciarApp({ mundo });
    await preferir(app, 'pt-BR', 'claro');

    const caixa = await el(app, '.card.plan [data-testid="caixa-senha"]');
    assert.equal(await (await el(app, '.card.plan [data-acao="fazer"]')).isEnabled(), false);
    assert.equal(await (await el(app, '.card.plan [data-acao="testar"]')).isEnabled(), false);
    const conferir = await caixa.findElement(By.css('[data-testid="senha-conferir"]'));
    assert.equal(await conferir.isEnabled(), false);
    const campo = await caixa.findElement(By.css('input[type="password"]'));
    await campo.sendKeys('senha errada');
    assert.equal(await conferir.isEnabled(), true);
    await conferir.click();
    const erro = await app.driver.wait(until.elementLocated(By.css('[data-testid="caixa-senha"] .caixa-erro')), ESPERA);
    assert.equal(await erro.getText(), frase('pt-BR', 'erro-senha-errada'));
    assert.equal(await campo.getAttribute('value'), 'senha errada');
    await fotografar(app, 'painel-pt-BR-claro-senha');

    await campo.clear();
    await campo.sendKeys(SENHA);
    await conferir.click();
    await esperar(app, async () => !(await existe(app, '[data-testid="caixa-senha"]')), 'the password box stayed');
    assert.equal(await (await el(app, '.card.plan [data-acao="fazer"]')).isEnabled(), true);
    assert.ok(fs.existsSync(path.join(mundo.config, 'chaves')), 'no key was stored');
  } finally {
    await app.encerrar();
    apagarMundo(mundo);
  }
});
