// The page's commands and events: every name, argument, answer and event
// payload of the back-end in one place. Screens call the functions below,
// never `chamar` with a name of their own; the sample back-end answers the
// same names. FORMAS describes each answer and payload as data, and the tests
// hold the back-end's golden answers (tests/contrato/) and the sample's
// answers against it.
import { chamar, ouvir } from './ponte.js';
import { traduzir_em_todos } from './servicos/idioma.js';

// ---------------------------------------------------------------- types

/** @typedef {'protegido' | 'atencao' | 'desprotegido'} Nivel */
/** @typedef {'disco' | 'rede' | 'nuvem'} TipoDestino */

/** @typedef {{ tipo: TipoDestino, caminho: string, rotulo: string }} Destino */
/**
 * @typedef {{ tipo: 'manual' }
 *   | { tipo: 'horas', horas: number }
 *   | { tipo: 'diaria', hora: number, minuto: number }} Agenda
 */
/**
 * @typedef {object} Plano
 * @property {string} id
 * @property {string} nome
 * @property {string[]} origens
 * @property {string[]} excluir
 * @property {Destino[]} destinos
 * @property {Agenda} agenda
 * @property {number} retencao_dias
 * @property {boolean} criptografado
 * @property {boolean} teste_automatico
 * @property {string} criado
 */

/** @typedef {{ nivel: Nivel, chave: string, texto: string }} Motivo */
/**
 * @typedef {object} Situacao
 * @property {Nivel} nivel
 * @property {Motivo[]} motivos
 * @property {string | null} ultimo_backup
 * @property {string | null} ultimo_teste
 * @property {number} arquivos
 * @property {number} bytes
 */
/**
 * @typedef {object} SituacaoDestino
 * @property {TipoDestino} tipo
 * @property {string} caminho
 * @property {string} rotulo
 * @property {boolean} ligado
 * @property {number | null} livre
 */
/**
 * @typedef {object} Execucao
 * @property {'backup' | 'teste' | 'restauro'} tipo
 * @property {string} destino
 * @property {string} inicio
 * @property {string} fim
 * @property {boolean} ok
 * @property {boolean} parcial
 * @property {number} arquivos
 * @property {number} bytes
 * @property {number} copiados
 * @property {number} problemas
 * @property {string} mensagem
 */
/**
 * @typedef {object} ResumoPlano
 * @property {Plano} plano
 * @property {Situacao} situacao
 * @property {SituacaoDestino[]} destinos
 * @property {boolean} pede_senha
 * @property {Execucao[]} ultimas
 */
/** @typedef {{ nivel: Nivel | null, planos: ResumoPlano[], ocupado: string | null }} Painel */

/** @typedef {{ versao: string, computador: string, agenda_automatica: boolean, pasta_config: string }} Sobre */

/** A per-file problem: relative key and message. @typedef {[string, string]} Problema */
/**
 * @typedef {object} ResultadoBackup
 * @property {string} carimbo
 * @property {number} arquivos
 * @property {number} bytes
 * @property {number} copiados
 * @property {number} bytes_copiados
 * @property {number} versionados
 * @property {number} apagados
 * @property {Problema[]} problemas
 * @property {string[]} origens_ausentes
 * @property {boolean} cancelado
 * @property {number} segundos
 */
/** @typedef {{ destino: string, ok: boolean, mensagem: string, resultado: ResultadoBackup | null }} ResultadoDestino */
/** @typedef {{ destino: string, ok: boolean, conferidos: number, bytes: number, mensagem: string }} ResultadoTeste */

/** @typedef {{ carimbo: string, arquivos: number, bytes: number }} DataBackup */
/**
 * @typedef {object} ItemLista
 * @property {string} nome
 * @property {string} rel
 * @property {boolean} pasta
 * @property {number} tamanho
 * @property {number} arquivos
 * @property {number} modificado nanoseconds since 1970
 */
/**
 * The restore request.
 * @typedef {object} Pedido
 * @property {string} id
 * @property {number} destino
 * @property {string} carimbo
 * @property {string[]} itens
 * @property {string | null} para
 * @property {boolean} substituir
 */
/**
 * @typedef {object} ResultadoRestauro
 * @property {number} restaurados
 * @property {number} bytes
 * @property {number} iguais
 * @property {string[]} renomeados
 * @property {Problema[]} falhas
 * @property {boolean} cancelado
 */
