import { describe, it, expect, beforeEach, afterEach, vi } from 'vitest';
import {
  aplicar_idioma, normalizar_codigo, traduzir, usar_catalogos, pacotes_montados, idioma_inicial,
} from './idioma.js';
import {
  formatar_bytes, formatar_numero, contar_arquivos, formatar_lista, tempo_relativo, data_do_carimbo,
  formatar_data, nome_base, hora_minuto, texto_agenda, texto_prazo, ler_rfc3339,
} from './formatos.js';

const FSI = '\u2068';
const PDI = '\u2069';
const semMarcas = (t) => t.replace(/[\u2068\u2069]/g, '');

afterEach(() => {
  usar_catalogos(null);
  aplicar_idioma('pt-BR', false);
  localStorage.clear();
});

describe('normalizar_codigo', () => {
  it.each([
    ['pt_PT', 'pt-PT'], ['pt-ao', 'pt-PT'], ['pt_mz', 'pt-PT'], ['PT-br', 'pt-BR'], ['pt', 'pt-BR'],
    ['pt-XX', 'pt-BR'], ['en-GB', 'en'], ['por', 'en'], ['zh-CN', 'en'], ['', 'pt-BR'], ['  ', 'pt-BR'],
    ['  ar-EG ', 'ar'], ['ja_JP', 'ja'], ['DE', 'de'], [null, 'pt-BR'],
  ])('%j gives %s', (tag, codigo) => {
    expect(normalizar_codigo(tag)).toBe(codigo);
  });
});

describe('aplicar_idioma and the first language', () => {
  it('sets lang and dir on the root, and saves only when asked', () => {
    aplicar_idioma('ar', false);
    expect(document.documentElement.lang).toBe('ar');
    expect(document.documentElement.dir).toBe('rtl');
    expect(localStorage.getItem('idioma')).toBeNull();
    aplicar_idioma('ja', true);
    expect(document.documentElement.dir).toBe('ltr');
    expect(localStorage.getItem('idioma')).toBe('ja');
  });

  it('prefers the saved choice, else the browser language', () => {
    const nav = vi.spyOn(navigator, 'language', 'get').mockReturnValue('ar-EG');
    expect(idioma_inicial()).toBe('ar');
    localStorage.setItem('idioma', 'fr');
    expect(idioma_inicial()).toBe('fr');
    localStorage.setItem('idioma', '  ');
    expect(idioma_inicial()).toBe('ar');
    nav.mockReturnValue('');
    localStorage.clear();
    expect(idioma_inicial()).toBe('pt-BR');
    nav.mockRestore();
  });
});

describe('traduzir', () => {
  const texto = {
    'pt-BR': 'so-pt = só em pt\nsaudar = Olá, { $nome }!\nsozinho = { $nome }\ncontar = { $n ->\n    [one] { $n } coisa\n   *[other] { $n } coisas\n}\nrepetido = primeiro\n',
    en: 'saudar = Hello, { $nome }!\nrepetido = first\n',
    de: 'repetido = erste\nrepetido = zweite\n',
  };
  beforeEach(() => usar_catalogos((c) => (texto[c] ? [['t.ftl', texto[c]]] : [])));

  it('falls back to pt-BR, then to the id', () => {
    aplicar_idioma('en', false);
    expect(traduzir('saudar', { nome: 'Ana' })).toBe(`Hello, ${FSI}Ana${PDI}!`);
    expect(traduzir('so-pt')).toBe('só em pt');
    expect(traduzir('nao-existe')).toBe('nao-existe');
  });

  it('adds isolation marks only when the pattern has more than one element', () => {
    expect(traduzir('sozinho', { nome: 'x' })).toBe('x');
    expect(traduzir('saudar', { nome: 'x' })).toBe(`Olá, ${FSI}x${PDI}!`);
  });

  it('keeps the first of two equal ids and reports the second', () => {
    const aviso = vi.spyOn(console, 'warn').mockImplementation(() => {});
    aplicar_idioma('de', false);
    expect(traduzir('repetido')).toBe('erste');
    expect(aviso.mock.calls.some(([m]) => String(m).startsWith('locales/de'))).toBe(true);
    aviso.mockRestore();
  });

  it('chooses plural forms and formats numbers by the locale', () => {
    expect(semMarcas(traduzir('contar', { n: 1 }))).toBe('1 coisa');
    expect(semMarcas(traduzir('contar', { n: 0 }))).toBe('0 coisa');
    expect(semMarcas(traduzir('contar', { n: 12345 }))).toBe('12.345 coisas');
  });

  it('parses each language once', () => {
    const ida_e_volta = () => {
      for (const c of ['en', 'pt-BR', 'en', 'de']) {
        aplicar_idioma(c, false);
        traduzir('so-pt');
      }
    };
    ida_e_volta();
    expect(pacotes_montados()).toBe(3);
    ida_e_volta();
    expect(pacotes_montados()).toBe(3);
  });
});

