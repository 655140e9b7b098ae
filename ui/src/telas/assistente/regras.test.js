import { describe, it, expect, beforeEach } from 'vitest';
import { aplicar_idioma } from '../../servicos/idioma.js';
import {
  agenda_do_horario, alternar_destino, alternar_origem, avisos_senha, blocos_origem, copiar_plano, cripto_nova,
  destino_escolhido, escolher_agenda, linhas_destino, pedido_salvar, plano_novo, pode_continuar, pode_salvar,
  somar_origens, texto_avisos,
} from './regras.js';

const destino = (caminho) => ({ tipo: 'disco', caminho, rotulo: caminho });

describe('a new plan', () => {
  beforeEach(() => aplicar_idioma('pt-BR', false));

  it('starts with the defaults, named in the language current when the wizard opens', () => {
    expect(plano_novo()).toEqual({
      id: '', nome: 'Meus arquivos', origens: [], excluir: [], destinos: [],
      agenda: { tipo: 'diaria', hora: 12, minuto: 30 }, retencao_dias: 30, criptografado: false,
      teste_automatico: false, criado: '',
    });
    aplicar_idioma('en', false);
    expect(plano_novo().nome).toBe('My files');
  });

  it('an edited copy leaves the dashboard plan untouched', () => {
    const original = { ...plano_novo(), id: 'plano-1', origens: ['/a'], destinos: [destino('/d')] };
    const copia = copiar_plano(original);
    copia.origens.push('/b');
    copia.destinos[0].rotulo = 'x';
    copia.agenda.hora = 3;
    expect(original.origens).toEqual(['/a']);
    expect(original.destinos[0].rotulo).toBe('/d');
    expect(original.agenda.hora).toBe(12);
  });
});

describe('step rules', () => {
  const base = { ...plano_novo(), origens: ['/a'], destinos: [destino('/d')] };
  const cifrado = { ...base, criptografado: true };
  const senha = (s, r = s, aceite = true) => ({ senha: s, repetida: r, aceite });

  it.each([
    ['step 1 without a source', 1, { ...base, origens: [] }, null, undefined, false],
    ['step 1 with a source', 1, base, null, undefined, true],
    ['step 2 without a destination', 2, { ...base, destinos: [] }, null, undefined, false],
    ['step 3 without encryption', 3, base, null, undefined, true],
    ['step 3, new encryption, 7 characters', 3, cifrado, null, senha('1234567'), false],
    ['step 3, new encryption, 8 characters', 3, cifrado, null, senha('12345678'), true],
    ['step 3, new encryption, repetition differs', 3, cifrado, null, senha('12345678', '12345679'), false],
    ['step 3, new encryption, not accepted', 3, cifrado, null, senha('12345678', '12345678', false), false],
    ['step 3, editing an encrypted plan', 3, cifrado, cifrado, senha(''), true],
    ['step 3, encryption turned on while editing', 3, cifrado, base, senha(''), false],
  ])('%s', (_, passo, plano, original, s, esperado) => {
    expect(pode_continuar(passo, plano, original, s)).toBe(esperado);
  });

  it('password warnings: short for 1 to 7 characters, different only while the repetition is typed', () => {
    expect(avisos_senha('', '')).toEqual({ curta: false, diferente: false });
    expect(avisos_senha('abcdefg', '')).toEqual({ curta: true, diferente: false });
    expect(avisos_senha('abcdefgh', 'abc')).toEqual({ curta: false, diferente: true });
    expect(avisos_senha('abcdefgh', 'abcdefgh')).toEqual({ curta: false, diferente: false });
  });

  it('the save needs a name that is not only blanks', () => {
    expect(pode_salvar({ ...base, nome: '   ' }, false)).toBe(false);
    expect(pode_salvar({ ...base, nome: ' x ' }, false)).toBe(true);
    expect(pode_salvar({ ...base, nome: 'x' }, true)).toBe(false);
  });

  it('encryption is new only when the wizard opened without it', () => {
    expect(cripto_nova(cifrado, null)).toBe(true);
    expect(cripto_nova(cifrado, base)).toBe(true);
    expect(cripto_nova(cifrado, cifrado)).toBe(false);
    expect(cripto_nova(base, null)).toBe(false);
  });
});

