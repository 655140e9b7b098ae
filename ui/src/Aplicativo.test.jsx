import { describe, it, expect, beforeEach, afterEach, vi } from 'vitest';
import { render, screen, fireEvent, cleanup, waitFor } from '@testing-library/preact';
import { Aplicativo, tema_guardado, INTERVALO_PAINEL } from './Aplicativo.jsx';
import { aplicar_idioma, idioma_inicial } from './servicos/idioma.js';
import { instalar_ponte, remover_ponte, resumo } from './teste/ponte_falsa.js';

// The screens of other routes stand in as plain markers here.
vi.mock('./telas/Assistente.jsx', () => ({
  // A click saves a new plan "Casa".
  Assistente: ({ plano, salvo }) => (
    <h1 data-testid="assistente" onClick={() => salvo({ id: 'novo-1', nome: 'Casa' }, true)}>
      {plano ? plano.nome : '(novo)'}
    </h1>
  ),
}));
vi.mock('./telas/Rodando.jsx', () => ({
  Rodando: ({ tipo, id, plano }) => <h1 data-testid="rodando">{`${tipo} ${id} ${plano?.nome}`}</h1>,
}));
vi.mock('./telas/Restaurar.jsx', () => ({ Restaurar: () => <h1 data-testid="restaurar" /> }));

const SOBRE = { versao: '0.1.1', computador: 'PC-ANA', agenda_automatica: true, pasta_config: '/tmp/x' };
const VAZIO = { nivel: null, planos: [], ocupado: null };
const UM = { nivel: 'atencao', planos: [resumo({ nivel: 'atencao' })], ocupado: null };

// Starts the page as main.jsx does.
function iniciar() {
  const idioma = aplicar_idioma(idioma_inicial(), false);
  return render(<Aplicativo idiomaInicial={idioma} temaInicial={tema_guardado()} />);
}

const raiz = () => document.documentElement;
const nav = (id) => document.querySelector(`[data-nav="${id}"]`);
let idiomaNavegador;

beforeEach(() => {
  localStorage.clear();
  idiomaNavegador = vi.spyOn(navigator, 'language', 'get').mockReturnValue('pt-BR');
});
afterEach(() => {
  cleanup();
  remover_ponte();
  idiomaNavegador.mockRestore();
  vi.useRealTimers();
});

describe('start-up', () => {
  it('empty storage and an Arabic browser: right to left, definir_idioma ar, then painel again', async () => {
    idiomaNavegador.mockReturnValue('ar-EG');
    const ponte = instalar_ponte({ definir_idioma: 'ar', sobre: SOBRE, painel: VAZIO });
    iniciar();
    expect(raiz().lang).toBe('ar');
    expect(raiz().dir).toBe('rtl');
    await waitFor(() => expect(ponte.vezes('painel')).toBe(2));
    expect(ponte.chamadas.find((c) => c.cmd === 'definir_idioma').args).toEqual({ codigo: 'ar' });
    expect(localStorage.getItem('idioma')).toBeNull();
    expect(ponte.pronto_chamado).toBe(true);
  });

  it('the saved language wins; a failed definir_idioma asks painel only once', async () => {
    localStorage.setItem('idioma', 'de_DE');
    const ponte = instalar_ponte({ sobre: SOBRE, painel: VAZIO });
    iniciar();
    expect(raiz().lang).toBe('de');
    await waitFor(() => expect(ponte.vezes('definir_idioma')).toBe(1));
    await waitFor(() => expect(screen.getByTestId('sobre')).toBeTruthy());
    expect(ponte.vezes('painel')).toBe(1);
  });

  it('asks painel every 60 seconds', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const ponte = instalar_ponte({ definir_idioma: 'pt-BR', sobre: SOBRE, painel: VAZIO });
    iniciar();
    await waitFor(() => expect(ponte.vezes('painel')).toBe(2));
    vi.advanceTimersByTime(INTERVALO_PAINEL);
    vi.advanceTimersByTime(INTERVALO_PAINEL);
    expect(ponte.vezes('painel')).toBe(4);
  });

  it('shows the version card once sobre answers', async () => {
    instalar_ponte({ definir_idioma: 'pt-BR', sobre: SOBRE, painel: VAZIO });
    iniciar();
    await waitFor(() => expect(screen.getByTestId('sobre').textContent.replace(/[\u2068\u2069]/g, ''))
      .toBe('Versão 0.1.1 · PC-ANA'));
  });
});

