import { Check } from 'lucide-preact';

/**
 * The small check-box square: drawn alone inside a clickable tile or row, or
 * beside a paragraph by `CaixaMarcar`. Extra attributes (a role, a label,
 * handlers) make it a control of its own.
 */
export function Quadrado({ marcado, ...resto }) {
  return (
    <span class={`quadrado${marcado ? ' marcado' : ''}`} aria-hidden={resto.role ? undefined : 'true'} {...resto}>
      {marcado && <Check size={12} strokeWidth={3} aria-hidden="true" />}
    </span>
  );
}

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
      <Quadrado marcado={marcado} />
      <p>{children}</p>
    </div>
  );
}
