// Closing the window from the page ends the program with status 0, and the
// page's local storage is there again on the next start.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';
import { apagarMundo, criarMundo, iniciarApp } from './lib/app.mjs';

const mundo = criarMundo();
after(() => apagarMundo(mundo));

test('close ends with 0; local storage survives the restart', async () => {
  const primeiro = await iniciarApp({ mundo });
  const r = await primeiro.noPagina(`localStorage.setItem('tema', 'escuro'); return localStorage.getItem('tema');`);
  assert.deepEqual(r, { ok: true, valor: 'escuro' });
  // The page's close button. The window may go before the driver hears
  // back from the script, so its answer does not count.
  await primeiro.driver.executeScript('setTimeout(() => window.__TAVORI__.janela.fechar(), 0);').catch(() => {});
  assert.equal(await primeiro.statusFinal(), 0);
  assert.equal(await primeiro.encerrar(), 0);

  const segundo = await iniciarApp({ mundo });
  try {
    const lido = await segundo.noPagina(`return localStorage.getItem('tema');`);
    assert.deepEqual(lido, { ok: true, valor: 'escuro' });
  } finally {
    await segundo.encerrar();
  }
});
