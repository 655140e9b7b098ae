// The root of the page: route, the kept dashboard answer, language and theme.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { BarraTitulo, Trilho, Bordas } from './componentes/Moldura.jsx';
import { CaixaErro } from './componentes/CaixaErro.jsx';
import { Painel } from './telas/Painel.jsx';
import { Assistente } from './telas/Assistente.jsx';
import { Rodando } from './telas/Rodando.jsx';
import { Restaurar } from './telas/Restaurar.jsx';
import { texto_do_erro } from './ponte.js';
import * as protocolo from './protocolo.js';
import { aplicar_idioma, guardar, ler_guardado } from './servicos/idioma.js';
import { focar_quando_surgir, foco_perdido } from './ganchos/foco.js';

export const INTERVALO_PAINEL = 60_000;

export function tema_guardado() {
  const t = ler_guardado('tema');
  return t === 'claro' || t === 'escuro' ? t : null;
}

function sistema_escuro() {
  return typeof matchMedia === 'function' && matchMedia('(prefers-color-scheme: dark)').matches;
}

/**
 * The screen shown and what it was opened with.
 * @typedef {{ t: 'painel' }
 *   | { t: 'plano', plano: import('./protocolo.js').Plano | null }
 *   | { t: 'rodando', tipo: 'backup' | 'teste', id: string, plano?: import('./protocolo.js').Plano }
 *   | { t: 'restaurar', id: string | null }} Rota
 */

export function Aplicativo({ idiomaInicial, temaInicial }) {
  const [rota, setRota] = useState(/** @type {Rota} */ ({ t: 'painel' }));
  const [geracao, setGeracao] = useState(0);
  const [painel, setPainel] = useState(null);
  const [erroPainel, setErroPainel] = useState(null);
  const [sobre, setSobre] = useState(null);
  const [tema, setTema] = useState(temaInicial);
  const [idioma, setIdioma] = useState(idiomaInicial);
  const [, setEsquema] = useState(0);
  const vivo = useRef(true);
  const palcoRef = useRef(/** @type {HTMLElement | null} */ (null));
  // Set when a screen change took the focus with the old screen: the new
  // screen's heading takes it once drawn. A change made from the rail leaves
  // the focus on the rail.
  const levarFoco = useRef(false);

  const pedirPainel = useCallback(() => {
    protocolo.painel().then(
      (p) => {
        if (!vivo.current) return;
        setPainel(p);
        setErroPainel(null);
      },
      (e) => vivo.current && setErroPainel(texto_do_erro(e)),
    );
  }, []);

  const anunciarIdioma = useCallback((codigo) => {
    protocolo.definir_idioma(codigo).then(() => pedirPainel(), () => {});
  }, [pedirPainel]);

  // Start-up: the language goes to the back-end, then the dashboard is asked
  // again so that its reasons come in that language.
  useEffect(() => {
    vivo.current = true;
    anunciarIdioma(idiomaInicial);
    protocolo.sobre().then((s) => vivo.current && setSobre(s), () => {});
    pedirPainel();
    const relogio = setInterval(pedirPainel, INTERVALO_PAINEL);
    if (window.__TAVORI__?.pronto) window.__TAVORI__.pronto();
    return () => {
      vivo.current = false;
      clearInterval(relogio);
    };
    // Start-up runs once per page; a later language goes through mudarIdioma.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Follow the system's colour scheme while no theme is chosen.
  useEffect(() => {
    if (typeof matchMedia !== 'function') return undefined;
    const mq = matchMedia('(prefers-color-scheme: dark)');
    const mudou = () => setEsquema((x) => x + 1);
    mq.addEventListener?.('change', mudou);
    return () => mq.removeEventListener?.('change', mudou);
  }, []);

  const escuro = tema === 'escuro' || (tema == null && sistema_escuro());
  const raiz = document.documentElement;
  raiz.classList.toggle('dark', escuro);
  raiz.classList.toggle('light', !escuro);

  const alternarTema = () => {
    const novo = escuro ? 'claro' : 'escuro';
    guardar('tema', novo);
    setTema(novo);
  };

  const mudarIdioma = (codigo) => {
    const c = aplicar_idioma(codigo, true);
    setIdioma(c);
    anunciarIdioma(c);
  };

  const ir = useCallback((nova) => {
    const ativo = document.activeElement;
    levarFoco.current = foco_perdido() || (palcoRef.current?.contains(ativo) ?? false);
    if (nova.t === 'painel') pedirPainel();
    setRota(nova);
    setGeracao((g) => g + 1);
  }, [pedirPainel]);

  const navegar = (destino) => {
    if (destino === 'painel') {
      if (rota.t === 'painel') pedirPainel();
      else ir({ t: 'painel' });
    } else if (destino === 'restaurar') {
      if (rota.t !== 'restaurar') ir({ t: 'restaurar', id: null });
    } else if (destino === 'plano') {
      if (rota.t !== 'plano' || rota.plano != null) ir({ t: 'plano', plano: null });
    }
  };

  useEffect(() => {
    if (!levarFoco.current) return undefined;
    levarFoco.current = false;
    return focar_quando_surgir(palcoRef.current);
  }, [geracao]);

  const planoDoPainel = (id) => painel?.planos?.find((r) => r.plano.id === id)?.plano ?? null;

  let palco = null;
  if (rota.t === 'painel') {
    palco = (
      <>
        {erroPainel != null && <CaixaErro texto={erroPainel} />}
        {painel && <Painel painel={painel} ir={ir} recarregar={pedirPainel} />}
      </>
    );
  } else if (rota.t === 'plano') {
    palco = sobre && (
      <Assistente
        key={geracao}
        plano={rota.plano}
        sobre={sobre}
        cancelar={() => ir({ t: 'painel' })}
        salvo={(plano, novo) => ir(novo ? { t: 'rodando', tipo: 'backup', id: plano.id, plano } : { t: 'painel' })}
      />
    );
  } else if (rota.t === 'rodando') {
    // A plan saved a moment ago is not in the kept dashboard answer yet.
    const plano = planoDoPainel(rota.id) ?? rota.plano ?? null;
    palco = <Rodando key={geracao} tipo={rota.tipo} id={rota.id} plano={plano} ir={ir} terminou={pedirPainel} />;
  } else if (rota.t === 'restaurar') {
    palco = painel && <Restaurar key={geracao} painel={painel} id={rota.id} ir={ir} />;
  }

  return (
    <div class="app" data-rota={rota.t} data-idioma={idioma}>
      <BarraTitulo
        nivel={painel?.nivel ?? null}
        idioma={idioma}
        mudarIdioma={mudarIdioma}
        escuro={escuro}
        alternarTema={alternarTema}
      />
      <div class="corpo">
        <Trilho rota={rota} painel={painel} sobre={sobre} navegar={navegar} />
        <main class="stage" key={`${rota.t}-${geracao}`} ref={palcoRef}>
          {palco}
        </main>
      </div>
      <Bordas />
    </div>
  );
}
