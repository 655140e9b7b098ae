// Starts the real Tavori Backup window for an end-to-end test and drives it
// through WebKitWebDriver. Shared by every e2e test file:
//
//   import { iniciarApp } from './lib/app.mjs';
//   const app = await iniciarApp();            // fresh, private configuration
//   const sobre = await app.invoke('sobre');   // window.__TAVORI__.invoke
//   await app.captura('painel');               // PNG into the artefact folder
//   await app.encerrar();                      // closes the window, ends the session
//
// Needs an X display (the CTest entry runs the files under xvfb-run), the
// program's path in TAVORI_EXE and, optionally, the artefact folder in
// TAVORI_ARTEFATOS (default: build/artefatos beside the sources).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Builder, Capabilities } from 'selenium-webdriver';

const aqui = path.dirname(fileURLToPath(import.meta.url));
const raizProjeto = path.resolve(aqui, '../../..');

export const EXE = process.env.TAVORI_EXE || path.join(raizProjeto, 'build/bin/tavori-backup');
export const ARTEFATOS = process.env.TAVORI_ARTEFATOS || path.join(raizProjeto, 'build/artefatos');
const DRIVER = process.env.TAVORI_WEBDRIVER || 'WebKitWebDriver';
const ESPERA_MS = 30000;

const dormir = (ms) => new Promise((r) => setTimeout(r, ms));

// Drivers still running when the test process ends go with it: a failed
// test must not leave a window behind or keep the runner waiting.
const drivers = new Set();
process.on('exit', () => { for (const d of drivers) d.kill('SIGKILL'); });

async function portaLivre() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.unref();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

async function esperarDriver(porta, processo) {
  const limite = Date.now() + ESPERA_MS;
  while (Date.now() < limite) {
    if (processo.exitCode !== null) throw new Error(`WebKitWebDriver ended (${processo.exitCode})`);
    try {
      const r = await fetch(`http://127.0.0.1:${porta}/status`);
      if (r.ok) return;
    } catch {
      // not listening yet
    }
    await dormir(50);
  }
  throw new Error('WebKitWebDriver did not start');
}

// A private world for one program: configuration folder, home, XDG folders.
// Pass the same `mundo` to a second iniciarApp to restart on the same data.
export function criarMundo() {
  const raiz = fs.mkdtempSync(path.join(os.tmpdir(), 'tavori-e2e-'));
  const m = {
    raiz,
    config: path.join(raiz, 'config'),
    home: path.join(raiz, 'home'),
    runtime: path.join(raiz, 'run'),
    statusArquivo: path.join(raiz, 'status'),
  };
  for (const p of [m.config, m.home]) fs.mkdirSync(p, { recursive: true });
  fs.mkdirSync(m.runtime, { mode: 0o700 });
  // The driver starts this wrapper, which records the program's exit status.
  m.lancador = path.join(raiz, 'tavori-backup');
  fs.writeFileSync(
    m.lancador,
    `#!/bin/sh\nrm -f '${m.statusArquivo}'\n'${EXE}' "$@"\necho $? > '${m.statusArquivo}'\n`,
    { mode: 0o755 },
  );
  return m;
}

