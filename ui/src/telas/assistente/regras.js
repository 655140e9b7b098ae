// The plan wizard's rules, kept apart from the drawing so they can be tested alone.
import { traduzir } from '../../servicos/idioma.js';
import { nome_base } from '../../servicos/formatos.js';

export const MAX_DESTINOS = 8;
export const MAX_NOME = 60;
export const MIN_SENHA = 8;
export const PRAZOS = [7, 30, 90, 365];
export const INTERVALOS = [1, 2, 4, 6, 12];

/** Schedule each option of step 3 sets when it is chosen. */
export const AGENDAS_PADRAO = {
  diaria: { tipo: 'diaria', hora: 12, minuto: 30 },
  horas: { tipo: 'horas', horas: 4 },
  manual: { tipo: 'manual' },
};

/** A fresh plan, named in the language current when the wizard opens. */
export function plano_novo() {
  return {
    id: '',
    nome: traduzir('plano-padrao'),
    origens: [],
    excluir: [],
    destinos: [],
    agenda: { ...AGENDAS_PADRAO.diaria },
    retencao_dias: 30,
    criptografado: false,
    teste_automatico: false,
    criado: '',
  };
}

/** A deep copy of the plan being edited, so edits never touch the dashboard's answer. */
export function copiar_plano(plano) {
  return {
    ...plano,
    origens: [...(plano.origens ?? [])],
    excluir: [...(plano.excluir ?? [])],
    destinos: (plano.destinos ?? []).map((d) => ({ ...d })),
    agenda: { ...plano.agenda },
  };
}

/** Encryption is new when it is on now and the plan the wizard opened with was not encrypted. */
export function cripto_nova(plano, original) {
  return plano.criptografado === true && !(original && original.criptografado);
}

/** The password warnings under the two fields. */
export function avisos_senha(senha, repetida) {
  const n = senha.length;
  return {
    curta: n >= 1 && n < MIN_SENHA,
    diferente: repetida !== '' && repetida !== senha,
  };
}

/** Whether Continue is enabled on steps 1 to 3. */
export function pode_continuar(passo, plano, original, senha = { senha: '', repetida: '', aceite: false }) {
  if (passo === 1) return plano.origens.length > 0;
  if (passo === 2) return plano.destinos.length > 0;
  if (passo === 3) {
    if (!cripto_nova(plano, original)) return true;
    return senha.senha.length >= MIN_SENHA && senha.repetida === senha.senha && senha.aceite === true;
  }
  return false;
}

/** Whether the save button of step 4 is enabled. */
export function pode_salvar(plano, salvando) {
  return !salvando && plano.nome.trim() !== '';
}

/** Takes a source off when chosen, else adds it at the end. */
export function alternar_origem(origens, caminho) {
  return origens.includes(caminho) ? origens.filter((o) => o !== caminho) : [...origens, caminho];
}

/** Adds picked folders at the end, in order, leaving out those already there. */
export function somar_origens(origens, escolhidas) {
  const saida = [...origens];
  for (const c of escolhidas) if (!saida.includes(c)) saida.push(c);
  return saida;
}

/** Takes every destination with that path off, or adds it while fewer than eight are chosen. */
export function alternar_destino(destinos, destino) {
  if (destinos.some((d) => d.caminho === destino.caminho)) {
    return destinos.filter((d) => d.caminho !== destino.caminho);
  }
  if (destinos.length >= MAX_DESTINOS) return destinos;
  return [...destinos, destino];
}

/** The destination a folder picked by hand becomes. */
export function destino_escolhido(caminho) {
  return {
    tipo: caminho.startsWith('\\\\') ? 'rede' : 'disco',
    caminho,
    rotulo: nome_base(caminho),
  };
}

/** The destination a suggestion row adds. */
export function destino_da_sugestao(s) {
  return { tipo: s.tipo || 'disco', caminho: s.caminho, rotulo: s.nome };
}

/** Tiles of step 1: the suggestions, then chosen sources that are not among them. */
export function blocos_origem(sugeridas, origens) {
  const caminhos = new Set(sugeridas.map((s) => s.caminho));
  return [
    ...sugeridas.map((s) => ({ nome: s.nome, caminho: s.caminho })),
    ...origens.filter((o) => !caminhos.has(o)).map((o) => ({ nome: nome_base(o), caminho: o })),
  ];
}

/** Rows of step 2: the suggestions, then chosen destinations that are not among them. */
export function linhas_destino(sugeridos, destinos) {
  const caminhos = new Set(sugeridos.map((s) => s.caminho));
  return [
    ...sugeridos.map((s) => ({
      nome: s.nome, caminho: s.caminho, tipo: s.tipo || 'disco', livre: s.livre ?? null, total: s.total ?? null,
    })),
    ...destinos.filter((d) => !caminhos.has(d.caminho)).map((d) => ({
      nome: d.rotulo || nome_base(d.caminho), caminho: d.caminho, tipo: d.tipo || 'disco', livre: null, total: null,
    })),
  ];
}

/** The schedule after clicking an option: the same kind keeps its values, another starts from its default. */
export function escolher_agenda(agenda, tipo) {
  if (agenda.tipo === tipo) return agenda;
  return { ...AGENDAS_PADRAO[tipo] };
}

/**
 * Reads HH:MM from the time input; a missing minute is 0. A value without a numeric hour
 * (also an emptied field, which WebKit reports while a part is being retyped) leaves the
 * schedule as it was instead of jumping to midnight.
 */
export function agenda_do_horario(agenda, valor) {
  const [h, m] = String(valor ?? '').split(':');
  const hora = /^\d+$/.test(h ?? '') ? Number.parseInt(h, 10) : Number.NaN;
  if (Number.isNaN(hora)) return agenda;
  const minuto = Number.parseInt(m ?? '', 10);
  return { tipo: 'diaria', hora, minuto: Number.isNaN(minuto) ? 0 : minuto };
}

/** What salvar_plano receives. */
export function pedido_salvar(plano, original, senha) {
  return { plano, senha: cripto_nova(plano, original) ? senha : null };
}

/** All warnings of a save, one per line, for one message box. */
export function texto_avisos(avisos) {
  return (avisos ?? []).join('\n');
}