describe('title bar and rail', () => {
  it('no level chip and no Restore while there is no plan; both with the first plan', async () => {
    const ponte = instalar_ponte({ definir_idioma: 'pt-BR', sobre: SOBRE, painel: VAZIO });
    iniciar();
    await waitFor(() => expect(screen.getByTestId('boas-vindas')).toBeTruthy());
    expect(screen.queryByTestId('tb-chip')).toBeNull();
    expect(nav('restaurar').disabled).toBe(true);
    ponte.respostas.painel = UM;
    fireEvent.click(nav('painel'));
    await waitFor(() => expect(screen.getByTestId('tb-chip').textContent).toBe('Atenção'));
    expect(nav('restaurar').disabled).toBe(false);
  });

  it('the theme button flips the theme and remembers it', async () => {
    localStorage.setItem('tema', 'escuro');
    instalar_ponte({ definir_idioma: 'pt-BR', sobre: SOBRE, painel: VAZIO });
    iniciar();
    expect(raiz().classList.contains('dark')).toBe(true);
    fireEvent.click(screen.getByLabelText('Alternar tema claro e escuro'));
    expect(raiz().classList.contains('light')).toBe(true);
    expect(raiz().classList.contains('dark')).toBe(false);
    expect(localStorage.getItem('tema')).toBe('claro');
  });

  it('an unknown stored theme follows the system', () => {
    localStorage.setItem('tema', 'roxo');
    expect(tema_guardado()).toBeNull();
  });

  it('choosing a language saves it, tells the back-end and asks painel again', async () => {
    const ponte = instalar_ponte({ definir_idioma: ({ codigo }) => codigo, sobre: SOBRE, painel: UM });
    iniciar();
    await waitFor(() => expect(ponte.vezes('painel')).toBe(2));
    fireEvent.change(screen.getByLabelText('Idioma'), { target: { value: 'ar' } });
    expect(raiz().dir).toBe('rtl');
    expect(localStorage.getItem('idioma')).toBe('ar');
    await waitFor(() => expect(ponte.vezes('painel')).toBe(3));
    expect(ponte.chamadas.filter((c) => c.cmd === 'definir_idioma').at(-1).args).toEqual({ codigo: 'ar' });
    expect(nav('painel').textContent).not.toBe('Proteção');
  });

  it('a failed painel shows above the dashboard, which keeps the last answer', async () => {
    const ponte = instalar_ponte({ definir_idioma: 'pt-BR', sobre: SOBRE, painel: UM });
    iniciar();
    await waitFor(() => expect(screen.getByTestId('dashboard')).toBeTruthy());
    ponte.respostas.painel = () => { throw new Error('Não consegui ler as configurações: x'); };
    fireEvent.click(nav('painel'));
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('Não consegui ler as configurações: x'));
    expect(screen.getByTestId('dashboard')).toBeTruthy();
    ponte.respostas.painel = UM;
    fireEvent.click(nav('painel'));
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
  });
});

describe('routes', () => {
  it('the running screen locks the rail, not the language', async () => {
    instalar_ponte({ definir_idioma: ({ codigo }) => codigo, sobre: SOBRE, painel: UM });
    iniciar();
    await waitFor(() => expect(screen.getByTestId('dashboard')).toBeTruthy());
    fireEvent.click(document.querySelector('[data-acao="fazer"]'));
    await waitFor(() => expect(screen.getByTestId('rodando').textContent).toBe('backup plano-1 Documentos'));
    expect(['painel', 'restaurar', 'plano'].map((id) => nav(id).disabled)).toEqual([true, true, true]);
    expect(nav('painel').classList.contains('atual')).toBe(true);
    fireEvent.change(screen.getByLabelText('Idioma'), { target: { value: 'en' } });
    expect(raiz().lang).toBe('en');
  });

  it('a plan saved a moment ago runs under its name before the dashboard knows it', async () => {
    instalar_ponte({ definir_idioma: ({ codigo }) => codigo, sobre: SOBRE, painel: UM });
    iniciar();
    await waitFor(() => expect(screen.getByTestId('dashboard')).toBeTruthy());
    fireEvent.click(nav('plano'));
    fireEvent.click(await screen.findByTestId('assistente'));
    await waitFor(() => expect(screen.getByTestId('rodando').textContent).toBe('backup novo-1 Casa'));
  });

  it('New plan while editing starts a fresh wizard; going back to the dashboard asks painel', async () => {
    const ponte = instalar_ponte({ definir_idioma: 'pt-BR', sobre: SOBRE, painel: UM });
    iniciar();
    await waitFor(() => expect(screen.getByTestId('dashboard')).toBeTruthy());
    fireEvent.click(document.querySelector('[data-acao="editar"]'));
    await waitFor(() => expect(screen.getByTestId('assistente').textContent).toBe('Documentos'));
    fireEvent.click(nav('plano'));
    await waitFor(() => expect(screen.getByTestId('assistente').textContent).toBe('(novo)'));
    const antes = ponte.vezes('painel');
    fireEvent.click(nav('painel'));
    await waitFor(() => expect(screen.getByTestId('dashboard')).toBeTruthy());
    expect(ponte.vezes('painel')).toBe(antes + 1);
  });
});
