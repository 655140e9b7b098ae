import { OctagonAlert } from 'lucide-preact';
import { TextoMotor } from './Caminho.jsx';

/** A tinted box for a failure text. */
export function CaixaErro({ texto }) {
  return (
    <div class="caixa-erro" role="alert">
      <OctagonAlert size={18} aria-hidden="true" />
      <span><TextoMotor texto={texto} /></span>
    </div>
  );
}
