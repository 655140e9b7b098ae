// A stand-in for the window shell's bridge in component tests: records every
// command and answers through handlers the test gives.
// Events reach the listeners through `emitir`.
export function instalar_ponte(respostas = {}) {
  const chamadas = [];
  const pendentes = [];
  const ouvintes = new Map();
  const ponte = {
    chamadas,
    respostas,
    invoke(cmd, args) {
      chamadas.push({ cmd, args });
      const r = ponte.respostas[cmd];
      if (r === undefined) return Promise.reject(new Error(`unknown command: ${cmd}`));
      if (r === 'pendente') {
        return new Promise((resolve, reject) => pendentes.push({ cmd, args, resolve, reject }));
      }
      try {
        return Promise.resolve(typeof r === 'function' ? r(args) : r);
      } catch (e) {
        return Promise.reject(e);
      }
    },
    pendentes,
    fins: 0,
    async listen(evento, f) {
      ouvintes.set(evento, [...(ouvintes.get(evento) ?? []), f]);
      return () => {
        ponte.fins += 1;
        ouvintes.set(evento, (ouvintes.get(evento) ?? []).filter((g) => g !== f));
      };
    },
    emitir(evento, payload) {
      for (const f of ouvintes.get(evento) ?? []) f(payload);
    },
    ouvindo(evento) {
      return (ouvintes.get(evento) ?? []).length;
    },
    janela: { minimizar() {}, alternarMaximizar() {}, fechar() {}, arrastar() {}, redimensionar() {} },
    escolherPastas: async () => [],
    mensagem() {},
    pronto() {
      ponte.pronto_chamado = true;
    },
    vezes(cmd) {
      return chamadas.filter((c) => c.cmd === cmd).length;
    },
  };
  window.__TAVORI__ = ponte;
  return ponte;
}

export function remover_ponte() {
  delete window.__TAVORI__;
}

const HORA = 3600 * 1000;

export function iso(ms) {
  return new Date(ms).toISOString();
}

/**
 * A dashboard entry for one plan, with fields a test may override.
 * @param {Record<string, any>} [campos]
 */
export function resumo({
  id = 'plano-1', nome = 'Documentos', nivel = 'protegido', motivos = [], ultimo_backup = iso(Date.now() - 3 * HORA),
  ultimo_teste = null, arquivos = 1200, bytes = 5_000_000, destinos, pede_senha = false, criptografado = false,
  agenda = { tipo: 'manual' }, retencao_dias = 30, teste_automatico = true, origens = ['/home/ana/Documentos'],
} = {}) {
  return {
    plano: {
      id, nome, origens, excluir: [], destinos: [], agenda, retencao_dias, criptografado, teste_automatico, criado: '',
    },
    situacao: { nivel, motivos, ultimo_backup, ultimo_teste, arquivos, bytes },
    destinos: destinos ?? [{ tipo: 'disco', caminho: '/media/hd', rotulo: 'HD', ligado: true, livre: 2_000_000_000 }],
    pede_senha,
    ultimas: [],
  };
}
