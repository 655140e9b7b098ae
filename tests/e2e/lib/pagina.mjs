// Page helpers shared by the end-to-end tests and the page benchmark.
import fs from 'node:fs';
import path from 'node:path';
import { until } from 'selenium-webdriver';

export const ESPERA = 60_000;

/** Writes a file, making its folders. */
export function escrever(arquivo, conteudo) {
  fs.mkdirSync(path.dirname(arquivo), { recursive: true });
  fs.writeFileSync(arquivo, conteudo);
}

/**
 * A plan as the tests write it into the configuration: run by hand, one
 * source folder, one destination folder; `campos` sets the rest.
 */
export function planoDeTeste({ origem, destino, rotulo = '', ...campos }) {
  return {
    id: 'plano-1', nome: 'Plano de teste', origens: [origem], excluir: [],
    destinos: [{ tipo: 'disco', caminho: destino, rotulo }],
    agenda: { tipo: 'manual' }, retencao_dias: 30, criptografado: false, teste_automatico: false,
    criado: '2026-01-05T10:00:00+00:00',
    ...campos,
  };
}

/** Writes the configuration holding `planos`. */
export function escreverConfiguracao(mundo, planos) {
  escrever(path.join(mundo.config, 'config.json'),
    JSON.stringify({ formato: 1, computador: 'e2e', planos, idioma: '' }, null, 2));
}

/** The first element matching `css` whose text contains `texto`, waiting for it. */
export async function achar(app, css, texto = '') {
  const d = app.driver;
  return d.wait(() => d.executeScript(`
    const limpo = (t) => t.replace(/[\\u2066-\\u2069]/g, '');
    return [...document.querySelectorAll(arguments[0])].find((e) => limpo(e.textContent).includes(arguments[1])) || null;`,
  css, texto), ESPERA, `no ${css} with "${texto}"`);
}

export async function clicar(app, css, texto = '') {
  const e = await achar(app, css, texto);
  await app.driver.wait(until.elementIsEnabled(e), ESPERA, `${css} "${texto}" stays disabled`);
  await e.click();
}
