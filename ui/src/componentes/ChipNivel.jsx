import { traduzir } from '../servicos/idioma.js';
import { nivel_de } from '../servicos/niveis.js';

/** A pill with the level's icon and short text, in the level's colours. */
export function ChipNivel({ nivel }) {
  const n = nivel_de(nivel);
  const { Icone } = n;
  return (
    <span class={`chip ${n.classe}`}>
      <Icone size={12} aria-hidden="true" />
      {traduzir(n.chip)}
    </span>
  );
}
