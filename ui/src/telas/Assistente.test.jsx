import { describe, it, expect, beforeEach, afterEach, vi } from 'vitest';
import {
  configure, render, screen, fireEvent, cleanup, waitFor,
} from '@testing-library/preact';
import { Assistente } from './Assistente.jsx';
import { aplicar_idioma } from '../servicos/idioma.js';
import { instalar_ponte, remover_ponte } from '../teste/ponte_falsa.js';

// Slow, shared CI machines: give found-later elements and whole tests time.
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

const SOBRE = { versao: '0.1.1', computador: 'PC', agenda_automatica: true, pasta_config: '/tmp/c' };
const PASTAS = [
  { nome: 'Documentos', caminho: '/home/ana/Documentos', tipo: null, livre: null, total: null },
  { nome: 'Imagens', caminho: '/home/ana/Imagens', tipo: null, livre: null, total: null },
];
const DESTINOS = [{ nome: 'HD', caminho: '/media/hd', tipo: 'disco', livre: 400_000_000_000, total: 1_000_000_000_000 }];

const sem = (t) => t.replace(/[\u2066-\u2069]/g, '');
const botao = (nome) => screen.getByRole('button', { name: nome });
const continuar = () => botao(/Continuar/);
const caixa = (inicio) => screen.getAllByRole('checkbox').find((c) => sem(c.textContent).startsWith(inicio));

function abrir(props = {}, respostas = {}) {
  const ponte = instalar_ponte({ pastas_sugeridas: PASTAS, destinos_sugeridos: DESTINOS, ...respostas });
  const salvo = vi.fn();
  const cancelar = vi.fn();
  render(<Assistente plano={null} sobre={SOBRE} cancelar={cancelar} salvo={salvo} {...props} />);
  return { ponte, salvo, cancelar };
}

beforeEach(() => aplicar_idioma('pt-BR', false));
afterEach(() => {
  cleanup();
  remover_ponte();
});

