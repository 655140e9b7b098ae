// Running screen: one backup or restore test of one plan, live until it ends.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { ArrowRight, CircleCheck, OctagonAlert, ShieldCheck, Square, TriangleAlert } from 'lucide-preact';
import { texto_do_erro } from '../ponte.js';
import * as protocolo from '../protocolo.js';
import { useEvento } from '../ganchos/evento.js';
import { traduzir } from '../servicos/idioma.js';
import { isolar } from '../servicos/caminhos.js';
import {
  caminho_da_chave, contar_arquivos, formatar_bytes, formatar_lista, formatar_numero,
} from '../servicos/formatos.js';
import { CaixaErro } from '../componentes/CaixaErro.jsx';
import { Caminho, TextoMotor } from '../componentes/Caminho.jsx';
import { BarraProgresso, Girando, ListaProblemas, Nota } from './partes.jsx';
import {
  anexar_linhas, classe_resultado, criar_acumulador, linha_progresso, porcentagem, titulo_rodando,
} from './rodando/estado.js';
import { focar, foco_perdido } from '../ganchos/foco.js';
import '../estilo/fluxos.css';

const ICONES = { ok: CircleCheck, warn: TriangleAlert, danger: OctagonAlert };

/** The result card of one destination of a backup. */
export function CartaoResultado({ r }) {
  const classe = classe_resultado(r);
  const Icone = ICONES[classe];
  const res = r.resultado;
  return (
    <div class={`cartao-resultado ${classe}`}>
      <Icone size={22} aria-hidden="true" class="icone" />
      <div class="corpo-resultado">
        <strong class="quebra"><Caminho texto={r.destino} /></strong>
        {res ? (
          <p>
            {traduzir('resumo-protegidos', {
              n: res.arquivos, num: formatar_numero(res.arquivos), tamanho: formatar_bytes(res.bytes),
            })}{' '}
            {traduzir('resumo-agora', {
              copiados: formatar_numero(res.copiados),
              tamanho: formatar_bytes(res.bytes_copiados),
              versoes: formatar_numero(res.versionados),
              apagados: formatar_numero(res.apagados),
            })}
            {res.cancelado && <> {traduzir('resumo-interrompido')}</>}
          </p>
        ) : (
          <p><TextoMotor texto={r.mensagem} /></p>
        )}
        {res && res.origens_ausentes?.length > 0 && (
          <p class="pequeno">
            {traduzir('resumo-ausentes', { pastas: formatar_lista(res.origens_ausentes.map(isolar)) })}
          </p>
        )}
        {res && res.problemas?.length > 0 && (
          <ListaProblemas
            problemas={res.problemas}
            resumo={traduzir('resumo-problemas', {
              n: res.problemas.length, num: formatar_numero(res.problemas.length),
            })}
          />
        )}
      </div>
    </div>
  );
}

/** The card of one destination of a restore test. */
function CartaoTeste({ r }) {
  const Icone = r.ok ? CircleCheck : OctagonAlert;
  return (
    <div class={`cartao-resultado ${r.ok ? 'ok' : 'danger'}`}>
      <Icone size={22} aria-hidden="true" class="icone" />
      <div class="corpo-resultado">
        <strong class="quebra"><Caminho texto={r.destino} /></strong>
        <p>
          {r.ok
            ? traduzir('teste-ok', { arquivos: contar_arquivos(r.conferidos), tamanho: formatar_bytes(r.bytes) })
            : <TextoMotor texto={r.mensagem} />}
        </p>
        {!r.ok && <p class="pequeno">{traduzir('teste-falhou')}</p>}
      </div>
    </div>
  );
}

const COR_NIVEL = { info: '', ok: 'ok', aviso: 'warn', erro: 'danger' };

