import { dividir_caminho, pecas_do_texto } from '../servicos/caminhos.js';

/**
 * A path, always left to right and isolated from the text around it. With
 * `cortar`, a path too long for its box loses its start: its last part stays,
 * with as many folders before it as fit (the folder nearest the name is the
 * one that tells two paths apart), and a last part too long itself loses its
 * start too. The tooltip shows it whole.
 */
export function Caminho({ texto, cortar = false, classe = '' }) {
  const c = String(texto ?? '');
  if (!cortar) return <bdi dir="ltr" class={`caminho ${classe}`.trim()}>{c}</bdi>;
  const { inicio, fim } = dividir_caminho(c);
  return (
    <bdi dir="ltr" class={`caminho caminho-cortado ${classe}`.trim()} title={c}>
      {inicio !== '' && <span class="caminho-inicio"><span>{inicio}</span></span>}
      <span class="caminho-fim"><span>{fim}</span></span>
    </bdi>
  );
}

/** A text from the back-end, shown unchanged but with each path in it isolated. */
export function TextoMotor({ texto }) {
  const pecas = pecas_do_texto(texto);
  if (pecas.length === 1 && !pecas[0].caminho) return pecas[0].texto;
  return pecas.map((p, i) => (p.caminho ? <Caminho key={i} texto={p.texto} /> : p.texto));
}
