// Number, size, list, time and schedule texts in the current language.
import { localidade, traduzir } from './idioma.js';

const cache = new Map();
function formato(tipo, opcoes) {
  const loc = localidade();
  const chave = `${tipo}|${loc}|${JSON.stringify(opcoes)}`;
  let f = cache.get(chave);
  if (!f) {
    f = new Intl[tipo](loc, opcoes);
    cache.set(chave, f);
  }
  return f;
}

export function formatar_numero(n) {
  return formato('NumberFormat', {}).format(n);
}

const UNIDADES = ['B', 'KB', 'MB', 'GB', 'TB'];

/** Sizes in powers of 1000; one decimal only below 10 of a unit above bytes. */
export function formatar_bytes(bytes) {
  if (bytes == null) return '\u2014';
  let valor = Number(bytes);
  let u = 0;
  while (valor >= 1000 && u < UNIDADES.length - 1) {
    valor /= 1000;
    u += 1;
  }
  const casas = u > 0 && valor < 10 ? 1 : 0;
  const f = formato('NumberFormat', { maximumFractionDigits: casas, minimumFractionDigits: 0 });
  return `${f.format(valor)} ${UNIDADES[u]}`;
}

/**
 * A file's path as its user knows it, from the key the engine names it by
 * (the path's components joined by "/", without the leading one); "" for none.
 */
export function caminho_da_chave(chave) {
  return chave ? `/${chave}` : '';
}

export function contar_arquivos(n) {
  return traduzir('arquivos', { n, num: formatar_numero(n) });
}

export function formatar_lista(textos) {
  return formato('ListFormat', { style: 'long', type: 'conjunction' }).format(textos);
}

const RFC3339 = /^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(?:([Zz])|([+-])(\d{2}):(\d{2}))$/;

/** Milliseconds since 1970 of an RFC 3339 time (any offset, up to 9 fraction digits); NaN when it is not one. */
export function ler_rfc3339(texto) {
  const m = RFC3339.exec(String(texto).trim());
  if (!m) return NaN;
  const [, a, me, d, h, mi, se, fracao = '', z, sinal, oh, om] = m;
  const ms = Number(fracao.padEnd(3, '0').slice(0, 3));
  let t = Date.UTC(+a, +me - 1, +d, +h, +mi, +se, ms);
  if (!z) t -= (sinal === '-' ? -1 : 1) * (+oh * 60 + +om) * 60_000;
  return t;
}

/** "How long ago" for an RFC 3339 time; `agora` in milliseconds, for tests. */
export function tempo_relativo(quando, agora = Date.now()) {
  if (quando == null || quando === '') return traduzir('tempo-nunca');
  const instante = ler_rfc3339(quando);
  if (Number.isNaN(instante)) return String(quando);
  const s = (agora - instante) / 1000;
  if (s < 90) return traduzir('tempo-agora');
  const rtf = formato('RelativeTimeFormat', { numeric: 'auto' });
  if (s < 3600) return rtf.format(-Math.round(s / 60), 'minute');
  if (s < 86400) return rtf.format(-Math.round(s / 3600), 'hour');
  if (s < 172800) return rtf.format(-1, 'day');
  return rtf.format(-Math.round(s / 86400), 'day');
}

/** A run stamp YYYY-MM-DDTHH-MM-SS read as a local date and time. */
export function data_do_carimbo(carimbo) {
  const [dia, hora = '00-00-00'] = String(carimbo).slice(0, 19).split('T');
  return new Date(`${dia}T${hora.replace(/-/g, ':')}`);
}

/** A date and time to the minute, or to the second when `segundos` is set. */
export function formatar_data(data, segundos = false) {
  const texto = formato('DateTimeFormat', {
    weekday: 'short', day: '2-digit', month: 'short', hour: '2-digit', minute: '2-digit',
    ...(segundos ? { second: '2-digit' } : {}),
  }).format(data);
  if (texto === '') return texto;
  const primeiro = String.fromCodePoint(texto.codePointAt(0));
  return primeiro.toLocaleUpperCase(localidade()) + texto.slice(primeiro.length);
}

/** Last name of a path, Windows or POSIX; "E:\" gives "E:". */
export function nome_base(caminho) {
  const p = String(caminho ?? '');
  const sem_fim = p.replace(/[\\/]+$/, '');
  const ultimo = sem_fim.split(/[\\/]/).at(-1) ?? '';
  return ultimo === '' ? p : ultimo;
}

export function hora_minuto(hora, minuto) {
  const d2 = (v) => String(v).padStart(2, '0');
  return `${d2(hora)}:${d2(minuto)}`;
}

export function texto_agenda(agenda) {
  if (agenda?.tipo === 'horas') return traduzir('agenda-horas', { n: agenda.horas });
  if (agenda?.tipo === 'diaria') {
    return traduzir('agenda-diaria', { hora: hora_minuto(agenda.hora, agenda.minuto) });
  }
  return traduzir('agenda-manual');
}

export function texto_prazo(dias) {
  return dias === 365 ? traduzir('um-ano') : traduzir('dias', { n: dias });
}
