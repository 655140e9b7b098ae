// The wizard's state in one record; every change goes through `transicao`.
// The plan itself changes through the rules of regras.js, handed in as
// functions by the steps.
import { copiar_plano, pode_continuar, plano_novo } from './regras.js';

/** @typedef {import('../../protocolo.js').Plano} Plano */
/** @typedef {import('../../protocolo.js').Sugestao} Sugestao */
/** @typedef {{ senha: string, repetida: string, aceite: boolean }} Senha */

/**
 * @typedef {object} EstadoAssistente
 * @property {Plano | null} original the plan being edited; null for a new one
 * @property {Plano} plano the plan as the user has shaped it so far
 * @property {1 | 2 | 3 | 4} passo
 * @property {Senha} senha the password fields of a plan that becomes encrypted
 * @property {string | null} erro
 * @property {boolean} salvando
 * @property {Sugestao[]} sugeridas suggested source folders
 * @property {Sugestao[]} sugeridos suggested destinations
 */

/**
 * @template T
 * @typedef {T | ((antes: T) => T)} Mudanca a new value, or how to make it from the old one
 */

/**
 * @typedef {{ tipo: 'plano', mudanca: Mudanca<Plano> }
 *   | { tipo: 'senha', mudanca: Mudanca<Senha> }
 *   | { tipo: 'erro', erro: string | null }
 *   | { tipo: 'avancar' }
 *   | { tipo: 'voltar' }
 *   | { tipo: 'salvando' }
 *   | { tipo: 'salvo' }
 *   | { tipo: 'nao_salvo', erro: string }
 *   | { tipo: 'sugeridas', lista: Sugestao[] }
 *   | { tipo: 'sugeridos', lista: Sugestao[] }} AcaoAssistente
 */

/**
 * @param {Plano | null} original
 * @returns {EstadoAssistente}
 */
export function estado_inicial(original) {
  return {
    original,
    plano: original ? copiar_plano(original) : plano_novo(),
    passo: 1,
    senha: { senha: '', repetida: '', aceite: false },
    erro: null,
    salvando: false,
    sugeridas: [],
    sugeridos: [],
  };
}

/**
 * @template T
 * @param {T} antes
 * @param {Mudanca<T>} m
 * @returns {T}
 */
const aplicar = (antes, m) => (typeof m === 'function' ? /** @type {(a: T) => T} */ (m)(antes) : m);

/**
 * The wizard after one action.
 * @param {EstadoAssistente} e
 * @param {AcaoAssistente} a
 * @returns {EstadoAssistente}
 */
export function transicao(e, a) {
  switch (a.tipo) {
    case 'plano':
      return { ...e, plano: aplicar(e.plano, a.mudanca) };
    case 'senha':
      return { ...e, senha: aplicar(e.senha, a.mudanca) };
    case 'erro':
      return { ...e, erro: a.erro };
    // Forward only when the step is complete; the review is the last step.
    case 'avancar':
      return e.passo < 4 && pode_continuar(e.passo, e.plano, e.original, e.senha)
        ? { ...e, passo: /** @type {2 | 3 | 4} */ (e.passo + 1) }
        : e;
    case 'voltar':
      return e.passo > 1 ? { ...e, passo: /** @type {1 | 2 | 3} */ (e.passo - 1) } : e;
    case 'salvando':
      return e.salvando ? e : { ...e, salvando: true, erro: null };
    case 'salvo':
      return { ...e, salvando: false };
    case 'nao_salvo':
      return { ...e, salvando: false, erro: a.erro };
    case 'sugeridas':
      return { ...e, sugeridas: a.lista };
    case 'sugeridos':
      return { ...e, sugeridos: a.lista };
    default:
      return e;
  }
}
