// The route `painel`: the welcome screen while there is no plan, else the dashboard.
import { BoasVindas } from './BoasVindas.jsx';
import { traduzir } from '../servicos/idioma.js';

export function Painel({ painel, ir }) {
  if (!painel.planos || painel.planos.length === 0) return <BoasVindas ir={ir} />;
  return (
    <section class="tela dashboard">
      <h1>{traduzir('painel-pergunta')}</h1>
    </section>
  );
}