/** @typedef {{ plano: Plano, avisos: string[] }} PlanoSalvo */
/**
 * @typedef {object} Sugestao
 * @property {string} nome
 * @property {string} caminho
 * @property {TipoDestino | null} tipo
 * @property {number | null} livre
 * @property {number | null} total
 */
/** @typedef {{ caminho: string, livre: number | null, total: number | null, backups: string[] }} InfoPasta */

/**
 * @typedef {{ etapa: 'lendo', arquivos: number }
 *   | { etapa: 'copiando', feitos: number, total: number, bytes_feitos: number, bytes_total: number, atual: string }
 *   | { etapa: 'limpando' }} Andamento
 */
/** @typedef {{ plano: string, destino: number, andamento: Andamento }} EventoProgresso */
/** @typedef {{ hora: string, nivel: 'info' | 'ok' | 'aviso' | 'erro', etapa: string, mensagem: string }} EventoDiario */
/** @typedef {{ feitos: number, total: number, atual: string }} EventoRestauro */
/** The window was maximised or restored; also sent once the page is ready. @typedef {{ maximizada: boolean }} EventoJanela */

// ---------------------------------------------------------------- names

/** Command names, as the back-end's dispatcher knows them. */
export const COMANDO = Object.freeze({
  definir_idioma: 'definir_idioma',
  sobre: 'sobre',
  painel: 'painel',
  remover_plano: 'remover_plano',
  informar_senha: 'informar_senha',
  pastas_sugeridas: 'pastas_sugeridas',
  destinos_sugeridos: 'destinos_sugeridos',
  info_pasta: 'info_pasta',
  salvar_plano: 'salvar_plano',
  fazer_backup: 'fazer_backup',
  testar: 'testar',
  cancelar: 'cancelar',
  datas: 'datas',
  listar: 'listar',
  restaurar: 'restaurar',
  abrir: 'abrir',
});

/** Event names. */
export const EVENTO = Object.freeze({
  progresso: 'progresso',
  diario: 'diario',
  restauro: 'restauro',
  janela: 'janela',
});

// ---------------------------------------------------------------- commands
// Each resolves with the answer, or rejects with the back-end's translated text.

/** @param {string} codigo @returns {Promise<string>} the language the back-end now uses */
export const definir_idioma = (codigo) => chamar(COMANDO.definir_idioma, { codigo });
/** @returns {Promise<Sobre>} */
export const sobre = () => chamar(COMANDO.sobre);
/** @returns {Promise<Painel>} */
export const painel = () => chamar(COMANDO.painel);
/** @param {string} id @returns {Promise<null>} */
export const remover_plano = (id) => chamar(COMANDO.remover_plano, { id });
/** @param {string} id @param {string} senha @returns {Promise<null>} */
export const informar_senha = (id, senha) => chamar(COMANDO.informar_senha, { id, senha });
/** @returns {Promise<Sugestao[]>} */
export const pastas_sugeridas = () => chamar(COMANDO.pastas_sugeridas);
/** @returns {Promise<Sugestao[]>} */
export const destinos_sugeridos = () => chamar(COMANDO.destinos_sugeridos);
/** @param {string} caminho @returns {Promise<InfoPasta>} */
export const info_pasta = (caminho) => chamar(COMANDO.info_pasta, { caminho });
/** @param {Plano} plano @param {string | null} senha @returns {Promise<PlanoSalvo>} */
export const salvar_plano = (plano, senha) => chamar(COMANDO.salvar_plano, { plano, senha });
/** @param {string} id @returns {Promise<ResultadoDestino[]>} */
export const fazer_backup = (id) => chamar(COMANDO.fazer_backup, { id });
/** @param {string} id @returns {Promise<ResultadoTeste[]>} */
export const testar = (id) => chamar(COMANDO.testar, { id });
/** @returns {Promise<null>} */
export const cancelar = () => chamar(COMANDO.cancelar);
/** @param {string} id @param {number} destino @returns {Promise<DataBackup[]>} */
export const datas = (id, destino) => chamar(COMANDO.datas, { id, destino });
/**
 * @param {{ id: string, destino: number, carimbo: string, pasta: string, busca: string | null }} args
 * @returns {Promise<ItemLista[]>}
 */
export const listar = ({ id, destino, carimbo, pasta, busca }) =>
  chamar(COMANDO.listar, { id, destino, carimbo, pasta, busca });
