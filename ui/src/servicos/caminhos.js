// Paths inside the back-end's texts. The engine inserts paths into its
// messages without isolation marks, so in a right-to-left page "E:\" would
// read "\:E". The page finds the paths by matching a text against the engine
// messages that take a path, and shows each path left to right on its own.
import { FluentResource } from '@fluent/bundle';
import { IDIOMAS, catalogos, idioma_atual } from './idioma.js';

// Arguments of engine messages that carry a path (or a drive letter), and
// those that carry another engine text, which may hold a path in turn.
const ARGS_CAMINHO = new Set(['destino', 'pasta', 'caminho', 'letra']);
const ARGS_TEXTO = new Set(['mensagem', 'erro']);

// Left-to-right isolate (U+2066) and its end (U+2069), for plain-text places
// (options, list items, message arguments) where no element can isolate.
const LRI = '\u2066';
const PDI = '\u2069';

/** A path as plain text that keeps its own order in any direction. */
export function isolar(caminho) {
  return caminho ? `${LRI}${caminho}${PDI}` : '';
}

/** Whether a text starts as an absolute path or is a drive ("/x", "~/x", "C:\x", "\\srv\x", "E:"). */
export function parece_caminho(texto) {
  return /^(?:[A-Za-z]:(?:[\\/]|$)|\\\\|\/|~\/)/.test(String(texto ?? ''));
}

const escapar = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** A variable of a message pattern. @param {unknown} e @returns {e is { type: 'var', name: string }} */
const e_variavel = (e) => typeof e === 'object' && e !== null && /** @type {{ type?: string }} */ (e).type === 'var';

// One matcher per engine message of one language whose pattern is plain text
// and variables, with at least one path or text argument.
function montar_modelos(texto) {
  const modelos = [];
  for (const m of new FluentResource(texto).body) {
    const v = m.value;
    if (!Array.isArray(v) || v.some((e) => typeof e !== 'string' && e.type !== 'var')) continue;
    const nomes = v.filter(e_variavel).map((e) => e.name);
    if (!nomes.some((n) => ARGS_CAMINHO.has(n) || ARGS_TEXTO.has(n))) continue;
    // A variable right after another would make the split a guess.
    if (v.some((e, i) => typeof e !== 'string' && typeof v[i + 1] === 'object')) continue;
    const fonte = v.map((e) => {
      if (typeof e === 'string') return escapar(e);
      return e_variavel(e) && e.name === 'letra' ? '([A-Za-z])' : '([\\s\\S]+?)';
    }).join('');
    modelos.push({ id: m.id, re: new RegExp(`^${fonte}$`), partes: v });
  }
  return modelos;
}

const modelos_por_idioma = new Map();
function modelos(codigo) {
  let l = modelos_por_idioma.get(codigo);
  if (!l) {
    const motor = catalogos(codigo).find(([nome]) => nome === `${codigo}.ftl`);
    l = motor ? montar_modelos(motor[1]) : [];
    modelos_por_idioma.set(codigo, l);
  }
  return l;
}

// Appends a text piece, joining it with a text piece before it.
function juntar(pecas, texto) {
  if (texto === '') return;
  const ultima = pecas.at(-1);
  if (ultima && !ultima.caminho) ultima.texto += texto;
  else pecas.push({ texto });
}

function pecas_de(texto, fundo) {
  const pecas = [];
  if (fundo < 3) {
    const atual = idioma_atual();
    const ordem = [atual, ...IDIOMAS.map((i) => i.codigo).filter((c) => c !== atual)];
    for (const codigo of ordem) {
      for (const { re, partes } of modelos(codigo)) {
        const m = re.exec(texto);
        if (!m) continue;
        let g = 1;
        for (let i = 0; i < partes.length; i += 1) {
          const e = partes[i];
          if (typeof e === 'string') {
            juntar(pecas, e);
            continue;
          }
          const valor = m[g];
          g += 1;
          if (e.name === 'letra') {
            // A drive is its letter and the colon that follows it in the message.
            const seguinte = partes[i + 1];
            if (typeof seguinte === 'string' && seguinte.startsWith(':')) {
              pecas.push({ texto: `${valor}:`, caminho: true });
              juntar(pecas, seguinte.slice(1));
              i += 1;
            } else {
              pecas.push({ texto: valor, caminho: true });
            }
          } else if (ARGS_CAMINHO.has(e.name) && (parece_caminho(valor) || /[\\/]/.test(valor))) {
            pecas.push({ texto: valor, caminho: true });
          } else {
            // A label, or another engine text: it may hold a path of its own.
            for (const p of pecas_de(valor, fundo + 1)) {
              if (p.caminho) pecas.push(p);
              else juntar(pecas, p.texto);
            }
          }
        }
        return pecas;
      }
    }
  }
  if (parece_caminho(texto)) return [{ texto, caminho: true }];
  return [{ texto }];
}

const memoria = new Map();
const MEMORIA_MAX = 1000;

/**
 * A back-end text split into pieces {texto, caminho}: the paths that the
 * engine inserted are pieces with `caminho` true, the rest is text as it came.
 * Joined again, the pieces give the text unchanged.
 */
export function pecas_do_texto(texto) {
  const t = String(texto ?? '');
  const chave = `${idioma_atual()}\u0000${t}`;
  let pecas = memoria.get(chave);
  if (!pecas) {
    pecas = pecas_de(t, 0);
    if (memoria.size >= MEMORIA_MAX) memoria.clear();
    memoria.set(chave, pecas);
  }
  return pecas;
}

/** A back-end text as plain text, each path in it isolated left to right. */
export function texto_isolado(texto) {
  return pecas_do_texto(texto).map((p) => (p.caminho ? isolar(p.texto) : p.texto)).join('');
}

/**
 * A path split where a cut should fall: everything before its last part, and
 * the last part with the separator before it ("/home/ana/Fotos" gives
 * "/home/ana" and "/Fotos"). A path of one part is all end.
 */
export function dividir_caminho(caminho) {
  const c = String(caminho ?? '');
  const sem_fim = c.replace(/[\\/]+$/, '');
  const i = Math.max(sem_fim.lastIndexOf('/'), sem_fim.lastIndexOf('\\'));
  if (i <= 0) return { inicio: '', fim: c };
  return { inicio: c.slice(0, i), fim: c.slice(i) };
}
