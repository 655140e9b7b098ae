import { OctagonAlert } from 'lucide-preact';

/** A tinted box for a failure text. */
export function CaixaErro({ texto }) {
  return (
    <div class="caixa-erro" role="alert">
      <OctagonAlert size={18} aria-hidden="true" />
      <span>{texto}</span>
    </div>
  );
}
