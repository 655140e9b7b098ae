// Plan wizard (placeholder until the wizard lands).
// Props: plano (Plano to edit, or null for a new plan), sobre (Sobre answer),
// cancelar() back to the dashboard, salvo(planoGuardado, novo) after a save.
import { traduzir } from '../servicos/idioma.js';

export function Assistente({ plano, cancelar }) {
  return (
    <section class="tela vazia">
      <h1>{plano ? plano.nome : traduzir('nav-novo')}</h1>
      <button type="button" class="btn" onClick={cancelar}>{traduzir('cancelar')}</button>
    </section>
  );
}