// `terminou`, when given, is told once the job ended, so that the header's
// protection level is asked for again.
export function Rodando({ tipo, id, plano, ir, terminou }) {
  const [andamento, setAndamento] = useState(null);
  // The kept journal lines and how many came in all (the lines' keys).
  const [diario, setDiario] = useState({ linhas: [], total: 0 });
  const [resultado, setResultado] = useState(null);
  const [erro, setErro] = useState(null);
  const [parado, setParado] = useState(false);

  // Events can come faster than frames: the screen takes what came once per
  // frame. Made by the job's effect below; the subscriptions come first, so
  // they hear the job's first events.
  const acumulador = useRef(/** @type {ReturnType<typeof criar_acumulador> | null} */ (null));
  useEvento(protocolo.ouvir_progresso, (p) => {
    if (p && p.plano === id) acumulador.current?.por(p.andamento);
  });
  useEvento(protocolo.ouvir_diario, (linha) => acumulador.current?.anexar(linha));

  // The job starts once per visit; answers and events after leaving are dropped.
  // It is asked for before the screen can take a click: a Stop pressed at once
  // then reaches the back-end after the job's start, which clears the stop flag.
  useLayoutEffect(() => {
    let vivo = true;
    acumulador.current = criar_acumulador((novo, linhas, n) => {
      if (!vivo) return;
      if (novo) setAndamento(novo.valor);
      if (n > 0) setDiario((d) => ({ linhas: anexar_linhas(d.linhas, linhas), total: d.total + n }));
    });
    (tipo === 'teste' ? protocolo.testar(id) : protocolo.fazer_backup(id)).then(
      (r) => vivo && setResultado(r ?? []),
      (e) => vivo && setErro(texto_do_erro(e)),
    ).then(() => vivo && terminou?.());
    return () => {
      vivo = false;
      acumulador.current.cancelar();
    };
    // Once per visit: the route gives this screen a fresh key for each job.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // An open journal follows its newest line unless the user scrolled up to read.
  const lista = useRef(null);
  const noFim = useRef(true);
  useLayoutEffect(() => {
    const ol = lista.current;
    // A closed journal has nothing to follow; reading its height would only force a layout.
    if (ol && noFim.current && ol.parentElement.open) ol.scrollTop = ol.scrollHeight;
  }, [diario]);
  const aoRolar = (e) => {
    const ol = e.currentTarget;
    noFim.current = ol.scrollHeight - ol.scrollTop - ol.clientHeight < 24;
  };

  const rodando = resultado == null && erro == null;
  const pct = porcentagem(andamento);
  const copiando = tipo === 'backup' && andamento?.etapa === 'copiando';

  // The end takes away the running panel and Stop: a focus left there goes to
  // the heading, which now says how the job ended.
  const tela = useRef(null);
  useEffect(() => {
    if (!rodando && foco_perdido()) focar(tela.current?.querySelector('h1'));
  }, [rodando]);

  const parar = () => {
    if (parado) return;
    setParado(true);
    protocolo.cancelar().catch(() => {});
  };

  return (
    <section class="tela fluxo rodando" aria-busy={rodando ? 'true' : 'false'} ref={tela}>
      <p class="eyebrow">{plano?.nome ?? ''}</p>
      <h1 aria-live="polite">{traduzir(titulo_rodando(tipo, resultado, erro))}</h1>

      {rodando && (
        <div class="painel-andamento">
          <div class="linha-andamento">
            <Girando tamanho={22} />
            <strong class="texto-andamento">
              {linha_progresso(tipo, andamento)}
              {copiando && <span class="pct"> {Math.round(pct)}%</span>}
            </strong>
          </div>
          {tipo === 'backup' && <BarraProgresso pct={pct} />}
          {copiando && andamento.atual && (
            <p class="atual mono"><Caminho texto={caminho_da_chave(andamento.atual)} cortar /></p>
          )}
          <p class="pequeno suave">{traduzir('rodando-continue')}</p>
        </div>
      )}

      {erro != null && <CaixaErro texto={erro} />}

      {resultado && (
        <div class="resultados">
          {tipo === 'teste'
            ? resultado.map((r, i) => <CartaoTeste key={i} r={r} />)
            : resultado.map((r, i) => <CartaoResultado key={i} r={r} />)}
        </div>
      )}

      {diario.linhas.length > 0 && (
        <details
          class="diario"
          onToggle={() => {
            noFim.current = true;
            if (lista.current) lista.current.scrollTop = lista.current.scrollHeight;
          }}
        >
          <summary>{traduzir('passo-a-passo', { n: diario.linhas.length })}</summary>
          <ol ref={lista} onScroll={aoRolar}>
            {/* Keyed by arrival, so a full journal moves by one line instead of rewriting all. */}
            {diario.linhas.map((l, i) => (
              <li key={diario.total - diario.linhas.length + i} class={COR_NIVEL[l.nivel] ?? ''} dir="auto">
                <TextoMotor texto={l.mensagem} />
              </li>
            ))}
          </ol>
        </details>
      )}

      <footer class="pe-fluxo">
        <Nota classe="sem-caixa nota-protegido" icone={<ShieldCheck size={16} aria-hidden="true" />}>
          {traduzir('rodando-nota')}
        </Nota>
        <div class="pe-acoes">
          {rodando && tipo === 'backup' && (
            <button type="button" class="btn" onClick={parar} disabled={parado}>
              <Square size={14} aria-hidden="true" />
              {traduzir(parado ? 'parando' : 'parar')}
            </button>
          )}
          {!rodando && (
            <button type="button" class="btn primary grande" onClick={() => ir({ t: 'painel' })}>
              {traduzir('voltar-painel')}
              <ArrowRight size={18} aria-hidden="true" class="espelhar" />
            </button>
          )}
        </div>
      </footer>
    </section>
  );
}
