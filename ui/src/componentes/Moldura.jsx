// The frame of the page: title bar, side rail and the window's resize edges.
import { Languages, ChevronDown, Sun, Moon, ShieldCheck, RotateCcw, Plus } from 'lucide-preact';
import { IDIOMAS, traduzir } from '../servicos/idioma.js';
import { nivel_de } from '../servicos/niveis.js';
import { useState } from 'preact/hooks';
import { controlar_janela, usar_janela } from '../ponte.js';
import * as protocolo from '../protocolo.js';
import { useEvento } from '../ganchos/evento.js';
import logo from '../imagens/logo.png';

export function Marca() {
  return (
    <div class="marca" data-arrastar>
      <img class="logo" src={logo} alt="" height="20" width="20" />
      <span class="wordmark">
        Tavori <b>Backup</b>
      </span>
    </div>
  );
}

export function BarraTitulo({ nivel, idioma, mudarIdioma, escuro, alternarTema }) {
  const n = nivel ? nivel_de(nivel) : null;
  const IconeNivel = n?.Icone;
  return (
    <header class="titlebar" data-arrastar>
      <Marca />
      {n && (
        <div class="tb-nivel" data-arrastar>
          <span class="tb-sep" aria-hidden="true" />
          <span class={`chip tb-chip ${n.classe}`} data-testid="tb-chip">
            <IconeNivel size={13} aria-hidden="true" />
            {traduzir(n.chip)}
          </span>
        </div>
      )}
      <div class="tb-acoes" data-arrastar>
        <label class="tb-idioma" title={traduzir('tb-idioma')}>
          <Languages size={15} aria-hidden="true" />
          <span class="tb-idioma-caixa">
            <span class="tb-idioma-nome" aria-hidden="true">
              {IDIOMAS.find((i) => i.codigo === idioma)?.nome}
            </span>
            <select
              aria-label={traduzir('tb-idioma')}
              value={idioma}
              onChange={(e) => mudarIdioma(e.currentTarget.value)}
            >
              {IDIOMAS.map((i) => (
                <option key={i.codigo} value={i.codigo} lang={i.codigo}>
                  {i.nome}
                </option>
              ))}
            </select>
          </span>
          <ChevronDown size={13} aria-hidden="true" />
        </label>
        <button
          type="button"
          class="tb-botao"
          title={traduzir('tb-tema')}
          aria-label={traduzir('tb-tema')}
          onClick={alternarTema}
        >
          {escuro ? <Sun size={16} aria-hidden="true" /> : <Moon size={16} aria-hidden="true" />}
        </button>
      </div>
      <div class="tb-janela">
        <button type="button" class="tb-win" aria-label={traduzir('tb-minimizar')} title={traduzir('tb-minimizar')}
          onClick={() => controlar_janela('minimizar')}>
          <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true"><path d="M0 5.5h10" /></svg>
        </button>
        <button type="button" class="tb-win" aria-label={traduzir('tb-maximizar')} title={traduzir('tb-maximizar')}
          onClick={() => controlar_janela('maximizar')}>
          <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true"><rect x="0.5" y="0.5" width="9" height="9" /></svg>
        </button>
        <button type="button" class="tb-win fechar" aria-label={traduzir('tb-fechar')} title={traduzir('tb-fechar')}
          onClick={() => controlar_janela('fechar')}>
          <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true"><path d="M0 0l10 10M10 0L0 10" /></svg>
        </button>
      </div>
    </header>
  );
}

export function Trilho({ rota, painel, sobre, navegar }) {
  const rodando = rota.t === 'rodando';
  const sem_plano = !painel || !painel.planos || painel.planos.length === 0;
  const botoes = [
    { id: 'painel', Icone: ShieldCheck, texto: 'nav-protecao', atual: rota.t === 'painel' || rodando, desativado: rodando },
    { id: 'restaurar', Icone: RotateCcw, texto: 'nav-restaurar', atual: rota.t === 'restaurar', desativado: rodando || sem_plano },
    { id: 'plano', Icone: Plus, texto: 'nav-novo', atual: rota.t === 'plano', desativado: rodando },
  ];
  return (
    <nav class="rail" aria-label={traduzir('nav-aria')}>
      <div class="rail-titulo">Tavori Backup</div>
      <ul>
        {botoes.map((b) => (
          <li key={b.id}>
            <button
              type="button"
              class={`nav${b.atual ? ' atual' : ''}`}
              aria-current={b.atual ? 'page' : undefined}
              disabled={b.desativado}
              data-nav={b.id}
              onClick={() => navegar(b.id)}
            >
              <b.Icone size={18} aria-hidden="true" />
              <span>{traduzir(b.texto)}</span>
            </button>
          </li>
        ))}
      </ul>
      <div class="rail-pe">
        {sobre && (
          <div class="sobre" data-testid="sobre">
            <b>{traduzir('sobre-versao', { versao: sobre.versao, computador: sobre.computador })}</b>
          </div>
        )}
      </div>
    </nav>
  );
}

const BORDAS = ['n', 's', 'e', 'w', 'ne', 'nw', 'se', 'sw'];

/**
 * Invisible handles along the window's edges for resizing the frameless
 * window. None while it is maximised (the shell's event `janela`): there is
 * nothing to resize, and the title bar's buttons must reach the screen's edge.
 */
export function Bordas() {
  const [maximizada, setMaximizada] = useState(false);
  useEvento(protocolo.ouvir_janela, (p) => setMaximizada(p?.maximizada === true));
  if (maximizada) return null;
  const iniciar = (borda) => (e) => {
    if (e.button !== 0) return;
    e.preventDefault();
    usar_janela().then((j) => j.redimensionar(borda));
  };
  return (
    <>
      {BORDAS.map((b) => (
        <div key={b} class={`borda borda-${b}`} aria-hidden="true" onMouseDown={iniciar(b)} />
      ))}
    </>
  );
}

const INTERATIVOS = 'button, select, input, textarea, a, label, [role="checkbox"]';

/** Moves the window from any element marked data-arrastar; a double click maximises. */
export function instalar_arrasto(doc = document) {
  doc.addEventListener('mousedown', (e) => {
    if (e.button !== 0 || !(e.target instanceof Element)) return;
    if (!e.target.closest('[data-arrastar]') || e.target.closest(INTERATIVOS)) return;
    if (e.detail > 1) return;
    usar_janela().then((j) => j.arrastar());
  });
  doc.addEventListener('dblclick', (e) => {
    if (!(e.target instanceof Element)) return;
    if (!e.target.closest('[data-arrastar]') || e.target.closest(INTERATIVOS)) return;
    usar_janela().then((j) => j.alternar_maximizar());
  });
  // Files dropped on the page are never opened.
  doc.addEventListener('dragover', (e) => e.preventDefault());
  doc.addEventListener('drop', (e) => e.preventDefault());
}
