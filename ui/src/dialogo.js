// Folder picker, loaded on first use.
import { dentro_do_shell } from './ponte.js';

export const PASTA_DE_EXEMPLO = '/home/ana/Documentos';

export async function escolher_pastas(titulo, varias) {
  if (!dentro_do_shell()) return [PASTA_DE_EXEMPLO];
  const escolhidas = await window.__TAVORI__.escolherPastas({ titulo, varias: !!varias });
  if (!Array.isArray(escolhidas)) return [];
  return varias ? escolhidas : escolhidas.slice(0, 1);
}
