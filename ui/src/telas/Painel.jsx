// The route `painel`: the welcome screen while there is no plan, else the dashboard.
import { useEffect, useRef, useState } from 'preact/hooks';
import { BoasVindas } from './BoasVindas.jsx';
import { CartaoPlano } from './CartaoPlano.jsx';
import { traduzir } from '../servicos/idioma.js';
import { nivel_de } from '../servicos/niveis.js';
import { contar_arquivos, formatar_bytes } from '../servicos/formatos.js';

/** Lead text of the status card; totals only when everything is protected. */
export function texto_do_nivel(painel) {
  const nivel = painel.nivel ?? 'desprotegido';
  if (nivel === 'protegido') {
    let arquivos = 0;
    let bytes = 0;
    for (const r of painel.planos) {
      arquivos += r.situacao.arquivos;
      bytes += r.situacao.bytes;
    }
    return traduzir('painel-protegido', { arquivos: contar_arquivos(arquivos), tamanho: formatar_bytes(bytes) });
  }
  return traduzir(`painel-${nivel}`);
}

function CartaoStatus({ painel }) {
  const nivel = painel.nivel ?? 'desprotegido';
  const n = nivel_de(nivel);
  const { Icone } = n;
  return (
    <section class={`hero-status ${n.classe}`} data-testid="hero-status" data-nivel={nivel}>
      <span class="hero-icone"><Icone size={30} aria-hidden="true" /></span>
      <div class="hero-texto">
        <p class="eyebrow">{traduzir('painel-pergunta')}</p>
        <h1 tabIndex={-1} data-foco-painel>{traduzir(n.titulo)}</h1>
        <p class="lead">{texto_do_nivel(painel)}</p>
      </div>
    </section>
  );
}

// Marks the first time a dashboard answer is on screen, for start-up timing.
function marcar_primeiro_desenho() {
  if (typeof performance === 'undefined' || !performance.mark) return;
  if (performance.getEntriesByName('tavori-painel-desenhado').length === 0) {
    performance.mark('tavori-painel-desenhado');
  }
}

export function Painel({ painel, ir, recarregar }) {
  useEffect(marcar_primeiro_desenho, []);
  // What a screen reader hears after a removal, and the plan whose card goes.
  const [anuncio, setAnuncio] = useState('');
  const [saindo, setSaindo] = useState(null);
  const raiz = useRef(null);
  const sem_plano = !painel.planos || painel.planos.length === 0;

  const removido = (plano) => {
    setAnuncio(traduzir('plano-tirado', { nome: plano.nome }));
    setSaindo(plano.id);
    recarregar();
  };

  // Once the card is gone, the focus goes to the screen's heading (the level,
  // which the removal may have changed, or the welcome screen's title) instead
  // of dropping to the page body.
  useEffect(() => {
    if (saindo == null || painel.planos?.some((r) => r.plano.id === saindo)) return;
    setSaindo(null);
    raiz.current?.querySelector('[data-foco-painel]')?.focus();
  }, [painel, saindo]);

  return (
    <div class="painel-rota" ref={raiz}>
      {sem_plano ? <BoasVindas ir={ir} /> : (
        <div class="tela dashboard" data-testid="dashboard">
          <CartaoStatus painel={painel} />
          {painel.planos.map((r) => (
            <CartaoPlano key={r.plano.id} resumo={r} ocupado={painel.ocupado != null} ir={ir} recarregar={recarregar}
              removido={removido} />
          ))}
        </div>
      )}
      <p class="so-leitor" role="status" aria-live="polite" data-testid="anuncio">{anuncio}</p>
    </div>
  );
}
