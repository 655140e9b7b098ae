// The plan wizard, the running screen and the restore screen end to end, in the
// real window on real folders: a plan made with the wizard, its first backup,
// a stopped second backup, restores into a new folder and over changed files,
// search; an encrypted plan on a second configuration; a large backup.
// Screenshots of every screen and step go to the artefact folder in the light
// and dark themes and in Arabic.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { criarMundo, iniciarApp } from './lib/app.mjs';
import { achar, clicar, escrever } from './lib/pagina.mjs';

const ESPERA = 60_000;
const dormir = (ms) => new Promise((r) => setTimeout(r, ms));
const abertos = [];
after(async () => {
  for (const app of abertos) await app.encerrar().catch(() => {});
});

/** A test whose open windows leave a screenshot behind when it fails. */
function testar(nome, corpo) {
  test(nome, async () => {
    try {
      await corpo();
    } catch (e) {
      for (const [i, app] of abertos.entries()) await app.captura(`fluxos-falha-${i}`).catch(() => {});
      throw e;
    }
  });
}

/** Starts the program and puts its page in pt-BR (the page follows the web view's language otherwise). */
async function abrir(opcoes) {
  const app = await iniciarApp(opcoes);
  abertos.push(app);
  await app.driver.wait(() => app.driver.executeScript("return !!document.querySelector('.tb-idioma select')"), ESPERA);
  await trocarIdioma(app, 'pt-BR');
  return app;
}

