import { describe, it, expect, beforeEach, afterEach, vi } from 'vitest';
import {
  configure, render, screen, fireEvent, cleanup, waitFor,
} from '@testing-library/preact';
import { Rodando } from './Rodando.jsx';
import { aplicar_idioma } from '../servicos/idioma.js';
import { instalar_ponte, remover_ponte } from '../teste/ponte_falsa.js';

// Slow, shared CI machines: give found-later elements and whole tests time.
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

const sem_marcas = (t) => t.replace(/[\u2066-\u2069]/g, '');
const texto = (el) => sem_marcas(el.textContent);

const PLANO = { id: 'plano-1', nome: 'Documentos' };
const copiando = (o) => ({ etapa: 'copiando', feitos: 0, total: 0, bytes_feitos: 0, bytes_total: 0, atual: '', ...o });

function resultado_backup(o = {}) {
  return {
    destino: '/media/hd', ok: true, mensagem: 'ok',
    resultado: {
      carimbo: '2026-01-01T10-00-00', arquivos: 1200, bytes: 5_000_000, copiados: 10, bytes_copiados: 20_000,
      versionados: 2, apagados: 1, problemas: [], origens_ausentes: [], cancelado: false, segundos: 3, ...o,
    },
  };
}

beforeEach(() => aplicar_idioma('pt-BR', false));
afterEach(() => {
  cleanup();
  remover_ponte();
});

