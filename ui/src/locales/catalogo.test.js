// The screen catalogue: nine files that must agree with each other and with the screens.
import { describe, it, expect } from 'vitest';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { FluentBundle, FluentResource } from '@fluent/bundle';

const AQUI = path.dirname(fileURLToPath(import.meta.url));
const SRC = path.dirname(AQUI);
const IDIOMAS = ['pt-BR', 'pt-PT', 'en', 'es', 'fr', 'de', 'it', 'ja', 'ar'];
const LOCAL = { en: 'en-US', ar: 'ar-u-nu-latn' };

// Ids per section, in file order.
const SECOES = [5, 6, 3, 3, 5, 5, 4, 12, 25, 64, 24, 36, 8];

// Every id that takes arguments, with its arguments.
const ARGUMENTOS = {
  'agenda-horas': ['n'], 'agenda-diaria': ['hora'], arquivos: ['n', 'num'], dias: ['n'],
  'sobre-versao': ['versao', 'computador'], 'painel-protegido': ['arquivos', 'tamanho'],
  'metrica-arquivos': ['n', 'tamanho'], 'destino-livres': ['tamanho'],
  'destino-livres-de': ['livre', 'total'], 'pastas-escolhidas': ['n'],
  'rodando-lendo': ['arquivos'], 'rodando-copiando': ['feitos', 'arquivos', 'bytes', 'total'],
  'teste-ok': ['arquivos', 'tamanho'], 'passo-a-passo': ['n'],
  'resumo-protegidos': ['n', 'num', 'tamanho'], 'resumo-agora': ['copiados', 'tamanho', 'versoes', 'apagados'],
  'resumo-ausentes': ['pastas'], 'resumo-problemas': ['n', 'num'], 'restaurar-eyebrow': ['data'],
  'restaurar-onde': ['n'], 'restaurar-andamento': ['feitos', 'arquivos'],
  'restaurar-ok': ['n', 'num', 'tamanho'], 'restaurar-iguais': ['n', 'num'],
  'restaurar-renomeados': ['n', 'num'], 'restaurar-falhas': ['n', 'num'], 'escolher-item': ['nome'],
  'restaurar-n': ['n'], 'exemplo-relatorio': ['n'], 'plano-tirado': ['nome'],
};

const PLURAIS = [
  'agenda-horas', 'arquivos', 'dias', 'metrica-arquivos', 'pastas-escolhidas', 'resumo-protegidos',
  'resumo-problemas', 'restaurar-onde', 'restaurar-ok', 'restaurar-iguais', 'restaurar-renomeados',
  'restaurar-falhas',
];

/** Variant keys each language's plural texts must carry ([] means no select expression). */
function variantes_esperadas(codigo, id) {
  if (codigo === 'ar') {
    if (['agenda-horas', 'arquivos', 'dias'].includes(id)) return ['one', 'two', 'few', '*other'];
    if (id === 'restaurar-onde') return ['one', '*other'];
    if (id === 'pastas-escolhidas') return [];
    return ['*other'];
  }
  if (codigo === 'ja') {
    if (id === 'agenda-horas') return ['one', '*other'];
    if (id === 'pastas-escolhidas' || id === 'restaurar-onde') return [];
    return ['*other'];
  }
  return ['one', '*other'];
}

function ler(codigo) {
  return fs.readFileSync(path.join(AQUI, codigo, 'backup-telas.ftl'), 'utf8');
}

