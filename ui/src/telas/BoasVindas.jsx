// Welcome screen, shown while there is no plan.
import { History, CircleCheck, FlaskConical, Info, ArrowRight } from 'lucide-preact';
import { traduzir } from '../servicos/idioma.js';

const PROMESSAS = [
  { Icone: History, titulo: 'boas-p1-t', texto: 'boas-p1' },
  { Icone: CircleCheck, titulo: 'boas-p2-t', texto: 'boas-p2' },
  { Icone: FlaskConical, titulo: 'boas-p3-t', texto: 'boas-p3' },
];

export function BoasVindas({ ir }) {
  return (
    <section class="tela boas-vindas" data-testid="boas-vindas">
      <header class="bv-topo">
        <p class="eyebrow">{traduzir('boas-eyebrow')}</p>
        <h1 tabIndex={-1} data-foco-painel>{traduzir('boas-titulo')}</h1>
        <p class="lead">{traduzir('boas-lead')}</p>
      </header>
      <ul class="promessas">
        {PROMESSAS.map(({ Icone, titulo, texto }) => (
          <li key={titulo} class="promessa">
            <span class="promessa-icone"><Icone size={22} aria-hidden="true" /></span>
            <b>{traduzir(titulo)}</b>
            <p>{traduzir(texto)}</p>
          </li>
        ))}
      </ul>
      <p class="nota">
        <Info size={16} aria-hidden="true" />
        <span>{traduzir('boas-nota')}</span>
      </p>
      <footer class="bv-pe">
        <p class="nota sem-caixa">
          <Info size={16} aria-hidden="true" />
          <span>{traduzir('boas-rodape')}</span>
        </p>
        <button type="button" class="btn primary grande" data-testid="boas-criar"
          onClick={() => ir({ t: 'plano', plano: null })}>
          {traduzir('boas-criar')}
          <ArrowRight size={18} class="espelhar" aria-hidden="true" />
        </button>
      </footer>
    </section>
  );
}
