// The sample back-end answers in the protocol's shapes, the same ones the
// back-end's golden answers are held to.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { COMANDO, EVENTO, EVENTOS, RESPOSTAS, diferencas } from '../protocolo.js';
import { invocar, ouvir, reiniciar } from './amostra.js';

/** Runs a command to its end under fake timers. */
async function responder(cmd, args) {
  const r = invocar(cmd, args);
  const resultado = r.then((v) => ({ v }), (e) => ({ e }));
  await vi.runAllTimersAsync();
  const { v, e } = await resultado;
  if (e) throw e;
  return v;
}

describe('sample back-end', () => {
  const vistos = {};
  beforeEach(async () => {
    vi.useFakeTimers();
    reiniciar(false);
    for (const ev of Object.values(EVENTO)) {
      vistos[ev] = [];
      await ouvir(ev, (p) => vistos[ev].push(p));
    }
  });
  afterEach(() => vi.useRealTimers());

  it('answers every command the page sends in its protocol shape', async () => {
    const painel = await responder(COMANDO.painel);
    const plano = painel.planos[0].plano;
    const datas = await responder(COMANDO.datas, { id: plano.id, destino: 0 });
    const pedido = { id: plano.id, destino: 0, carimbo: datas[0].carimbo, itens: [], para: null, substituir: false };
    const argumentos = {
      definir_idioma: { codigo: 'pt-BR' },
      info_pasta: { caminho: '/media/ana/HD-EXTERNO' },
      salvar_plano: { plano, senha: null },
      fazer_backup: { id: plano.id },
      testar: { id: plano.id },
      datas: { id: plano.id, destino: 0 },
      listar: { id: plano.id, destino: 0, carimbo: datas[0].carimbo, pasta: '', busca: null },
      restaurar: { pedido },
      informar_senha: { id: 'plano-2', senha: 'uma senha longa' },
      abrir: { caminho: '/home/ana' },
      remover_plano: { id: 'plano-inexistente' },
    };
    for (const cmd of Object.values(COMANDO)) {
      const resposta = await responder(cmd, argumentos[cmd] ?? {});
      expect(diferencas(RESPOSTAS[cmd], resposta), cmd).toEqual([]);
    }
    const busca = await responder(COMANDO.listar, { ...argumentos.listar, busca: 'contrato' });
    expect(busca.length).toBeGreaterThan(0);
    expect(diferencas(RESPOSTAS.listar, busca)).toEqual([]);
    for (const [ev, payloads] of Object.entries(vistos)) {
      expect(payloads.length, ev).toBeGreaterThan(0);
      for (const p of payloads) expect(diferencas(EVENTOS[ev], p), ev).toEqual([]);
    }
  });
});
