// Plan wizard: what to protect, where to, when and how, review; then save.
import { useEffect, useReducer, useRef } from 'preact/hooks';
import {
  ArrowLeft, ArrowRight, Check, Folder, FolderOpen, FolderPlus, LoaderCircle, ShieldCheck, X,
} from 'lucide-preact';
import { dentro_do_shell, escolher_pastas, texto_do_erro } from '../ponte.js';
import * as protocolo from '../protocolo.js';
import { traduzir } from '../servicos/idioma.js';
import {
  formatar_bytes, formatar_lista, hora_minuto, nome_base, texto_agenda, texto_prazo,
} from '../servicos/formatos.js';
import { TIPOS_DESTINO } from '../servicos/niveis.js';
import { CaixaErro } from '../componentes/CaixaErro.jsx';
import { Caminho, TextoMotor } from '../componentes/Caminho.jsx';
import { isolar, texto_isolado } from '../servicos/caminhos.js';
import { CaixaMarcar, Quadrado } from '../componentes/CaixaMarcar.jsx';
import { Nota, parada_radio, tecla_alternar, teclas_radio } from './partes.jsx';
import {
  INTERVALOS, MAX_NOME, PRAZOS, agenda_do_horario, alternar_destino, alternar_origem, avisos_senha,
  blocos_origem, cripto_nova, destino_da_sugestao, destino_escolhido, escolher_agenda,
  linhas_destino, pedido_salvar, pode_continuar, pode_salvar, somar_origens, texto_avisos,
} from './assistente/regras.js';
import { estado_inicial, transicao } from './assistente/estado.js';
import '../estilo/fluxos.css';

/** Shows the save's warnings in the shell's non-modal message box; returns at once. */
function mostrar_avisos(texto) {
  if (dentro_do_shell() && typeof window.__TAVORI__.mensagem === 'function') {
    window.__TAVORI__.mensagem(texto, { titulo: 'Tavori Backup', tipo: 'aviso' });
  } else {
    console.warn(texto);
  }
}

function BarraPassos({ passo }) {
  return (
    <ol class="passos" aria-label={traduzir('passos')}>
      {[1, 2, 3, 4].map((n) => (
        <li
          key={n}
          class={`passo${n < passo ? ' feito' : ''}${n === passo ? ' atual' : ''}`}
          aria-current={n === passo ? 'step' : undefined}
        >
          <span class="ponto" aria-hidden="true">{n < passo ? <Check size={12} strokeWidth={3} /> : n}</span>
          <span>{traduzir(`passo-${n}`)}</span>
        </li>
      ))}
    </ol>
  );
}

function PassoOrigens({ plano, sugeridas, mudar }) {
  const escolher = async () => {
    const pastas = await escolher_pastas(traduzir('origem-dialogo'), true);
    if (pastas.length > 0) mudar((p) => ({ ...p, origens: somar_origens(p.origens, pastas) }));
  };
  return (
    <div class="conteudo-passo">
      <h1>{traduzir('origem-titulo')}</h1>
      <p class="lead">{traduzir('origem-lead')}</p>
      <div class="grade-pastas">
        {blocos_origem(sugeridas, plano.origens).map((b) => {
          const marcado = plano.origens.includes(b.caminho);
          const alternar = () => mudar((p) => ({ ...p, origens: alternar_origem(p.origens, b.caminho) }));
          return (
            <div
              key={b.caminho}
              class={`bloco-pasta${marcado ? ' marcado' : ''}`}
              role="checkbox"
              aria-checked={marcado ? 'true' : 'false'}
              tabIndex={0}
              onClick={alternar}
              onKeyDown={tecla_alternar(alternar)}
            >
              <Quadrado marcado={marcado} />
              <Folder size={20} aria-hidden="true" class="icone-pasta" />
              <span class="textos">
                <strong><TextoMotor texto={b.nome} /></strong>
                <small><Caminho texto={b.caminho} cortar /></small>
              </span>
            </div>
          );
        })}
        <button type="button" class="bloco-pasta outra" onClick={escolher}>
          <FolderOpen size={20} aria-hidden="true" class="icone-pasta" />
          <span class="textos">
            <strong>{traduzir('origem-outra')}</strong>
            <small>{traduzir('origem-outra-dica')}</small>
          </span>
        </button>
      </div>
      <Nota>{traduzir('origem-onedrive')}</Nota>
    </div>
  );
}

