// The page's side of the shell, injected at document start in the top frame.
// Every message carries this document's token, so the shell can ignore a
// document that a reload already replaced.
(() => {
  'use strict';
  if (window.top !== window || window.__TAVORI__) return;
  const canal = window.webkit.messageHandlers.tavori;
  const bits = new Uint32Array(4);
  crypto.getRandomValues(bits);
  const doc = Array.from(bits, (x) => x.toString(16).padStart(8, '0')).join('');
  const enviar = (op, dados) => canal.postMessage(JSON.stringify(Object.assign({ doc, op }, dados)));
  const semEsperar = (op, dados) => { enviar(op, dados).catch(() => {}); };

  const ouvintes = new Map();
  let pronto = false;
  const atrasados = [];
  const entregar = (nome, payload) => {
    const lista = ouvintes.get(nome);
    if (!lista) return;
    for (const h of Array.from(lista)) {
      try { h(payload); } catch (e) { console.error(e); }
    }
  };

  const janela = Object.freeze({
    minimizar() { semEsperar('janela', { acao: 'minimizar' }); },
    alternarMaximizar() { semEsperar('janela', { acao: 'alternarMaximizar' }); },
    fechar() { semEsperar('janela', { acao: 'fechar' }); },
    arrastar() { semEsperar('janela', { acao: 'arrastar' }); },
    redimensionar(borda) { semEsperar('janela', { acao: 'redimensionar', borda: String(borda) }); },
  });

  const api = Object.freeze({
    invoke(cmd, args) {
      // The arguments go as their JSON text, read once by the command.
      return enviar('invoke', { cmd: String(cmd), args: JSON.stringify(args === undefined ? {} : args) })
        .then((texto) => JSON.parse(texto));
    },
    listen(evento, handler) {
      const nome = String(evento);
      if (!ouvintes.has(nome)) ouvintes.set(nome, new Set());
      const h = (p) => handler(p);
      ouvintes.get(nome).add(h);
      return Promise.resolve(() => { ouvintes.get(nome).delete(h); });
    },
    janela,
    escolherPastas(opcoes) {
      const o = opcoes || {};
      return enviar('pastas', { titulo: String(o.titulo ?? ''), varias: !!o.varias })
        .then((texto) => JSON.parse(texto));
    },
    mensagem(texto, opcoes) {
      const o = opcoes || {};
      semEsperar('mensagem', {
        texto: String(texto),
        titulo: o.titulo === undefined ? '' : String(o.titulo),
        tipo: o.tipo === undefined ? 'info' : String(o.tipo),
      });
    },
    pronto() {
      pronto = true;
      for (const [nome, payload] of atrasados.splice(0)) entregar(nome, payload);
      semEsperar('pronto', {});
    },
    // Called by the shell with each event's JSON text, in order.
    _emit(nome, texto) {
      const payload = JSON.parse(texto);
      if (pronto) entregar(nome, payload);
      else atrasados.push([nome, payload]);
    },
  });

  Object.defineProperty(window, '__TAVORI__', { value: api, enumerable: false, configurable: false, writable: false });
  // The page's alerts become the native message box, which does not block.
  window.alert = (texto) => api.mensagem(texto === undefined ? '' : texto);
  semEsperar('ola', {});
})();