describe('traduzir with the real catalogues', () => {
  it('reads the engine catalogue behind the screen catalogue', () => {
    aplicar_idioma('pt-BR', false);
    expect(traduzir('erro-senha-errada')).toBe('A senha não abre este backup.');
    expect(traduzir('painel-pergunta')).toBe('Você está protegido?');
  });

  // The wording around the number, to tell plural forms apart.
  const forma = (n) => semMarcas(contar_arquivos(n)).replace(/[0-9.,]+/g, '#');

  it.each([
    ['pt-BR', [[0, 1]], [1, 5]],
    ['fr', [[0, 1]], [1, 5]],
    ['en', [[0, 5]], [1, 5]],
    ['de', [[0, 5]], [1, 5]],
    ['ar', [[0, 11], [11, 100]], [1, 2, 5, 11]],
    ['ja', [[1, 2], [2, 5]], []],
  ])('arquivos in %s: same forms %j, all different %j', (codigo, iguais, diferentes) => {
    aplicar_idioma(codigo, false);
    for (const [x, y] of iguais) expect(forma(x)).toBe(forma(y));
    expect(new Set(diferentes.map(forma)).size).toBe(diferentes.length);
  });

  it('gives ar Latin digits', () => {
    aplicar_idioma('ar', false);
    expect(contar_arquivos(48213)).toMatch(/48,213/);
    expect(formatar_numero(1234567)).toBe('1,234,567');
  });
});

describe('formatar_bytes', () => {
  it.each([
    ['en', 0, '0 B'], ['en', 999, '999 B'], ['en', 1000, '1 KB'], ['en', 1500, '1.5 KB'], ['en', 9960, '10 KB'],
    ['en', 999999, '1,000 KB'], ['en', 12_000_000, '12 MB'], ['en', 2_500_000_000_000_000, '2,500 TB'],
    ['en', 18_402_113_551, '18 GB'], ['pt-BR', 1500, '1,5 KB'], ['pt-BR', 1_234_000_000_000_000, '1.234 TB'],
    ['ar', 1500, '1.5 KB'],
  ])('in %s %d gives %s', (codigo, bytes, texto) => {
    aplicar_idioma(codigo, false);
    expect(formatar_bytes(bytes)).toBe(texto);
  });
  it('null gives a dash', () => expect(formatar_bytes(null)).toBe('\u2014'));
});

describe('counts and lists', () => {
  it('contar_arquivos in pt-BR', () => {
    expect(semMarcas(contar_arquivos(1))).toBe('1 arquivo');
    expect(semMarcas(contar_arquivos(48213))).toBe('48.213 arquivos');
  });
  it('formatar_lista joins as a conjunction', () => {
    expect(formatar_lista(['a', 'b', 'c'])).toBe('a, b e c');
    aplicar_idioma('en', false);
    expect(formatar_lista(['a', 'b', 'c'])).toBe('a, b, and c');
  });
});

