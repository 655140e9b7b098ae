// The password of an encrypted plan whose key is not kept on this computer:
// the back-end checks it against the backup and keeps the key.
import { useState } from 'preact/hooks';
import { KeyRound, LoaderCircle } from 'lucide-preact';
import { CaixaErro } from './CaixaErro.jsx';
import { traduzir } from '../servicos/idioma.js';
import { texto_do_erro } from '../ponte.js';
import * as protocolo from '../protocolo.js';

/**
 * @param {{ id: string, aceita: () => void }} props the plan, and what to do
 *   once the back-end has checked and kept the key
 */
export function CaixaSenha({ id, aceita }) {
  const [senha, setSenha] = useState('');
  const [erro, setErro] = useState(null);
  const [conferindo, setConferindo] = useState(false);

  const conferir = (e) => {
    e.preventDefault();
    if (senha === '' || conferindo) return;
    setConferindo(true);
    protocolo.informar_senha(id, senha).then(
      () => {
        setConferindo(false);
        setErro(null);
        aceita();
      },
      (falha) => {
        setConferindo(false);
        setErro(texto_do_erro(falha));
      },
    );
  };

  return (
    <form class="caixa-senha" data-testid="caixa-senha" onSubmit={conferir}>
      <div class="senha-cabeca">
        <KeyRound size={18} aria-hidden="true" />
        <p>
          <b>{traduzir('senha-titulo')}</b> <span class="mudo">{traduzir('senha-texto')}</span>
        </p>
      </div>
      <div class="senha-linha">
        <input
          type="password"
          class="campo"
          autocomplete="off"
          placeholder={traduzir('senha-placeholder')}
          aria-label={traduzir('senha-placeholder')}
          value={senha}
          onInput={(e) => setSenha(e.currentTarget.value)}
        />
        <button type="submit" class="btn primary" disabled={senha === '' || conferindo} data-testid="senha-conferir">
          {conferindo && <LoaderCircle size={16} class="girando" aria-hidden="true" />}
          {traduzir('senha-conferir')}
        </button>
      </div>
      {erro != null && <CaixaErro texto={erro} />}
    </form>
  );
}
