import { describe, it, expect, afterEach } from 'vitest';
import { render, cleanup, act } from '@testing-library/preact';
import { useEvento } from './evento.js';

afterEach(cleanup);

// A stand-in for protocolo's ouvir_*: the test decides when the
// subscription resolves and counts the ends.
function falso() {
  const f = {
    ouvintes: [],
    fins: 0,
    resolver: null,
    ouvir(tratar) {
      f.ouvintes.push(tratar);
      return new Promise((r) => {
        f.resolver = () => r(() => {
          f.fins += 1;
          f.ouvintes = f.ouvintes.filter((g) => g !== tratar);
        });
      });
    },
    emitir(p) {
      for (const g of f.ouvintes) g(p);
    },
  };
  return f;
}

function Ouvinte({ ouvir, tratar }) {
  useEvento(ouvir, tratar);
  return null;
}

describe('useEvento', () => {
  it('hands each payload to the latest handler and ends the subscription on leaving', async () => {
    const f = falso();
    const vistos = [];
    const { rerender, unmount } = render(<Ouvinte ouvir={f.ouvir} tratar={(p) => vistos.push(['a', p])} />);
    await act(async () => f.resolver());
    f.emitir(1);
    rerender(<Ouvinte ouvir={f.ouvir} tratar={(p) => vistos.push(['b', p])} />);
    f.emitir(2);
    expect(f.ouvintes).toHaveLength(1);  // a new handler subscribes nothing again
    unmount();
    expect(f.fins).toBe(1);
    f.emitir(3);
    expect(vistos).toEqual([['a', 1], ['b', 2]]);
  });

  it('ends a subscription that resolves after the component left, and drops what came before', async () => {
    const f = falso();
    const vistos = [];
    const { unmount } = render(<Ouvinte ouvir={f.ouvir} tratar={(p) => vistos.push(p)} />);
    unmount();
    f.emitir(1);
    await act(async () => f.resolver());
    expect(f.fins).toBe(1);
    expect(vistos).toEqual([]);
  });
});
