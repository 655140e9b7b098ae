// One plan on the dashboard: its level, buttons, password box, metrics,
// destinations, reasons and removal.
import { Fragment } from 'preact';
import { useEffect, useId, useRef, useState } from 'preact/hooks';
import {
  Lock, Folder, Pencil, FlaskConical, Play, Clock, History, Info, Trash2,
} from 'lucide-preact';
import { ChipNivel } from '../componentes/ChipNivel.jsx';
import { Caminho, TextoMotor } from '../componentes/Caminho.jsx';
import { CaixaSenha } from '../componentes/CaixaSenha.jsx';
import { traduzir } from '../servicos/idioma.js';
import { nivel_de, TIPOS_DESTINO } from '../servicos/niveis.js';
import {
  formatar_bytes, formatar_numero, nome_base, tempo_relativo, texto_agenda, texto_prazo,
} from '../servicos/formatos.js';
import * as protocolo from '../protocolo.js';

/** Which of a card's buttons can be used, from the kept answer alone. */
export function botoes_do_plano(resumo, ocupado) {
  const algum_ligado = resumo.destinos.some((d) => d.ligado);
  const bloqueado = ocupado || resumo.pede_senha || !algum_ligado;
  return {
    editar: !ocupado,
    testar: !bloqueado && resumo.situacao.ultimo_backup != null,
    fazer: !bloqueado,
    tirar: !ocupado,
  };
}

function Metrica({ Icone, rotulo, valor, dica }) {
  return (
    <div class="metrica">
      <span class="metrica-rotulo"><Icone size={14} aria-hidden="true" />{rotulo}</span>
      <span class="metrica-valor">{valor}</span>
      <span class="metrica-dica">{dica}</span>
    </div>
  );
}

function LinhaDestino({ d }) {
  const Icone = TIPOS_DESTINO[d.tipo] ?? TIPOS_DESTINO.disco;
  return (
    <li class={`destino${d.ligado ? '' : ' desligado'}`} aria-disabled={d.ligado ? undefined : 'true'}>
      <span class="destino-icone"><Icone size={18} aria-hidden="true" /></span>
      <div class="destino-texto">
        <b>{d.rotulo !== '' ? <TextoMotor texto={d.rotulo} /> : <Caminho texto={nome_base(d.caminho)} />}</b>
        {/* A long path gives way in its middle; the free space stays whole. */}
        <span class="mudo destino-caminho">
          <Caminho texto={d.caminho} cortar classe="mono" />
          {d.ligado && d.livre != null && (
            <span class="destino-livre">{' · '}{traduzir('destino-livres', { tamanho: formatar_bytes(d.livre) })}</span>
          )}
        </span>
      </div>
      {d.ligado
        ? <span class="chip ok">{traduzir('destino-conectado')}</span>
        : <span class="chip warn">{traduzir('destino-nao-conectado')}</span>}
    </li>
  );
}

function Motivos({ motivos }) {
  const avisos = motivos.filter((m) => m.nivel !== 'protegido');
  const notas = motivos.filter((m) => m.nivel === 'protegido');
  return (
    <>
      {avisos.length > 0 && (
        <ul class="motivos">
          {avisos.map((m, i) => {
            const n = nivel_de(m.nivel);
            const { Icone } = n;
            return (
              <li key={`${m.chave}-${i}`} class={n.classe} data-chave={m.chave}>
                <Icone size={15} aria-hidden="true" />
                <span><TextoMotor texto={m.texto} /></span>
              </li>
            );
          })}
        </ul>
      )}
      {notas.map((m, i) => (
        <p key={`${m.chave}-${i}`} class="nota" data-chave={m.chave}>
          <Info size={15} aria-hidden="true" />
          <span><TextoMotor texto={m.texto} /></span>
        </p>
      ))}
    </>
  );
}