describe('sources and destinations', () => {
  it('a tile toggles its folder; picked folders join at the end without repeats', () => {
    expect(alternar_origem(['/a', '/b'], '/a')).toEqual(['/b']);
    expect(alternar_origem(['/a'], '/b')).toEqual(['/a', '/b']);
    expect(somar_origens(['/a', '/b'], ['/c', '/a', '/d', '/c'])).toEqual(['/a', '/b', '/c', '/d']);
  });

  it('chosen sources outside the suggestions follow them as tiles named by their last folder', () => {
    const sugeridas = [{ nome: 'Documentos', caminho: '/home/ana/Documentos', tipo: null }];
    expect(blocos_origem(sugeridas, ['/home/ana/Documentos', '/srv/fotos/'])).toEqual([
      { nome: 'Documentos', caminho: '/home/ana/Documentos' },
      { nome: 'fotos', caminho: '/srv/fotos/' },
    ]);
  });

  it('at most eight destinations; a chosen one is taken off with every copy of its path', () => {
    let d = [];
    for (let i = 1; i <= 8; i += 1) d = alternar_destino(d, destino(`/d${i}`));
    expect(d).toHaveLength(8);
    expect(alternar_destino(d, destino('/d9'))).toBe(d);
    expect(alternar_destino([destino('/x'), destino('/y'), destino('/x')], destino('/x'))).toEqual([destino('/y')]);
  });

  it.each([
    ['\\\\nas\\backup', { tipo: 'rede', caminho: '\\\\nas\\backup', rotulo: 'backup' }],
    ['E:\\', { tipo: 'disco', caminho: 'E:\\', rotulo: 'E:' }],
    ['/media/ana/HD', { tipo: 'disco', caminho: '/media/ana/HD', rotulo: 'HD' }],
  ])('a picked destination %s', (caminho, esperado) => {
    expect(destino_escolhido(caminho)).toEqual(esperado);
  });

  it('destination rows: suggestions with their space, then chosen ones by label or last folder', () => {
    const sugeridos = [{ nome: 'HD', caminho: '/media/HD', tipo: null, livre: 5, total: 10 }];
    const linhas = linhas_destino(sugeridos, [
      { tipo: 'nuvem', caminho: '/x/Drive', rotulo: '' },
      { tipo: 'disco', caminho: '/media/HD', rotulo: 'HD' },
    ]);
    expect(linhas).toEqual([
      { nome: 'HD', caminho: '/media/HD', tipo: 'disco', livre: 5, total: 10 },
      { nome: 'Drive', caminho: '/x/Drive', tipo: 'nuvem', livre: null, total: null },
    ]);
  });
});

describe('schedule', () => {
  const diaria = { tipo: 'diaria', hora: 7, minuto: 15 };
  it('the marked option keeps its values, another starts from its default', () => {
    expect(escolher_agenda(diaria, 'diaria')).toBe(diaria);
    expect(escolher_agenda(diaria, 'horas')).toEqual({ tipo: 'horas', horas: 4 });
    expect(escolher_agenda({ tipo: 'horas', horas: 4 }, 'diaria')).toEqual({ tipo: 'diaria', hora: 12, minuto: 30 });
    expect(escolher_agenda(diaria, 'manual')).toEqual({ tipo: 'manual' });
  });

  it.each([
    ['08:45', { tipo: 'diaria', hora: 8, minuto: 45 }],
    ['23', { tipo: 'diaria', hora: 23, minuto: 0 }],
    ['xx:10', diaria],
    ['', diaria],
  ])('the time input %j', (valor, esperado) => {
    expect(agenda_do_horario(diaria, valor)).toEqual(esperado);
  });
});

describe('saving', () => {
  const p = { ...plano_novo(), nome: '  Fotos  ', criptografado: true };
  it('sends the plan as built, the name untrimmed, and the password only for new encryption', () => {
    expect(pedido_salvar(p, null, 'segredo123')).toEqual({ plano: p, senha: 'segredo123' });
    expect(pedido_salvar(p, { ...p }, 'ignored')).toEqual({ plano: p, senha: null });
    expect(pedido_salvar({ ...p, criptografado: false }, null, 'x').senha).toBeNull();
  });
  it('warnings go to one message box, one per line', () => {
    expect(texto_avisos(['a', 'b'])).toBe('a\nb');
  });
});
