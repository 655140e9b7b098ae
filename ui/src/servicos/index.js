export * from './idioma.js';
export * from './formatos.js';
export * from './niveis.js';
