import { describe, it, expect, beforeEach } from 'vitest';
import { aplicar_idioma } from '../../servicos/idioma.js';
import {
  MAX_DIARIO, anexar_linha, classe_resultado, linha_progresso, porcentagem, titulo_rodando,
} from './estado.js';

describe('journal', () => {
  it('keeps the last 201 lines of 250', () => {
    let d = [];
    for (let i = 0; i < 250; i += 1) d = anexar_linha(d, { nivel: 'info', mensagem: String(i) });
    expect(d).toHaveLength(MAX_DIARIO);
    expect(d[0].mensagem).toBe('49');
    expect(d.at(-1).mensagem).toBe('249');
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
