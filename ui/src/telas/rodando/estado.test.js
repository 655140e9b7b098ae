import { describe, it, expect, beforeEach } from 'vitest';
import { aplicar_idioma } from '../../servicos/idioma.js';
import {
  MAX_DIARIO, anexar_linhas, classe_resultado, criar_acumulador, linha_progresso, porcentagem, titulo_rodando,
} from './estado.js';

const linha = (i) => ({ nivel: 'info', mensagem: String(i) });

describe('journal', () => {
  it('keeps the last 201 lines of 250, one at a time or in batches', () => {
    let d = [];
    for (let i = 0; i < 250; i += 1) d = anexar_linhas(d, [linha(i)]);
    expect(d).toHaveLength(MAX_DIARIO);
    expect(d[0].mensagem).toBe('49');
    expect(d.at(-1).mensagem).toBe('249');

    let e = anexar_linhas([], Array.from({ length: 150 }, (_, i) => linha(i)));
    e = anexar_linhas(e, Array.from({ length: 100 }, (_, i) => linha(150 + i)));
    expect(e).toEqual(d);
    expect(anexar_linhas(e, [])).toBe(e);
  });
});

describe('one delivery per frame', () => {
  /** An accumulator on a hand-driven frame clock. */
  function montar() {
    const quadros = [];
    const entregas = [];
    const a = criar_acumulador((v, l, n) => entregas.push({ v, l, n }), (f) => {
      quadros.push(f);
      return { cancelar: () => quadros.splice(quadros.indexOf(f), 1) };
    });
    const quadro = () => quadros.splice(0).forEach((f) => f());
    return { a, quadros, entregas, quadro };
  }

  it('hands over the last value and every line that came since the previous frame', () => {
    const { a, quadros, entregas, quadro } = montar();
    a.por(1);
    a.anexar(linha(0));
    a.por(2);
    a.anexar(linha(1));
    expect(quadros).toHaveLength(1);
    expect(entregas).toEqual([]);
    quadro();
    expect(entregas).toEqual([{ v: { valor: 2 }, l: [linha(0), linha(1)], n: 2 }]);
    a.anexar(linha(2));
    quadro();
    expect(entregas[1]).toEqual({ v: null, l: [linha(2)], n: 1 });
    quadro();
    expect(entregas).toHaveLength(2);
  });

  it('keeps only the newest 201 lines while no frame comes, but counts them all', () => {
    const { a, entregas, quadro } = montar();
    for (let i = 0; i < 1000; i += 1) a.anexar(linha(i));
    quadro();
    const [{ l, n }] = entregas;
    expect(n).toBe(1000);
    expect(l).toHaveLength(MAX_DIARIO);
    expect(l[0].mensagem).toBe('799');
    expect(l.at(-1).mensagem).toBe('999');
  });

  it('delivers nothing once cancelled', () => {
    const { a, quadros, entregas, quadro } = montar();
    a.por(1);
    a.cancelar();
    expect(quadros).toHaveLength(0);
    quadro();
    a.anexar(linha(0));
    quadro();
    expect(entregas).toEqual([{ v: null, l: [linha(0)], n: 1 }]);
  });
});

describe('progress', () => {
  const copiando = (o) => ({ etapa: 'copiando', feitos: 0, total: 0, bytes_feitos: 0, bytes_total: 0, atual: '', ...o });
  it.each([
    ['no progress yet', null, 0],
    ['reading', { etapa: 'lendo', arquivos: 500 }, 0],
    ['copying by bytes', copiando({ feitos: 1, total: 5, bytes_feitos: 250, bytes_total: 1000 }), 25],
    ['copying by files when no bytes are due', copiando({ feitos: 2, total: 5 }), 40],
    ['copying nothing at all', copiando({}), 0],
    ['cleaning', { etapa: 'limpando' }, 100],
  ])('%s', (_, andamento, esperado) => {
    expect(porcentagem(andamento)).toBe(esperado);
  });

  it('the progress line follows the stage', () => {
    aplicar_idioma('pt-BR', false);
    const sem = (t) => t.replace(/[\u2068\u2069]/g, '');
    expect(linha_progresso('teste', { etapa: 'lendo', arquivos: 3 })).toBe(linha_progresso('teste', null));
    expect(sem(linha_progresso('teste', null))).toMatch(/amostra/);
    expect(sem(linha_progresso('backup', null))).toBe('Preparando…');
    expect(sem(linha_progresso('backup', { etapa: 'lendo', arquivos: 1500 }))).toBe('Procurando o que mudou: 1.500 arquivos lidos');
    expect(sem(linha_progresso('backup', copiando({ feitos: 2, total: 5, bytes_feitos: 1500, bytes_total: 12_000_000 }))))
      .toBe('Copiando 2 de 5 arquivos · 1,5 KB de 12 MB');
  });
});

describe('headline and cards', () => {
  beforeEach(() => aplicar_idioma('pt-BR', false));
  it.each([
    ['backup', null, null, 'rodando-backup'],
    ['teste', null, null, 'rodando-teste'],
    ['backup', null, 'ocupado', 'rodando-erro'],
    ['backup', [{ ok: true }, { ok: true }], null, 'rodando-ok-backup'],
    ['teste', [{ ok: true }], null, 'rodando-ok-teste'],
    ['backup', [{ ok: true }, { ok: false }], null, 'rodando-avisos'],
  ])('%s with result %j and failure %j', (tipo, resultado, erro, id) => {
    expect(titulo_rodando(tipo, resultado, erro)).toBe(id);
  });

  it('a card is ok, warn with a result, danger without one', () => {
    expect(classe_resultado({ ok: true, resultado: {} })).toBe('ok');
    expect(classe_resultado({ ok: false, resultado: {} })).toBe('warn');
    expect(classe_resultado({ ok: false, resultado: null })).toBe('danger');
  });
});
