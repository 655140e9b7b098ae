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
