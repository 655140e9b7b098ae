import { Check } from 'lucide-preact';

/** A check box drawn as a small square beside its paragraph. */
export function CaixaMarcar({ marcado, alternar, children, desativado = false }) {
  const tecla = (e) => {
    if (e.key === ' ' || e.key === 'Enter') {
      e.preventDefault();
      if (!desativado) alternar();
    }
  };
  return (
    <div
      class={`caixa-marcar${marcado ? ' marcado' : ''}${desativado ? ' desativado' : ''}`}
      role="checkbox"
      aria-checked={marcado ? 'true' : 'false'}
      aria-disabled={desativado ? 'true' : undefined}
      tabIndex={desativado ? -1 : 0}
      onClick={() => !desativado && alternar()}
      onKeyDown={tecla}
    >
      <span class="quadrado" aria-hidden="true">{marcado && <Check size={12} strokeWidth={3} />}</span>
      <p>{children}</p>
    </div>
  );
}
