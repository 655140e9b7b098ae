// State rules of the restore screen.

/** Search typing waits this long after the last key before asking the back-end. */
export const ESPERA_BUSCA = 250;

/** Ticks or unticks a key, keeping the order in which keys were ticked. */
export function alternar_selecao(selecao, rel) {
  return selecao.includes(rel) ? selecao.filter((r) => r !== rel) : [...selecao, rel];
}

/** The restore request the screen sends. */
export function montar_pedido({ id, destino, carimbo, selecao, alvo, substituir }) {
  return {
    id,
    destino,
    carimbo,
    itens: [...selecao],
    para: alvo ?? null,
    substituir: substituir === true,
  };
}

/** The plan the screen starts with: the given id, else the first plan, else none. */
export function plano_inicial(painel, id) {
  if (id) return id;
  return painel?.planos?.[0]?.plano?.id ?? '';
}

/** Breadcrumb parts of a folder key, each with the key it leads to. */
export function trilha(pasta) {
  if (!pasta) return [];
  const partes = pasta.split('/');
  return partes.map((nome, i) => ({ nome, pasta: partes.slice(0, i + 1).join('/') }));
}

/** Fill of the restore's progress bar, 0 to 100. */
export function porcentagem_restauro(progresso) {
  if (!progresso) return 0;
  return Math.min(100, (progresso.feitos / Math.max(1, progresso.total)) * 100);
}

/** The minute of a run stamp ("2026-12-18T00-40"), which the date list shows. */
const minuto = (carimbo) => String(carimbo).slice(0, 16);

/**
 * The stamps whose minute another stored date shares: the list shows their
 * seconds, or two rows would read the same.
 * @param {{ carimbo: string }[]} datas
 * @returns {Set<string>}
 */
export function datas_com_segundos(datas) {
  const vezes = new Map();
  for (const d of datas) {
    const m = minuto(d.carimbo);
    vezes.set(m, (vezes.get(m) ?? 0) + 1);
  }
  return new Set(datas.filter((d) => vezes.get(minuto(d.carimbo)) > 1).map((d) => d.carimbo));
}

// ---------------------------------------------------------------- the screen's state
// Every change of the screen goes through `transicao`: the component keeps no
// state of its own besides this record, and its effects only send commands
// and report their answers here.

/** @typedef {import('../../protocolo.js').DataBackup} DataBackup */
/** @typedef {import('../../protocolo.js').ItemLista} ItemLista */
/** @typedef {import('../../protocolo.js').EventoRestauro} EventoRestauro */
/** @typedef {import('../../protocolo.js').ResultadoRestauro} ResultadoRestauro */

/**
 * @typedef {object} EstadoRestaurar
 * @property {string} planoId the chosen plan ('' when there is none)
 * @property {number} destino index into the plan's destinations
 * @property {DataBackup[] | null} datas null while being read
 * @property {string | null} data the chosen run stamp
 * @property {string} pasta the folder shown, its parts joined by "/"
 * @property {string} busca the search text
 * @property {ItemLista[] | null} itens null while being read
 * @property {string[]} selecao ticked keys, in tick order
 * @property {string | null} erro the text of the last failed command
 * @property {'escolher' | 'onde' | 'rodando' | 'fim'} fase
 * @property {string | null} alvo the chosen folder; null: each file's own place
 * @property {boolean} substituir
 * @property {EventoRestauro | null} progresso
 * @property {ResultadoRestauro | null} resultado
 * @property {number} tentativa counts accepted passwords: the dates are read again on each
 */