function Remocao({ plano, pode, removido }) {
  const [aberta, setAberta] = useState(false);
  const [tirando, setTirando] = useState(false);
  const gatilho = useRef(null);
  const manter = useRef(null);
  const sim = useRef(null);
  const voltar = useRef(false);
  const id = useId();

  // The question takes the focus when it opens (on the safe answer); closed
  // by the user, the focus goes back to the link that opened it.
  useEffect(() => {
    if (aberta) {
      manter.current?.focus();
    } else if (voltar.current) {
      voltar.current = false;
      gatilho.current?.focus();
    }
  }, [aberta]);

  if (!aberta) {
    return (
      <button type="button" class="btn link" ref={gatilho} disabled={!pode} onClick={() => setAberta(true)}
        data-testid="plano-tirar">
        <Trash2 size={14} aria-hidden="true" />
        {traduzir('plano-tirar')}
      </button>
    );
  }
  const fechar = () => {
    voltar.current = true;
    setAberta(false);
  };
  const tirar = () => {
    setTirando(true);
    // A failed removal leaves the question open and the dashboard as it was.
    protocolo.remover_plano(plano.id).then(
      () => removido(plano),
      () => {
        setTirando(false);
        sim.current?.focus();
      },
    );
  };
  const tecla = (e) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    e.stopPropagation();
    fechar();
  };
  return (
    <div class="confirmar" role="alertdialog" aria-labelledby={`${id}-nome`} aria-describedby={`${id}-pergunta`}
      onKeyDown={tecla} data-testid="plano-tirar-confirmar">
      <span id={`${id}-nome`} hidden>{plano.nome}</span>
      <span id={`${id}-pergunta`} class="pequeno">{traduzir('plano-tirar-pergunta')}</span>
      <button type="button" class="btn pequeno" ref={manter} onClick={fechar} data-testid="plano-manter">
        {traduzir('plano-manter')}
      </button>
      <button type="button" class="btn pequeno perigo" ref={sim} disabled={tirando} onClick={tirar}
        data-testid="plano-tirar-sim">
        {traduzir('plano-tirar-sim')}
      </button>
    </div>
  );
}

export function CartaoPlano({ resumo, ocupado, ir, recarregar, removido }) {
  const { plano, situacao, destinos, pede_senha } = resumo;
  const pode = botoes_do_plano(resumo, ocupado);
  return (
    <article class={`card plan ${nivel_de(situacao.nivel).classe}`} data-plano={plano.id} data-nivel={situacao.nivel}>
      <div class="plan-topo">
        <div class="plan-cabeca">
          <div class="plan-titulo">
            <h2>{plano.nome}</h2>
            <ChipNivel nivel={situacao.nivel} />
            {plano.criptografado && (
              <span class="chip neutro"><Lock size={12} aria-hidden="true" />{traduzir('plano-cripto')}</span>
            )}
          </div>
          <p class="plan-origens mudo" title={plano.origens.join('\n')}>
            <Folder size={14} aria-hidden="true" />
            <span>
              {plano.origens.map((o, i) => (
                <Fragment key={i}>{i > 0 && ', '}<Caminho texto={nome_base(o)} /></Fragment>
              ))}
            </span>
          </p>
        </div>
        <div class="plan-botoes">
          <button type="button" class="btn" title={traduzir('plano-editar-dica')} disabled={!pode.editar}
            data-acao="editar" onClick={() => ir({ t: 'plano', plano })}>
            <Pencil size={15} aria-hidden="true" />{traduzir('plano-editar')}
          </button>
          <button type="button" class="btn" disabled={!pode.testar} data-acao="testar"
            onClick={() => ir({ t: 'rodando', tipo: 'teste', id: plano.id })}>
            <FlaskConical size={15} aria-hidden="true" />{traduzir('plano-testar')}
          </button>
          <button type="button" class="btn primary" disabled={!pode.fazer} data-acao="fazer"
            onClick={() => ir({ t: 'rodando', tipo: 'backup', id: plano.id })}>
            <Play size={15} aria-hidden="true" />{traduzir('plano-fazer')}
          </button>
        </div>
      </div>

      {pede_senha && <CaixaSenha id={plano.id} aceita={recarregar} />}

      <div class="metricas">
        <Metrica Icone={Clock} rotulo={traduzir('metrica-ultimo')}
          valor={tempo_relativo(situacao.ultimo_backup)} dica={texto_agenda(plano.agenda)} />
        <Metrica Icone={Folder} rotulo={traduzir('metrica-protegido')}
          valor={formatar_numero(situacao.arquivos)}
          dica={traduzir('metrica-arquivos', { n: situacao.arquivos, tamanho: formatar_bytes(situacao.bytes) })} />
        <Metrica Icone={FlaskConical} rotulo={traduzir('metrica-teste')}
          valor={tempo_relativo(situacao.ultimo_teste)}
          dica={traduzir(plano.teste_automatico ? 'metrica-teste-auto' : 'metrica-teste-manual')} />
        <Metrica Icone={History} rotulo={traduzir('metrica-versoes')}
          valor={texto_prazo(plano.retencao_dias)} dica={traduzir('metrica-versoes-dica')} />
      </div>

      {destinos.length > 0 && (
        <ul class="destinos">
          {destinos.map((d, i) => <LinhaDestino key={`${i}-${d.caminho}`} d={d} />)}
        </ul>
      )}

      <Motivos motivos={situacao.motivos} />

      <div class="plan-pe">
        <Remocao plano={plano} pode={pode.tirar} removido={removido} />
      </div>
    </article>
  );
}
