// State rules of the running screen.
import { traduzir } from '../../servicos/idioma.js';
import { contar_arquivos, formatar_bytes, formatar_numero } from '../../servicos/formatos.js';

export const MAX_DIARIO = 201;

/** Appends a journal line after the last 200 kept, so the journal never holds more than 201. */
export function anexar_linha(diario, linha) {
  const base = diario.length >= MAX_DIARIO ? diario.slice(diario.length - (MAX_DIARIO - 1)) : diario;
  return [...base, linha];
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