describe('a backup', () => {
  it('shows the progress of its own plan only, with a percentage by files when no bytes are due', async () => {
    const ponte = instalar_ponte({ fazer_backup: 'pendente' });
    render(<Rodando tipo="backup" id="plano-1" plano={PLANO} ir={() => {}} />);
    await waitFor(() => expect(ponte.ouvindo('progresso')).toBe(1));
    expect(ponte.chamadas.filter((c) => c.cmd === 'fazer_backup')).toEqual([{ cmd: 'fazer_backup', args: { id: 'plano-1' } }]);
    expect(texto(screen.getByRole('heading'))).toBe('Fazendo o backup…');
    expect(texto(document.querySelector('.texto-andamento'))).toBe('Preparando…');

    ponte.emitir('progresso', { plano: 'plano-9', destino: 0, andamento: { etapa: 'limpando' } });
    await Promise.resolve();
    expect(texto(document.querySelector('.texto-andamento'))).toBe('Preparando…');

    ponte.emitir('progresso', { plano: 'plano-1', destino: 0, andamento: copiando({ feitos: 2, total: 5, atual: 'home/ana/Notas/b.txt' }) });
    await waitFor(() => expect(texto(document.querySelector('.texto-andamento'))).toMatch(/Copiando 2 de 5 arquivos .* 40%$/));
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('40');
    // The engine names the file by its key; the screen shows the path the user knows.
    expect(document.querySelector('.atual').textContent).toBe('/home/ana/Notas/b.txt');
    expect(document.querySelector('.atual [title]').title).toBe('/home/ana/Notas/b.txt');

    ponte.emitir('progresso', { plano: 'plano-1', destino: 0, andamento: { etapa: 'limpando' } });
    await waitFor(() => expect(texto(document.querySelector('.texto-andamento'))).toBe('Apagando versões que passaram do prazo'));
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('100');
  });

  it('keeps the last 201 journal lines and counts them in the summary', async () => {
    const ponte = instalar_ponte({ fazer_backup: 'pendente' });
    render(<Rodando tipo="backup" id="plano-1" plano={PLANO} ir={() => {}} />);
    await waitFor(() => expect(ponte.ouvindo('diario')).toBe(1));
    for (let i = 0; i < 250; i += 1) ponte.emitir('diario', { hora: '', nivel: i % 2 ? 'aviso' : 'info', etapa: 'x', mensagem: `linha ${i}` });
    await waitFor(() => expect(document.querySelectorAll('.diario li')).toHaveLength(201));
    expect(texto(document.querySelector('.diario summary'))).toBe('Passo a passo (201)');
    expect(document.querySelector('.diario li').textContent).toBe('linha 49');
    expect(document.querySelector('.diario li:last-child').className).toBe('warn');

    // A full journal moves by one line: the lines kept stay the same elements.
    const mantida = document.querySelectorAll('.diario li')[1];
    ponte.emitir('diario', { hora: '', nivel: 'ok', etapa: 'x', mensagem: 'linha 250' });
    await waitFor(() => expect(document.querySelector('.diario li:last-child').textContent).toBe('linha 250'));
    expect(document.querySelector('.diario li')).toBe(mantida);
    expect(mantida.textContent).toBe('linha 50');
    expect(document.querySelectorAll('.diario li')).toHaveLength(201);
  });

  it('Stop sends cancelar once and stays disabled; the stopped run ends with its cards', async () => {
    const ponte = instalar_ponte({ fazer_backup: 'pendente', cancelar: null });
    const rotas = [];
    const terminou = vi.fn();
    render(<Rodando tipo="backup" id="plano-1" plano={PLANO} ir={(r) => rotas.push(r)} terminou={terminou} />);
    const parar = await screen.findByRole('button', { name: 'Parar' });
    parar.focus();
    fireEvent.click(parar);
    await waitFor(() => expect(screen.getByRole('button', { name: 'Parando…' }).disabled).toBe(true));
    fireEvent.click(screen.getByRole('button', { name: 'Parando…' }));
    expect(ponte.vezes('cancelar')).toBe(1);
    expect(terminou).not.toHaveBeenCalled();

    const problemas = Array.from({ length: 1000 }, (_, i) => [`pasta/${i}.txt`, 'sem permissão para ler']);
    ponte.pendentes[0].resolve([
      resultado_backup({ cancelado: true }),
      { ...resultado_backup({ problemas, origens_ausentes: ['/a', '/b'] }), ok: false },
      { destino: '/mnt/nas', ok: false, mensagem: 'O destino não está conectado.', resultado: null },
    ]);
    await waitFor(() => expect(texto(screen.getByRole('heading'))).toBe('Terminou com avisos'));
    // The header's level is asked for again once the run ended.
    await waitFor(() => expect(terminou).toHaveBeenCalledTimes(1));
    const cartoes = [...document.querySelectorAll('.cartao-resultado')];
    expect(cartoes.map((c) => c.className)).toEqual(['cartao-resultado ok', 'cartao-resultado warn', 'cartao-resultado danger']);
    expect(texto(cartoes[0])).toContain('1.200 arquivos protegidos (5 MB). Desta vez: 10 copiados (20 KB), 2 versões anteriores guardadas, 1 apagados. O backup foi interrompido antes do fim.');
    expect(texto(cartoes[1])).toContain('Pastas não encontradas: /a e /b');
    expect(texto(cartoes[1].querySelector('summary'))).toBe('1.000 arquivos com problema');
    expect(cartoes[1].querySelectorAll('.problemas li')).toHaveLength(300);
    expect(texto(cartoes[2])).toContain('O destino não está conectado.');
    expect(screen.queryByRole('button', { name: 'Parando…' })).toBeNull();
    // Stop went with the running panel: its focus went to the heading that tells how the run ended.
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('heading')));
    expect(document.querySelector('.painel-andamento')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Voltar ao painel' }));
    expect(rotas).toEqual([{ t: 'painel' }]);
  });

  it('a failed command shows its text and offers the way back', async () => {
    instalar_ponte({ fazer_backup: () => { throw new Error('Já há um trabalho em andamento.'); } });
    const terminou = vi.fn();
    render(<Rodando tipo="backup" id="plano-1" plano={null} ir={() => {}} terminou={terminou} />);
    await waitFor(() => expect(texto(screen.getByRole('heading'))).toBe('Não deu certo'));
    await waitFor(() => expect(terminou).toHaveBeenCalledTimes(1));
    expect(screen.getByRole('alert').textContent).toContain('Já há um trabalho em andamento.');
    expect(screen.getByRole('button', { name: 'Voltar ao painel' })).toBeTruthy();
    expect(document.querySelector('.eyebrow').textContent).toBe('');
  });

  it('leaving the screen ends both subscriptions and ignores a late answer', async () => {
    const ponte = instalar_ponte({ fazer_backup: 'pendente' });
    const terminou = vi.fn();
    const { unmount } = render(<Rodando tipo="backup" id="plano-1" plano={PLANO} ir={() => {}} terminou={terminou} />);
    await waitFor(() => expect(ponte.ouvindo('diario')).toBe(1));
    unmount();
    expect(ponte.fins).toBe(2);
    ponte.pendentes[0].resolve([resultado_backup()]);
    await new Promise((r) => setTimeout(r, 0));
    expect(terminou).not.toHaveBeenCalled();
  });
});

