// The back-end's answers as its writers produce them (tests/contrato/, kept
// in step by a C++ test) against the page's description of the protocol.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { EVENTOS, FALHA, RESPOSTAS, diferencas, falha_e } from './protocolo.js';
import { aplicar_idioma } from './servicos/idioma.js';

const PASTA = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../tests/contrato');
const arquivos = fs.readdirSync(PASTA).filter((n) => n.endsWith('.json')).sort();

/** The shape a golden file is checked against, from its name. */
function forma_do_arquivo(nome) {
  const base = nome.replace(/\.json$/, '');
  const evento = /^evento-([a-z]+)/.exec(base);
  if (evento) return EVENTOS[evento[1]];
  return RESPOSTAS[base.replace(/-.*$/, '')];
}

describe('golden answers of the back-end', () => {
  it('are there', () => {
    expect(arquivos.length).toBeGreaterThan(10);
  });

  it.each(arquivos)('%s fits the protocol', (nome) => {
    const forma = forma_do_arquivo(nome);
    expect(forma, `${nome} has no shape in protocolo.js`).toBeDefined();
    const valor = JSON.parse(fs.readFileSync(path.join(PASTA, nome), 'utf8'));
    expect(diferencas(forma, valor)).toEqual([]);
  });

  it('cover every event and every answer that is not null', () => {
    const cobertos = new Set(arquivos.map((n) => n.replace(/\.json$/, '').replace(/-.*$/, '')));
    for (const evento of Object.keys(EVENTOS)) {
      expect(arquivos.some((n) => n.startsWith(`evento-${evento}`)), evento).toBe(true);
    }
    for (const [cmd, forma] of Object.entries(RESPOSTAS)) {
      if (forma !== 'nulo') expect(cobertos.has(cmd), cmd).toBe(true);
    }
  });

  it('a renamed, dropped or added field of a golden answer fails', () => {
    const valor = JSON.parse(fs.readFileSync(path.join(PASTA, 'painel.json'), 'utf8'));
    const d = valor.planos[0].destinos[0];
    d.livre_bytes = d.livre;
    delete d.livre;
    expect(diferencas(RESPOSTAS.painel, valor)).toEqual([
      '$.planos[0].destinos[0].livre_bytes: not in the protocol',
      '$.planos[0].destinos[0].livre: missing',
    ]);
  });
});

describe('diferencas', () => {
  it.each([
    ['texto', 'a', []],
    ['texto', 1, ['$: number where texto was expected']],
    ['texto?', null, []],
    ['texto', null, ['$: null where texto was expected']],
    ['nulo', null, []],
    ['nulo', 0, ['$: 0 where null was expected']],
    [['numero'], [1, 'x'], ['$[1]: string where numero was expected']],
    [{ $lista: ['texto', 'texto'] }, ['a'], ['$: a list of 2 was expected']],
    [{ $nulo: { a: 'numero' } }, null, []],
    [{ a: 'numero', b: 'texto' }, { b: 'x', a: 1 }, ['$: keys out of order (b, a)']],
    [{ $ou: [{ etapa: 'texto' }, { etapa: 'texto', n: 'numero' }] }, { etapa: 'x', n: 2 }, []],
    [{ $ou: [{ etapa: 'texto' }, { etapa: 'texto', n: 'numero' }] }, { etapa: 'x', n: 'y' }, ['$.n: not in the protocol']],
  ])('%j against %j', (forma, valor, esperado) => {
    expect(diferencas(forma, valor)).toEqual(esperado);
  });
});

describe('failures the page recognises', () => {
  const motor = fs.readFileSync(path.resolve(PASTA, '../../crates/nucleo/locales/pt-BR.ftl'), 'utf8');
  it.each(Object.values(FALHA))('%s is an engine message', (id) => {
    expect(motor).toMatch(new RegExp(`^${id} = `, 'm'));
  });

  it('match the back-end text in any language, and no other message', () => {
    aplicar_idioma('pt-BR', false);
    expect(falha_e('Este backup é criptografado. Informe a senha.', FALHA.senha_necessaria)).toBe(true);
    expect(falha_e('A senha não abre este backup.', FALHA.senha_necessaria)).toBe(false);
    expect(falha_e('Este backup é criptografado.', FALHA.senha_necessaria)).toBe(false);
    expect(falha_e(null, FALHA.senha_necessaria)).toBe(false);
    // The page moved to English before the back-end did.
    aplicar_idioma('en', false);
    expect(falha_e('Este backup é criptografado. Informe a senha.', FALHA.senha_necessaria)).toBe(true);
    aplicar_idioma('pt-BR', false);
  });
});
