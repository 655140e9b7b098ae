// Restore screen (placeholder until it lands).
// Props: painel (the kept Painel answer), id (plan id to preselect, or null),
// ir(rota) to navigate.
import { traduzir } from '../servicos/idioma.js';

export function Restaurar() {
  return (
    <section class="tela vazia">
      <h1>{traduzir('nav-restaurar')}</h1>
    </section>
  );
}