describe('a restore test', () => {
  it('has no bar and no Stop; a failed destination gets a red card', async () => {
    const ponte = instalar_ponte({ testar: 'pendente' });
    render(<Rodando tipo="teste" id="plano-1" plano={PLANO} ir={() => {}} />);
    await waitFor(() => expect(ponte.vezes('testar')).toBe(1));
    ponte.emitir('progresso', { plano: 'plano-1', destino: 0, andamento: copiando({ feitos: 1, total: 2 }) });
    expect(texto(screen.getByRole('heading'))).toBe('Testando a restauração…');
    expect(texto(document.querySelector('.texto-andamento'))).toMatch(/^Restaurando uma amostra/);
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(screen.queryByRole('button')).toBeNull();
    ponte.pendentes[0].resolve([
      { destino: 'HD', ok: true, conferidos: 30, bytes: 1_500_000, mensagem: '' },
      { destino: 'NAS', ok: false, conferidos: 0, bytes: 0, mensagem: 'arquivo cifrado danificado' },
    ]);
    await waitFor(() => expect(texto(screen.getByRole('heading'))).toBe('Terminou com avisos'));
    const [ok, ruim] = document.querySelectorAll('.cartao-resultado');
    expect(texto(ok)).toContain('Restaurados e conferidos: 30 arquivos (1,5 MB).');
    expect(ruim.className).toContain('danger');
    expect(texto(ruim)).toContain('arquivo cifrado danificado');
    expect(texto(ruim)).toContain('Faça um novo backup deste destino e teste de novo.');
  });
});

describe('paths in a right-to-left page', () => {
  it('isolates the paths of journal lines, the current file, results and problems', async () => {
    aplicar_idioma('ar', false);
    const ponte = instalar_ponte({ fazer_backup: 'pendente' });
    render(<Rodando tipo="backup" id="plano-1" plano={PLANO} ir={() => {}} />);
    await waitFor(() => expect(ponte.ouvindo('diario')).toBe(1));
    ponte.emitir('diario', { hora: '', nivel: 'info', etapa: 'destino', mensagem: 'الوجهة: /media/ana/BACKUP-USB' });
    ponte.emitir('diario', { hora: '', nivel: 'aviso', etapa: 'x', mensagem: 'لم يُعثر على المجلد E:\\Fotos. ما حُفظ منه سابقًا يبقى في النسخة الاحتياطية.' });
    ponte.emitir('progresso', { plano: 'plano-1', destino: 0, andamento: copiando({ feitos: 1, total: 2, atual: 'home/ana/Notas/b.txt' }) });
    await waitFor(() => expect(document.querySelectorAll('.diario li')).toHaveLength(2));
    const isolados = (el) => [...el.querySelectorAll('bdi[dir="ltr"]')].map((b) => b.textContent);
    const [l1, l2] = document.querySelectorAll('.diario li');
    expect(isolados(l1)).toEqual(['/media/ana/BACKUP-USB']);
    expect(isolados(l2)).toEqual(['E:\\Fotos']);
    await waitFor(() => expect(isolados(document.querySelector('.atual'))).toEqual(['/home/ana/Notas/b.txt']));

    ponte.pendentes[0].resolve([
      { ...resultado_backup({ problemas: [['home/ana/x.txt', 'تعذّرت القراءة']] }), destino: 'E:\\' },
      { destino: '\\\\NAS\\Fotos', ok: false, mensagem: 'الوجهة \\\\NAS\\Fotos غير متصلة أو غير موجودة.', resultado: null },
    ]);
    await waitFor(() => expect(document.querySelectorAll('.cartao-resultado')).toHaveLength(2));
    const [c1, c2] = document.querySelectorAll('.cartao-resultado');
    expect(isolados(c1)).toEqual(['E:\\', 'home/ana/x.txt']);
    expect(isolados(c2)).toEqual(['\\\\NAS\\Fotos', '\\\\NAS\\Fotos']);
  });
});
