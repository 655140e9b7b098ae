// State rules of the restore screen.

/** Search typing waits this long after the last key before asking the back-end. */
export const ESPERA_BUSCA = 250;

/** Ticks or unticks a key, keeping the order in which keys were ticked. */
export function alternar_selecao(selecao, rel) {
  return selecao.includes(rel) ? selecao.filter((r) => r !== rel) : [...selecao, rel];
}

/** The restore request the screen sends. */
export function montar_pedido({ id, destino, carimbo, selecao, alvo, substituir }) {
  return {
    id,
    destino,
    carimbo,
    itens: [...selecao],
    para: alvo ?? null,
    substituir: substituir === true,
  };
}

/** The plan the screen starts with: the given id, else the first plan, else none. */
export function plano_inicial(painel, id) {
  if (id) return id;
  return painel?.planos?.[0]?.plano?.id ?? '';
}

/** Breadcrumb parts of a folder key, each with the key it leads to. */
export function trilha(pasta) {
  if (!pasta) return [];
  const partes = pasta.split('/');
  return partes.map((nome, i) => ({ nome, pasta: partes.slice(0, i + 1).join('/') }));
}

/** Fill of the restore's progress bar, 0 to 100. */
export function porcentagem_restauro(progresso) {
  if (!progresso) return 0;
  return Math.min(100, (progresso.feitos / Math.max(1, progresso.total)) * 100);
}

/** The minute of a run stamp ("2026-12-18T00-40"), which the date list shows. */
const minuto = (carimbo) => String(carimbo).slice(0, 16);

/**
 * The stamps whose minute another stored date shares: the list shows their
 * seconds, or two rows would read the same.
 * @param {{ carimbo: string }[]} datas
 * @returns {Set<string>}
 */
export function datas_com_segundos(datas) {
  const vezes = new Map();
  for (const d of datas) vezes.set(minuto(d.carimbo), (vezes.get(minuto(d.carimbo)) ?? 0) + 1);
  return new Set(datas.filter((d) => vezes.get(minuto(d.carimbo)) > 1).map((d) => d.carimbo));
}

