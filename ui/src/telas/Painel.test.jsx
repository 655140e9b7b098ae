import { describe, it, expect, beforeEach, afterEach, vi } from 'vitest';
import { render, screen, fireEvent, cleanup, waitFor, within } from '@testing-library/preact';
import { Painel } from './Painel.jsx';
import { aplicar_idioma } from '../servicos/idioma.js';
import { instalar_ponte, remover_ponte, resumo } from '../teste/ponte_falsa.js';

const semMarcas = (t) => t.replace(/[\u2066-\u2069]/g, '');
const texto = (el) => semMarcas(el.textContent);

function desenhar(painel, extra = {}) {
  const ir = vi.fn();
  const recarregar = vi.fn();
  const r = render(<Painel painel={painel} ir={ir} recarregar={recarregar} {...extra} />);
  return { ir, recarregar, ...r };
}

const botao = (cartao, acao) => cartao.querySelector(`[data-acao="${acao}"]`);

beforeEach(() => aplicar_idioma('pt-BR', false));
afterEach(() => {
  cleanup();
  remover_ponte();
});

describe('welcome screen', () => {
  it('shows while there is no plan and leads to a new plan', () => {
    const { ir } = desenhar({ nivel: null, planos: [], ocupado: null });
    expect(screen.getByTestId('boas-vindas')).toBeTruthy();
    expect(screen.queryByTestId('dashboard')).toBeNull();
    fireEvent.click(screen.getByTestId('boas-criar'));
    expect(ir).toHaveBeenCalledWith({ t: 'plano', plano: null });
  });
});

describe('status card', () => {
  it('protected: sums files and bytes of every plan', () => {
    desenhar({
      nivel: 'protegido',
      planos: [resumo({ id: 'a', arquivos: 1, bytes: 500 }), resumo({ id: 'b', arquivos: 48212, bytes: 1_000_000 })],
      ocupado: null,
    });
    const hero = screen.getByTestId('hero-status');
    expect(hero.className).toContain('ok');
    expect(texto(hero)).toContain('Você está protegido');
    expect(texto(hero)).toContain('48.213 arquivos (1 MB) com cópia conferida.');
  });

  it('attention: no totals even when some plans are protected', () => {
    desenhar({
      nivel: 'atencao',
      planos: [resumo({ id: 'a' }), resumo({ id: 'b', nivel: 'atencao' })],
      ocupado: null,
    });
    const hero = screen.getByTestId('hero-status');
    expect(hero.className).toContain('warn');
    expect(texto(hero)).toContain('Os backups existem, mas algo abaixo precisa de você');
    expect(texto(hero)).not.toContain('arquivos');
  });

  it('a null level falls back to unprotected', () => {
    desenhar({ nivel: null, planos: [resumo({ nivel: 'desprotegido' })], ocupado: null });
    expect(screen.getByTestId('hero-status').dataset.nivel).toBe('desprotegido');
  });
});

