// A screen smaller than the window's minimum size (800x600 against
// 1024x560): the window fits the screen and its buttons are on it. Runs on
// its own display of that size (CTest e2e_tela_pequena).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, test } from 'node:test';
import { iniciarApp } from './lib/app.mjs';

let app;
before(async () => { app = await iniciarApp(); });
after(async () => { if (app) await app.encerrar(); });

const script = (corpo, ...args) => app.driver.executeScript(corpo, ...args);

test('the window fits an 800x600 screen and its close button closes it', async () => {
  const tela = await script('return { largura: screen.width, altura: screen.height }');
  assert.deepEqual(tela, { largura: 800, altura: 600 });
  const j = await script(`return { x: screenX, y: screenY, largura: innerWidth, altura: innerHeight,
    fechar: document.querySelector('.tb-win.fechar').getBoundingClientRect().toJSON(),
    larguraPagina: document.documentElement.scrollWidth }`);
  assert.ok(j.x >= 0 && j.y >= 0, `window at ${j.x},${j.y}`);
  assert.ok(j.x + j.largura <= 800 && j.y + j.altura <= 600, `window ${j.largura}x${j.altura} at ${j.x},${j.y}`);
  // The page fits the window: nothing sticks out to scroll to.
  assert.equal(j.larguraPagina, j.largura);
  assert.ok(j.fechar.right <= j.largura && j.fechar.left >= 0, 'close button off the window');
  await app.captura('tela-pequena');
  // The middle of the button (its corner is the resize edge's: the window is
  // not maximised).
  const x = Math.round(j.x + (j.fechar.left + j.fechar.right) / 2);
  const y = Math.round(j.y + (j.fechar.top + j.fechar.bottom) / 2);
  execFileSync('xdotool', ['mousemove', String(x), String(y), 'click', '1']);
  assert.equal(await app.statusFinal(), 0, 'the window stayed open');
});
