// How responsive the running screen stays during a large backup, in the real
// window (driven through WebKitWebDriver, as the end-to-end tests do):
//   - the gaps between the page's frames (requestAnimationFrame) while the
//     backup's events arrive, beside the same gaps on the idle page just before;
//   - for each progress event, the wait from its arrival in the page to the
//     next frame (the one that draws it) and to the next change of the
//     progress line's text;
//   - how the events arrived: per shell delivery (one script may carry several).
// Run through bench/pagina.sh, which supplies the display and the program.
//   node bench/pagina.mjs [files] [runs]
import fs from 'node:fs';
import path from 'node:path';
import { apagarMundo, criarMundo, iniciarApp } from '../tests/e2e/lib/app.mjs';
import { achar, clicar, escrever } from '../tests/e2e/lib/pagina.mjs';

const ARQUIVOS = Number(process.argv[2] || 20_000);
const RODADAS = Number(process.argv[3] || 1);
const ESPERA = 60_000;
const dormir = (ms) => new Promise((r) => setTimeout(r, ms));

async function esperarTitulo(app, texto, ms) {
  await app.driver.wait(() => app.driver.executeScript(`
    const h = document.querySelector('.stage h1');
    return !!h && h.textContent.replace(/[\\u2068\\u2069]/g, '') === arguments[0];`, texto), ms,
  `the title never became "${texto}"`);
}

// Installs the recorder in the page: every frame, every event as it arrives
// (with the delivery it came in), every change of the progress line.
const GRAVADOR = `
  const g = { quadros: [], eventos: [], mudancas: [], entregas: 0 };
  window.__gravador = g;
  const quadro = () => { g.quadros.push(performance.now()); if (!g.parar) requestAnimationFrame(quadro); };
  requestAnimationFrame(quadro);
  // A timer every 10 ms: late ticks are time the page's main thread was held.
  g.tiques = [];
  const tique = () => { g.tiques.push(performance.now()); if (!g.parar) setTimeout(tique, 10); };
  setTimeout(tique, 10);
  // A delivery is one script of the shell: events of one script share a task,
  // so a new task (seen through a resolved promise) starts a new delivery.
  let aberta = false;
  const marcar = (tipo) => {
    if (!aberta) { aberta = true; g.entregas += 1; Promise.resolve().then(() => { aberta = false; }); }
    g.eventos.push({ t: performance.now(), relogio: performance.timeOrigin + performance.now(), tipo, entrega: g.entregas });
  };
  window.__TAVORI__.listen('progresso', () => marcar('progresso'));
  window.__TAVORI__.listen('diario', () => marcar('diario'));
  // The press that leaves the wizard, and when the running screen is in the document.
  g.cliques = [];
  document.addEventListener('click', () => g.cliques.push(performance.now()), true);
  let ultimo = null;
  new MutationObserver(() => {
    if (g.tela == null && document.querySelector('.tela.rodando')) g.tela = performance.now();
    const l = document.querySelector('.texto-andamento');
    const t = l ? l.textContent : null;
    if (t !== ultimo) { ultimo = t; g.mudancas.push(performance.now()); }
  }).observe(document.body, { subtree: true, childList: true, characterData: true });`;

function percentil(valores, p) {
  if (valores.length === 0) return 0;
  const v = [...valores].sort((a, b) => a - b);
  return v[Math.min(v.length - 1, Math.ceil((p / 100) * v.length) - 1)];
}

const diferencas = (ts) => ts.slice(1).map((t, i) => t - ts[i]);
const primeiroDepois = (lista, t) => lista.find((x) => x > t);

function linha(nome, valores) {
  const f = (x) => `${Math.round(x).toString().padStart(6)}`;
  console.log(`  ${nome.padEnd(44)} ${f(Math.max(0, ...valores))} ${f(percentil(valores, 95))} ${f(percentil(valores, 50))} ${String(valores.length).padStart(7)}`);
}

