import { describe, it, expect, beforeEach, afterEach, vi } from 'vitest';
import {
  configure, render, screen, fireEvent, cleanup, waitFor, act,
} from '@testing-library/preact';
import { Restaurar } from './Restaurar.jsx';
import { aplicar_idioma } from '../servicos/idioma.js';
import { instalar_ponte, remover_ponte, resumo } from '../teste/ponte_falsa.js';

// Slow, shared CI machines: give found-later elements and whole tests time.
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

const sem = (t) => t.replace(/[\u2066-\u2069]/g, '');
const DATAS = [
  { carimbo: '2026-03-02T10-00-00', arquivos: 3, bytes: 300 },
  { carimbo: '2026-03-01T10-00-00', arquivos: 2, bytes: 200 },
];
const pasta = (rel, arquivos = 2) => ({ nome: rel.split('/').at(-1), rel, pasta: true, tamanho: 100, arquivos, modificado: 0 });
const arquivo = (rel) => ({ nome: rel.split('/').at(-1), rel, pasta: false, tamanho: 10, arquivos: 1, modificado: 0 });

/** A small stored tree: C/docs with a file and a folder, C/fotos with a file. */
function listar({ pasta: p, busca }) {
  if (busca) return [arquivo('C/docs/relatorio.txt')].filter((i) => i.rel.includes(busca));
  return {
    '': [pasta('C')],
    C: [pasta('C/docs'), pasta('C/fotos')],
    'C/docs': [arquivo('C/docs/relatorio.txt')],
    'C/fotos': [arquivo('C/fotos/praia.jpg')],
  }[p] ?? [];
}

const PAINEL = {
  nivel: 'protegido',
  ocupado: null,
  planos: [
    resumo({ id: 'plano-1', nome: 'Documentos', destinos: [
      { tipo: 'disco', caminho: '/media/hd', rotulo: 'HD', ligado: true, livre: 1 },
      { tipo: 'rede', caminho: '/mnt/nas', rotulo: '', ligado: false, livre: null },
    ] }),
    resumo({ id: 'plano-2', nome: 'Fotos' }),
  ],
};

function abrir(respostas = {}, painel = PAINEL) {
  const ponte = instalar_ponte({ datas: DATAS, listar, ...respostas });
  render(<Restaurar painel={painel} id={null} ir={() => {}} />);
  return ponte;
}
const listagens = (ponte) => ponte.chamadas.filter((c) => c.cmd === 'listar').map((c) => c.args);
const marcar = (nome) => fireEvent.click(screen.getByRole('checkbox', { name: `Escolher \u2068${nome}\u2069` }));
const assentar = async () => { for (let i = 0; i < 5; i += 1) await act(async () => {}); };
const abrirPasta = async (nome) => {
  fireEvent.click(await screen.findByRole('button', { name: nome }));
};

beforeEach(() => aplicar_idioma('pt-BR', false));
afterEach(() => {
  cleanup();
  remover_ponte();
  vi.useRealTimers();
});

