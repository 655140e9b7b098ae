import { traduzir } from '../servicos/idioma.js';

export function BoasVindas({ ir }) {
  return (
    <section class="tela boas-vindas">
      <h1>{traduzir('boas-titulo')}</h1>
      <button type="button" class="btn primary" onClick={() => ir({ t: 'plano', plano: null })}>{traduzir('boas-criar')}</button>
    </section>
  );
}
