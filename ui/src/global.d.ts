// The window shell's page-side interface, injected before the page loads.
interface PonteTavori {
  invoke(comando: string, argumentos?: object): Promise<any>;
  listen(evento: string, tratar: (payload: any) => void): Promise<() => void>;
  janela: {
    minimizar(): void;
    alternarMaximizar(): void;
    fechar(): void;
    arrastar(): void;
    redimensionar(borda: string): void;
  };
  escolherPastas(opcoes: { titulo: string; varias: boolean }): Promise<string[]>;
  mensagem?(texto: string, opcoes: { titulo: string; tipo: string }): void;
  pronto?(): void;
}

interface Window {
  __TAVORI__?: PonteTavori;
}
