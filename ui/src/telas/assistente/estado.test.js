// The wizard's transitions as plain functions.
import { beforeEach, describe, expect, it } from 'vitest';
import { aplicar_idioma } from '../../servicos/idioma.js';
import { estado_inicial, transicao } from './estado.js';

const passar = (e, ...acoes) => acoes.reduce(transicao, e);
const destino = { tipo: 'disco', caminho: '/d', rotulo: '' };
const com = (campos) => ({ tipo: 'plano', mudanca: (p) => ({ ...p, ...campos }) });

describe('wizard state', () => {
  beforeEach(() => aplicar_idioma('pt-BR', false));

  it('a new plan starts at step 1 with the defaults; an edited plan is a copy', () => {
    const e = estado_inicial(null);
    expect(e).toMatchObject({ passo: 1, salvando: false, erro: null, plano: { id: '', nome: 'Meus arquivos' } });
    const original = { ...e.plano, id: 'plano-1', origens: ['/a'] };
    const editado = passar(estado_inicial(original), { tipo: 'plano', mudanca: (p) => ({ ...p, origens: [...p.origens, '/b'] }) });
    expect(editado.plano.origens).toEqual(['/a', '/b']);
    expect(original.origens).toEqual(['/a']);
  });

  it('goes forward only past a complete step, and back to step 1 at most', () => {
    let e = estado_inicial(null);
    expect(transicao(e, { tipo: 'avancar' }).passo).toBe(1);
    e = passar(e, com({ origens: ['/a'] }), { tipo: 'avancar' });
    expect(e.passo).toBe(2);
    expect(transicao(e, { tipo: 'avancar' }).passo).toBe(2);
    e = passar(e, com({ destinos: [destino] }), { tipo: 'avancar' }, { tipo: 'avancar' });
    expect(e.passo).toBe(4);
    expect(transicao(e, { tipo: 'avancar' }).passo).toBe(4);
    expect(passar(e, { tipo: 'voltar' }, { tipo: 'voltar' }, { tipo: 'voltar' }, { tipo: 'voltar' }).passo).toBe(1);
  });

  it('a plan that becomes encrypted passes step 3 only with a good, repeated, acknowledged password', () => {
    let e = passar(estado_inicial(null), com({ origens: ['/a'], destinos: [destino], criptografado: true }),
      { tipo: 'avancar' }, { tipo: 'avancar' });
    expect(transicao(e, { tipo: 'avancar' }).passo).toBe(3);
    e = transicao(e, { tipo: 'senha', mudanca: { senha: 'cavalo correto', repetida: 'cavalo correto', aceite: false } });
    expect(transicao(e, { tipo: 'avancar' }).passo).toBe(3);
    e = transicao(e, { tipo: 'senha', mudanca: (s) => ({ ...s, aceite: true }) });
    expect(transicao(e, { tipo: 'avancar' }).passo).toBe(4);
  });

  it('saving clears the old failure; a refusal ends it with its text; a second press while saving changes nothing', () => {
    let e = passar(estado_inicial(null), { tipo: 'erro', erro: 'antes' }, { tipo: 'salvando' });
    expect(e).toMatchObject({ salvando: true, erro: null });
    expect(transicao(e, { tipo: 'salvando' })).toBe(e);
    e = transicao(e, { tipo: 'nao_salvo', erro: 'Dê um nome ao plano.' });
    expect(e).toMatchObject({ salvando: false, erro: 'Dê um nome ao plano.' });
    expect(passar(e, { tipo: 'salvando' }, { tipo: 'salvo' })).toMatchObject({ salvando: false, erro: null });
  });

  it('keeps the suggestions as they come', () => {
    const s = [{ nome: 'Documentos', caminho: '/d', tipo: null, livre: null, total: null }];
    expect(passar(estado_inicial(null), { tipo: 'sugeridas', lista: s }, { tipo: 'sugeridos', lista: [] }))
      .toMatchObject({ sugeridas: s, sugeridos: [] });
  });
});
