import { dividir_caminho, pecas_do_texto } from '../servicos/caminhos.js';

/**
 * A path, always left to right and isolated from the text around it. With
 * `cortar`, a path too long for its box loses the middle and keeps its last
 * part (a last part too long itself loses its start); with `cortar="inicio"`
 * it loses its start instead, keeping the last part and as many folders
 * before it as fit (search hits and restore lists, where the folder that
 * tells two hits apart sits just before the name). The tooltip shows it whole.
 */
export function Caminho({ texto, cortar = /** @type {boolean | 'inicio'} */ (false), classe = '' }) {
  const c = String(texto ?? '');
  if (!cortar) return <bdi dir="ltr" class={`caminho ${classe}`.trim()}>{c}</bdi>;
  const { inicio, fim } = dividir_caminho(c);
  const modo = cortar === 'inicio' ? ' sem-inicio' : '';
  return (
    <bdi dir="ltr" class={`caminho caminho-cortado${modo} ${classe}`.trim()} title={c}>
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
