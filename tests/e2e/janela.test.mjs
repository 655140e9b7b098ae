// The window shell end to end, on one start of the real program: the
// embedded page, the bridge's commands and errors, work on a worker, events,
// and the navigation guard.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { iniciarApp } from './lib/app.mjs';

let app;
before(async () => { app = await iniciarApp(); });
after(async () => { if (app) await app.encerrar(); });

test('the page comes from the embedded files, with its policy and lookup order', async () => {
  assert.equal(await app.driver.getTitle(), 'Tavori Backup');
  const r = await app.noPagina(`
    const pedir = async (c) => {
      const x = await fetch(c);
      return { status: x.status, tipo: x.headers.get('content-type'),
               csp: x.headers.get('content-security-policy'), corpo: (await x.text()).slice(0, 200) };
    };
    const logo = document.querySelector('img.logo');
    let evalBloqueado = false;
    try { eval('1'); } catch (e) { evalBloqueado = e instanceof EvalError; }
    const inline = document.createElement('script');
    inline.textContent = 'window.__inline = true;';
    document.head.append(inline);
    return {
      href: location.href,
      inicio: await pedir('/'),
      rota: await pedir('/planos/novo'),
      logo: await pedir(logo.getAttribute('src')),
      logoCarregado: logo.complete && logo.naturalWidth > 0,
      assetFaltando: await pedir('/assets/index-nao-existe.js'),
      evalBloqueado,
      inlineRodou: window.__inline === true,
      estiloAplicado: getComputedStyle(document.querySelector('.titlebar')).display === 'flex',
    };`);
  assert.ok(r.ok, r.erro);
  const v = r.valor;
  assert.equal(v.href, 'tavori://app/');
  assert.equal(v.inicio.status, 200);
  assert.equal(v.inicio.tipo, 'text/html; charset=utf-8');
  assert.equal(v.inicio.csp,
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; font-src 'self' data:");
  assert.match(v.inicio.corpo, /^<!doctype html>/i);
  // A path that names no file is the start page; a missing asset is a 404.
  assert.equal(v.rota.status, 200);
  assert.equal(v.rota.corpo, v.inicio.corpo);
  assert.equal(v.logo.status, 200);
  assert.equal(v.logo.tipo, 'image/png');
  assert.ok(v.logoCarregado);
  assert.equal(v.assetFaltando.status, 404);
  assert.ok(v.evalBloqueado, 'eval runs under the policy');
  assert.equal(v.inlineRodou, false, 'an inline script ran');
  assert.ok(v.estiloAplicado, 'the style sheet did not apply');
  // The page shows the answer of its start-up command `sobre` in the rail.
  await app.driver.wait(
    () => app.driver.executeScript("return document.querySelector('[data-testid=\"sobre\"]')?.textContent ?? ''"),
    30000, 'no version card');
  const texto = await app.driver.executeScript("return document.querySelector('[data-testid=\"sobre\"]').textContent");
  assert.match(texto, /0\.1\.1/);
  const arquivo = await app.captura('janela');
  assert.ok(fs.statSync(arquivo).size > 1000);
});

test('invoke("sobre") answers with the parsed JSON, keys in order', async () => {
  // Key order as the page sees it (the driver's own transport reorders).
  const chaves = await app.noPagina("return Object.keys(await t.invoke('sobre'));");
  assert.deepEqual(chaves.valor, ['versao', 'computador', 'agenda_automatica', 'pasta_config']);
  const sobre = await app.invoke('sobre');
  assert.equal(sobre.versao, '0.1.1');
  assert.equal(sobre.agenda_automatica, true);
  assert.equal(sobre.pasta_config, app.mundo.config);
  // The first start wrote the default configuration.
  const config = JSON.parse(fs.readFileSync(path.join(app.mundo.config, 'config.json'), 'utf8'));
  assert.equal(sobre.computador, config.computador);
});

test('an error answer rejects with exactly its text', async () => {
  for (const texto of ['Falhou', 'Não consegui: "aspas", \\barra\\ e\nduas linhas — ção ✓', '']) {
    await assert.rejects(app.invoke('teste_erro', { texto }), (e) => e.message === texto);
  }
  await assert.rejects(app.invoke('nao_existe'), { message: 'comando desconhecido: nao_existe' });
  await assert.rejects(app.invoke('Sobre'), { message: 'comando desconhecido: Sobre' });
  await assert.rejects(app.invoke('sobre', [1, 2]),
    { message: 'os argumentos do comando sobre não são um objeto' });

  // A real command's translated error: config.json unreadable. The page sets the
  // back-end's language from its own choice at start-up; this check reads pt-BR.
  await app.invoke('definir_idioma', { codigo: 'pt-BR' });
  const arquivo = path.join(app.mundo.config, 'config.json');
  const original = fs.readFileSync(arquivo);
  const catalogo = fs.readFileSync(new URL('../../crates/nucleo/locales/pt-BR.ftl', import.meta.url), 'utf8');
  const prefixo = catalogo.match(/^app-config-ler = (.*)\{ \$erro \}$/m)[1];
  fs.writeFileSync(arquivo, '{ quebrado');
  try {
    await assert.rejects(app.invoke('sobre'), (e) => e.message.startsWith(prefixo) && e.message.length > prefixo.length);
  } finally {
    fs.writeFileSync(arquivo, original);
  }
});

test('a long command answers from a worker while short ones still answer', async () => {
  const r = await app.noPagina(`
    let terminou = false;
    const longo = t.invoke('teste_demorado').then((v) => { terminou = true; return v; });
    const curtos = [];
    for (let i = 0; i < 3; i++) curtos.push((await t.invoke('sobre')).versao);
    const terminouAntes = terminou;
    await t.invoke('teste_liberar');
    return { curtos, terminouAntes, longo: await longo };`);
  assert.ok(r.ok, r.erro);
  assert.deepEqual(r.valor.curtos, ['0.1.1', '0.1.1', '0.1.1']);
  assert.equal(r.valor.terminouAntes, false);
  assert.deepEqual(r.valor.longo, { no_principal: false });
});

test('1,000 events from a worker arrive in order, then the answer', async () => {
  const r = await app.noPagina(`
    const recebidos = [];
    const parar = await t.listen('teste', (p) => recebidos.push(p.n));
    const outros = [];
    const pararOutro = await t.listen('progresso', (p) => outros.push(p));
    const resposta = await t.invoke('teste_eventos', { evento: 'teste', quantidade: 1000 });
    const naResposta = recebidos.length;
    parar();
    pararOutro();
    await t.invoke('teste_eventos', { evento: 'teste', quantidade: 5 });
    return { resposta, naResposta, recebidos, outros: outros.length };`);
  assert.ok(r.ok, r.erro);
  assert.equal(r.valor.resposta, 1000);
  assert.equal(r.valor.naResposta, 1000, 'events sent before the answer arrive before it');
  assert.deepEqual(r.valor.recebidos, Array.from({ length: 1000 }, (_, i) => i));
  assert.equal(r.valor.outros, 0);
});

test('navigation leaves tavori://app/ for nothing', async () => {
  const r = await app.noPagina(`
    window.__marca = 'ainda aqui';
    let saiu = false;
    addEventListener('pagehide', () => { saiu = true; });
    const aberta = window.open('tavori://app/', '_blank');
    location.href = 'file:///etc/hostname';
    await new Promise((ok) => setTimeout(ok, 1000));
    return { aberta: aberta === null, saiu, marca: window.__marca, href: location.href,
             sobre: (await t.invoke('sobre')).versao };`);
  assert.ok(r.ok, r.erro);
  assert.deepEqual(r.valor, { aberta: true, saiu: false, marca: 'ainda aqui', href: 'tavori://app/', sobre: '0.1.1' });
});

test('the message box and alert() do not block the page', async () => {
  const r = await app.noPagina(`
    t.mensagem('Aviso de teste', { titulo: 'Tavori Backup', tipo: 'aviso' });
    alert('Outro aviso');
    return (await t.invoke('sobre')).versao;`);
  assert.deepEqual(r, { ok: true, valor: '0.1.1' });
});