describe('a new plan', () => {
  it('goes through the four steps and saves with its warnings in one message box', async () => {
    const { ponte, salvo } = abrir({}, {
      info_pasta: (a) => {
        if (a.caminho === '/nao/existe') throw new Error('A pasta não existe.');
        return { caminho: a.caminho, livre: 1, total: 2, backups: [] };
      },
      salvar_plano: (a) => ({ plano: { ...a.plano, id: 'plano-3', criado: 'x' }, avisos: ['aviso um', 'aviso dois'] }),
    });
    const mensagens = [];
    ponte.mensagem = (texto, opcoes) => mensagens.push([texto, opcoes.tipo]);

    // Step 1: nothing chosen, Continue is disabled; a tile or the picker chooses.
    expect(continuar().disabled).toBe(true);
    expect(sem(screen.getByText(/pastas? escolhidas?/).textContent)).toBe('0 pasta escolhida');
    await waitFor(() => expect(caixa('Documentos')).toBeTruthy());
    fireEvent.keyDown(caixa('Documentos'), { key: ' ' });
    expect(caixa('Documentos').getAttribute('aria-checked')).toBe('true');
    ponte.escolherPastas = async () => ['/home/ana/Documentos', '/srv/projetos'];
    fireEvent.click(botao(/Outra pasta/));
    await waitFor(() => expect(caixa('projetos')).toBeTruthy());
    expect(sem(screen.getByText(/pastas escolhidas/).textContent)).toBe('2 pastas escolhidas');
    fireEvent.click(continuar());

    // Step 2: a picked folder that is not a folder shows the back-end's text; a good one is added.
    expect(continuar().disabled).toBe(true);
    expect(sem(caixa('HD').textContent)).toContain('400 GB livres de 1 TB');
    fireEvent.click(caixa('HD'));
    expect(continuar().disabled).toBe(false);
    ponte.escolherPastas = async () => ['/nao/existe'];
    fireEvent.click(botao(/Outro lugar/));
    await waitFor(() => expect(screen.getByRole('alert').textContent).toContain('A pasta não existe.'));
    ponte.escolherPastas = async () => ['\\\\nas\\copias'];
    fireEvent.click(botao(/Outro lugar/));
    await waitFor(() => expect(caixa('copias')).toBeTruthy());
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.click(continuar());

    // Step 3: encryption asks for a password of 8 or more, typed twice, and the acceptance.
    expect(continuar().disabled).toBe(false);
    fireEvent.click(caixa('Criptografar'));
    const [senha, repetida] = document.querySelectorAll('input[type=password]');
    expect(senha.getAttribute('autocomplete')).toBe('new-password');
    fireEvent.input(senha, { target: { value: 'abcdefg' } });
    expect(screen.getByText(/Use pelo menos 8 caracteres/)).toBeTruthy();
    fireEvent.input(senha, { target: { value: 'abcdefgh' } });
    fireEvent.input(repetida, { target: { value: 'abcdefgx' } });
    expect(screen.getByText('As duas senhas não são iguais.')).toBeTruthy();
    expect(screen.queryByText(/Use pelo menos 8 caracteres/)).toBeNull();
    fireEvent.input(repetida, { target: { value: 'abcdefgh' } });
    expect(continuar().disabled).toBe(true);
    fireEvent.click(caixa('Entendi'));
    expect(continuar().disabled).toBe(false);
    fireEvent.click(botao('1 ano'));
    expect(botao('1 ano').getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(screen.getByRole('radio', { name: /Várias vezes ao dia/ }));
    fireEvent.change(screen.getByLabelText('Intervalo'), { target: { value: '12' } });
    fireEvent.click(continuar());

    // Step 4: the summary, a blank name disables the save, then it saves.
    const linhas = [...document.querySelectorAll('.resumo-plano > div')].map((d) => sem(d.textContent));
    expect(linhas).toEqual([
      'PastasDocumentos e projetos', 'DestinoHD e copias', 'QuandoA cada 12 horas', 'Versões anteriores1 ano',
      'CriptografiaLigada', 'Teste de restauraçãoSó quando você pedir',
    ]);
    const nome = screen.getByLabelText('Nome do plano');
    expect(nome.value).toBe('Meus arquivos');
    expect(nome.getAttribute('maxlength')).toBe('60');
    fireEvent.input(nome, { target: { value: '   ' } });
    expect(botao(/Salvar e fazer o primeiro backup/).disabled).toBe(true);
    fireEvent.input(nome, { target: { value: ' Trabalho ' } });
    fireEvent.click(botao(/Salvar e fazer o primeiro backup/));
    await waitFor(() => expect(salvo).toHaveBeenCalledTimes(1));

    const enviado = ponte.chamadas.find((c) => c.cmd === 'salvar_plano').args;
    expect(enviado).toEqual({
      plano: {
        id: '', nome: ' Trabalho ', origens: ['/home/ana/Documentos', '/srv/projetos'], excluir: [],
        destinos: [
          { tipo: 'disco', caminho: '/media/hd', rotulo: 'HD' },
          { tipo: 'rede', caminho: '\\\\nas\\copias', rotulo: 'copias' },
        ],
        agenda: { tipo: 'horas', horas: 12 }, retencao_dias: 365, criptografado: true, teste_automatico: false, criado: '',
      },
      senha: 'abcdefgh',
    });
    expect(mensagens).toEqual([['aviso um\naviso dois', 'aviso']]);
    expect(salvo.mock.calls[0][0].id).toBe('plano-3');
    expect(salvo.mock.calls[0][1]).toBe(true);
  }, 30_000);

  it('a failed save keeps the wizard open with the text on step 4', async () => {
    const { salvo } = abrir({
      plano: {
        id: 'plano-1', nome: 'Fotos', origens: ['/a'], excluir: ['*.tmp'], destinos: [{ tipo: 'disco', caminho: '/d', rotulo: '' }],
        agenda: { tipo: 'diaria', hora: 7, minuto: 5 }, retencao_dias: 45, criptografado: false, teste_automatico: true,
        criado: '2026-01-01T10:00:00+00:00',
      },
    }, { salvar_plano: () => { throw new Error('O nome não pode ficar vazio.'); } });
    fireEvent.click(continuar());
    fireEvent.click(continuar());
    expect(sem(caixa('Criptografar').textContent)).toContain('Para ligar agora, escolha um destino');
    expect(screen.queryAllByRole('button', { pressed: true })).toHaveLength(0);
    expect(screen.getByLabelText('Horário').value).toBe('07:05');
    fireEvent.click(continuar());
    fireEvent.click(botao(/Salvar alterações/));
    await waitFor(() => expect(screen.getByRole('alert').textContent).toContain('O nome não pode ficar vazio.'));
    expect(salvo).not.toHaveBeenCalled();
    expect(botao(/Salvar alterações/).disabled).toBe(false);
  });
});

describe('editing an encrypted plan', () => {
  it('keeps encryption fixed, asks no password and sends senha null', async () => {
    const original = {
      id: 'plano-2', nome: 'Cofre', origens: ['/a'], excluir: [], destinos: [{ tipo: 'disco', caminho: '/d', rotulo: 'D' }],
      agenda: { tipo: 'manual' }, retencao_dias: 30, criptografado: true, teste_automatico: false, criado: 'c',
    };
    const { ponte, salvo } = abrir({ plano: original }, { salvar_plano: (a) => ({ plano: a.plano, avisos: [] }) });
    ponte.mensagem = vi.fn();
    fireEvent.click(continuar());
    fireEvent.click(continuar());
    const cripto = caixa('Criptografar');
    expect(cripto.getAttribute('aria-checked')).toBe('true');
    expect(sem(cripto.textContent)).toContain('não pode ser mudada');
    fireEvent.click(cripto);
    expect(cripto.getAttribute('aria-checked')).toBe('true');
    expect(document.querySelector('input[type=password]')).toBeNull();
    fireEvent.click(continuar());
    fireEvent.click(botao(/Salvar alterações/));
    await waitFor(() => expect(salvo).toHaveBeenCalledWith(original, false));
    expect(ponte.chamadas.find((c) => c.cmd === 'salvar_plano').args.senha).toBeNull();
    expect(ponte.mensagem).not.toHaveBeenCalled();
  });
});

describe('the foot', () => {
  it('Cancel on step 1, Back later; nothing reaches the back-end before the save', () => {
    const { ponte, cancelar } = abrir();
    fireEvent.click(botao(/Cancelar/));
    expect(cancelar).toHaveBeenCalledTimes(1);
    expect(ponte.chamadas.map((c) => c.cmd).sort()).toEqual(['destinos_sugeridos', 'pastas_sugeridas']);
  });
});