/**
 * @typedef {{ tipo: 'plano', id: string }
 *   | { tipo: 'destino', indice: number }
 *   | { tipo: 'data', carimbo: string }
 *   | { tipo: 'lendo_datas' }
 *   | { tipo: 'datas_lidas', datas: DataBackup[] }
 *   | { tipo: 'lendo_itens' }
 *   | { tipo: 'itens_lidos', itens: ItemLista[] }
 *   | { tipo: 'falhou', erro: string }
 *   | { tipo: 'senha_aceita' }
 *   | { tipo: 'pasta', pasta: string }
 *   | { tipo: 'busca', texto: string }
 *   | { tipo: 'alternar', rel: string }
 *   | { tipo: 'desmarcar' }
 *   | { tipo: 'onde' }
 *   | { tipo: 'voltar' }
 *   | { tipo: 'alvo', caminho: string | null }
 *   | { tipo: 'substituir' }
 *   | { tipo: 'comecar' }
 *   | { tipo: 'progresso', progresso: EventoRestauro }
 *   | { tipo: 'restaurado', resultado: ResultadoRestauro }
 *   | { tipo: 'restauro_falhou', erro: string }
 *   | { tipo: 'mais' }} AcaoRestaurar
 */

/**
 * The screen as it opens: the given plan or the first, destination 0, the top folder.
 * @param {{ painel: any, id?: string | null }} dados
 * @returns {EstadoRestaurar}
 */
export function estado_inicial({ painel, id = null }) {
  return {
    planoId: plano_inicial(painel, id),
    destino: 0,
    datas: null,
    data: null,
    pasta: '',
    busca: '',
    itens: null,
    selecao: [],
    erro: null,
    fase: 'escolher',
    alvo: null,
    substituir: false,
    progresso: null,
    resultado: null,
    tentativa: 0,
  };
}

/**
 * The screen after one action.
 * @param {EstadoRestaurar} e
 * @param {AcaoRestaurar} a
 * @returns {EstadoRestaurar}
 */
export function transicao(e, a) {
  switch (a.tipo) {
    // Another plan starts at its first destination and the top folder.
    case 'plano':
      return { ...e, planoId: a.id, destino: 0, data: null, pasta: '', selecao: [] };
    // Another destination or date keeps the folder and the search.
    case 'destino':
      return { ...e, destino: a.indice, data: null, selecao: [] };
    case 'data':
      return { ...e, data: a.carimbo, selecao: [] };
    case 'lendo_datas':
      return { ...e, datas: null, data: null, itens: null, erro: null };
    case 'datas_lidas':
      return { ...e, datas: a.datas, data: a.datas.length > 0 ? a.datas[0].carimbo : null };
    case 'lendo_itens':
      return { ...e, itens: null };
    case 'itens_lidos':
      return { ...e, itens: a.itens };
    case 'falhou':
      return { ...e, erro: a.erro };
    case 'senha_aceita':
      return { ...e, tentativa: e.tentativa + 1 };
    case 'pasta':
      return { ...e, pasta: a.pasta, busca: '' };
    case 'busca':
      return { ...e, busca: a.texto };
    case 'alternar':
      return { ...e, selecao: alternar_selecao(e.selecao, a.rel) };
    case 'desmarcar':
      return { ...e, selecao: [] };
    case 'onde':
      return e.fase === 'escolher' && e.selecao.length > 0 ? { ...e, fase: 'onde' } : e;
    case 'voltar':
      return e.fase === 'onde' ? { ...e, fase: 'escolher' } : e;
    case 'alvo':
      return { ...e, alvo: a.caminho };
    case 'substituir':
      return { ...e, substituir: !e.substituir };
    case 'comecar':
      return e.fase === 'onde' ? { ...e, fase: 'rodando', erro: null, progresso: null } : e;
    case 'progresso':
      return { ...e, progresso: a.progresso };
    // An answer is shown only by the restore that is still waiting for it.
    case 'restaurado':
      return e.fase === 'rodando' ? { ...e, resultado: a.resultado, fase: 'fim' } : e;
    case 'restauro_falhou':
      return e.fase === 'rodando' ? { ...e, erro: a.erro, fase: 'onde' } : e;
    case 'mais':
      return { ...e, selecao: [], resultado: null, fase: 'escolher' };
    default:
      return e;
  }
}

/**
 * The request of the restore the screen is about to start.
 * @param {EstadoRestaurar} e
 * @returns {import('../../protocolo.js').Pedido}
 */
export function pedido_do_estado(e) {
  return montar_pedido({
    id: e.planoId, destino: e.destino, carimbo: e.data, selecao: e.selecao, alvo: e.alvo, substituir: e.substituir,
  });
}