describe('plan card', () => {
  it('a plan never backed up: Test disabled, "nunca" as last backup', () => {
    const { container, ir } = desenhar({
      nivel: 'desprotegido',
      planos: [resumo({
        nivel: 'desprotegido', ultimo_backup: null, arquivos: 0, bytes: 0,
        motivos: [{ nivel: 'desprotegido', chave: 'nunca', texto: 'Ainda não há nenhum backup completo deste plano.' }],
      })],
      ocupado: null,
    });
    const cartao = container.querySelector('.card.plan');
    expect(botao(cartao, 'testar').disabled).toBe(true);
    expect(botao(cartao, 'fazer').disabled).toBe(false);
    expect(botao(cartao, 'editar').disabled).toBe(false);
    expect(texto(cartao.querySelector('.metrica-valor'))).toBe('nunca');
    fireEvent.click(botao(cartao, 'fazer'));
    expect(ir).toHaveBeenCalledWith({ t: 'rodando', tipo: 'backup', id: 'plano-1' });
  });

  it('all destinations disconnected: Test and Back up disabled, Edit not, no free space', () => {
    const { container } = desenhar({
      nivel: 'atencao',
      planos: [resumo({
        destinos: [
          { tipo: 'disco', caminho: 'E:\\', rotulo: '', ligado: false, livre: 9_000_000 },
          { tipo: 'rede', caminho: '\\\\NAS\\backup', rotulo: '', ligado: false, livre: null },
        ],
      })],
      ocupado: null,
    });
    const cartao = container.querySelector('.card.plan');
    expect(botao(cartao, 'testar').disabled).toBe(true);
    expect(botao(cartao, 'fazer').disabled).toBe(true);
    expect(botao(cartao, 'editar').disabled).toBe(false);
    const linhas = cartao.querySelectorAll('.destino');
    expect([...linhas].map((l) => l.querySelector('b').textContent)).toEqual(['E:', 'backup']);
    expect(texto(cartao)).not.toContain('livres');
    expect([...linhas].every((l) => l.classList.contains('desligado'))).toBe(true);
  });

  it('a connected destination shows its free space and label', () => {
    const { container } = desenhar({ nivel: 'protegido', planos: [resumo()], ocupado: null });
    const linha = container.querySelector('.destino');
    expect(texto(linha)).toContain('HD');
    expect(texto(linha)).toContain('/media/hd · 2 GB livres');
    expect(texto(linha)).toContain('Conectado');
  });

  it('a running job disables Edit, Test, Back up and removal on every card', () => {
    const { container } = desenhar({
      nivel: 'protegido',
      planos: [resumo({ id: 'a' }), resumo({ id: 'b' })],
      ocupado: 'b',
    });
    for (const cartao of container.querySelectorAll('.card.plan')) {
      for (const acao of ['editar', 'testar', 'fazer']) expect(botao(cartao, acao).disabled).toBe(true);
      expect(within(cartao).getByTestId('plano-tirar').disabled).toBe(true);
    }
  });

  it('an open removal question stays usable when a job starts', async () => {
    const ponte = instalar_ponte({ remover_plano: null });
    const painel = { nivel: 'protegido', planos: [resumo()], ocupado: null };
    const { container, rerender, recarregar, ir } = desenhar(painel);
    fireEvent.click(screen.getByTestId('plano-tirar'));
    rerender(<Painel painel={{ ...painel, ocupado: 'outro' }} ir={ir} recarregar={recarregar} />);
    expect(texto(container)).toContain('Tirar este plano?');
    const sim = screen.getByTestId('plano-tirar-sim');
    expect(sim.disabled).toBe(false);
    fireEvent.click(sim);
    await waitFor(() => expect(recarregar).toHaveBeenCalled());
    expect(ponte.chamadas).toEqual([{ cmd: 'remover_plano', args: { id: 'plano-1' } }]);
  });

  it('Manter closes the question; a failed removal leaves it open without a reload', async () => {
    const ponte = instalar_ponte({ remover_plano: () => { throw new Error('disco cheio'); } });
    const { container, recarregar } = desenhar({ nivel: 'protegido', planos: [resumo()], ocupado: null });
    fireEvent.click(screen.getByTestId('plano-tirar'));
    fireEvent.click(screen.getByText('Manter'));
    expect(screen.getByTestId('plano-tirar')).toBeTruthy();
    fireEvent.click(screen.getByTestId('plano-tirar'));
    fireEvent.click(screen.getByTestId('plano-tirar-sim'));
    await waitFor(() => expect(ponte.vezes('remover_plano')).toBe(1));
    await waitFor(() => expect(screen.getByTestId('plano-tirar-sim').disabled).toBe(false));
    expect(recarregar).not.toHaveBeenCalled();
    expect(texto(container)).toContain('Tirar este plano?');
  });

  it('the question takes the focus as an alert dialog; Escape and Manter give it back to the link', async () => {
    instalar_ponte({ remover_plano: null });
    const { container } = desenhar({ nivel: 'protegido', planos: [resumo()], ocupado: null });
    fireEvent.click(screen.getByTestId('plano-tirar'));
    const dialogo = screen.getByRole('alertdialog');
    await waitFor(() => expect(document.activeElement).toBe(screen.getByTestId('plano-manter')));
    const nome = document.getElementById(dialogo.getAttribute('aria-labelledby'));
    const pergunta = document.getElementById(dialogo.getAttribute('aria-describedby'));
    expect(nome.textContent).toBe(container.querySelector('.plan h2').textContent);
    expect(pergunta.textContent).toContain('Tirar este plano?');
    // Escape from either button cancels.
    fireEvent.keyDown(screen.getByTestId('plano-tirar-sim'), { key: 'Escape' });
    expect(screen.queryByRole('alertdialog')).toBeNull();
    await waitFor(() => expect(document.activeElement).toBe(screen.getByTestId('plano-tirar')));
    fireEvent.click(screen.getByTestId('plano-tirar'));
    await waitFor(() => expect(document.activeElement).toBe(screen.getByTestId('plano-manter')));
    fireEvent.click(screen.getByTestId('plano-manter'));
    await waitFor(() => expect(document.activeElement).toBe(screen.getByTestId('plano-tirar')));
  });

  it('after a removal the outcome is announced and the focus goes to the heading once the card is gone', async () => {
    instalar_ponte({ remover_plano: null });
    const b = resumo({ id: 'b', nome: 'Fotos' });
    const painel = { nivel: 'protegido', planos: [resumo({ id: 'a' }), b], ocupado: null };
    const { container, rerender, recarregar, ir } = desenhar(painel);
    const cartao = container.querySelector('[data-plano="b"]');
    fireEvent.click(within(cartao).getByTestId('plano-tirar'));
    fireEvent.click(within(cartao).getByTestId('plano-tirar-sim'));
    await waitFor(() => expect(recarregar).toHaveBeenCalled());
    const anuncio = screen.getByTestId('anuncio');
    expect(anuncio.getAttribute('role')).toBe('status');
    expect(texto(anuncio)).toBe('O plano Fotos foi tirado.');
    // The reload has not answered yet: the focus waits.
    rerender(<Painel painel={{ ...painel }} ir={ir} recarregar={recarregar} />);
    expect(document.activeElement).not.toBe(container.querySelector('h1'));
    rerender(<Painel painel={{ ...painel, planos: [painel.planos[0]] }} ir={ir} recarregar={recarregar} />);
    await waitFor(() => expect(document.activeElement).toBe(container.querySelector('[data-testid="hero-status"] h1')));
    // The last plan removed: the welcome screen's title takes it.
    fireEvent.click(screen.getByTestId('plano-tirar'));
    fireEvent.click(screen.getByTestId('plano-tirar-sim'));
    await waitFor(() => expect(recarregar).toHaveBeenCalledTimes(2));
    rerender(<Painel painel={{ nivel: null, planos: [], ocupado: null }} ir={ir} recarregar={recarregar} />);
    await waitFor(() => expect(document.activeElement).toBe(screen.getByTestId('boas-vindas').querySelector('h1')));
    expect(texto(screen.getByTestId('anuncio'))).toContain('foi tirado.');
  });

  it('reasons: warnings in the list, protected ones as notes, in order', () => {
    const { container } = desenhar({
      nivel: 'atencao',
      planos: [resumo({
        nivel: 'atencao',
        motivos: [
          { nivel: 'protegido', chave: 'um_destino', texto: 'Só um destino.' },
          { nivel: 'atencao', chave: 'destino_ausente', texto: 'Destino ausente.' },
          { nivel: 'desprotegido', chave: 'muito_antigo', texto: 'Muito antigo.' },
        ],
      })],
      ocupado: null,
    });
    const itens = container.querySelectorAll('.motivos li');
    expect([...itens].map((l) => [l.dataset.chave, l.className])).toEqual([
      ['destino_ausente', 'warn'], ['muito_antigo', 'danger'],
    ]);
    const notas = container.querySelectorAll('.card.plan p.nota');
    expect([...notas].map((n) => n.dataset.chave)).toEqual(['um_destino']);
  });

  it('metrics: schedule, files with size, automatic test and retention', () => {
    const { container } = desenhar({
      nivel: 'protegido',
      planos: [resumo({
        arquivos: 48213, bytes: 12_000_000, retencao_dias: 365, teste_automatico: false,
        agenda: { tipo: 'diaria', hora: 7, minuto: 5 },
      })],
      ocupado: null,
    });
    const valores = [...container.querySelectorAll('.metrica-valor')].map(texto);
    const dicas = [...container.querySelectorAll('.metrica-dica')].map(texto);
    expect(valores[1]).toBe('48.213');
    expect(valores[3]).toBe('1 ano');
    expect(dicas[0]).toBe('Todo dia às 07:05');
    expect(dicas[1]).toContain('12 MB');
    expect(dicas[2]).toBe('Só quando você pedir');
  });

  it('sources: base names on one line, full paths in the tooltip', () => {
    const { container } = desenhar({
      nivel: 'protegido',
      planos: [resumo({ origens: ['C:\\Users\\ana\\Documents', '/home/ana/Fotos/'] })],
      ocupado: null,
    });
    const linha = container.querySelector('.plan-origens');
    expect(linha.textContent).toBe('Documents, Fotos');
    expect(linha.getAttribute('title')).toBe('C:\\Users\\ana\\Documents\n/home/ana/Fotos/');
  });
});