function PassoDestinos({ plano, sugeridos, mudar, erro, setErro }) {
  const escolher = async () => {
    const [pasta] = await escolher_pastas(traduzir('destino-dialogo'), false);
    if (!pasta) return;
    try {
      await protocolo.info_pasta(pasta);
      mudar((p) => ({ ...p, destinos: alternar_destino(p.destinos, destino_escolhido(pasta)) }));
      setErro(null);
    } catch (e) {
      setErro(texto_do_erro(e));
    }
  };
  return (
    <div class="conteudo-passo">
      <h1>{traduzir('destino-titulo')}</h1>
      <p class="lead">{traduzir('destino-lead')}</p>
      <div class="lista-destinos">
        {linhas_destino(sugeridos, plano.destinos).map((l) => {
          const marcado = plano.destinos.some((d) => d.caminho === l.caminho);
          const Icone = TIPOS_DESTINO[l.tipo] ?? TIPOS_DESTINO.disco;
          const alternar = () => mudar((p) => ({
            ...p, destinos: alternar_destino(p.destinos, destino_da_sugestao({ ...l })),
          }));
          return (
            <div
              key={l.caminho}
              class={`linha-destino${marcado ? ' marcado' : ''}`}
              role="checkbox"
              aria-checked={marcado ? 'true' : 'false'}
              tabIndex={0}
              onClick={alternar}
              onKeyDown={tecla_alternar(alternar)}
            >
              <span class="icone-destino"><Icone size={20} aria-hidden="true" /></span>
              <span class="textos">
                <strong><TextoMotor texto={l.nome} /></strong>
                {/* A long path gives way in its middle; the free space stays whole. */}
                <small class="destino-caminho">
                  <Caminho texto={l.caminho} cortar classe="mono" />
                  {l.livre != null && l.total != null && (
                    <span class="destino-livre">
                      {' · '}
                      {traduzir('destino-livres-de', { livre: formatar_bytes(l.livre), total: formatar_bytes(l.total) })}
                    </span>
                  )}
                </small>
              </span>
              <span class={`marca-redonda${marcado ? ' marcado' : ''}`} aria-hidden="true">
                {marcado && <Check size={13} strokeWidth={3} />}
              </span>
            </div>
          );
        })}
        <button type="button" class="linha-destino outra" onClick={escolher}>
          <span class="icone-destino"><FolderPlus size={20} aria-hidden="true" /></span>
          <span class="textos">
            <strong>{traduzir('destino-outra')}</strong>
            <small>{traduzir('destino-outra-dica')}</small>
          </span>
        </button>
      </div>
      {erro != null && <CaixaErro texto={erro} />}
    </div>
  );
}

function Opcao({ marcado, escolher, titulo, texto, parada }) {
  return (
    <div
      class={`opcao${marcado ? ' marcado' : ''}`}
      role="radio"
      aria-checked={marcado ? 'true' : 'false'}
      tabIndex={parada}
      onClick={escolher}
      onKeyDown={tecla_alternar(escolher)}
    >
      <span class={`radio${marcado ? ' marcado' : ''}`} aria-hidden="true" />
      <span class="textos">
        <strong>{titulo}</strong>
        <small>{texto}</small>
      </span>
    </div>
  );
}

// The schedule options in the order shown.
const TIPOS_AGENDA = ['diaria', 'horas', 'manual'];

