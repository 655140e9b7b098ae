import { describe, it, expect, beforeEach } from 'vitest';
import { aplicar_idioma, normalizar_codigo } from './idioma.js';
import { formatar_bytes } from './formatos.js';

describe('normalizar_codigo', () => {
  it.each([
    ['pt_PT', 'pt-PT'], ['pt-ao', 'pt-PT'], ['PT-br', 'pt-BR'], ['pt', 'pt-BR'],
    ['en-GB', 'en'], ['por', 'en'], ['zh-CN', 'en'], ['', 'pt-BR'], ['  ar-EG ', 'ar'],
    ['ja_JP', 'ja'],
  ])('%j gives %s', (tag, codigo) => {
    expect(normalizar_codigo(tag)).toBe(codigo);
  });
});

describe('formatar_bytes in en', () => {
  beforeEach(() => aplicar_idioma('en', false));
  it.each([
    [0, '0 B'], [999, '999 B'], [1000, '1 KB'], [1500, '1.5 KB'], [9960, '10 KB'],
    [999999, '1,000 KB'], [12_000_000, '12 MB'], [2_500_000_000_000_000, '2,500 TB'],
  ])('%d gives %s', (bytes, texto) => {
    expect(formatar_bytes(bytes)).toBe(texto);
  });
  it('null gives a dash', () => expect(formatar_bytes(null)).toBe('\u2014'));
});