describe('choosing', () => {
  it('starts with the first plan, destination 0 and the newest date at the top folder', async () => {
    const ponte = abrir();
    await screen.findByRole('button', { name: 'C' });
    expect(ponte.chamadas.find((c) => c.cmd === 'datas').args).toEqual({ id: 'plano-1', destino: 0 });
    expect(listagens(ponte)).toEqual([{ id: 'plano-1', destino: 0, carimbo: '2026-03-02T10-00-00', pasta: '', busca: null }]);
    expect(screen.getByLabelText('Plano').value).toBe('plano-1');
    const opcoes = [...screen.getByLabelText('Destino').options];
    expect(opcoes.map((o) => [sem(o.textContent), o.disabled])).toEqual([['HD', false], ['/mnt/nas (não conectado)', true]]);
    const datas = document.querySelectorAll('.data');
    expect(sem(datas[0].textContent)).toMatch(/^Mais recente.* · 3 arquivos$/);
    expect(datas[0].getAttribute('aria-current')).toBe('true');
    expect(sem(datas[1].textContent)).toMatch(/2 arquivos$/);
    expect(botaoRestaurar().disabled).toBe(true);
  });

  it('a folder and a file from another folder make two; another date empties the choice but keeps the folder', async () => {
    const ponte = abrir();
    await abrirPasta('C');
    await screen.findByRole('button', { name: 'docs' });
    marcar('docs');
    await abrirPasta('fotos');
    await screen.findByRole('button', { name: 'praia.jpg' });
    fireEvent.click(screen.getByRole('button', { name: 'praia.jpg' }));
    expect(sem(botaoRestaurar().textContent)).toBe('Restaurar (2)');
    const migalhas = [...document.querySelectorAll('.migalha')].map((b) => b.textContent);
    expect(migalhas).toEqual(['Início', 'C', 'fotos']);

    fireEvent.click(document.querySelectorAll('.data')[1]);
    await waitFor(() => expect(listagens(ponte).at(-1)).toEqual({
      id: 'plano-1', destino: 0, carimbo: '2026-03-01T10-00-00', pasta: 'C/fotos', busca: null,
    }));
    expect(sem(botaoRestaurar().textContent)).toBe('Restaurar');
    expect(screen.queryByRole('button', { name: 'Desmarcar tudo' })).toBeNull();
  });

  it('typing three letters sends one listar 250 ms after the last key; clearing lists again at once', async () => {
    const ponte = abrir();
    await screen.findByRole('button', { name: 'C' });
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const campo = screen.getByPlaceholderText('Procurar pelo nome');
    const antes = listagens(ponte).length;
    for (const v of ['r', 're', 'rel']) {
      fireEvent.input(campo, { target: { value: v } });
      await act(() => vi.advanceTimersByTime(100));
    }
    expect(listagens(ponte)).toHaveLength(antes);
    await act(() => vi.advanceTimersByTime(149));
    expect(listagens(ponte)).toHaveLength(antes);
    await act(() => vi.advanceTimersByTime(1));
    expect(listagens(ponte).slice(antes)).toEqual([
      { id: 'plano-1', destino: 0, carimbo: '2026-03-02T10-00-00', pasta: '', busca: 'rel' },
    ]);
    await assentar();
    expect(document.querySelector('.rel').textContent).toBe('C/docs/relatorio.txt');
    marcar('relatorio.txt');
    expect(campo.value).toBe('rel');
    fireEvent.input(campo, { target: { value: '' } });
    await assentar();
    expect(listagens(ponte).at(-1).busca).toBeNull();
    expect(listagens(ponte)).toHaveLength(antes + 2);
  });

  it('a failed datas shows the text until the destination changes', async () => {
    abrir({ datas: (a) => { if (a.destino === 0) throw new Error('O destino /media/hd não está conectado.'); return DATAS; } });
    await waitFor(() => expect(screen.getByRole('alert').textContent).toContain('não está conectado'));
    fireEvent.change(screen.getByLabelText('Destino'), { target: { value: '1' } });
    await screen.findByRole('button', { name: 'C' });
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('a destination without backups says so and keeps the button disabled', async () => {
    const ponte = abrir({ datas: [] });
    await screen.findByText('Ainda não há backups neste destino.');
    expect(listagens(ponte)).toEqual([]);
    expect(botaoRestaurar().disabled).toBe(true);
  });
});

function botaoRestaurar() {
  return document.querySelector('.pe-acoes .btn.primary');
}

describe('restoring', () => {
  it('sends the request in tick order and reports renamed files and failures', async () => {
    const ponte = abrir({ restaurar: 'pendente', cancelar: null });
    ponte.escolherPastas = async () => ['/tmp/destino'];
    await abrirPasta('C');
    await screen.findByRole('button', { name: 'fotos' });
    marcar('fotos');
    marcar('docs');
    fireEvent.click(botaoRestaurar());

    expect(sem(screen.getByRole('heading').textContent)).toBe('Onde colocar os 2 itens escolhidos?');
    const [pastaEscolhida, origem] = screen.getAllByRole('radio');
    expect(origem.getAttribute('aria-checked')).toBe('true');
    fireEvent.keyDown(pastaEscolhida, { key: 'Enter' });
    await waitFor(() => expect(pastaEscolhida.getAttribute('aria-checked')).toBe('true'));
    expect(pastaEscolhida.textContent).toContain('/tmp/destino');
    fireEvent.click(screen.getByRole('checkbox'));
    fireEvent.click(screen.getByRole('button', { name: 'Restaurar' }));

    expect(sem(screen.getByRole('heading').textContent)).toBe('Restaurando…');
    // The engine names the file by its key; the screen shows the path the user knows.
    await waitFor(() => expect(ponte.ouvindo('restauro')).toBe(1));
    act(() => ponte.emitir('restauro', { feitos: 1, total: 5, atual: 'C/docs/relatorio.txt' }));
    await waitFor(() => expect(document.querySelector('.atual')?.textContent).toBe('/C/docs/relatorio.txt'));
    expect(ponte.pendentes[0].args).toEqual({
      pedido: {
        id: 'plano-1', destino: 0, carimbo: '2026-03-02T10-00-00', itens: ['C/fotos', 'C/docs'], para: '/tmp/destino', substituir: true,
      },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Parar' }));
    fireEvent.click(screen.getByRole('button', { name: 'Parar' }));
    expect(ponte.vezes('cancelar')).toBe(2);

    ponte.pendentes[0].resolve({
      restaurados: 5, bytes: 2_000_000, iguais: 1, renomeados: ['/tmp/a (restaurado).txt', '/tmp/b (restaurado).txt'],
      falhas: [['C/x', 'erro 1'], ['C/y', 'erro 2'], ['C/z', 'erro 3']], cancelado: false,
    });
    await waitFor(() => expect(sem(screen.getByRole('heading').textContent)).toBe('Arquivos restaurados'));
    const cartao = document.querySelector('.cartao-resultado');
    expect(cartao.className).toContain('warn');
    expect(sem(cartao.textContent)).toContain('5 arquivos restaurados (2 MB). 1 já estava igual e ficou como estava.');
    expect(sem(cartao.textContent)).toContain('2 arquivos foram gravados com "(restaurado)" no nome');
    expect(sem(cartao.querySelector('summary').textContent)).toBe('3 arquivos não puderam ser restaurados');
    expect(cartao.querySelectorAll('.problemas li')).toHaveLength(3);
    ponte.respostas.abrir = null;
    fireEvent.click(screen.getByRole('button', { name: /Abrir a pasta/ }));
    expect(ponte.chamadas.at(-1)).toEqual({ cmd: 'abrir', args: { caminho: '/tmp/destino' } });

    fireEvent.click(screen.getByRole('button', { name: /Restaurar mais arquivos/ }));
    await screen.findByRole('button', { name: 'fotos' });
    expect(sem(botaoRestaurar().textContent)).toBe('Restaurar');
  });

  it('a failed restore goes back to where with its text; without a target there is no open button', async () => {
    const ponte = abrir({ restaurar: () => { throw new Error('Nada para restaurar com essa escolha.'); } });
    await screen.findByRole('button', { name: 'C' });
    marcar('C');
    fireEvent.click(botaoRestaurar());
    fireEvent.click(screen.getByRole('button', { name: 'Restaurar' }));
    await waitFor(() => expect(screen.getByRole('alert').textContent).toContain('Nada para restaurar'));
    expect(screen.getAllByRole('radio')[1].getAttribute('aria-checked')).toBe('true');
    expect(ponte.chamadas.find((c) => c.cmd === 'restaurar').args.pedido.para).toBeNull();

    ponte.respostas.restaurar = { restaurados: 1, bytes: 10, iguais: 0, renomeados: [], falhas: [], cancelado: true };
    fireEvent.click(screen.getByRole('button', { name: 'Restaurar' }));
    await waitFor(() => expect(document.querySelector('.cartao-resultado.ok')).toBeTruthy());
    expect(screen.queryByRole('button', { name: /Abrir a pasta/ })).toBeNull();
  });

  it('one plan with one destination shows neither select', async () => {
    abrir({}, { nivel: 'protegido', ocupado: null, planos: [resumo({ id: 'plano-7' })] });
    await screen.findByRole('button', { name: 'C' });
    expect(screen.queryByLabelText('Plano')).toBeNull();
    expect(screen.queryByLabelText('Destino')).toBeNull();
  });
});

describe('paths in a right-to-left page', () => {
  it('isolates names, breadcrumbs, search hits and destination paths', async () => {
    aplicar_idioma('ar', false);
    const painel = {
      ...PAINEL,
      planos: [resumo({ id: 'plano-1', destinos: [
        { tipo: 'disco', caminho: 'E:\\', rotulo: '', ligado: true, livre: 1 },
        { tipo: 'rede', caminho: '\\\\NAS\\Fotos', rotulo: '', ligado: false, livre: null },
      ] })],
    };
    abrir({}, painel);
    await abrirPasta('C');
    await abrirPasta('docs');
    await screen.findByRole('button', { name: 'relatorio.txt' });
    const isolados = (sel) => [...document.querySelectorAll(sel)].map((b) => b.textContent);
    expect(isolados('.item bdi.nome[dir="ltr"]')).toEqual(['relatorio.txt']);
    expect(isolados('.migalha bdi[dir="ltr"]')).toEqual(['C', 'docs']);
    // Options hold plain text: the path goes between left-to-right isolate marks.
    const opcoes = [...screen.getByRole('combobox', { name: 'الوجهة' }).options].map((o) => o.textContent);
    expect(opcoes[0]).toBe('\u2066E:\\\u2069');
    expect(opcoes[1].startsWith('\u2066\\\\NAS\\Fotos\u2069 ')).toBe(true);

    fireEvent.input(screen.getByRole('searchbox'), { target: { value: 'rel' } });
    const hit = await waitFor(() => {
      const e = document.querySelector('.item .rel');
      expect(e).toBeTruthy();
      return e;
    });
    expect(hit.tagName).toBe('BDI');
    expect(hit.getAttribute('dir')).toBe('ltr');
    expect(hit.title).toBe('C/docs/relatorio.txt');
    expect(hit.querySelector('.caminho-fim').textContent).toBe('/relatorio.txt');
  });
});

describe('a lost key, dates of one minute, the actions in view', () => {
  const SENHA = 'Este backup é criptografado. Informe a senha.';

  it('a backup whose key is not kept asks for the password there and reads the dates once it is accepted', async () => {
    let chave = false;
    const ponte = abrir({
      datas: () => { if (!chave) throw new Error(SENHA); return DATAS; },
      informar_senha: ({ senha }) => {
        if (senha !== 'cavalo correto') throw new Error('A senha não abre este backup.');
        chave = true;
        return null;
      },
    });
    const campo = await screen.findByPlaceholderText('Senha do backup');
    fireEvent.input(campo, { target: { value: 'errada' } });
    fireEvent.click(screen.getByRole('button', { name: 'Confirmar' }));
    await waitFor(() => expect(screen.getByRole('alert').textContent).toContain('A senha não abre este backup.'));
    expect(ponte.vezes('datas')).toBe(1);

    fireEvent.input(campo, { target: { value: 'cavalo correto' } });
    fireEvent.click(screen.getByRole('button', { name: 'Confirmar' }));
    await screen.findByRole('button', { name: 'C' });
    expect(ponte.chamadas.filter((c) => c.cmd === 'informar_senha').at(-1).args).toEqual({ id: 'plano-1', senha: 'cavalo correto' });
    expect(ponte.vezes('datas')).toBe(2);
    expect(screen.queryByPlaceholderText('Senha do backup')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('a lost key reported in the language the back-end had still asks for the password', async () => {
    // The page has moved to Arabic; the answer came before the back-end heard of it.
    aplicar_idioma('ar', false);
    abrir({ datas: () => { throw new Error(SENHA); } });
    const caixa = await screen.findByTestId('caixa-senha');
    expect(caixa.querySelector('input[type="password"]')).toBeTruthy();
    expect(screen.queryByText(SENHA)).toBeNull();
  });

  it('another failure shows its text without a password field', async () => {
    abrir({ datas: () => { throw new Error('O destino /media/hd não está conectado.'); } });
    await waitFor(() => expect(screen.getByRole('alert').textContent).toContain('não está conectado'));
    expect(screen.queryByPlaceholderText('Senha do backup')).toBeNull();
  });

  it('two dates of one minute show their seconds; a date alone in its minute does not', async () => {
    abrir({
      datas: [
        { carimbo: '2026-12-18T00-40-51', arquivos: 3, bytes: 300 },
        { carimbo: '2026-12-18T00-40-02', arquivos: 2, bytes: 200 },
        { carimbo: '2026-12-17T09-15-30', arquivos: 1, bytes: 100 },
      ],
    });
    await screen.findByRole('button', { name: 'C' });
    const textos = [...document.querySelectorAll('.data')].map((d) => sem(d.textContent));
    expect(textos[0]).toContain('00:40:51');
    expect(textos[1]).toContain('00:40:02');
    expect(textos[2]).toContain('09:15');
    expect(textos[2]).not.toContain('09:15:30');
  });

  it('the foot with the restore button stays at the bottom of the stage', async () => {
    abrir();
    await screen.findByRole('button', { name: 'C' });
    expect(botaoRestaurar().closest('footer').classList.contains('fixo')).toBe(true);
  });
});

describe('keyboard focus', () => {
  it('goes to an opened folder\'s first row and to each new phase\'s heading instead of the page body', async () => {
    const ponte = abrir({ restaurar: 'pendente' });
    const c = await screen.findByRole('button', { name: 'C' });
    c.focus();
    fireEvent.click(c);
    await waitFor(() => expect(document.activeElement?.textContent).toBe('docs'));
    expect(document.activeElement.closest('li')).toBe(document.querySelector('.itens li:first-child'));
    marcar('docs');
    botaoRestaurar().focus();
    fireEvent.click(botaoRestaurar());
    await waitFor(() => expect(sem(document.activeElement?.textContent ?? '')).toBe('Onde colocar o item escolhido?'));
    fireEvent.click(screen.getByRole('button', { name: 'Restaurar' }));
    await waitFor(() => expect(document.activeElement?.textContent).toBe('Restaurando…'));
    ponte.pendentes[0].resolve({ restaurados: 1, bytes: 1, iguais: 0, renomeados: [], falhas: [], cancelado: false });
    await waitFor(() => expect(document.activeElement?.textContent).toBe('Arquivos restaurados'));
    fireEvent.click(screen.getByRole('button', { name: /Restaurar mais arquivos/ }));
    await waitFor(() => expect(document.activeElement?.tagName).toBe('H1'));
    expect(document.activeElement.textContent).toBe('Restaurar');
  });

  it('where: one Tab stop; the arrows go round, choosing the original place and only focusing the folder option', async () => {
    const ponte = abrir();
    ponte.escolherPastas = vi.fn(async () => ['/tmp/destino']);
    await abrirPasta('C');
    await screen.findByRole('button', { name: 'docs' });
    marcar('docs');
    fireEvent.click(botaoRestaurar());
    const [pastaEscolhida, origem] = screen.getAllByRole('radio');
    expect([pastaEscolhida.tabIndex, origem.tabIndex]).toEqual([-1, 0]);
    origem.focus();
    fireEvent.keyDown(origem, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(pastaEscolhida);
    expect(ponte.escolherPastas).not.toHaveBeenCalled();
    expect(origem.getAttribute('aria-checked')).toBe('true');
    fireEvent.keyDown(pastaEscolhida, { key: ' ' });
    await waitFor(() => expect(pastaEscolhida.getAttribute('aria-checked')).toBe('true'));
    expect([pastaEscolhida.tabIndex, origem.tabIndex]).toEqual([0, -1]);
    fireEvent.keyDown(pastaEscolhida, { key: 'ArrowUp' });
    expect(document.activeElement).toBe(origem);
    expect(origem.getAttribute('aria-checked')).toBe('true');
  });
});