function PassoQuando({ plano, original, sobre, mudar, senha, setSenha }) {
  const agenda = plano.agenda;
  const tipo = (t) => () => mudar((p) => ({ ...p, agenda: escolher_agenda(p.agenda, t) }));
  const editando = original != null;
  const nova = cripto_nova(plano, original);
  const avisos = avisos_senha(senha.senha, senha.repetida);
  let sufixo = '';
  if (editando && original.criptografado) sufixo = traduzir('cripto-fixa');
  else if (editando) sufixo = traduzir('cripto-destino-novo');
  return (
    <div class="conteudo-passo">
      <h1>{traduzir('quando-titulo')}</h1>
      <p class="lead">{traduzir('quando-lead')}</p>
      <div class="opcoes" role="radiogroup" aria-label={traduzir('quando-titulo')}
        onKeyDown={teclas_radio(TIPOS_AGENDA.map((t) => (agenda.tipo === t ? null : tipo(t))))}>
        {TIPOS_AGENDA.map((t, i) => (
          <Opcao key={t} marcado={agenda.tipo === t} escolher={tipo(t)}
            parada={parada_radio(TIPOS_AGENDA.map((x) => agenda.tipo === x), i)}
            titulo={traduzir(`quando-${t}-t`)} texto={traduzir(`quando-${t}`)} />
        ))}
      </div>
      {agenda.tipo === 'diaria' && (
        <label class="rotulo-campo curto">
          <span>{traduzir('quando-horario')}</span>
          <input class="campo"
            type="time"
            value={hora_minuto(agenda.hora, agenda.minuto)}
            onChange={(e) => mudar((p) => ({ ...p, agenda: agenda_do_horario(p.agenda, e.currentTarget.value) }))}
          />
        </label>
      )}
      {agenda.tipo === 'horas' && (
        <label class="rotulo-campo curto">
          <span>{traduzir('quando-intervalo')}</span>
          <select class="campo"
            value={String(agenda.horas)}
            onChange={(e) => mudar((p) => ({ ...p, agenda: { tipo: 'horas', horas: Number(e.currentTarget.value) } }))}
          >
            {!INTERVALOS.includes(agenda.horas) && (
              <option value={String(agenda.horas)}>{traduzir('agenda-horas', { n: agenda.horas })}</option>
            )}
            {INTERVALOS.map((h) => (
              <option key={h} value={String(h)}>{traduzir('agenda-horas', { n: h })}</option>
            ))}
          </select>
        </label>
      )}
      {sobre && sobre.agenda_automatica === false && agenda.tipo !== 'manual' && (
        <Nota>{traduzir('quando-sem-agenda')}</Nota>
      )}

      <h2>{traduzir('versoes-titulo')}</h2>
      <p class="suave">{traduzir('versoes-texto')}</p>
      <div class="alternadores" role="group" aria-label={traduzir('versoes-aria')}>
        {PRAZOS.map((d) => (
          <button
            key={d}
            type="button"
            class={`alternador${plano.retencao_dias === d ? ' ligado' : ''}`}
            aria-pressed={plano.retencao_dias === d ? 'true' : 'false'}
            onClick={() => mudar((p) => ({ ...p, retencao_dias: d }))}
          >
            {texto_prazo(d)}
          </button>
        ))}
      </div>

      <h2>{traduzir('extra-titulo')}</h2>
      <div class="extras">
        <CaixaMarcar
          marcado={plano.criptografado}
          desativado={editando && original.criptografado}
          alternar={() => mudar((p) => ({ ...p, criptografado: !p.criptografado }))}
        >
          <strong>{traduzir('cripto-t')}</strong> {traduzir('cripto')}
          {sufixo && <> {sufixo}</>}
        </CaixaMarcar>
        {nova && (
          <div class="cartao-senha">
            <div class="campos-senha">
              <label class="rotulo-campo">
                <span>{traduzir('senha-campo')}</span>
                <input class="campo"
                  type="password"
                  autocomplete="new-password"
                  value={senha.senha}
                  onInput={(e) => setSenha((s) => ({ ...s, senha: e.currentTarget.value }))}
                />
              </label>
              <label class="rotulo-campo">
                <span>{traduzir('senha-repita')}</span>
                <input class="campo"
                  type="password"
                  autocomplete="new-password"
                  value={senha.repetida}
                  onInput={(e) => setSenha((s) => ({ ...s, repetida: e.currentTarget.value }))}
                />
              </label>
            </div>
            {avisos.curta && <p class="aviso-campo" role="status">{traduzir('senha-curta')}</p>}
            {avisos.diferente && <p class="aviso-campo" role="status">{traduzir('senha-diferente')}</p>}
            <CaixaMarcar marcado={senha.aceite} alternar={() => setSenha((s) => ({ ...s, aceite: !s.aceite }))}>
              <strong>{traduzir('senha-aceite-t')}</strong> {traduzir('senha-aceite')}
            </CaixaMarcar>
          </div>
        )}
        <CaixaMarcar
          marcado={plano.teste_automatico}
          alternar={() => mudar((p) => ({ ...p, teste_automatico: !p.teste_automatico }))}
        >
          <strong>{traduzir('teste-t')}</strong> {traduzir('teste')}
        </CaixaMarcar>
      </div>
    </div>
  );
}

function PassoRevisar({ plano, mudar, erro }) {
  const linhas = [
    ['revisar-pastas', formatar_lista(plano.origens.map((o) => isolar(nome_base(o))))],
    ['revisar-destino', formatar_lista(plano.destinos.map((d) => (d.rotulo ? texto_isolado(d.rotulo) : isolar(d.caminho))))],
    ['revisar-quando', texto_agenda(plano.agenda)],
    ['revisar-versoes', texto_prazo(plano.retencao_dias)],
    ['revisar-cripto', traduzir(plano.criptografado ? 'revisar-cripto-ligada' : 'revisar-cripto-desligada')],
    ['revisar-teste', traduzir(plano.teste_automatico ? 'revisar-teste-semana' : 'revisar-teste-desligado')],
  ];
  return (
    <div class="conteudo-passo">
      <h1>{traduzir('revisar-titulo')}</h1>
      <label class="rotulo-campo nome-plano">
        <span>{traduzir('revisar-nome')}</span>
        <input class="campo"
          type="text"
          maxLength={MAX_NOME}
          value={plano.nome}
          onInput={(e) => {
            const nome = e.currentTarget.value;
            mudar((p) => ({ ...p, nome }));
          }}
        />
      </label>
      <dl class="resumo-plano">
        {linhas.map(([id, valor]) => (
          <div key={id}>
            <dt>{traduzir(id)}</dt>
            <dd>{valor}</dd>
          </div>
        ))}
      </dl>
      <Nota>{traduzir('revisar-primeiro')}</Nota>
      {erro != null && <CaixaErro texto={erro} />}
    </div>
  );
}

