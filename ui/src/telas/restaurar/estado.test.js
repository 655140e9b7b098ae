// The restore screen's transitions as plain functions.
import { describe, expect, it } from 'vitest';
import { datas_com_segundos, estado_inicial, pedido_do_estado, transicao } from './estado.js';

const PAINEL = { planos: [{ plano: { id: 'p1' } }, { plano: { id: 'p2' } }] };
const DATAS = [
  { carimbo: '2026-12-18T00-40-51', arquivos: 3, bytes: 30 },
  { carimbo: '2026-12-17T10-00-00', arquivos: 2, bytes: 20 },
];

/** Runs a list of actions from a state. */
const passar = (e, ...acoes) => acoes.reduce(transicao, e);

/** A screen with dates read, a folder open, two keys ticked. */
function escolhendo() {
  return passar(estado_inicial({ painel: PAINEL }),
    { tipo: 'lendo_datas' },
    { tipo: 'datas_lidas', datas: DATAS },
    { tipo: 'pasta', pasta: 'C/docs' },
    { tipo: 'alternar', rel: 'C/docs/b' },
    { tipo: 'alternar', rel: 'C/docs/a' });
}

describe('restore screen state', () => {
  it('opens on the given plan, else the first, else none', () => {
    expect(estado_inicial({ painel: PAINEL, id: 'p2' }).planoId).toBe('p2');
    expect(estado_inicial({ painel: PAINEL }).planoId).toBe('p1');
    expect(estado_inicial({ painel: { planos: [] } }).planoId).toBe('');
    expect(estado_inicial({ painel: PAINEL }).fase).toBe('escolher');
  });

  it('the newest date is chosen when the dates arrive; none for an empty list', () => {
    const e = escolhendo();
    expect(e.data).toBe(DATAS[0].carimbo);
    expect(passar(e, { tipo: 'lendo_datas' }, { tipo: 'datas_lidas', datas: [] }).data).toBeNull();
  });

  it.each([
    ['another plan: destination 0, the top folder, nothing ticked', { tipo: 'plano', id: 'p2' },
      { planoId: 'p2', destino: 0, data: null, pasta: '', selecao: [] }],
    ['another destination keeps the folder', { tipo: 'destino', indice: 1 },
      { destino: 1, data: null, pasta: 'C/docs', selecao: [] }],
    ['another date keeps the folder', { tipo: 'data', carimbo: DATAS[1].carimbo },
      { data: DATAS[1].carimbo, pasta: 'C/docs', selecao: [] }],
    ['opening a folder keeps the ticks and clears the search', { tipo: 'pasta', pasta: 'C' },
      { pasta: 'C', busca: '', selecao: ['C/docs/b', 'C/docs/a'] }],
    ['unticking keeps the order of the rest', { tipo: 'alternar', rel: 'C/docs/b' }, { selecao: ['C/docs/a'] }],
    ['desmarcar empties the choice', { tipo: 'desmarcar' }, { selecao: [] }],
    ['an accepted password reads the dates again', { tipo: 'senha_aceita' }, { tentativa: 1 }],
  ])('%s', (_, acao, esperado) => {
    expect(transicao(escolhendo(), acao)).toMatchObject(esperado);
  });

  it('a failure stays until the dates are read again', () => {
    const e = passar(escolhendo(), { tipo: 'falhou', erro: 'sem destino' }, { tipo: 'lendo_itens' });
    expect(e.erro).toBe('sem destino');
    expect(transicao(e, { tipo: 'lendo_datas' })).toMatchObject({ erro: null, datas: null, data: null, itens: null });
  });

  it('runs escolher → onde → rodando → fim → escolher, keeping the target and the box', () => {
    let e = passar(escolhendo(), { tipo: 'onde' }, { tipo: 'alvo', caminho: '/tmp/x' }, { tipo: 'substituir' });
    expect(e.fase).toBe('onde');
    expect(pedido_do_estado(e)).toEqual({
      id: 'p1', destino: 0, carimbo: DATAS[0].carimbo, itens: ['C/docs/b', 'C/docs/a'], para: '/tmp/x', substituir: true,
    });
    e = passar(e, { tipo: 'comecar' }, { tipo: 'progresso', progresso: { feitos: 1, total: 2, atual: 'C/docs/b' } });
    expect(e).toMatchObject({ fase: 'rodando', progresso: { feitos: 1 } });
    const resultado = { restaurados: 2, bytes: 5, iguais: 0, renomeados: [], falhas: [], cancelado: false };
    e = transicao(e, { tipo: 'restaurado', resultado });
    expect(e).toMatchObject({ fase: 'fim', resultado });
    e = transicao(e, { tipo: 'mais' });
    expect(e).toMatchObject({
      fase: 'escolher', selecao: [], resultado: null, alvo: '/tmp/x', substituir: true, pasta: 'C/docs', data: DATAS[0].carimbo,
    });
  });

  it('a failed restore goes back to onde with its text; a new start clears it and the old progress', () => {
    let e = passar(escolhendo(), { tipo: 'onde' }, { tipo: 'comecar' },
      { tipo: 'progresso', progresso: { feitos: 1, total: 2, atual: '' } },
      { tipo: 'restauro_falhou', erro: 'ocupado' });
    expect(e).toMatchObject({ fase: 'onde', erro: 'ocupado' });
    e = transicao(e, { tipo: 'comecar' });
    expect(e).toMatchObject({ fase: 'rodando', erro: null, progresso: null });
  });

  it('refuses moves out of order: onde with nothing ticked, an answer while not running', () => {
    const vazio = transicao(escolhendo(), { tipo: 'desmarcar' });
    expect(transicao(vazio, { tipo: 'onde' }).fase).toBe('escolher');
    expect(transicao(escolhendo(), { tipo: 'comecar' }).fase).toBe('escolher');
    const fim = { restaurados: 0, bytes: 0, iguais: 0, renomeados: [], falhas: [], cancelado: false };
    expect(transicao(escolhendo(), { tipo: 'restaurado', resultado: fim }).fase).toBe('escolher');
    expect(transicao(escolhendo(), { tipo: 'restauro_falhou', erro: 'x' })).toMatchObject({ fase: 'escolher', erro: null });
  });
});

describe('datas_com_segundos', () => {
  it.each([
    [['2026-12-18T00-40-51', '2026-12-18T00-40-02', '2026-12-17T09-15-30'], ['2026-12-18T00-40-51', '2026-12-18T00-40-02']],
    [['2026-12-18T00-40-51', '2026-12-18T00-41-02'], []],
    [['2026-12-18T00-40-51', '2026-12-18T00-40-51-2'], ['2026-12-18T00-40-51', '2026-12-18T00-40-51-2']],
    [[], []],
  ])('%j', (carimbos, esperado) => {
    expect([...datas_com_segundos(carimbos.map((carimbo) => ({ carimbo })))]).toEqual(esperado);
  });
});