/** Sections, messages (in order) with their arguments and variant keys. */
function analisar(texto) {
  const linhas = texto.split('\r\n');
  const secoes = [];
  const mensagens = [];
  let atual = null;
  for (const linha of linhas) {
    if (atual && atual.aberta) {
      if (linha === '}') {
        atual.aberta = false;
        continue;
      }
      const v = /^\s+(\*?)\[([a-z]+)\]/.exec(linha);
      if (v) atual.variantes.push(`${v[1]}${v[2]}`);
      else throw new Error(`unexpected line in ${atual.id}: ${linha}`);
      atual.texto += `\n${linha}`;
      continue;
    }
    if (linha.startsWith('## ')) {
      secoes.push(0);
      continue;
    }
    const m = /^([a-z0-9-]+) = (.*)$/.exec(linha);
    if (m) {
      atual = { id: m[1], texto: m[2], variantes: [], aberta: /->$/.test(m[2]) };
      mensagens.push(atual);
      secoes[secoes.length - 1] += 1;
    }
  }
  for (const msg of mensagens) {
    msg.argumentos = [...new Set([...msg.texto.matchAll(/\{ \$([a-z]+)/g)].map((x) => x[1]))].sort();
  }
  return { linhas, secoes, mensagens };
}

const CATALOGOS = Object.fromEntries(IDIOMAS.map((c) => [c, ler(c)]));
const ANALISES = Object.fromEntries(IDIOMAS.map((c) => [c, analisar(CATALOGOS[c])]));
const REFERENCIA = ANALISES['pt-BR'].mensagens.map((m) => m.id);

function pacote(codigo) {
  const p = new FluentBundle(LOCAL[codigo] ?? codigo, { useIsolating: false });
  const erros = p.addResource(new FluentResource(CATALOGOS[codigo]));
  return { p, erros };
}

function formatar(p, id, args) {
  const erros = [];
  const texto = p.formatPattern(p.getMessage(id).value, args, erros);
  expect(erros).toEqual([]);
  return texto;
}

describe('screen catalogue files', () => {
  it('pt-BR holds 200 ids in 13 sections of the expected sizes', () => {
    expect(REFERENCIA).toHaveLength(200);
    expect(new Set(REFERENCIA).size).toBe(200);
    expect(ANALISES['pt-BR'].secoes).toEqual(SECOES);
  });

  it.each(IDIOMAS)('%s has CRLF line ends only and opens with comment lines', (codigo) => {
    const texto = CATALOGOS[codigo];
    expect(texto.replaceAll('\r\n', '')).not.toMatch(/[\r\n]/);
    const { linhas } = ANALISES[codigo];
    expect(linhas[0]).toMatch(/^# /);
    expect(linhas[1]).toMatch(/^# .*\(/);
    expect(linhas[1]).toContain(`(${codigo})`);
  });

  it('the pt-BR opening says it is the reference and how n and num are used', () => {
    const cabeca = ANALISES['pt-BR'].linhas.slice(0, 6).join('\n');
    expect(cabeca).toContain('referência');
    expect(cabeca).toContain('mesmos argumentos');
    expect(cabeca).toContain('$n');
    expect(cabeca).toContain('$num');
  });

  it.each(IDIOMAS)('%s has the same ids, order, sections and arguments as pt-BR', (codigo) => {
    const { mensagens, secoes } = ANALISES[codigo];
    expect(mensagens.map((m) => m.id)).toEqual(REFERENCIA);
    expect(secoes).toEqual(SECOES);
    for (const m of mensagens) {
      expect([m.id, m.argumentos]).toEqual([m.id, [...(ARGUMENTOS[m.id] ?? [])].sort()]);
    }
  });

  it.each(IDIOMAS)('%s carries the plural forms its language needs', (codigo) => {
    for (const m of ANALISES[codigo].mensagens) {
      const esperadas = PLURAIS.includes(m.id) ? variantes_esperadas(codigo, m.id) : [];
      expect([m.id, m.variantes]).toEqual([m.id, esperadas]);
    }
  });

  it.each(IDIOMAS)('%s parses and formats every message without errors', (codigo) => {
    const { p, erros } = pacote(codigo);
    expect(erros).toEqual([]);
    const args = {
      n: 3, num: '3', arquivos: '3 x', tamanho: '1 MB', hora: '12:30', versao: '1', computador: 'pc',
      feitos: '1', bytes: '1 MB', total: '2 MB', livre: '1 GB', data: 'd', pastas: 'a', nome: 'x',
      copiados: '1', versoes: '1', apagados: '1',
    };
    for (const id of REFERENCIA) expect(formatar(p, id, args)).not.toBe('');
  });
});

describe('the quoted pt-BR texts', () => {
  const { p } = pacote('pt-BR');
  it.each([
    ['painel-pergunta', {}, 'Você está protegido?'],
    ['nivel-atencao-titulo', {}, 'Seu backup precisa de atenção'],
    ['nivel-desprotegido-chip', {}, 'Desprotegido'],
    ['agenda-horas', { n: 1 }, 'A cada hora'],
    ['agenda-horas', { n: 6 }, 'A cada 6 horas'],
    ['agenda-diaria', { hora: '07:05' }, 'Todo dia às 07:05'],
    ['dias', { n: 30 }, '30 dias'],
    ['rodando-copiando', { feitos: '2', arquivos: '5 arquivos', bytes: '1 MB', total: '3 MB' },
      'Copiando 2 de 5 arquivos · 1 MB de 3 MB'],
    ['restaurar-onde', { n: 1 }, 'Onde colocar o item escolhido?'],
    ['restaurar-onde', { n: 4 }, 'Onde colocar os 4 itens escolhidos?'],
    ['restaurar-n', { n: 2 }, 'Restaurar (2)'],
    ['senha-curta', {}, 'Use pelo menos 8 caracteres. Uma frase longa é mais fácil de lembrar e mais difícil de adivinhar.'],
  ])('%s', (id, args, texto) => {
    expect(formatar(p, id, args)).toBe(texto);
  });
});

describe('plural choice by CLDR category', () => {
  const arquivos = (codigo, n) => formatar(pacote(codigo).p, 'arquivos', { n, num: String(n) });
  it('pt-BR and fr take the singular for 0, the other languages the plural', () => {
    expect(arquivos('pt-BR', 0)).toBe('0 arquivo');
    expect(arquivos('fr', 0)).toBe('0 fichier');
    expect(arquivos('pt-PT', 0)).toBe('0 ficheiros');
    expect(arquivos('en', 0)).toBe('0 files');
    expect(arquivos('es', 0)).toBe('0 archivos');
    expect(arquivos('de', 0)).toBe('0 Dateien');
    expect(arquivos('pt-BR', 5)).toBe('5 arquivos');
  });
  it('ar picks one, two, few and falls back to other for 0 and 11', () => {
    const formas = [1, 2, 5, 0, 11].map((n) => arquivos('ar', n));
    expect(new Set(formas.slice(0, 3)).size).toBe(3);
    expect(formas[3]).toBe('0 ملف');
    expect(formas[4]).toBe('11 ملف');
  });
  it('ja shows the count in one form for every n', () => {
    const { p } = pacote('ja');
    expect(arquivos('ja', 1)).toBe('1 件のファイル');
    expect(arquivos('ja', 7)).toBe('7 件のファイル');
    const pastas = [1, 2, 9].map((n) => formatar(p, 'pastas-escolhidas', { n }));
    expect(pastas.map((t) => t.replace(/\d/g, '#'))).toEqual(Array(3).fill(pastas[0].replace(/\d/g, '#')));
  });
});

// ---- every id that a screen asks for exists ----

function fontes(pasta) {
  const saida = [];
  for (const e of fs.readdirSync(pasta, { withFileTypes: true })) {
    const p = path.join(pasta, e.name);
    if (e.isDirectory()) saida.push(...fontes(p));
    else if (/\.(jsx?)$/.test(e.name) && !/\.test\.jsx?$/.test(e.name)) saida.push(p);
  }
  return saida;
}

/** Literal ids inside traduzir(...) calls, and ids that helpers return for traduzir to look up. */
function ids_pedidos(codigo) {
  const ids = new Set();
  for (const m of codigo.matchAll(/traduzir\(([^()]*(?:\([^()]*\)[^()]*)*)\)/g)) {
    const primeiro = m[1].split(/,\s*\{/)[0];
    for (const l of primeiro.matchAll(/'([a-z0-9-]+)'/g)) ids.add(l[1]);
  }
  for (const m of codigo.matchAll(/return [^;\n]*;/g)) {
    for (const l of m[0].matchAll(/'([a-z0-9]+(?:-[a-z0-9]+)+)'/g)) ids.add(l[1]);
  }
  return ids;
}

describe('ids asked for by the screens', () => {
  // The browser-only sample data may also show a few engine texts.
  const motor = fs.readFileSync(path.join(SRC, '..', '..', 'crates', 'nucleo', 'locales', 'pt-BR.ftl'), 'utf8');
  const ids_motor = new Set([...motor.matchAll(/^([a-z0-9-]+) = /gm)].map((m) => m[1]));
  const pedidos = new Set();
  for (const f of fontes(SRC)) {
    const amostra = f.includes(`${path.sep}amostra${path.sep}`);
    for (const id of ids_pedidos(fs.readFileSync(f, 'utf8'))) {
      if (!(amostra && ids_motor.has(id))) pedidos.add(id);
    }
  }
  for (const nivel of ['protegido', 'atencao', 'desprotegido']) {
    pedidos.add(`nivel-${nivel}-titulo`);
    pedidos.add(`nivel-${nivel}-chip`);
  }
  for (const nivel of ['atencao', 'desprotegido']) pedidos.add(`painel-${nivel}`);
  for (const n of [1, 2, 3, 4]) pedidos.add(`passo-${n}`);

  it('the scan finds the screens ids', () => {
    expect(pedidos.size).toBeGreaterThan(20);
  });

  it('exist in the catalogue', () => {
    const faltam = [...pedidos].filter((id) => !REFERENCIA.includes(id));
    expect(faltam).toEqual([]);
  });
});