/** @param {Pedido} pedido @returns {Promise<ResultadoRestauro>} */
export const restaurar = (pedido) => chamar(COMANDO.restaurar, { pedido });
/** @param {string} caminho @returns {Promise<null>} */
export const abrir = (caminho) => chamar(COMANDO.abrir, { caminho });

// ---------------------------------------------------------------- failures
// A failure is one translated text. The page recognises a few of the
// engine's texts to offer a way on instead of a dead end.

/** Engine message ids that the page recognises in a failure. */
export const FALHA = Object.freeze({
  /** The backup is encrypted and its key is not kept on this computer. */
  senha_necessaria: 'erro-senha-necessaria',
});

/**
 * Whether a failure's text is the engine's message `id` in any language: an
 * answer may come in the language the back-end had before the page's last change.
 * @param {string | null} erro
 * @param {string} id one of FALHA
 */
export function falha_e(erro, id) {
  if (erro == null) return false;
  const limpo = (/** @type {string} */ t) => t.replace(/[\u2068\u2069]/g, '');
  const texto = limpo(erro);
  return traduzir_em_todos(id).some((t) => limpo(t) === texto);
}

// ---------------------------------------------------------------- events
// Each resolves with the function that ends the subscription.

/** @param {(p: EventoProgresso) => void} tratar @returns {Promise<() => void>} */
export const ouvir_progresso = (tratar) => ouvir(EVENTO.progresso, tratar);
/** @param {(p: EventoDiario) => void} tratar @returns {Promise<() => void>} */
export const ouvir_diario = (tratar) => ouvir(EVENTO.diario, tratar);
/** @param {(p: EventoRestauro) => void} tratar @returns {Promise<() => void>} */
export const ouvir_restauro = (tratar) => ouvir(EVENTO.restauro, tratar);
/** @param {(p: EventoJanela) => void} tratar @returns {Promise<() => void>} */
export const ouvir_janela = (tratar) => ouvir(EVENTO.janela, tratar);

// ---------------------------------------------------------------- shapes
// A shape is 'texto', 'numero', 'booleano' or 'nulo'; a word with '?' after
// it may also be null; [forma] is a list of it; a plain object has exactly
// these keys in this order; { $ou: [...] } is one of several shapes;
// { $nulo: forma } is forma or null; { $lista: [a, b] } is a fixed-length list.

const NIVEL = 'texto';
const PROBLEMA = { $lista: ['texto', 'texto'] };
const DESTINO = { tipo: 'texto', caminho: 'texto', rotulo: 'texto' };
const PLANO = {
  id: 'texto', nome: 'texto', origens: ['texto'], excluir: ['texto'], destinos: [DESTINO],
  agenda: {
    $ou: [{ tipo: 'texto' }, { tipo: 'texto', horas: 'numero' }, { tipo: 'texto', hora: 'numero', minuto: 'numero' }],
  },
  retencao_dias: 'numero', criptografado: 'booleano', teste_automatico: 'booleano', criado: 'texto',
};
const EXECUCAO = {
  tipo: 'texto', destino: 'texto', inicio: 'texto', fim: 'texto', ok: 'booleano', parcial: 'booleano',
  arquivos: 'numero', bytes: 'numero', copiados: 'numero', problemas: 'numero', mensagem: 'texto',
};
const RESUMO = {
  plano: PLANO,
  situacao: {
    nivel: NIVEL,
    motivos: [{ nivel: NIVEL, chave: 'texto', texto: 'texto' }],
    ultimo_backup: 'texto?', ultimo_teste: 'texto?', arquivos: 'numero', bytes: 'numero',
  },
  destinos: [{ tipo: 'texto', caminho: 'texto', rotulo: 'texto', ligado: 'booleano', livre: 'numero?' }],
  pede_senha: 'booleano',
  ultimas: [EXECUCAO],
};
const RESULTADO_BACKUP = {
  carimbo: 'texto', arquivos: 'numero', bytes: 'numero', copiados: 'numero', bytes_copiados: 'numero',
  versionados: 'numero', apagados: 'numero', problemas: [PROBLEMA], origens_ausentes: ['texto'],
  cancelado: 'booleano', segundos: 'numero',
};
const SUGESTAO = { nome: 'texto', caminho: 'texto', tipo: 'texto?', livre: 'numero?', total: 'numero?' };