export function Assistente({ plano: original = null, sobre, cancelar, salvo }) {
  const [estado, enviar] = useReducer(transicao, original, estado_inicial);
  const { plano, passo, senha, erro, salvando, sugeridas, sugeridos } = estado;
  const vivo = useRef(true);
  const palco = useRef(null);
  // Dispatches only while the wizard exists: answers may come after it left.
  const relatar = (/** @type {import('./assistente/estado.js').AcaoAssistente} */ a) => vivo.current && enviar(a);
  const setPlano = (mudanca) => enviar({ tipo: 'plano', mudanca });
  const setSenha = (mudanca) => enviar({ tipo: 'senha', mudanca });
  const setErro = (texto) => relatar({ tipo: 'erro', erro: texto });

  useEffect(() => {
    vivo.current = true;
    const lista = (l) => (Array.isArray(l) ? l : []);
    protocolo.pastas_sugeridas().then((l) => relatar({ tipo: 'sugeridas', lista: lista(l) }), () => {});
    protocolo.destinos_sugeridos().then((l) => relatar({ tipo: 'sugeridos', lista: lista(l) }), () => {});
    return () => {
      vivo.current = false;
    };
  }, []);

  // A new step starts at its top, with the focus on its title so that keyboard and
  // screen-reader users land on the new content rather than on a vanished button.
  const primeiroPasso = useRef(true);
  useEffect(() => {
    if (primeiroPasso.current) {
      primeiroPasso.current = false;
      return;
    }
    palco.current?.closest('.stage')?.scrollTo?.(0, 0);
    const h = palco.current?.querySelector('h1');
    if (h) {
      h.setAttribute('tabindex', '-1');
      h.focus();
    }
  }, [passo]);

  const salvar = async () => {
    enviar({ tipo: 'salvando' });
    const { plano: p, senha: s } = pedido_salvar(plano, original, senha.senha);
    try {
      const r = await protocolo.salvar_plano(p, s);
      if (!vivo.current) return;
      enviar({ tipo: 'salvo' });
      if (r?.avisos?.length > 0) mostrar_avisos(texto_avisos(r.avisos));
      salvo(r.plano, original == null);
    } catch (e) {
      relatar({ tipo: 'nao_salvo', erro: texto_do_erro(e) });
    }
  };

  const podeIr = pode_continuar(passo, plano, original, senha);

  return (
    <section class="tela fluxo assistente" ref={palco}>
      <BarraPassos passo={passo} />
      {passo === 1 && <PassoOrigens plano={plano} sugeridas={sugeridas} mudar={setPlano} />}
      {passo === 2 && (
        <PassoDestinos plano={plano} sugeridos={sugeridos} mudar={setPlano} erro={erro} setErro={setErro} />
      )}
      {passo === 3 && (
        <PassoQuando plano={plano} original={original} sobre={sobre} mudar={setPlano} senha={senha} setSenha={setSenha} />
      )}
      {passo === 4 && <PassoRevisar plano={plano} mudar={setPlano} erro={erro} />}

      <footer class="pe-fluxo">
        <div class="pe-inicio">
          {passo === 1 ? (
            <button type="button" class="btn" onClick={cancelar}>
              <X size={16} aria-hidden="true" />
              {traduzir('cancelar')}
            </button>
          ) : (
            <button type="button" class="btn" onClick={() => enviar({ tipo: 'voltar' })}>
              <ArrowLeft size={16} aria-hidden="true" class="espelhar" />
              {traduzir('voltar')}
            </button>
          )}
          {passo === 1 && (
            <span class="suave contagem">{traduzir('pastas-escolhidas', { n: plano.origens.length })}</span>
          )}
        </div>
        <div class="pe-acoes">
          {passo < 4 ? (
            <button type="button" class="btn primary grande" disabled={!podeIr} onClick={() => enviar({ tipo: 'avancar' })}>
              {traduzir('continuar')}
              <ArrowRight size={18} aria-hidden="true" class="espelhar" />
            </button>
          ) : (
            <button type="button" class="btn primary grande" disabled={!pode_salvar(plano, salvando)} onClick={salvar}>
              {salvando
                ? <LoaderCircle size={18} aria-hidden="true" class="girando" />
                : <ShieldCheck size={18} aria-hidden="true" />}
              {traduzir(original ? 'salvar-alteracoes' : 'salvar-primeiro')}
            </button>
          )}
        </div>
      </footer>
    </section>
  );
}
