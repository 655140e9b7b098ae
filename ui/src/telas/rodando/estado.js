// State rules of the running screen.
import { traduzir } from '../../servicos/idioma.js';
import { contar_arquivos, formatar_bytes, formatar_numero } from '../../servicos/formatos.js';

export const MAX_DIARIO = 201;

/** Appends journal lines, keeping the last 201 of all, so the journal never holds more. */
export function anexar_linhas(diario, linhas) {
  if (linhas.length === 0) return diario;
  const todas = diario.concat(linhas);
  return todas.length > MAX_DIARIO ? todas.slice(todas.length - MAX_DIARIO) : todas;
}

/**
 * Gathers what arrives between two frames and hands it over once per frame:
 * however fast events come, the screen renders at most once a frame and
 * never works on an update that a later one replaces. `entregar` gets
 * {valor} with the last value put (null when none was), the newest of the
 * lines added since the previous delivery (at most 201) and how many were added.
 */
export function criar_acumulador(entregar, proximo_quadro = agendar_quadro) {
  let valor;
  let tem_valor = false;
  let linhas = [];
  let novas = 0;
  let pedido = null;
  const esvaziar = () => {
    pedido = null;
    const v = tem_valor ? { valor } : null;
    const l = linhas.length > MAX_DIARIO ? linhas.slice(linhas.length - MAX_DIARIO) : linhas;
    const n = novas;
    tem_valor = false;
    linhas = [];
    novas = 0;
    entregar(v, l, n);
  };
  const pedir = () => {
    if (pedido == null) pedido = proximo_quadro(esvaziar);
  };
  return {
    por(v) {
      valor = v;
      tem_valor = true;
      pedir();
    },
    anexar(linha) {
      // Only the newest lines can be shown: a window that draws no frames
      // (minimised) must not gather the rest.
      linhas.push(linha);
      novas += 1;
      if (linhas.length >= 2 * MAX_DIARIO) linhas = linhas.slice(linhas.length - MAX_DIARIO);
      pedir();
    },
    cancelar() {
      if (pedido != null) pedido.cancelar();
      pedido = null;
      linhas = [];
      novas = 0;
      tem_valor = false;
    },
  };
}

/** The next frame where there are frames; a short timer elsewhere. */
function agendar_quadro(f) {
  if (typeof requestAnimationFrame === 'function') {
    const id = requestAnimationFrame(f);
    return { cancelar: () => cancelAnimationFrame(id) };
  }
  const id = setTimeout(f, 16);
  return { cancelar: () => clearTimeout(id) };
}

/** Fill of the progress bar, 0 to 100. */
export function porcentagem(andamento) {
  if (!andamento) return 0;
  if (andamento.etapa === 'copiando') {
    const p = andamento.bytes_total
      ? (andamento.bytes_feitos / andamento.bytes_total) * 100
      : (andamento.feitos / Math.max(1, andamento.total)) * 100;
    return Math.min(100, Math.max(0, p));
  }
  if (andamento.etapa === 'limpando') return 100;
  return 0;
}

/** The bold progress line of the running panel. */
export function linha_progresso(tipo, andamento) {
  if (tipo === 'teste') return traduzir('rodando-amostra');
  switch (andamento?.etapa) {
    case 'lendo':
      return traduzir('rodando-lendo', { arquivos: contar_arquivos(andamento.arquivos) });
    case 'copiando':
      return traduzir('rodando-copiando', {
        feitos: formatar_numero(andamento.feitos),
        arquivos: contar_arquivos(andamento.total),
        bytes: formatar_bytes(andamento.bytes_feitos),
        total: formatar_bytes(andamento.bytes_total),
      });
    case 'limpando':
      return traduzir('rodando-limpando');
    default:
      return traduzir('preparando');
  }
}

/** The headline id for the job's state. */
export function titulo_rodando(tipo, resultado, erro) {
  if (erro != null) return 'rodando-erro';
  if (resultado == null) return tipo === 'teste' ? 'rodando-teste' : 'rodando-backup';
  if (resultado.every((r) => r.ok)) return tipo === 'teste' ? 'rodando-ok-teste' : 'rodando-ok-backup';
  return 'rodando-avisos';
}

/** Style class of a destination's result card. */
export function classe_resultado(r) {
  if (r.ok) return 'ok';
  return r.resultado ? 'warn' : 'danger';
}