export function apagarMundo(mundo) {
  // A web process that outlives its window may still be writing there; what it
  // leaves in the temporary folder is not worth failing a test for.
  try {
    fs.rmSync(mundo.raiz, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  } catch (e) {
    console.warn(`could not remove ${mundo.raiz}: ${e.message}`);
  }
}

// Starts the program in `mundo` (a fresh one by default) and waits until its
// page has loaded and the bridge exists. `ambiente` adds variables.
export async function iniciarApp({ mundo, ambiente = {}, idioma = 'pt-BR' } = {}) {
  const m = mundo || criarMundo();
  const proprio = !mundo;
  const env = {
    PATH: process.env.PATH,
    DISPLAY: process.env.DISPLAY,
    XAUTHORITY: process.env.XAUTHORITY,
    // A whole display scale (a HiDPI screen), when the test's display has one.
    GDK_SCALE: process.env.GDK_SCALE,
    HOME: m.home,
    XDG_RUNTIME_DIR: m.runtime,
    XDG_DATA_HOME: path.join(m.home, '.local/share'),
    XDG_CONFIG_HOME: path.join(m.home, '.config'),
    XDG_CACHE_HOME: path.join(m.home, '.cache'),
    TAVORI_BACKUP_CONFIG: m.config,
    TAVORI_BACKUP_IDIOMA: idioma,
    TAVORI_BACKUP_AUTOMACAO: '1',
    // No accessibility bus in tests.
    NO_AT_BRIDGE: '1',
    // Mesa's shader cache would be written under the temporary home after the window goes.
    MESA_SHADER_CACHE_DISABLE: 'true',
    ...ambiente,
  };
  for (const [k, v] of Object.entries(env)) if (v === undefined) delete env[k];

  const porta = await portaLivre();
  const log = fs.openSync(path.join(m.raiz, 'driver.log'), 'a');
  const driverProc = spawn(DRIVER, [`--port=${porta}`], { env, stdio: ['ignore', log, log] });
  fs.closeSync(log);
  drivers.add(driverProc);
  driverProc.on('exit', () => drivers.delete(driverProc));
  try {
    await esperarDriver(porta, driverProc);
    const caps = new Capabilities();
    caps.set('browserName', 'tavori-backup');
    caps.set('webkitgtk:browserOptions', { binary: m.lancador, args: [] });
    const driver = await new Builder()
      .usingServer(`http://127.0.0.1:${porta}`)
      .withCapabilities(caps)
      .build();
    const app = new App(m, proprio, driver, driverProc);
    await app.esperarPagina();
    return app;
  } catch (e) {
    driverProc.kill('SIGKILL');
    const registro = fs.readFileSync(path.join(m.raiz, 'driver.log'), 'utf8');
    throw new Error(`${e.message}\n--- driver log ---\n${registro}`);
  }
}

export class App {
  constructor(mundo, proprio, driver, driverProc) {
    this.mundo = mundo;
    this.proprio = proprio;
    this.driver = driver;
    this.driverProc = driverProc;
  }

  // Waits for the embedded page's document and the bridge object.
  async esperarPagina() {
    await this.driver.wait(
      () => this.driver.executeScript(
        "return location.href.startsWith('tavori://app/') && document.readyState === 'complete' && !!window.__TAVORI__"),
      ESPERA_MS,
      'the page did not load',
    );
  }

  // Runs `corpo` (the text of an async function body, with `t` bound to the
  // bridge and `args` to the given arguments) in the page and returns
  // {ok, valor} or {ok: false, erro: message}.
  async noPagina(corpo, ...args) {
    const script = `
      const fim = arguments[arguments.length - 1];
      const args = Array.prototype.slice.call(arguments, 0, -1);
      const t = window.__TAVORI__;
      (async () => { ${corpo} })().then(
        (valor) => fim({ ok: true, valor: valor === undefined ? null : valor }),
        (e) => fim({ ok: false, erro: e && e.message !== undefined ? e.message : String(e) }));`;
    return this.driver.executeAsyncScript(script, ...args);
  }

  // window.__TAVORI__.invoke(cmd, args): resolves with the answer, or throws
  // an Error whose message is exactly the rejection's message.
  async invoke(cmd, args) {
    const r = await this.noPagina('return await t.invoke(args[0], args[1]);', cmd, args);
    if (!r.ok) {
      const e = new Error(r.erro);
      e.rejeitado = true;
      throw e;
    }
    return r.valor;
  }

  // A PNG of the page into the artefact folder; returns its path.
  async captura(nome) {
    fs.mkdirSync(ARTEFATOS, { recursive: true });
    const arquivo = path.join(ARTEFATOS, `${nome}.png`);
    // The picture is of the last painted frame: wait until what the test
    // just changed has been painted (two frames: one to lay out, one drawn).
    await this.driver.executeAsyncScript(
      'const fim = arguments[arguments.length - 1];'
      + ' requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(fim, 50)));');
    fs.writeFileSync(arquivo, await this.driver.takeScreenshot(), 'base64');
    return arquivo;
  }

  // The program's exit status once it has ended, waiting up to `ms`; null
  // while it still runs.
  async statusFinal(ms = ESPERA_MS) {
    const limite = Date.now() + ms;
    while (Date.now() < limite) {
      try {
        const t = fs.readFileSync(this.mundo.statusArquivo, 'utf8').trim();
        if (t !== '') return Number(t);
      } catch {
        // not ended yet
      }
      await dormir(50);
    }
    return null;
  }

  // Ends the session (which closes the window) and the driver. Returns the
  // program's exit status. The temporary world goes too unless the caller
  // passed it in (to start again on the same data).
  async encerrar() {
    try {
      await this.driver.quit();
    } catch {
      // the window may already be closed
    }
    const status = await this.statusFinal();
    this.driverProc.kill('SIGTERM');
    if (this.proprio) apagarMundo(this.mundo);
    return status;
  }
}