describe('tempo_relativo', () => {
  const agora = Date.parse('2026-03-10T12:00:00Z');
  const antes = (s) => new Date(agora - s * 1000).toISOString();

  it.each([
    [null, 'nunca'], ['', 'nunca'], [89, 'agora há pouco'], [-600, 'agora há pouco'], [90, 'há 2 minutos'],
    [3599, 'há 60 minutos'], [3600, 'há 1 hora'], [5 * 3600, 'há 5 horas'], [47 * 3600, 'ontem'],
    [48 * 3600, 'anteontem'], [10 * 86400, 'há 10 dias'],
  ])('%j seconds ago in pt-BR: %s', (s, texto) => {
    const quando = typeof s === 'number' ? antes(s) : s;
    expect(tempo_relativo(quando, agora)).toBe(texto);
  });

  it('uses the locale words in en', () => {
    aplicar_idioma('en', false);
    expect(tempo_relativo(antes(47 * 3600), agora)).toBe('yesterday');
    expect(tempo_relativo(antes(48 * 3600), agora)).toBe('2 days ago');
  });

  it('reads any offset and up to nine fraction digits', () => {
    expect(tempo_relativo('2026-03-10T09:00:00-03:00', agora)).toBe('agora há pouco');
    expect(tempo_relativo('2026-03-10T13:58:00.123456789+02:00', agora)).toBe('há 2 minutos');
    expect(tempo_relativo('2026-03-10T11:58:00.5+00:00', agora)).toBe('há 2 minutos');
  });

  it.each([
    ['2026-03-10T12:00:00+00:00', Date.parse('2026-03-10T12:00:00Z')],
    ['2026-03-10T09:00:00.250-03:00', Date.parse('2026-03-10T12:00:00.250Z')],
    ['2026-03-10T13:30:00.123456789+01:30', Date.parse('2026-03-10T12:00:00.123Z')],
    ['2026-03-10T12:00:00Z', Date.parse('2026-03-10T12:00:00Z')],
  ])('ler_rfc3339 %s', (texto, ms) => {
    expect(ler_rfc3339(texto)).toBe(ms);
  });

  it('a time that does not parse is shown as it came', () => {
    expect(ler_rfc3339('ontem')).toBeNaN();
    expect(tempo_relativo('ontem', agora)).toBe('ontem');
  });
});

describe('dates', () => {
  it('data_do_carimbo reads a run stamp as local time', () => {
    const d = data_do_carimbo('2024-03-01T10-05-09');
    expect([d.getFullYear(), d.getMonth(), d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds()])
      .toEqual([2024, 2, 1, 10, 5, 9]);
    expect(data_do_carimbo('2024-03-01T10-05-09-extra.json.gz').getTime()).toBe(d.getTime());
  });

  it('formatar_data has a capital first letter', () => {
    expect(formatar_data(new Date(2026, 9, 28, 17, 40))).toBe('Qua., 28 de out., 17:40');
    aplicar_idioma('de', false);
    expect(formatar_data(new Date(2026, 9, 28, 17, 40))).toBe('Mi., 28. Okt., 17:40');
  });
});

describe('nome_base', () => {
  it.each([
    ['E:\\', 'E:'], ['\\\\NAS\\backup\\Fotos', 'Fotos'], ['C:\\Users\\ana\\', 'ana'],
    ['/home/ana/Documentos', 'Documentos'], ['/media/ana/HD/', 'HD'], ['/', '/'], ['Documentos', 'Documentos'],
  ])('%j gives %j', (caminho, nome) => {
    expect(nome_base(caminho)).toBe(nome);
  });
});

describe('schedules and periods', () => {
  it('hora_minuto pads both parts', () => expect(hora_minuto(7, 5)).toBe('07:05'));

  it.each([
    [{ tipo: 'manual' }, 'Só quando você pedir'],
    [{ tipo: 'horas', horas: 1 }, 'A cada hora'],
    [{ tipo: 'horas', horas: 6 }, 'A cada 6 horas'],
    [{ tipo: 'diaria', hora: 9, minuto: 5 }, 'Todo dia às 09:05'],
  ])('texto_agenda %j', (agenda, texto) => {
    expect(semMarcas(texto_agenda(agenda))).toBe(texto);
  });

  it.each([[365, '1 ano'], [30, '30 dias'], [1, '1 dia'], [730, '730 dias']])('texto_prazo %d', (dias, texto) => {
    expect(semMarcas(texto_prazo(dias))).toBe(texto);
  });
});
