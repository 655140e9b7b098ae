// Small pieces shared by the wizard, the running screen and the restore screen.
import { Info, LoaderCircle } from 'lucide-preact';
import { Caminho, TextoMotor } from '../componentes/Caminho.jsx';

export const MAX_PROBLEMAS = 300;

/** A turning progress icon. */
export function Girando({ tamanho = 18 }) {
  return <LoaderCircle class="girando" size={tamanho} aria-hidden="true" />;
}

/**
 * A progress bar, `pct` from 0 to 100. The fill slides rather than changing
 * width, so an update repaints the bar without laying anything out.
 */
export function BarraProgresso({ pct }) {
  return (
    <div class="barra" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(pct)}>
      <div class="barra-cheia" style={{ '--pct': pct }} />
    </div>
  );
}

/** A quiet information note with its icon. */
export function Nota({ children, icone = null, classe = '' }) {
  return (
    <p class={`nota ${classe}`}>
      {icone ?? <Info size={16} aria-hidden="true" />}
      <span>{children}</span>
    </p>
  );
}

/** Toggles on Space and Enter, as a native check box or radio button would. */
export function tecla_alternar(acao) {
  return (e) => {
    if (e.key === ' ' || e.key === 'Enter') {
      e.preventDefault();
      acao();
    }
  };
}

/**
 * A folded list of per-file problems: the summary (given) counts all of them, the list shows
 * the first 300 so that a run with thousands of failures keeps the page light.
 */
export function ListaProblemas({ resumo, problemas }) {
  return (
    <details class="problemas">
      <summary>{resumo}</summary>
      <ul>
        {problemas.slice(0, MAX_PROBLEMAS).map(([chave, mensagem], i) => (
          <li key={i}>
            <Caminho texto={chave} classe="mono" />: <TextoMotor texto={mensagem} />
          </li>
        ))}
      </ul>
    </details>
  );
}

/**
 * Keys of a radio group as the ARIA pattern has them: the arrows move the
 * focus to the next or previous option (going round) and choose it; in a
 * right-to-left page Left and Right swap. `escolhas` holds, per option in
 * order, what choosing it does, or null for an option that an arrow only
 * focuses (one whose choice opens a dialog: Space or Enter opens it).
 */
export function teclas_radio(escolhas) {
  return (e) => {
    const passos = { ArrowDown: 1, ArrowUp: -1, ArrowRight: 1, ArrowLeft: -1 };
    let passo = passos[e.key];
    if (passo === undefined) return;
    const grupo = e.currentTarget;
    if ((e.key === 'ArrowRight' || e.key === 'ArrowLeft') && getComputedStyle(grupo).direction === 'rtl') passo = -passo;
    const opcoes = [...grupo.querySelectorAll('[role="radio"]')];
    const atual = opcoes.indexOf(e.target.closest('[role="radio"]'));
    if (atual < 0) return;
    e.preventDefault();
    const proxima = (atual + passo + opcoes.length) % opcoes.length;
    opcoes[proxima].focus();
    escolhas[proxima]?.();
  };
}

/** The one Tab stop of a radio group: the chosen option, or the first when none is. */
export function parada_radio(marcados, i) {
  const escolhido = marcados.indexOf(true);
  return i === (escolhido < 0 ? 0 : escolhido) ? 0 : -1;
}