/** The shape of each command's answer, by command name. */
export const RESPOSTAS = Object.freeze({
  definir_idioma: 'texto',
  sobre: { versao: 'texto', computador: 'texto', agenda_automatica: 'booleano', pasta_config: 'texto' },
  painel: { nivel: 'texto?', planos: [RESUMO], ocupado: 'texto?' },
  remover_plano: 'nulo',
  informar_senha: 'nulo',
  pastas_sugeridas: [SUGESTAO],
  destinos_sugeridos: [SUGESTAO],
  info_pasta: { caminho: 'texto', livre: 'numero?', total: 'numero?', backups: ['texto'] },
  salvar_plano: { plano: PLANO, avisos: ['texto'] },
  fazer_backup: [{ destino: 'texto', ok: 'booleano', mensagem: 'texto', resultado: { $nulo: RESULTADO_BACKUP } }],
  testar: [{ destino: 'texto', ok: 'booleano', conferidos: 'numero', bytes: 'numero', mensagem: 'texto' }],
  cancelar: 'nulo',
  datas: [{ carimbo: 'texto', arquivos: 'numero', bytes: 'numero' }],
  listar: [{ nome: 'texto', rel: 'texto', pasta: 'booleano', tamanho: 'numero', arquivos: 'numero', modificado: 'numero' }],
  restaurar: {
    restaurados: 'numero', bytes: 'numero', iguais: 'numero', renomeados: ['texto'], falhas: [PROBLEMA],
    cancelado: 'booleano',
  },
  abrir: 'nulo',
});

/** The shape of each event's payload, by event name. */
export const EVENTOS = Object.freeze({
  progresso: {
    plano: 'texto',
    destino: 'numero',
    andamento: {
      $ou: [
        { etapa: 'texto', arquivos: 'numero' },
        { etapa: 'texto', feitos: 'numero', total: 'numero', bytes_feitos: 'numero', bytes_total: 'numero', atual: 'texto' },
        { etapa: 'texto' },
      ],
    },
  },
  diario: { hora: 'texto', nivel: 'texto', etapa: 'texto', mensagem: 'texto' },
  restauro: { feitos: 'numero', total: 'numero', atual: 'texto' },
  janela: { maximizada: 'booleano' },
});

const TIPOS = { texto: 'string', numero: 'number', booleano: 'boolean' };

/**
 * How a value differs from a shape: one line per difference, none when it fits.
 * @param {any} forma
 * @param {any} valor
 * @param {string} [onde] where the value sits, for the messages
 * @returns {string[]}
 */
export function diferencas(forma, valor, onde = '$') {
  if (typeof forma === 'string') {
    const opcional = forma.endsWith('?');
    const base = opcional ? forma.slice(0, -1) : forma;
    if (valor === null) return base === 'nulo' || opcional ? [] : [`${onde}: null where ${base} was expected`];
    if (base === 'nulo') return [`${onde}: ${JSON.stringify(valor)} where null was expected`];
    return typeof valor === TIPOS[base] ? [] : [`${onde}: ${typeof valor} where ${base} was expected`];
  }
  if (Array.isArray(forma)) {
    if (!Array.isArray(valor)) return [`${onde}: a list was expected`];
    return valor.flatMap((v, i) => diferencas(forma[0], v, `${onde}[${i}]`));
  }
  if ('$nulo' in forma) return valor === null ? [] : diferencas(forma.$nulo, valor, onde);
  if ('$lista' in forma) {
    if (!Array.isArray(valor) || valor.length !== forma.$lista.length) {
      return [`${onde}: a list of ${forma.$lista.length} was expected`];
    }
    return forma.$lista.flatMap((f, i) => diferencas(f, valor[i], `${onde}[${i}]`));
  }
  if ('$ou' in forma) {
    const cada = forma.$ou.map((f) => diferencas(f, valor, onde));
    return cada.some((d) => d.length === 0) ? [] : cada.reduce((a, b) => (b.length < a.length ? b : a));
  }
  if (valor === null || typeof valor !== 'object' || Array.isArray(valor)) return [`${onde}: an object was expected`];
  const esperadas = Object.keys(forma);
  const vindas = Object.keys(valor);
  const erros = [];
  for (const k of vindas) if (!esperadas.includes(k)) erros.push(`${onde}.${k}: not in the protocol`);
  for (const k of esperadas) {
    if (!vindas.includes(k)) erros.push(`${onde}.${k}: missing`);
    else erros.push(...diferencas(forma[k], valor[k], `${onde}.${k}`));
  }
  if (erros.length === 0 && vindas.join() !== esperadas.join()) erros.push(`${onde}: keys out of order (${vindas.join(', ')})`);
  return erros;
}