describe('password box', () => {
  const painel = () => ({
    nivel: 'atencao',
    planos: [resumo({ criptografado: true, pede_senha: true })],
    ocupado: null,
  });

  it('disables Test and Back up; Confirm waits for text', () => {
    const { container } = desenhar(painel());
    const cartao = container.querySelector('.card.plan');
    expect(botao(cartao, 'testar').disabled).toBe(true);
    expect(botao(cartao, 'fazer').disabled).toBe(true);
    expect(texto(cartao)).toContain('Criptografado');
    const conferir = screen.getByTestId('senha-conferir');
    expect(conferir.disabled).toBe(true);
    fireEvent.input(screen.getByPlaceholderText('Senha do backup'), { target: { value: 'x' } });
    expect(conferir.disabled).toBe(false);
  });

  it('a wrong password shows the back-end text in the box and keeps the field', async () => {
    const ponte = instalar_ponte({
      informar_senha: ({ senha }) => {
        if (senha !== 'certa-123') throw new Error('A senha não abre este backup.');
        return null;
      },
    });
    const { recarregar } = desenhar(painel());
    const campo = screen.getByPlaceholderText('Senha do backup');
    fireEvent.input(campo, { target: { value: 'errada' } });
    fireEvent.click(screen.getByTestId('senha-conferir'));
    const caixa = screen.getByTestId('caixa-senha');
    await waitFor(() => expect(within(caixa).getByRole('alert').textContent).toBe('A senha não abre este backup.'));
    expect(campo.value).toBe('errada');
    expect(recarregar).not.toHaveBeenCalled();

    fireEvent.input(campo, { target: { value: 'certa-123' } });
    fireEvent.click(screen.getByTestId('senha-conferir'));
    await waitFor(() => expect(recarregar).toHaveBeenCalledTimes(1));
    expect(within(caixa).queryByRole('alert')).toBeNull();
    expect(campo.value).toBe('certa-123');
    expect(ponte.chamadas.map((c) => c.args)).toEqual([
      { id: 'plano-1', senha: 'errada' }, { id: 'plano-1', senha: 'certa-123' },
    ]);
  });

  it('the typed text survives a refresh and the box goes with pede_senha', () => {
    const p = painel();
    const { rerender, ir, recarregar } = desenhar(p);
    fireEvent.input(screen.getByPlaceholderText('Senha do backup'), { target: { value: 'abc' } });
    rerender(<Painel painel={{ ...p, planos: [{ ...p.planos[0] }] }} ir={ir} recarregar={recarregar} />);
    expect(screen.getByPlaceholderText('Senha do backup').value).toBe('abc');
    rerender(<Painel painel={{ ...p, planos: [{ ...p.planos[0], pede_senha: false }] }} ir={ir} recarregar={recarregar} />);
    expect(screen.queryByTestId('caixa-senha')).toBeNull();
  });
});

