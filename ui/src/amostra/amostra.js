// Browser-only sample mode: every command answers from built-in sample data
// after a short pause. `?vazio` in the address starts with no plan.
import { normalizar_codigo } from '../servicos/idioma.js';

const pausa = (ms) => new Promise((r) => setTimeout(r, ms));

const estado = {
  planos: [],
};

export async function invocar(cmd, args = {}) {
  await pausa(120);
  switch (cmd) {
    case 'definir_idioma':
      return normalizar_codigo(args.codigo);
    case 'sobre':
      return { versao: '0.1.1', computador: 'NOTEBOOK-ANA', agenda_automatica: true, pasta_config: '/home/ana/.config/tavori-backup' };
    case 'painel':
      return { nivel: null, planos: estado.planos, ocupado: null };
    default:
      throw new Error(`unknown command: ${cmd}`);
  }
}

export async function ouvir() {
  return () => {};
}