async function rodada(n) {
  const mundo = criarMundo();
  const docs = path.join(mundo.home, 'Documents');
  for (let i = 0; i < ARQUIVOS; i += 1) escrever(path.join(docs, `p${Math.floor(i / 500)}`, `${i}.txt`), `${i}\n`);
  fs.mkdirSync(path.join(mundo.home, 'Dropbox'));
  // The shell logs each delivery it sends, with the wall-clock time.
  // Painting variables of the caller's (WebKit's, Mesa's) reach the program, for comparing.
  const pintura = Object.fromEntries(Object.entries(process.env)
    .filter(([k]) => /^(WEBKIT_|LP_|GALLIUM_|MESA_|LIBGL_)/.test(k)));
  const app = await iniciarApp({ mundo, ambiente: { ...pintura, G_MESSAGES_DEBUG: 'tavori' } });
  try {
    await app.driver.wait(() => app.driver.executeScript("return !!document.querySelector('.tb-idioma select')"), ESPERA);
    await app.driver.executeScript(`
      const s = document.querySelector('.tb-idioma select');
      s.value = 'pt-BR';
      s.dispatchEvent(new Event('change', { bubbles: true }));`);
    await app.driver.wait(() => app.driver.executeScript("return document.documentElement.lang === 'pt-BR'"), ESPERA);

    // The wizard up to its last step.
    await clicar(app, '[data-nav="plano"]');
    await clicar(app, '.bloco-pasta[role=checkbox]', 'Documentos');
    await clicar(app, '.pe-acoes .btn.primary');
    await clicar(app, '.linha-destino[role=checkbox]', 'Dropbox');
    await clicar(app, '.pe-acoes .btn.primary');
    await esperarTitulo(app, 'Quando fazer o backup?', ESPERA);
    await clicar(app, '.pe-acoes .btn.primary');
    await esperarTitulo(app, 'Tudo certo?', ESPERA);

    // Baseline: the idle page's frames, in the same window, just before
    // (once the new step has been drawn: a whole new screen takes a while).
    await app.driver.executeScript(GRAVADOR);
    await dormir(2000);
    await app.driver.executeScript('window.__gravador.quadros = []; window.__gravador.tiques = [];');
    await dormir(3000);
    const [ocioso, tiquesOcioso] = await app.driver.executeScript(
      'const g = window.__gravador; const r = [g.quadros, g.tiques]; g.quadros = []; g.tiques = []; return r;');

    if (process.env.TAVORI_BENCH_ESTILO) {
      await app.driver.executeScript(`const s = document.createElement('style'); s.textContent = arguments[0]; document.head.append(s);`, process.env.TAVORI_BENCH_ESTILO);
    }
    const inicio = Date.now();
    await clicar(app, '.pe-acoes .btn.primary', 'Salvar e fazer o primeiro backup');
    await esperarTitulo(app, 'Backup concluído', 20 * ESPERA);
    const duracao = Date.now() - inicio;
    const g = await app.driver.executeScript('window.__gravador.parar = true; return window.__gravador;');
    const linhas = await app.driver.executeScript("return document.querySelectorAll('.diario li').length");

    const progresso = g.eventos.filter((e) => e.tipo === 'progresso');
    if (progresso.length === 0) throw new Error('no progress event reached the page');
    // While events arrive: from the first event to the last change of the progress line.
    const de = progresso[0].t;
    const ate = Math.max(g.mudancas.at(-1) ?? 0, g.eventos.at(-1).t);
    const quadros = g.quadros.filter((t) => t >= de && t <= ate + 50);
    const entregas = new Map();
    for (const e of g.eventos) entregas.set(e.entrega, (entregas.get(e.entrega) ?? 0) + 1);

    // The shell's sends, paired from the last with the page's deliveries
    // (each send is one script, so one delivery), when the counts agree.
    const envios = [...fs.readFileSync(path.join(mundo.raiz, 'driver.log'), 'utf8')
      .matchAll(/events sent: (\d+) at (\d+), first emitted at (\d+)/g)]
      .map((m) => ({ n: Number(m[1]), t: Number(m[2]) / 1000, emitido: Number(m[3]) / 1000 }));
    const chegadas = [];
    for (const e of g.eventos) {
      if (chegadas.at(-1)?.entrega === e.entrega) chegadas.at(-1).n += 1;
      else chegadas.push({ entrega: e.entrega, n: 1, t: e.relogio });
    }
    const pares = envios.slice(envios.length - chegadas.length);
    const pareados = pares.length === chegadas.length && pares.every((p, i) => p.n === chegadas[i].n);

    console.log(`run ${n}: ${ARQUIVOS} files, backup ${(duracao / 1000).toFixed(1)} s, ${progresso.length} progress`
      + ` and ${g.eventos.length - progresso.length} journal events in ${entregas.size} deliveries`
      + ` (at most ${Math.max(...entregas.values())} in one), journal shows ${linhas} lines; load ${fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
    console.log(`  ${'ms'.padEnd(44)} ${'max'.padStart(6)} ${'p95'.padStart(6)} ${'p50'.padStart(6)} ${'count'.padStart(7)}`);
    linha('baseline: gap between frames, idle page', diferencas(ocioso));
    // The running screen: from the press on the wizard's last button to the
    // screen in the document, then to its first frame.
    const clique = g.cliques.at(-1);
    // A frame's callback runs before it is drawn: the screen is on view by the next one.
    const primeiro = primeiroDepois(g.quadros, primeiroDepois(g.quadros, g.tela));
    console.log(`  running screen: in the document ${Math.round(g.tela - clique)} ms after the press,`
      + ` drawn ${Math.round(primeiro - g.tela)} ms after that; first event ${Math.round(de - g.tela)} ms after it;`
      + ` 10 ms timer ticks until then late by at most`
      + ` ${Math.round(Math.max(0, ...diferencas(g.tiques.filter((t) => t >= clique && t <= primeiro + 20))) - 10)} ms`);
    linha('gap between frames while events arrive', diferencas(quadros));
    // The running screen's first frame (a whole new screen) falls in the first second.
    linha('  the same after the first second', diferencas(quadros.filter((t) => t >= de + 1000)));
    linha('baseline: gap between 10 ms timer ticks, idle', diferencas(tiquesOcioso));
    linha('gap between 10 ms timer ticks while events arrive', diferencas(g.tiques.filter((t) => t >= de && t <= ate)));
    linha('progress event to the next frame', progresso.map((e) => (primeiroDepois(g.quadros, e.t) ?? e.t) - e.t));
    linha('progress event to the next progress-line change',
      progresso.map((e) => (primeiroDepois(g.mudancas, e.t) ?? e.t) - e.t));
    if (pareados) {
      linha('engine\'s emit to the shell\'s send (main loop)', pares.map((p) => p.t - p.emitido));
      linha('shell\'s send to the page\'s handler', chegadas.map((c, i) => c.t - pares[i].t));
    }
    else console.log(`  (the shell's ${envios.length} sends do not pair with the page's ${chegadas.length} deliveries)`);
    linha('gap between progress events', diferencas(progresso.map((e) => e.t)));
    linha('gap between progress-line changes', diferencas(g.mudancas.filter((t) => t >= de)));
    if (process.env.TAVORI_BENCH_BRUTO) {
      fs.writeFileSync(`${process.env.TAVORI_BENCH_BRUTO}.${n}.json`, JSON.stringify({ ocioso, ...g }));
    }
  } finally {
    await app.encerrar();
    apagarMundo(mundo);
  }
}

for (let i = 1; i <= RODADAS; i += 1) await rodada(i);