describe('paths in a right-to-left page', () => {
  // The reason as the back-end writes it in Arabic: the path inserted bare.
  const ausente = (caminho) => `الوجهة ${caminho} غير متصلة.`;

  it('isolates every path left to right: reasons, destination names and paths, sources', () => {
    aplicar_idioma('ar', false);
    const longo = '/media/ana/BACKUP-USB/um/caminho/muito/longo/ate/a/pasta/Copias do escritorio';
    const { container } = desenhar({
      nivel: 'atencao',
      planos: [resumo({
        nivel: 'atencao',
        origens: ['C:\\Users\\Ana\\Documentos', 'E:\\'],
        motivos: [
          { nivel: 'atencao', chave: 'destino_ausente', texto: ausente('E:\\') },
          { nivel: 'atencao', chave: 'destino_ausente', texto: ausente('\\\\NAS\\Fotos\\') },
        ],
        destinos: [
          { tipo: 'disco', caminho: 'E:\\', rotulo: '', ligado: false, livre: null },
          { tipo: 'disco', caminho: longo, rotulo: 'BACKUP-USB', ligado: true, livre: 2_000_000_000 },
        ],
      })],
      ocupado: null,
    });
    const isolados = (el) => [...el.querySelectorAll('bdi[dir="ltr"]')].map((b) => b.textContent);
    const motivos = container.querySelectorAll('.motivos li');
    expect(isolados(motivos[0])).toEqual(['E:\\']);
    expect(isolados(motivos[1])).toEqual(['\\\\NAS\\Fotos\\']);
    expect(texto(motivos[1])).toBe(ausente('\\\\NAS\\Fotos\\'));

    const [desligado, ligado] = container.querySelectorAll('.destino');
    // A destination named from its path: "E:" in its own order.
    expect(isolados(desligado.querySelector('b'))).toEqual(['E:']);
    expect(isolados(desligado.querySelector('.destino-caminho'))).toEqual(['E:\\']);
    // A long path keeps its last part apart, shows whole on hover, and its free space stays outside it.
    const caminho = ligado.querySelector('.caminho-cortado');
    expect(caminho.getAttribute('dir')).toBe('ltr');
    expect(caminho.title).toBe(longo);
    expect(caminho.querySelector('.caminho-fim').textContent).toBe('/Copias do escritorio');
    expect(caminho.querySelector('.destino-livre')).toBeNull();
    expect(texto(ligado.querySelector('.destino-livre'))).toContain('2 GB');

    expect(isolados(container.querySelector('.plan-origens'))).toEqual(['Documentos', 'E:']);
  });
});