/** Removes a test's folders; the web process may still be writing its caches for a moment. */
function limpar(mundo) {
  fs.rmSync(mundo.raiz, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
}

/** Every file below `raiz`, as relative path → SHA-256. */
function resumo_arvore(raiz) {
  const saida = {};
  const andar = (pasta) => {
    for (const e of fs.readdirSync(pasta, { withFileTypes: true })) {
      const p = path.join(pasta, e.name);
      if (e.isDirectory()) andar(p);
      else saida[path.relative(raiz, p)] = crypto.createHash('sha256').update(fs.readFileSync(p)).digest('hex');
    }
  };
  andar(raiz);
  return saida;
}

// ---------- page helpers ----------

const semMarcas = (t) => t.replace(/[\u2066-\u2069]/g, '');

/** An element's text as the page holds it (WebDriver's rendered text is not reliable here). */
async function textoDe(app, elemento) {
  return semMarcas(await app.driver.executeScript('return arguments[0].textContent', elemento));
}

async function titulo(app) {
  return textoDe(app, await app.driver.findElement(By.css('.stage h1')));
}

async function esperarTitulo(app, texto, ms = ESPERA) {
  await app.driver.wait(async () => {
    try {
      return (await titulo(app)) === texto;
    } catch {
      return false;
    }
  }, ms, `the title never became "${texto}"`);
}

async function continuar(app) {
  await clicar(app, '.pe-acoes .btn.primary');
}

async function trocarIdioma(app, codigo) {
  await app.driver.executeScript(`
    const s = document.querySelector('.tb-idioma select');
    s.value = arguments[0];
    s.dispatchEvent(new Event('change', { bubbles: true }));`, codigo);
  await app.driver.wait(() => app.driver.executeScript('return document.documentElement.lang === arguments[0]', codigo), ESPERA);
  await dormir(250);
}

async function alternarTema(app) {
  const antes = await app.driver.executeScript("return document.documentElement.classList.contains('dark')");
  await (await app.driver.findElement(By.css('.tb-acoes .tb-botao'))).click();
  await app.driver.wait(() => app.driver.executeScript(
    "return document.documentElement.classList.contains('dark') !== arguments[0]", antes), ESPERA);
  await dormir(150);
}

/** Screenshots of what is shown now: light, dark, and Arabic; back to light pt-BR. */
async function fotos(app, nome) {
  await app.captura(`fluxos-${nome}-claro`);
  await alternarTema(app);
  await app.captura(`fluxos-${nome}-escuro`);
  await alternarTema(app);
  await trocarIdioma(app, 'ar');
  await app.captura(`fluxos-${nome}-ar`);
  await trocarIdioma(app, 'pt-BR');
}

/**
 * Answers the shell's folder picker (a GTK dialog under Xvfb) the way a person
 * would: focus it, type the path into its location field, press Enter.
 */
async function responderSeletor(tituloDialogo, caminho) {
  let janela = '';
  const limite = Date.now() + ESPERA;
  while (!janela && Date.now() < limite) {
    try {
      janela = execFileSync('xdotool', ['search', '--onlyvisible', '--name', tituloDialogo], { encoding: 'utf8' })
        .trim().split('\n').filter(Boolean).at(-1) ?? '';
    } catch {
      // not mapped yet
    }
    if (!janela) await dormir(100);
  }
  assert.ok(janela, 'the folder picker did not open');
  await dormir(400);
  execFileSync('xdotool', ['windowfocus', '--sync', janela]);
  execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+l']);
  await dormir(150);
  execFileSync('xdotool', ['type', '--delay', '15', caminho]);
  await dormir(150);
  execFileSync('xdotool', ['key', 'Return']);
}

/** Opens the folders of a stored path one by one, from the top. */
async function abrirCaminho(app, partes) {
  await clicar(app, '.migalha');
  for (const parte of partes) {
    await clicar(app, '.item .nome-item', parte);
    await app.driver.wait(async () => {
      const m = await app.driver.findElements(By.css('.migalha-parte .migalha'));
      return m.length > 0 && (await textoDe(app, m.at(-1))) === parte;
    }, ESPERA);
  }
}

async function marcarItem(app, nome) {
  const linha = await achar(app, '.item', nome);
  await (await linha.findElement(By.css('[role=checkbox]'))).click();
}

// ---------- tests ----------

testar('a plan from the wizard: first backup, a stopped backup, restores and search', async () => {
  const mundo = criarMundo();
  const docs = path.join(mundo.home, 'Documents');
  const nuvem = path.join(mundo.home, 'Dropbox');
  escrever(path.join(docs, 'sub', 'a.txt'), 'primeira versão\n');
  escrever(path.join(docs, 'sub', 'dados.bin'), crypto.randomBytes(300_000));
  escrever(path.join(docs, 'sub', 'fundo', 'b.txt'), 'b\n');
  escrever(path.join(docs, 'notas', 'relatorio-final.txt'), 'relatório\n');
  fs.mkdirSync(nuvem, { recursive: true });
  // GTK's folder picker starts in its "recent" view, where a typed path is not
  // accepted; start it in a folder instead, as a user's settings may.
  escrever(path.join(mundo.home, '.config', 'glib-2.0', 'settings', 'keyfile'),
    "[org/gtk/settings/file-chooser]\nstartup-mode='cwd'\n");
  const app = await abrir({ mundo, ambiente: { GSETTINGS_BACKEND: 'keyfile' } });

  // Wizard, step 1: the suggested Documents folder.
  await clicar(app, '[data-nav="plano"]');
  await esperarTitulo(app, 'O que você quer proteger?');
  assert.equal(await (await achar(app, '.pe-acoes .btn.primary')).isEnabled(), false);
  await clicar(app, '.bloco-pasta[role=checkbox]', 'Documentos');
  await fotos(app, 'assistente-1');
  await continuar(app);

  // Step 2: the suggested cloud folder.
  await esperarTitulo(app, 'Onde guardar a cópia?');
  await clicar(app, '.linha-destino[role=checkbox]', 'Dropbox');
  await fotos(app, 'assistente-2');
  await continuar(app);

  // Step 3: only on request, 90 days.
  await esperarTitulo(app, 'Quando fazer o backup?');
  await clicar(app, '.opcao[role=radio]', 'Só quando eu pedir');
  await clicar(app, '.alternador', '90 dias');
  await fotos(app, 'assistente-3');
  await continuar(app);

  // Step 4: review and save; a new plan goes on to its first backup.
  await esperarTitulo(app, 'Tudo certo?');
  const nome = await app.driver.findElement(By.css('.nome-plano input'));
  assert.equal(await nome.getAttribute('value'), 'Meus arquivos');
  await nome.clear();
  await nome.sendKeys('Documentos da casa');
  await fotos(app, 'assistente-4');
  await clicar(app, '.pe-acoes .btn.primary', 'Salvar e fazer o primeiro backup');

  await esperarTitulo(app, 'Backup concluído');
  const cartao = await textoDe(app, await achar(app, '.cartao-resultado.ok'));
  assert.match(cartao, /4 arquivos protegidos/);
  await clicar(app, '.diario summary', 'Passo a passo');
  const linhas = await app.driver.findElements(By.css('.diario li'));
  assert.ok(linhas.length >= 3 && linhas.length <= 201, `journal of ${linhas.length} lines`);
  await fotos(app, 'rodando-fim');

  const config = JSON.parse(fs.readFileSync(path.join(mundo.config, 'config.json'), 'utf8'));
  const plano = config.planos[0];
  assert.equal(plano.nome, 'Documentos da casa');
  assert.deepEqual(plano.origens, [docs]);
  assert.deepEqual(plano.destinos.map((d) => [d.tipo, d.caminho]), [['nuvem', nuvem]]);
  assert.deepEqual(plano.agenda, { tipo: 'manual' });
  assert.equal(plano.retencao_dias, 90);
  const [primeira] = await app.invoke('datas', { id: plano.id, destino: 0 });

  // A second backup of many more files, stopped part way.
  // Enough files that the press of Stop, through the driver on a loaded machine, comes
  // well before the run could end (4,000 once ended first).
  for (let i = 0; i < 20_000; i += 1) escrever(path.join(docs, 'muitos', `${String(i).padStart(5, '0')}.txt`), `arquivo ${i}\n`);
  await clicar(app, '.pe-acoes .btn.primary', 'Voltar ao painel');
  await clicar(app, '.btn', 'Fazer backup agora');
  // Stop at once: cancelar reaches the back-end after fazer_backup, which clears the flag
  // when it starts, so the run stops at its first check however fast the machine is.
  await clicar(app, '.pe-acoes .btn', 'Parar');
  // "Parando…" lasts only until the run reaches its next check, which on a fast
  // machine can be before the next poll: photograph it when it is still there.
  const parando = await app.driver.wait(() => app.driver.executeScript(`
    const limpo = (t) => t.replace(/[\\u2066-\\u2069]/g, '');
    const h1 = document.querySelector('.stage h1');
    if (h1 && limpo(h1.textContent) !== 'Fazendo o backup…') return 'fim';
    return [...document.querySelectorAll('.pe-acoes .btn')].some((e) => limpo(e.textContent).includes('Parando')) ? 'parando' : null;`),
  ESPERA, 'the stop button never changed and the run never ended');
  if (parando === 'parando') await app.captura('fluxos-rodando-parando-claro');
  await app.driver.wait(async () => (await titulo(app)) !== 'Fazendo o backup…', ESPERA * 2);
  assert.match(await textoDe(app, await achar(app, '.cartao-resultado')), /interrompido/);
  await clicar(app, '.pe-acoes .btn.primary', 'Voltar ao painel');

  // Restore the folder "sub" of the first date into a new folder, picked in the shell's dialog.
  const alvo = path.join(mundo.raiz, 'restaurado');
  fs.mkdirSync(alvo);
  await clicar(app, '[data-nav="restaurar"]');
  const datas = await app.driver.wait(async () => {
    const d = await app.driver.findElements(By.css('.data'));
    return d.length > 0 ? d : null;
  }, ESPERA);
  await fotos(app, 'restaurar-escolher');
  const datasNaPagina = await app.invoke('datas', { id: plano.id, destino: 0 });
  await datas[datasNaPagina.findIndex((d) => d.carimbo === primeira.carimbo)].click();
  const partes = docs.split('/').filter(Boolean);
  await abrirCaminho(app, partes);
  await marcarItem(app, 'sub');
  await fotos(app, 'restaurar-pasta');
  await clicar(app, '.pe-acoes .btn.primary', 'Restaurar (1)');
  await esperarTitulo(app, 'Onde colocar o item escolhido?');
  await fotos(app, 'restaurar-onde');
  await clicar(app, '.opcao[role=radio]', 'Em uma pasta escolhida');
  await responderSeletor('Escolha onde colocar os arquivos restaurados', alvo);
  await achar(app, '.opcao[aria-checked=true]', alvo);
  await clicar(app, '.pe-acoes .btn.primary', 'Restaurar');
  await esperarTitulo(app, 'Arquivos restaurados');
  assert.match(await textoDe(app, await achar(app, '.cartao-resultado.ok')), /3 arquivos restaurados/);
  await fotos(app, 'restaurar-fim');
  assert.deepEqual(
    resumo_arvore(path.join(alvo, ...partes, 'sub')),
    resumo_arvore(path.join(docs, 'sub')),
  );

  // Over changed files, without replace: the restored copies land beside them.
  fs.writeFileSync(path.join(docs, 'sub', 'a.txt'), 'mudou\n');
  fs.writeFileSync(path.join(docs, 'sub', 'fundo', 'b.txt'), 'mudou também\n');
  await clicar(app, '.pe-acoes .btn.primary', 'Restaurar mais arquivos');
  await achar(app, '.item', 'sub');
  await marcarItem(app, 'sub');
  await clicar(app, '.pe-acoes .btn.primary', 'Restaurar (1)');
  await clicar(app, '.opcao[role=radio]', 'No lugar de origem');
  await clicar(app, '.pe-acoes .btn.primary', 'Restaurar');
  await esperarTitulo(app, 'Arquivos restaurados');
  const fim = await textoDe(app, await achar(app, '.cartao-resultado'));
  assert.match(fim, /2 arquivos foram gravados com "\(restaurado\)"/);
  assert.equal(fs.readFileSync(path.join(docs, 'sub', 'a (restaurado).txt'), 'utf8'), 'primeira versão\n');
  assert.equal(fs.readFileSync(path.join(docs, 'sub', 'fundo', 'b (restaurado).txt'), 'utf8'), 'b\n');
  assert.equal(fs.readFileSync(path.join(docs, 'sub', 'a.txt'), 'utf8'), 'mudou\n');

  // Search by part of a name.
  await clicar(app, '.pe-acoes .btn.primary', 'Restaurar mais arquivos');
  await (await app.driver.findElement(By.css('.busca input'))).sendKeys('latorio-fi');
  const achado = await achar(app, '.item', 'relatorio-final.txt');
  assert.match(await textoDe(app, achado), /notas\/relatorio-final\.txt/);
  await fotos(app, 'restaurar-busca');
  await fechar(app);
  limpar(mundo);
});

async function fechar(app) {
  abertos.splice(abertos.indexOf(app), 1);
  await app.encerrar();
}

/** Goes through the wizard with the suggested Documents folder and Dropbox. */
async function criarPlano(app, { cripto = null } = {}) {
  await clicar(app, '[data-nav="plano"]');
  await clicar(app, '.bloco-pasta[role=checkbox]', 'Documentos');
  await continuar(app);
  await clicar(app, '.linha-destino[role=checkbox]', 'Dropbox');
  await continuar(app);
  await esperarTitulo(app, 'Quando fazer o backup?');
  if (cripto) await cripto();
  await continuar(app);
  await esperarTitulo(app, 'Tudo certo?');
  await clicar(app, '.pe-acoes .btn.primary', 'Salvar e fazer o primeiro backup');
}

testar('an encrypted plan: the wizard refuses a weak password; another configuration asks for it', async () => {
  const mundo = criarMundo();
  const docs = path.join(mundo.home, 'Documents');
  escrever(path.join(docs, 'contrato.txt'), 'segredo\n');
  fs.mkdirSync(path.join(mundo.home, 'Dropbox'));
  const app = await abrir({ mundo });
  const senha = 'cavalo correto bateria';
  const avancar = async () => (await achar(app, '.pe-acoes .btn.primary')).isEnabled();

  await criarPlano(app, {
    cripto: async () => {
      await clicar(app, '.caixa-marcar', 'Criptografar o backup.');
      const [campo, repetida] = await app.driver.findElements(By.css('.campos-senha input'));
      await campo.sendKeys('curta');
      await achar(app, '.aviso-campo', 'Use pelo menos 8 caracteres');
      await repetida.sendKeys('curta');
      assert.equal(await avancar(), false);
      await campo.clear();
      await campo.sendKeys(senha);
      await repetida.clear();
      await repetida.sendKeys(`${senha}!`);
      await achar(app, '.aviso-campo', 'As duas senhas não são iguais.');
      await clicar(app, '.caixa-marcar', 'Entendi que sem a senha');
      assert.equal(await avancar(), false);
      await repetida.clear();
      await repetida.sendKeys(senha);
      assert.equal(await avancar(), true);
      await fotos(app, 'assistente-3-senha');
    },
  });
  await esperarTitulo(app, 'Backup concluído');
  await fechar(app);

  // The same plans on another configuration folder, without the remembered key.
  const outro = criarMundo();
  fs.copyFileSync(path.join(mundo.config, 'config.json'), path.join(outro.config, 'config.json'));
  const app2 = await abrir({ mundo: outro });
  const caixa = await achar(app2, '.caixa-senha');
  const campo = await caixa.findElement(By.css('input[type=password]'));
  await campo.sendKeys('errada demais');
  await (await caixa.findElement(By.css('button[type=submit]'))).click();
  await achar(app2, '.caixa-senha .caixa-erro');
  await campo.clear();
  await campo.sendKeys(senha);
  await (await caixa.findElement(By.css('button[type=submit]'))).click();
  // A search can fail with a stale element while the box leaves the page: ask again.
  await app2.driver.wait(async () => (await app2.driver.findElements(By.css('.caixa-senha'))
    .catch((e) => (e.name === 'StaleElementReferenceError' ? [e] : Promise.reject(e)))).length === 0, ESPERA,
  'the password box stayed');
  await fechar(app2);
  limpar(outro);
  limpar(mundo);
});

testar('a backup of 20,000 files: the running screen keeps redrawing and the journal stays bounded', async () => {
  const mundo = criarMundo();
  const docs = path.join(mundo.home, 'Documents');
  for (let i = 0; i < 20_000; i += 1) {
    escrever(path.join(docs, `p${Math.floor(i / 500)}`, `${i}.txt`), `${i}\n`);
  }
  fs.mkdirSync(path.join(mundo.home, 'Dropbox'));
  const app = await abrir({ mundo });
  await criarPlano(app);
  // Watch the running screen's progress line from inside the page: the gaps
  // between its redraws while the backup runs, and the journal's size.
  await app.driver.executeScript(`
    const m = { mudancas: [], maxDiario: 0 };
    window.__medida = m;
    const ver = () => {
      const l = document.querySelector('.texto-andamento');
      const t = l ? l.textContent : null;
      if (t !== m.ultimo) { m.ultimo = t; m.mudancas.push(performance.now()); }
      const s = document.querySelector('.diario summary');
      if (s) m.maxDiario = Math.max(m.maxDiario, Number((s.textContent.match(/\\d+/) || ['0'])[0]));
    };
    new MutationObserver(ver).observe(document.body, { subtree: true, childList: true, characterData: true });
    m.eventos = [];
    // The page's frames: a redraw of the screen is one of these.
    m.quadros = [];
    const quadro = () => { m.quadros.push(performance.now()); if (!m.fim) requestAnimationFrame(quadro); };
    requestAnimationFrame(quadro);
    window.__TAVORI__.listen('progresso', () => m.eventos.push(performance.now()));`);
  // The running screen part way, left to right and right to left, while the run lasts.
  const partWay = () => app.driver.executeScript(
    "const b = document.querySelector('.barra'); return !!b && Number(b.getAttribute('aria-valuenow')) >= 10;");
  await app.driver.wait(async () => (await partWay())
    || app.driver.executeScript("return !!document.querySelector('.cartao-resultado, .caixa-erro')"), 10 * ESPERA);
  if (await partWay()) {
    // Screenshots and a change of language hold the page: left out of the timings below.
    await app.driver.executeScript('window.__medida.pausa = [performance.now()]');
    await app.captura('fluxos-rodando-20000-durante-claro');
    await trocarIdioma(app, 'ar');
    await app.captura('fluxos-rodando-20000-durante-ar');
    await trocarIdioma(app, 'pt-BR');
    await app.driver.executeScript('window.__medida.pausa.push(performance.now() + 1000)');
  }
  await esperarTitulo(app, 'Backup concluído', 10 * ESPERA);
  const medida = await app.driver.executeScript('window.__medida.fim = true; return window.__medida');
  const linhas = await app.driver.findElements(By.css('.diario li'));
  assert.ok(linhas.length <= 201, `journal of ${linhas.length} lines`);
  assert.ok(medida.maxDiario <= 201, `journal summary said ${medida.maxDiario}`);
  assert.ok(medida.mudancas.length > 3, 'the progress line hardly changed');
  // Timings are recorded, not asserted: they depend on the machine. For each
  // progress event, how long until the progress line was next redrawn.
  const [pausa = Infinity, volta = -Infinity] = medida.pausa ?? [];
  const atrasos = medida.eventos.filter((t) => t < pausa || t > volta).map((t) => {
    const depois = medida.mudancas.find((m) => m >= t);
    return depois === undefined ? 0 : depois - t;
  });
  // The longest the screen went without a frame while events arrived.
  const quadros = medida.quadros.filter((t) => t >= (medida.eventos[0] ?? Infinity) && t <= medida.eventos.at(-1)
    && (t < pausa || t > volta));
  const semQuadro = Math.max(0, ...quadros.slice(1).map((t, i) => (quadros[i] < pausa && t > pausa ? 0 : t - quadros[i])));
  await app.captura('fluxos-rodando-20000-fim');
  console.log(`20,000 files: ${medida.eventos.length} progress events, ${medida.mudancas.length} redraws of the`
    + ` progress line, longest wait from an event to a redraw ${Math.round(Math.max(0, ...atrasos))} ms,`
    + ` longest gap between frames while events arrived ${Math.round(semQuadro)} ms (the first frame of the screen included)`);
  assert.match(await textoDe(app, await achar(app, '.cartao-resultado.ok')), /20\.000 arquivos protegidos/);
  await fechar(app);
  limpar(mundo);
});
