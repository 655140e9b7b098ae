// Browser-only sample mode: every command answers from built-in sample data
// after a short pause, and the three events are simulated. `?vazio` in the
// address starts with no plan. Texts the back-end would send come from the
// catalogues, without the isolation marks the page's own lookups add.
import { normalizar_codigo, traduzir } from '../servicos/idioma.js';
import { formatar_bytes } from '../servicos/formatos.js';
import { COMANDO, EVENTO } from '../protocolo.js';

const pausa = (ms) => new Promise((r) => setTimeout(r, ms));

export function frase(id, args) {
  return traduzir(id, args).replace(/[\u2068\u2069]/g, '');
}

const HORA = 3600 * 1000;
const DIA = 24 * HORA;

function rfc3339(ms) {
  const d = new Date(ms);
  const p = (v) => String(v).padStart(2, '0');
  const off = -d.getTimezoneOffset();
  const sinal = off >= 0 ? '+' : '-';
  const a = Math.abs(off);
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}T${p(d.getHours())}:${p(d.getMinutes())}:${p(d.getSeconds())}${sinal}${p(Math.floor(a / 60))}:${p(a % 60)}`;
}

function carimbo(ms) {
  return rfc3339(ms).slice(0, 19).replace(/:/g, '-');
}

function hora_diario() {
  return rfc3339(Date.now()).slice(0, 19).replace('T', ' ');
}

// ---------- the sample world ----------

const CASA = '/home/ana';

function arquivos_de_exemplo() {
  const doc = `${CASA}/Documentos`;
  /** @type {[string, number][]} */
  const lista = [
    [`${doc}/${frase('exemplo-contratos')}/Contrato Silva.pdf`, 284_311],
    [`${doc}/${frase('exemplo-contratos')}/Contrato Mendes.pdf`, 301_944],
    [`${doc}/${frase('exemplo-orcamento')}`, 88_120],
    [`${doc}/${frase('exemplo-tcc')}`, 2_411_876],
  ];
  for (let n = 1; n <= 12; n += 1) {
    lista.push([`${doc}/${frase('exemplo-relatorios')}/${frase('exemplo-relatorio', { n })}`, 150_000 + n * 7_311]);
  }
  lista.push([`${CASA}/Imagens/praia.jpg`, 3_812_004]);
  lista.push([`${CASA}/Imagens/aniversario.jpg`, 4_102_550]);
  return lista.map(([caminho, tamanho], i) => ({
    rel: caminho.replace(/^\/+/, ''),
    tamanho,
    modificado: BigInt(Date.now() - (i + 2) * DIA) * 1_000_000n,
  }));
}

function novo_mundo(vazio) {
  const agora = Date.now();
  const mundo = { planos: [], ocupado: null, cancelar: false, ouvintes: new Map() };
  if (vazio) return mundo;
  mundo.planos.push({
    plano: {
      id: 'plano-1',
      nome: frase('exemplo-plano'),
      origens: [`${CASA}/Documentos`, `${CASA}/Imagens`],
      excluir: [],
      destinos: [{ tipo: 'disco', caminho: '/media/ana/HD-EXTERNO', rotulo: frase('exemplo-hd') }],
      agenda: { tipo: 'diaria', hora: 19, minuto: 30 },
      retencao_dias: 90,
      criptografado: false,
      teste_automatico: true,
      criado: rfc3339(agora - 40 * DIA),
    },
    ligados: [true],
    livres: [412_734_000_000],
    chave: true,
    ultimo_backup: rfc3339(agora - 3 * HORA),
    ultimo_teste: rfc3339(agora - 2 * DIA),
    arquivos: 48_213,
    bytes: 18_402_113_551,
    datas: [1, 2, 3, 6, 9].map((d) => carimbo(agora - d * DIA + 5 * HORA)),
  });
  mundo.planos.push({
    plano: {
      id: 'plano-2',
      nome: frase('plano-padrao'),
      origens: [`${CASA}/Imagens`],
      excluir: [],
      destinos: [
        { tipo: 'rede', caminho: '/mnt/nas/backup', rotulo: '' },
        { tipo: 'nuvem', caminho: `${CASA}/OneDrive`, rotulo: 'OneDrive' },
      ],
      agenda: { tipo: 'horas', horas: 6 },
      retencao_dias: 365,
      criptografado: true,
      teste_automatico: false,
      criado: rfc3339(agora - 10 * DIA),
    },
    ligados: [true, false],
    livres: [2_806_000_000_000, null],
    chave: false,
    ultimo_backup: rfc3339(agora - 26 * HORA),
    ultimo_teste: null,
    arquivos: 9_877,
    bytes: 61_330_000_000,
    datas: [1, 2].map((d) => carimbo(agora - d * DIA - 2 * HORA)),
  });
  return mundo;
}

function vazio_na_url() {
  try {
    return new URLSearchParams(globalThis.location?.search ?? '').has('vazio');
  } catch {
    return false;
  }
}

let mundo = null;
function o_mundo() {
  if (!mundo) mundo = novo_mundo(vazio_na_url());
  return mundo;
}

/** For tests: starts the sample world again, with or without plans. */
export function reiniciar(vazio = false) {
  mundo = novo_mundo(vazio);
}

// ---------- events ----------

function emitir(evento, payload) {
  for (const f of o_mundo().ouvintes.get(evento) ?? []) f(payload);
}

export async function ouvir(evento, tratar) {
  const m = o_mundo();
  if (!m.ouvintes.has(evento)) m.ouvintes.set(evento, new Set());
  m.ouvintes.get(evento).add(tratar);
  // Like the shell, tell a new listener the window's state; a browser tab is never maximised.
  if (evento === EVENTO.janela) queueMicrotask(() => tratar({ maximizada: false }));
  return () => m.ouvintes.get(evento)?.delete(tratar);
}

function diario(nivel, etapa, mensagem) {
  emitir(EVENTO.diario, { hora: hora_diario(), nivel, etapa, mensagem });
}

// ---------- dashboard ----------

const ORDEM = { protegido: 0, atencao: 1, desprotegido: 2 };
const pior = (a, b) => (ORDEM[b] > ORDEM[a] ? b : a);

function situacao(p) {
  const motivos = [];
  const m = (nivel, chave, id, args) => motivos.push({ nivel, chave, texto: frase(id, args) });
  if (!p.ultimo_backup) {
    m('desprotegido', 'nunca', 'sit-nunca');
  } else {
    const horas = Math.floor((Date.now() - new Date(p.ultimo_backup).getTime()) / HORA);
    const y = p.plano.agenda.tipo === 'horas' ? p.plano.agenda.horas : p.plano.agenda.tipo === 'diaria' ? 24 : 168;
    if (horas > y * 2) {
      if (horas < 24) m('atencao', 'atrasado', 'sit-atrasado-horas', { n: horas });
      else m('atencao', 'atrasado', 'sit-atrasado-dias', { n: Math.floor(horas / 24) });
    }
  }
  p.plano.destinos.forEach((d, i) => {
    if (!p.ligados[i]) m('atencao', 'destino_ausente', 'sit-destino-ausente', { destino: d.caminho });
  });
  if (p.plano.destinos.length === 1) m('protegido', 'um_destino', 'sit-um-destino');
  if (p.ultimo_backup && !p.ultimo_teste) m('atencao', 'sem_teste', 'sit-sem-teste');
  const nivel = motivos.reduce((n, x) => pior(n, x.nivel), 'protegido');
  return {
    nivel,
    motivos,
    ultimo_backup: p.ultimo_backup,
    ultimo_teste: p.ultimo_teste,
    arquivos: p.ultimo_backup ? p.arquivos : 0,
    bytes: p.ultimo_backup ? p.bytes : 0,
  };
}

function painel() {
  const m = o_mundo();
  const planos = m.planos.map((p) => ({
    plano: p.plano,
    situacao: situacao(p),
    destinos: p.plano.destinos.map((d, i) => ({
      tipo: d.tipo, caminho: d.caminho, rotulo: d.rotulo, ligado: p.ligados[i], livre: p.livres[i],
    })),
    pede_senha: p.plano.criptografado && !p.chave,
    ultimas: [],
  }));
  const nivel = planos.length === 0 ? null : planos.reduce((n, r) => pior(n, r.situacao.nivel), 'protegido');
  return { nivel, planos, ocupado: m.ocupado };
}

function achar(id) {
  const p = o_mundo().planos.find((x) => x.plano.id === id);
  if (!p) throw new Error(frase('app-plano-sumiu'));
  return p;
}

function ocupar(id) {
  const m = o_mundo();
  if (m.ocupado != null) throw new Error(frase('app-ocupado'));
  m.ocupado = id;
  m.cancelar = false;
}

// ---------- long jobs ----------

async function fazer_backup(id) {
  const p = achar(id);
  ocupar(id);
  try {
    const arquivos = arquivos_de_exemplo();
    const resultados = [];
    for (const [i, d] of p.plano.destinos.entries()) {
      diario('info', 'destino', frase('diario-destino', { destino: d.caminho }));
      if (!p.ligados[i]) {
        const msg = frase('erro-destino-ausente', { destino: d.caminho });
        diario('erro', 'destino', msg);
        resultados.push({ destino: d.caminho, ok: false, mensagem: msg, resultado: null });
        continue;
      }
      if (p.plano.criptografado && !p.chave) {
        const msg = frase('erro-senha-necessaria');
        diario('erro', 'destino', msg);
        resultados.push({ destino: d.caminho, ok: false, mensagem: msg, resultado: null });
        continue;
      }
      diario('info', 'varredura', frase('diario-lendo', { n: p.plano.origens.length }));
      const total_lido = p.ultimo_backup ? p.arquivos : 1_250;
      for (let lidos = 0; lidos <= total_lido; lidos += Math.ceil(total_lido / 6)) {
        emitir(EVENTO.progresso, { plano: id, destino: i, andamento: { etapa: 'lendo', arquivos: lidos } });
        await pausa(180);
      }
      const novos = arquivos.slice(0, p.ultimo_backup ? 6 : arquivos.length);
      const bytes_total = novos.reduce((s, a) => s + a.tamanho, 0);
      diario('info', 'comparar', frase('diario-comparar', {
        vistos: total_lido, novos: novos.length, tamanho: formatar_bytes(bytes_total), sumidos: 0,
      }));
      let feitos = 0;
      let bytes_feitos = 0;
      let cancelado = false;
      for (const a of novos) {
        if (o_mundo().cancelar) {
          cancelado = true;
          break;
        }
        emitir(EVENTO.progresso, {
          plano: id, destino: i,
          andamento: { etapa: 'copiando', feitos, total: novos.length, bytes_feitos, bytes_total, atual: a.rel },
        });
        await pausa(260);
        feitos += 1;
        bytes_feitos += a.tamanho;
      }
      emitir(EVENTO.progresso, {
        plano: id, destino: i,
        andamento: { etapa: 'copiando', feitos, total: novos.length, bytes_feitos, bytes_total, atual: '' },
      });
      if (cancelado) {
        diario('aviso', 'copia', frase('diario-interrompido', { n: feitos }));
      } else {
        emitir(EVENTO.progresso, { plano: id, destino: i, andamento: { etapa: 'limpando' } });
        await pausa(300);
        diario('info', 'prazo', frase('diario-prazo', { dias: p.plano.retencao_dias, versoes: 0, listas: 0 }));
        diario('ok', 'fim', frase('diario-concluido', {
          arquivos: total_lido, copiados: feitos, tamanho: formatar_bytes(bytes_feitos),
        }));
      }
      const agora = Date.now();
      if (!cancelado) {
        p.ultimo_backup = rfc3339(agora);
        p.arquivos = Math.max(total_lido, p.arquivos);
        p.bytes = Math.max(p.bytes, bytes_total);
        p.datas.unshift(carimbo(agora));
      }
      resultados.push({
        destino: d.caminho,
        ok: !cancelado,
        mensagem: cancelado ? frase('diario-interrompido', { n: feitos }) : '',
        resultado: {
          carimbo: carimbo(agora), arquivos: total_lido, bytes: bytes_total, copiados: feitos,
          bytes_copiados: bytes_feitos, versionados: p.ultimo_backup ? 2 : 0, apagados: 0,
          problemas: [], origens_ausentes: [], cancelado, segundos: 4,
        },
      });
    }
    return resultados;
  } finally {
    o_mundo().ocupado = null;
  }
}

async function testar(id) {
  const p = achar(id);
  ocupar(id);
  try {
    const resultados = [];
    for (const [i, d] of p.plano.destinos.entries()) {
      diario('info', 'destino', frase('diario-destino', { destino: d.caminho }));
      await pausa(500);
      if (!p.ligados[i]) {
        const msg = frase('erro-destino-ausente', { destino: d.caminho });
        diario('erro', 'teste', msg);
        resultados.push({ destino: d.caminho, ok: false, conferidos: 0, bytes: 0, mensagem: msg });
        continue;
      }
      const amostra = arquivos_de_exemplo().slice(0, 30);
      const bytes = amostra.reduce((s, a) => s + a.tamanho, 0);
      diario('ok', 'teste', frase('diario-teste-ok', { n: amostra.length, tamanho: formatar_bytes(bytes) }));
      resultados.push({ destino: d.caminho, ok: true, conferidos: amostra.length, bytes, mensagem: '' });
    }
    p.ultimo_teste = rfc3339(Date.now());
    return resultados;
  } finally {
    o_mundo().ocupado = null;
  }
}

function listar(id, destino, carimbo_, pasta, busca) {
  const p = achar(id);
  if (!p.ligados[destino]) throw new Error(frase('erro-destino-ausente', { destino: p.plano.destinos[destino]?.caminho ?? '' }));
  if (!p.datas.includes(carimbo_)) throw new Error(frase('erro-data-sumiu', { data: carimbo_ }));
  const arquivos = arquivos_de_exemplo();
  const ns = (a) => Number(a.modificado);
  if (busca != null && busca.trim() !== '') {
    const b = busca.toLowerCase();
    return arquivos
      .filter((a) => a.rel.split('/').at(-1).toLowerCase().includes(b))
      .slice(0, 500)
      .map((a) => ({ nome: a.rel.split('/').at(-1), rel: a.rel, pasta: false, tamanho: a.tamanho, arquivos: 1, modificado: ns(a) }));
  }
  const linhas = new Map();
  for (const a of arquivos) {
    if (pasta !== '' && !a.rel.startsWith(`${pasta}/`)) continue;
    const resto = pasta === '' ? a.rel : a.rel.slice(pasta.length + 1);
    const [nome, ...mais] = resto.split('/');
    const e_pasta = mais.length > 0;
    const rel = pasta === '' ? nome : `${pasta}/${nome}`;
    const l = linhas.get(rel) ?? { nome, rel, pasta: e_pasta, tamanho: 0, arquivos: 0, modificado: 0n };
    l.tamanho += a.tamanho;
    l.arquivos += 1;
    if (a.modificado > l.modificado) l.modificado = a.modificado;
    linhas.set(rel, l);
  }
  return [...linhas.values()]
    .sort((x, y) => (x.pasta === y.pasta ? (x.nome.toLowerCase() < y.nome.toLowerCase() ? -1 : 1) : x.pasta ? -1 : 1))
    .map((l) => ({ ...l, modificado: Number(l.modificado / 1_000_000n) * 1_000_000 }));
}

async function restaurar(pedido) {
  const p = achar(pedido.id);
  ocupar(pedido.id);
  try {
    const todos = arquivos_de_exemplo();
    const escolhidos = pedido.itens.length === 0
      ? todos
      : todos.filter((a) => pedido.itens.some((i) => a.rel === i || a.rel.startsWith(`${i}/`)));
    if (escolhidos.length === 0) throw new Error(frase('erro-nada-restaurar'));
    diario('info', 'restauro', frase('diario-restaurando', { n: escolhidos.length, data: pedido.carimbo }));
    let feitos = 0;
    let bytes = 0;
    let cancelado = false;
    for (const a of escolhidos) {
      if (o_mundo().cancelar) {
        cancelado = true;
        break;
      }
      emitir(EVENTO.restauro, { feitos, total: escolhidos.length, atual: a.rel });
      await pausa(220);
      feitos += 1;
      bytes += a.tamanho;
    }
    emitir(EVENTO.restauro, { feitos, total: escolhidos.length, atual: '' });
    diario('ok', 'restauro', frase('diario-restaurados', { n: feitos, iguais: 0 }));
    const renomeados = pedido.substituir || pedido.para != null ? [] : [`/${escolhidos[0].rel.replace(/(\.[^./]*)?$/, ' (restaurado)$1')}`];
    return { restaurados: feitos, bytes, iguais: 0, renomeados: cancelado ? [] : renomeados, falhas: [], cancelado };
  } finally {
    o_mundo().ocupado = null;
    void p;
  }
}

function salvar_plano(plano) {
  const m = o_mundo();
  const problemas = [];
  if (!plano.nome?.trim()) problemas.push(frase('plano-sem-nome'));
  if (!plano.origens?.length) problemas.push(frase('plano-sem-origem'));
  if (!plano.destinos?.length) problemas.push(frase('plano-sem-destino'));
  if (problemas.length) throw new Error(problemas.join(' '));
  const guardado = { ...plano };
  const existente = m.planos.find((x) => x.plano.id === plano.id && plano.id !== '');
  if (!existente) {
    let n = 1;
    while (m.planos.some((x) => x.plano.id === `plano-${n}`)) n += 1;
    guardado.id = `plano-${n}`;
    guardado.criado = rfc3339(Date.now());
    m.planos.push({
      plano: guardado,
      ligados: guardado.destinos.map(() => true),
      livres: guardado.destinos.map(() => 250_000_000_000),
      chave: true,
      ultimo_backup: null,
      ultimo_teste: null,
      arquivos: 0,
      bytes: 0,
      datas: [],
    });
  } else {
    existente.plano = guardado;
    existente.ligados = guardado.destinos.map((_, i) => existente.ligados[i] ?? true);
    existente.livres = guardado.destinos.map((_, i) => existente.livres[i] ?? 250_000_000_000);
  }
  return { plano: guardado, avisos: [] };
}

// ---------- commands ----------

export async function invocar(cmd, args = {}) {
  const m = o_mundo();
  switch (cmd) {
    case COMANDO.definir_idioma:
      await pausa(40);
      return normalizar_codigo(args.codigo);
    case COMANDO.sobre:
      await pausa(60);
      return { versao: '0.1.1', computador: 'NOTEBOOK-ANA', agenda_automatica: true, pasta_config: `${CASA}/.config/tavori-backup` };
    case COMANDO.painel:
      await pausa(150);
      return painel();
    case COMANDO.remover_plano:
      await pausa(120);
      m.planos = m.planos.filter((p) => p.plano.id !== args.id);
      return null;
    case COMANDO.informar_senha: {
      await pausa(700);
      const p = achar(args.id);
      if (!p.ligados.some(Boolean)) throw new Error(frase('app-conecte-destino'));
      if (String(args.senha).length < 8) throw new Error(frase('erro-senha-errada'));
      p.chave = true;
      return null;
    }
    case COMANDO.pastas_sugeridas:
      await pausa(80);
      return [
        ['pasta-documentos', 'Documentos'], ['pasta-imagens', 'Imagens'],
        ['pasta-area-de-trabalho', 'Área de Trabalho'], ['pasta-videos', 'Vídeos'],
        ['pasta-musicas', 'Músicas'], ['pasta-downloads', 'Downloads'],
      ].map(([id, pasta]) => ({ nome: frase(id), caminho: `${CASA}/${pasta}`, tipo: null, livre: 180_500_000_000, total: 512_000_000_000 }));
    case COMANDO.destinos_sugeridos:
      await pausa(120);
      return [
        { nome: frase('exemplo-hd'), caminho: '/media/ana/HD-EXTERNO', tipo: 'disco', livre: 412_734_000_000, total: 1_000_000_000_000 },
        { nome: 'OneDrive', caminho: `${CASA}/OneDrive`, tipo: 'nuvem', livre: 820_000_000_000, total: 1_099_000_000_000 },
      ];
    case COMANDO.info_pasta:
      await pausa(80);
      if (!args.caminho) throw new Error(frase('app-pasta-inexistente'));
      return {
        caminho: args.caminho,
        livre: 412_734_000_000,
        total: 1_000_000_000_000,
        backups: args.caminho === '/media/ana/HD-EXTERNO' && m.planos.length > 0 ? [`NOTEBOOK-ANA · ${m.planos[0].plano.nome}`] : [],
      };
    case COMANDO.salvar_plano:
      await pausa(400);
      return salvar_plano(args.plano);
    case COMANDO.fazer_backup:
      return fazer_backup(args.id);
    case COMANDO.testar:
      return testar(args.id);
    case COMANDO.cancelar:
      m.cancelar = true;
      return null;
    case COMANDO.datas: {
      await pausa(300);
      const p = achar(args.id);
      if (!p.ligados[args.destino]) throw new Error(frase('erro-destino-ausente', { destino: p.plano.destinos[args.destino]?.caminho ?? '' }));
      if (p.plano.criptografado && !p.chave) throw new Error(frase('erro-senha-necessaria'));
      const arquivos = arquivos_de_exemplo();
      const bytes = arquivos.reduce((s, a) => s + a.tamanho, 0);
      return p.datas.map((c) => ({ carimbo: c, arquivos: arquivos.length, bytes }));
    }
    case COMANDO.listar:
      await pausa(200);
      return listar(args.id, args.destino, args.carimbo, args.pasta ?? '', args.busca ?? null);
    case COMANDO.restaurar:
      return restaurar(args.pedido);
    case COMANDO.abrir:
    case 'mostrar':
      return null;
    default:
      throw new Error(`unknown command: ${cmd}`);
  }
}
