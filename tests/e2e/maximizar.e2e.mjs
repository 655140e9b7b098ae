// The maximised window under a window manager (openbox): no resize edges,
// and a click in the screen's top-right corner reaches the close button.
// Runs on its own display (CTest e2e_maximizada), since the window manager
// takes every window there.
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { after, before, test } from 'node:test';
import { iniciarApp } from './lib/app.mjs';

const ESPERA = 30000;
const dormir = (ms) => new Promise((r) => setTimeout(r, ms));

let gerenciador;
let app;

before(async () => {
  gerenciador = spawn('openbox', ['--sm-disable'], { stdio: 'ignore' });
  // Up once it answers for the desktops it manages.
  const limite = Date.now() + ESPERA;
  for (;;) {
    try {
      execFileSync('xdotool', ['get_num_desktops'], { stdio: 'ignore' });
      break;
    } catch {
      if (Date.now() > limite) throw new Error('openbox did not start');
      await dormir(100);
    }
  }
  app = await iniciarApp();
});
after(async () => {
  if (app) await app.encerrar();
  gerenciador?.kill('SIGTERM');
});

const script = (corpo, ...args) => app.driver.executeScript(corpo, ...args);
// The element at a point of the screen, in CSS pixels of the window.
const noPonto = (x, y) => script(`
  const e = document.elementFromPoint(arguments[0] - screenX, arguments[1] - screenY);
  return e && (e.closest('button')?.getAttribute('aria-label') ?? String(e.className));`, x, y);

test('maximised, the window drops its resize edges and the corner is the close button', async () => {
  const { largura, altura } = await script('return { largura: screen.width, altura: screen.height }');
  assert.equal(await script("return document.querySelectorAll('.borda').length"), 8);
  const fechar = await script("return document.querySelector('.tb-win.fechar').getAttribute('aria-label')");
  // Restored, the window's own corner is a resize edge.
  const canto = await script('return [screenX + innerWidth - 1, screenY]');
  assert.equal(await noPonto(...canto), 'borda borda-ne');

  await script("document.querySelectorAll('.tb-win')[1].click()");
  await app.driver.wait(
    () => script('return innerWidth === screen.width && document.querySelectorAll(".borda").length === 0'),
    ESPERA, 'the window did not maximise, or kept its edges');
  await app.captura('maximizada');
  assert.equal(await noPonto(largura - 1, 0), fechar);
  assert.equal(await noPonto(largura - 6, 6), fechar);

  // Restored, the edges come back; maximised again for the real click.
  await script("document.querySelectorAll('.tb-win')[1].click()");
  // The edges follow the window's state, its width the resize that comes after.
  await app.driver.wait(
    () => script('return document.querySelectorAll(".borda").length === 8 && innerWidth !== screen.width'),
    ESPERA, 'the edges did not come back, or the window kept the screen\'s width');
  assert.notEqual(await script('return innerWidth'), largura);
  await script("document.querySelectorAll('.tb-win')[1].click()");
  await app.driver.wait(() => script('return document.querySelectorAll(".borda").length === 0'), ESPERA);

  // A person's click on the screen's very last pixel closes the program.
  execFileSync('xdotool', ['mousemove', String(largura - 1), '0', 'click', '1']);
  assert.equal(await app.statusFinal(), 0, 'the window stayed open');
  assert.ok(altura > 0);
});
