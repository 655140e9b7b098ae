import { describe, it, expect, afterEach } from 'vitest';
import { FluentBundle, FluentResource } from '@fluent/bundle';
import { IDIOMAS, LOCALIDADES, aplicar_idioma, catalogos } from './idioma.js';
import {
  dividir_caminho, isolar, parece_caminho, pecas_do_texto, texto_isolado,
} from './caminhos.js';

// An engine message rendered as the back-end renders it: from the same
// catalogue, with the values inserted bare (no isolation marks).
function motor(codigo, id, args) {
  const b = new FluentBundle(LOCALIDADES[codigo], { useIsolating: false });
  b.addResource(new FluentResource(catalogos(codigo).find(([n]) => n === `${codigo}.ftl`)[1]));
  return b.formatPattern(b.getMessage(id).value, args);
}

const caminhos_de = (texto) => pecas_do_texto(texto).filter((p) => p.caminho).map((p) => p.texto);

afterEach(() => aplicar_idioma('pt-BR', false));

describe('pecas_do_texto', () => {
  it.each([
    ['sit-destino-ausente', { destino: 'E:\\' }, ['E:\\']],
    ['sit-destino-ausente', { destino: '\\\\NAS\\Fotos\\' }, ['\\\\NAS\\Fotos\\']],
    ['sit-destino-ausente', { destino: '/media/ana/BACKUP-USB' }, ['/media/ana/BACKUP-USB']],
    ['diario-origem-sumiu', { pasta: 'C:\\Users\\Ana\\Meus Documentos' }, ['C:\\Users\\Ana\\Meus Documentos']],
    ['erro-descricao-danificada', { pasta: '/mnt/nas/Tavori Backup', erro: 'dados inválidos' }, ['/mnt/nas/Tavori Backup']],
    ['diario-destino', { destino: 'Disco de teste' }, []],
    ['diario-destino', { destino: '/media/ana/BACKUP-USB' }, ['/media/ana/BACKUP-USB']],
    ['app-volume', { rotulo: 'BACKUP-USB', caminho: '/media/ana/BACKUP-USB' }, ['/media/ana/BACKUP-USB']],
    ['app-disco', { letra: 'E' }, ['E:']],
    ['sit-nunca', {}, []],
  ])('in Arabic, %s %j isolates %j and keeps the text', (id, args, esperados) => {
    aplicar_idioma('ar', false);
    const texto = motor('ar', id, args);
    expect(caminhos_de(texto)).toEqual(esperados);
    expect(pecas_do_texto(texto).map((p) => p.texto).join('')).toBe(texto);
  });

  it('finds the path of an engine text inside another (a failed run names its absent destination)', () => {
    aplicar_idioma('ar', false);
    const dentro = motor('ar', 'erro-destino-ausente', { destino: 'E:\\' });
    const texto = motor('ar', 'sit-falhou', { mensagem: dentro });
    expect(caminhos_de(texto)).toEqual(['E:\\']);
    expect(pecas_do_texto(texto).map((p) => p.texto).join('')).toBe(texto);
    // A destination label made by the engine holds the drive it names.
    expect(caminhos_de(motor('ar', 'diario-destino', { destino: motor('ar', 'app-disco', { letra: 'E' }) })))
      .toEqual(['E:']);
  });

  it('reads a text still in the language the back-end had before the page changed it', () => {
    aplicar_idioma('ar', false);
    expect(caminhos_de(motor('pt-BR', 'sit-destino-ausente', { destino: '/mnt/nas' }))).toEqual(['/mnt/nas']);
  });

  it('takes a bare path as a path, and other texts as text', () => {
    expect(pecas_do_texto('E:')).toEqual([{ texto: 'E:', caminho: true }]);
    expect(pecas_do_texto('\\\\NAS\\copias')).toEqual([{ texto: '\\\\NAS\\copias', caminho: true }]);
    expect(pecas_do_texto('Permission denied (os error 13)')).toEqual([{ texto: 'Permission denied (os error 13)' }]);
    expect(pecas_do_texto('')).toEqual([{ texto: '' }]);
  });

  it('every engine message that takes a path can be read in all nine languages', () => {
    const ids = ['sit-destino-ausente', 'erro-destino-ausente', 'erro-sem-backup-em', 'erro-descricao-danificada',
      'diario-origem-sumiu', 'diario-destino', 'plano-destino-dentro', 'app-volume'];
    for (const { codigo } of IDIOMAS) {
      aplicar_idioma(codigo, false);
      for (const id of ids) {
        const texto = motor(codigo, id, { destino: '/x/y', pasta: '/x/y', caminho: '/x/y', rotulo: 'R', erro: 'e' });
        expect(caminhos_de(texto), `${codigo} ${id}`).toEqual(['/x/y']);
      }
      expect(caminhos_de(motor(codigo, 'app-disco', { letra: 'D' })), `${codigo} app-disco`).toEqual(['D:']);
    }
  });
});

describe('plain-text isolation', () => {
  it('wraps paths in left-to-right isolates and leaves the rest', () => {
    expect(isolar('E:\\')).toBe('\u2066E:\\\u2069');
    expect(isolar('')).toBe('');
    aplicar_idioma('ar', false);
    const texto = motor('ar', 'app-volume', { rotulo: 'USB', caminho: '/media/usb' });
    expect(texto_isolado(texto)).toBe('USB (\u2066/media/usb\u2069)');
  });

  it.each([
    ['/home/ana', true], ['~/x', true], ['C:\\x', true], ['c:/x', true], ['E:', true], ['\\\\srv\\x', true],
    ['home/ana', false], ['Disco E:', false], ['Fotos', false], ['', false],
  ])('parece_caminho(%j) is %s', (t, sim) => {
    expect(parece_caminho(t)).toBe(sim);
  });
});

describe('dividir_caminho', () => {
  it.each([
    ['/home/ana/Fotos', '/home/ana', '/Fotos'],
    ['C:\\Users\\Ana\\', 'C:\\Users', '\\Ana\\'],
    ['\\\\NAS\\Fotos', '\\\\NAS', '\\Fotos'],
    ['E:\\', '', 'E:\\'],
    ['/', '', '/'],
    ['Fotos', '', 'Fotos'],
    ['C/docs/relatorio.txt', 'C/docs', '/relatorio.txt'],
  ])('%j is %j and %j', (c, inicio, fim) => {
    expect(dividir_caminho(c)).toEqual({ inicio, fim });
  });
});
