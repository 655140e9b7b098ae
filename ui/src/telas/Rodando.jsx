// Running screen of a backup or a restore test (placeholder until it lands).
// Props: tipo ('backup' | 'teste'), id (plan id), plano (Plano from the kept
// dashboard answer, or null), ir(rota) to navigate.
import { traduzir } from '../servicos/idioma.js';

export function Rodando({ tipo, plano, ir }) {
  return (
    <section class="tela vazia">
      <p class="eyebrow">{plano?.nome ?? ''}</p>
      <h1>{traduzir(tipo === 'teste' ? 'rodando-teste' : 'rodando-backup')}</h1>
      <button type="button" class="btn" onClick={() => ir({ t: 'painel' })}>{traduzir('voltar-painel')}</button>
    </section>
  );
}
