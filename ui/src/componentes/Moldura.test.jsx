import { describe, it, expect, afterEach } from 'vitest';
import { render, cleanup, waitFor, act } from '@testing-library/preact';
import { Bordas } from './Moldura.jsx';
import { instalar_ponte, remover_ponte } from '../teste/ponte_falsa.js';

afterEach(() => {
  cleanup();
  remover_ponte();
});

describe('resize edges', () => {
  it('go while the shell reports the window maximised and come back when it is restored', async () => {
    const ponte = instalar_ponte();
    const { container } = render(<Bordas />);
    expect(container.querySelectorAll('.borda')).toHaveLength(8);
    await waitFor(() => expect(ponte.ouvindo('janela')).toBe(1));
    act(() => ponte.emitir('janela', { maximizada: true }));
    expect(container.querySelectorAll('.borda')).toHaveLength(0);
    act(() => ponte.emitir('janela', { maximizada: false }));
    expect(container.querySelectorAll('.borda')).toHaveLength(8);
    cleanup();
    expect(ponte.ouvindo('janela')).toBe(0);
  });
});
