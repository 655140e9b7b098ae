// Current language, message lookup and the language list of the page.
import { FluentBundle, FluentResource } from '@fluent/bundle';

// The engine's own catalogues, the very files the C++ library embeds.
import motorPtBR from '../../../crates/nucleo/locales/pt-BR.ftl?raw';
import motorPtPT from '../../../crates/nucleo/locales/pt-PT.ftl?raw';
import motorEn from '../../../crates/nucleo/locales/en.ftl?raw';
import motorEs from '../../../crates/nucleo/locales/es.ftl?raw';
import motorFr from '../../../crates/nucleo/locales/fr.ftl?raw';
import motorDe from '../../../crates/nucleo/locales/de.ftl?raw';
import motorIt from '../../../crates/nucleo/locales/it.ftl?raw';
import motorJa from '../../../crates/nucleo/locales/ja.ftl?raw';
import motorAr from '../../../crates/nucleo/locales/ar.ftl?raw';

export const IDIOMAS = [
  { codigo: 'pt-BR', nome: 'Português (Brasil)', localidade: 'pt-BR' },
  { codigo: 'pt-PT', nome: 'Português (Portugal)', localidade: 'pt-PT' },
  { codigo: 'en', nome: 'English', localidade: 'en-US' },
  { codigo: 'es', nome: 'Español', localidade: 'es' },
  { codigo: 'fr', nome: 'Français', localidade: 'fr' },
  { codigo: 'de', nome: 'Deutsch', localidade: 'de' },
  { codigo: 'it', nome: 'Italiano', localidade: 'it' },
  { codigo: 'ja', nome: '日本語', localidade: 'ja' },
  { codigo: 'ar', nome: 'العربية', localidade: 'ar-u-nu-latn' },
];

export const LOCALIDADES = Object.fromEntries(IDIOMAS.map((i) => [i.codigo, i.localidade]));

const MOTOR = {
  'pt-BR': motorPtBR, 'pt-PT': motorPtPT, en: motorEn, es: motorEs, fr: motorFr,
  de: motorDe, it: motorIt, ja: motorJa, ar: motorAr,
};

// The screen catalogue; a language whose file is missing falls back to pt-BR,
// and then to the id itself.
const TELAS = {};
for (const [caminho, texto] of Object.entries(
  import.meta.glob('../locales/*/backup-telas.ftl', { query: '?raw', import: 'default', eager: true }),
)) {
  const codigo = caminho.split('/').at(-2);
  TELAS[codigo] = texto;
}

/** The texts a language's bundle is built from, screen catalogue first. */
export function catalogos(codigo) {
  return [
    ['backup-telas.ftl', TELAS[codigo]],
    [`${codigo}.ftl`, MOTOR[codigo]],
  ].filter(([, texto]) => typeof texto === 'string');
}

let fonte = catalogos;
let atual = 'pt-BR';
const pacotes = new Map();

/** Tests build the bundles from texts of their own; null goes back to the real catalogues. */
export function usar_catalogos(outra) {
  fonte = outra ?? catalogos;
  pacotes.clear();
}

/** How many bundles have been parsed so far (they are built once per language). */
export function pacotes_montados() {
  return pacotes.size;
}

function montar_pacote(codigo) {
  const pacote = new FluentBundle(LOCALIDADES[codigo], { useIsolating: true });
  for (const [nome, texto] of fonte(codigo)) {
    const erros = pacote.addResource(new FluentResource(texto));
    for (const e of erros) console.warn(`locales/${codigo}/${nome}: ${e.message}`);
  }
  return pacote;
}

function pacote(codigo) {
  let p = pacotes.get(codigo);
  if (!p) {
    p = montar_pacote(codigo);
    pacotes.set(codigo, p);
  }
  return p;
}

/** The message of `id` with named arguments: current language, then pt-BR, then the id. */
export function traduzir(id, args) {
  for (const codigo of atual === 'pt-BR' ? ['pt-BR'] : [atual, 'pt-BR']) {
    const p = pacote(codigo);
    const msg = p.getMessage(id);
    if (msg && msg.value) {
      const erros = [];
      const texto = p.formatPattern(msg.value, args ?? null, erros);
      for (const e of erros) console.warn(`locales/${codigo}: ${id}: ${e.message}`);
      return texto;
    }
  }
  return id;
}

/**
 * The message of `id` without arguments in every language that has it: a
 * back-end text may still come in the language the back-end had before.
 */
export function traduzir_em_todos(id) {
  const textos = [];
  for (const { codigo } of IDIOMAS) {
    const p = pacote(codigo);
    const msg = p.getMessage(id);
    if (msg && msg.value) textos.push(p.formatPattern(msg.value, null, []));
  }
  return textos;
}

export function idioma_atual() {
  return atual;
}

export function localidade() {
  return LOCALIDADES[atual];
}

/** A language tag of any form to one of the nine codes. */
export function normalizar_codigo(tag) {
  const partes = String(tag ?? '').trim().replace('_', '-').toLowerCase().split('-');
  const primeira = partes[0] ?? '';
  const segunda = partes[1] ?? '';
  if (primeira === 'pt') {
    return ['pt', 'ao', 'mz', 'cv', 'gw', 'st', 'tl'].includes(segunda) ? 'pt-PT' : 'pt-BR';
  }
  if (['en', 'es', 'fr', 'de', 'it', 'ja', 'ar'].includes(primeira)) return primeira;
  return primeira === '' ? 'pt-BR' : 'en';
}

/** Makes `codigo` the current language of the page; with `salvar`, remembers it. */
export function aplicar_idioma(codigo, salvar) {
  atual = LOCALIDADES[codigo] ? codigo : 'pt-BR';
  if (typeof document !== 'undefined') {
    document.documentElement.lang = atual;
    document.documentElement.dir = atual === 'ar' ? 'rtl' : 'ltr';
  }
  if (salvar) guardar('idioma', atual);
  return atual;
}

// Local storage may be missing or refuse; both are ignored.
export function ler_guardado(chave) {
  try {
    return globalThis.localStorage?.getItem(chave) ?? null;
  } catch {
    return null;
  }
}

export function guardar(chave, valor) {
  try {
    globalThis.localStorage?.setItem(chave, valor);
  } catch {
    /* storage unavailable */
  }
}

/** The language the page starts in: the saved choice, else the browser's. */
export function idioma_inicial() {
  const salvo = ler_guardado('idioma');
  if (salvo && salvo.trim() !== '') return normalizar_codigo(salvo);
  const nav = typeof navigator !== 'undefined' ? navigator.language ?? '' : '';
  return normalizar_codigo(nav);
}
