// Restore screen: choose a plan, a destination and a date, tick files and folders,
// choose where they go, watch the restore and read its summary.
import { useEffect, useReducer, useRef } from 'preact/hooks';
import {
  ArrowLeft, ArrowRight, ChevronRight, CircleCheck, File, Folder, FolderOpen, HardDrive, RotateCcw,
  Search, Square, TriangleAlert,
} from 'lucide-preact';
import { escolher_pastas, texto_do_erro } from '../ponte.js';
import * as protocolo from '../protocolo.js';
import { useEvento } from '../ganchos/evento.js';
import { traduzir } from '../servicos/idioma.js';
import { isolar, texto_isolado } from '../servicos/caminhos.js';
import {
  caminho_da_chave, contar_arquivos, data_do_carimbo, formatar_bytes, formatar_data, formatar_numero,
} from '../servicos/formatos.js';
import { CaixaErro } from '../componentes/CaixaErro.jsx';
import { Caminho } from '../componentes/Caminho.jsx';
import { CaixaSenha } from '../componentes/CaixaSenha.jsx';
import { CaixaMarcar, Quadrado } from '../componentes/CaixaMarcar.jsx';
import { BarraProgresso, Girando, ListaProblemas, Nota, parada_radio, tecla_alternar, teclas_radio } from './partes.jsx';
import { acima_do_pe, focar, foco_perdido } from '../ganchos/foco.js';
import {
  ESPERA_BUSCA, datas_com_segundos, estado_inicial, pedido_do_estado, porcentagem_restauro, transicao, trilha,
} from './restaurar/estado.js';
import '../estilo/fluxos.css';

const texto_data = (carimbo, segundos = false) => (carimbo ? formatar_data(data_do_carimbo(carimbo), segundos) : '');

function Lendo() {
  return (
    <p class="lendo" role="status">
      <Girando tamanho={16} />
      {traduzir('lendo')}
    </p>
  );
}

function ListaDatas({ datas, data, escolher, erro }) {
  if (datas == null) return erro == null ? <Lendo /> : null;
  if (datas.length === 0) return <p class="suave pequeno">{traduzir('sem-backups')}</p>;
  const com_segundos = datas_com_segundos(datas);
  return (
    <ul class="datas">
      {datas.map((d, i) => {
        const atual = d.carimbo === data;
        const quando = texto_data(d.carimbo, com_segundos.has(d.carimbo));
        return (
          <li key={d.carimbo}>
            <button
              type="button"
              class={`data${atual ? ' atual' : ''}`}
              aria-current={atual ? 'true' : undefined}
              onClick={() => escolher(d.carimbo)}
            >
              {i === 0 ? (
                <>
                  <strong>{traduzir('mais-recente')}</strong>
                  <small>{quando} · {contar_arquivos(d.arquivos)}</small>
                </>
              ) : (
                <>
                  <strong>{quando}</strong>
                  <small>{contar_arquivos(d.arquivos)}</small>
                </>
              )}
            </button>
          </li>
        );
      })}
    </ul>
  );
}

function LinhaItem({ item, marcado, alternar, abrir, buscando }) {
  const Icone = item.pasta ? Folder : File;
  return (
    <li class={`item${marcado ? ' marcado' : ''}`}>
      <Quadrado
        marcado={marcado}
        role="checkbox"
        aria-checked={marcado ? 'true' : 'false'}
        aria-label={traduzir('escolher-item', { nome: item.nome })}
        tabIndex={0}
        onClick={alternar}
        onKeyDown={(e) => {
          if (e.key === ' ') {
            e.preventDefault();
            alternar();
          }
        }}
      />
      <button type="button" class="nome-item" onClick={item.pasta ? abrir : alternar}>
        <Icone size={17} aria-hidden="true" class={item.pasta ? 'icone-pasta' : 'icone-arquivo'} />
        <bdi dir="ltr" class="nome">{item.nome}</bdi>
        {buscando && <Caminho texto={item.rel} cortar classe="rel mono" />}
      </button>
      <span class="qtd suave">{item.pasta ? contar_arquivos(item.arquivos) : ''}</span>
      <span class="tamanho suave"><bdi>{formatar_bytes(item.tamanho)}</bdi></span>
    </li>
  );
}

/**
 * @param {{ painel: any, id?: string | null, ir?: (rota: object) => void }} props
 */
export function Restaurar({ painel, id: idDado = null }) {
  const planos = painel?.planos ?? [];
  const [estado, enviar] = useReducer(transicao, { painel, id: idDado }, estado_inicial);
  const {
    planoId, destino, datas, data, pasta, busca, itens, selecao, erro, fase, alvo, substituir, progresso, resultado,
    tentativa,
  } = estado;
  const vivo = useRef(true);
  const tela = useRef(null);
  // The key of a folder opened from its row: once it is listed, its first row takes the focus.
  const abriuPasta = useRef(/** @type {string | null} */ (null));
  // Dispatches only while the screen exists: answers may come after it left.
  const relatar = (/** @type {import('./restaurar/estado.js').AcaoRestaurar} */ a) => vivo.current && enviar(a);

  const resumo = planos.find((r) => r.plano.id === planoId) ?? null;
  const destinos = resumo?.destinos ?? [];

  useEffect(() => {
    vivo.current = true;
    return () => {
      vivo.current = false;
    };
  }, []);
  useEvento(protocolo.ouvir_restauro, (p) => relatar({ tipo: 'progresso', progresso: p }));

  // Each phase replaces the one before, and the button that led there with it:
  // the focus goes to the new phase's heading instead of the page body.
  const primeiraFase = useRef(true);
  useEffect(() => {
    if (primeiraFase.current) {
      primeiraFase.current = false;
      return;
    }
    if (foco_perdido()) focar(tela.current?.querySelector('h1'));
  }, [fase]);

  useEffect(() => {
    const aberta = abriuPasta.current;
    if (aberta == null || itens == null || !itens.every((i) => i.rel.startsWith(`${aberta}/`))) return;
    abriuPasta.current = null;
    if (!foco_perdido()) return;
    focar(tela.current?.querySelector('.itens .nome-item') ?? tela.current?.querySelector('h1'));
  }, [itens]);

  // The foot stays over the bottom of the stage: a row reached by Tab is
  // scrolled up above it rather than left underneath.
  useEffect(() => {
    const raiz = tela.current;
    if (!raiz) return undefined;
    const ver = (e) => acima_do_pe(/** @type {Element} */ (e.target), raiz.querySelector('.pe-fluxo.fixo'));
    raiz.addEventListener('focusin', ver);
    return () => raiz.removeEventListener('focusin', ver);
  }, [fase]);

  // Dates of the chosen plan and destination; a late answer of an older request is dropped.
  useEffect(() => {
    enviar({ tipo: 'lendo_datas' });
    if (!planoId) return undefined;
    let atual = true;
    protocolo.datas(planoId, destino).then(
      (lista) => atual && relatar({ tipo: 'datas_lidas', datas: Array.isArray(lista) ? lista : [] }),
      (e) => atual && relatar({ tipo: 'falhou', erro: texto_do_erro(e) }),
    );
    return () => {
      atual = false;
    };
  }, [planoId, destino, tentativa]);

  // Items of the folder or the search; typing waits until 250 ms after the last key.
  useEffect(() => {
    if (!data) return undefined;
    enviar({ tipo: 'lendo_itens' });
    let atual = true;
    const pedir = () => {
      protocolo.listar({ id: planoId, destino, carimbo: data, pasta, busca: busca === '' ? null : busca }).then(
        (l) => atual && relatar({ tipo: 'itens_lidos', itens: Array.isArray(l) ? l : [] }),
        (e) => atual && relatar({ tipo: 'falhou', erro: texto_do_erro(e) }),
      );
    };
    const espera = busca === '' ? (pedir(), null) : setTimeout(pedir, ESPERA_BUSCA);
    return () => {
      atual = false;
      if (espera != null) clearTimeout(espera);
    };
  }, [planoId, destino, data, pasta, busca]);

  const escolherAlvo = async () => {
    const [p] = await escolher_pastas(traduzir('restaurar-dialogo'), false);
    if (p) relatar({ tipo: 'alvo', caminho: p });
  };

  const comecar = () => {
    const pedido = pedido_do_estado(estado);
    enviar({ tipo: 'comecar' });
    protocolo.restaurar(pedido).then(
      (r) => relatar({ tipo: 'restaurado', resultado: r }),
      (e) => relatar({ tipo: 'restauro_falhou', erro: texto_do_erro(e) }),
    );
  };

  if (fase !== 'escolher') {
    return (
      <section class="tela fluxo restaurar coluna-unica" ref={tela}>
        <p class="eyebrow">{traduzir('restaurar-eyebrow', { data: texto_data(data) })}</p>
        {fase === 'onde' && (
          <FaseOnde
            n={selecao.length} alvo={alvo} escolherAlvo={escolherAlvo} limparAlvo={() => enviar({ tipo: 'alvo', caminho: null })}
            substituir={substituir} alternarSubstituir={() => enviar({ tipo: 'substituir' })} erro={erro}
            voltar={() => enviar({ tipo: 'voltar' })} comecar={comecar}
          />
        )}
        {fase === 'rodando' && <FaseRodando progresso={progresso} />}
        {fase === 'fim' && resultado && (
          <FaseFim resultado={resultado} alvo={alvo} mais={() => enviar({ tipo: 'mais' })} />
        )}
      </section>
    );
  }

  const buscando = busca !== '';
  return (
    <section class="tela fluxo restaurar" ref={tela}>
      <h1 class="titulo-escolher">{traduzir('nav-restaurar')}</h1>
      <div class="colunas">
        <aside class="coluna-lado">
          {planos.length > 1 && (
            <label class="rotulo-campo">
              <span>{traduzir('restaurar-plano')}</span>
              <select class="campo" value={planoId} onChange={(e) => enviar({ tipo: 'plano', id: e.currentTarget.value })}>
                {planos.map((r) => <option key={r.plano.id} value={r.plano.id}>{r.plano.nome}</option>)}
              </select>
            </label>
          )}
          {destinos.length > 1 && (
            <label class="rotulo-campo">
              <span>{traduzir('restaurar-destino')}</span>
              <select class="campo" value={String(destino)} onChange={(e) => enviar({ tipo: 'destino', indice: Number(e.currentTarget.value) })}>
                {destinos.map((d, i) => (
                  <option key={i} value={String(i)} disabled={d.ligado === false}>
                    {d.rotulo ? texto_isolado(d.rotulo) : isolar(d.caminho)}{d.ligado === false ? ` ${traduzir('nao-conectado')}` : ''}
                  </option>
                ))}
              </select>
            </label>
          )}
          <h2 class="titulo-pequeno">{traduzir('voltar-para')}</h2>
          <ListaDatas datas={datas} data={data} escolher={(carimbo) => enviar({ tipo: 'data', carimbo })} erro={erro} />
        </aside>

        <div class="coluna-principal">
          <div class="barra-navegar">
            <nav class="migalhas" aria-label={traduzir('migalhas-aria')}>
              <button type="button" class="migalha" onClick={() => enviar({ tipo: 'pasta', pasta: '' })}>
                <HardDrive size={15} aria-hidden="true" />
                {traduzir('inicio')}
              </button>
              {!buscando && trilha(pasta).map((t) => (
                <span class="migalha-parte" key={t.pasta}>
                  <ChevronRight size={14} aria-hidden="true" class="espelhar suave" />
                  <button type="button" class="migalha" onClick={() => enviar({ tipo: 'pasta', pasta: t.pasta })}>
                    <bdi dir="ltr">{t.nome}</bdi>
                  </button>
                </span>
              ))}
            </nav>
            <label class="busca">
              <Search size={15} aria-hidden="true" />
              <input
                type="search"
                placeholder={traduzir('procurar')}
                aria-label={traduzir('procurar')}
                value={busca}
                onInput={(e) => enviar({ tipo: 'busca', texto: e.currentTarget.value })}
              />
            </label>
          </div>
          {erro != null && (protocolo.falha_e(erro, protocolo.FALHA.senha_necessaria)
            ? <CaixaSenha id={planoId} aceita={() => relatar({ tipo: 'senha_aceita' })} />
            : <CaixaErro texto={erro} />)}
          {data && itens == null && erro == null && <Lendo />}
          {data && itens != null && itens.length === 0 && (
            <p class="vazio suave">{traduzir(buscando ? 'nada-com-nome' : 'pasta-vazia')}</p>
          )}
          {itens != null && itens.length > 0 && (
            <ul class="itens">
              {itens.map((item) => (
                <LinhaItem
                  key={item.rel}
                  item={item}
                  buscando={buscando}
                  marcado={selecao.includes(item.rel)}
                  alternar={() => enviar({ tipo: 'alternar', rel: item.rel })}
                  abrir={() => {
                    abriuPasta.current = item.rel;
                    enviar({ tipo: 'pasta', pasta: item.rel });
                  }}
                />
              ))}
            </ul>
          )}
        </div>
      </div>

      <footer class="pe-fluxo fixo">
        <Nota classe="sem-caixa">{traduzir('restaurar-nota')}</Nota>
        <div class="pe-acoes">
          {selecao.length > 0 && (
            <button type="button" class="btn" onClick={() => enviar({ tipo: 'desmarcar' })}>{traduzir('desmarcar')}</button>
          )}
          <button
            type="button"
            class="btn primary grande"
            disabled={selecao.length === 0}
            onClick={() => enviar({ tipo: 'onde' })}
          >
            <RotateCcw size={18} aria-hidden="true" />
            {selecao.length > 0 ? traduzir('restaurar-n', { n: selecao.length }) : traduzir('restaurar')}
          </button>
        </div>
      </footer>
    </section>
  );
}

function FaseOnde({ n, alvo, escolherAlvo, limparAlvo, substituir, alternarSubstituir, erro, voltar, comecar }) {
  return (
    <>
      <h1>{traduzir('restaurar-onde', { n })}</h1>
      <div class="opcoes" role="radiogroup" aria-label={traduzir('restaurar-onde', { n })}
        onKeyDown={teclas_radio([null, limparAlvo])}>
        <div
          class={`opcao${alvo != null ? ' marcado' : ''}`}
          role="radio"
          aria-checked={alvo != null ? 'true' : 'false'}
          tabIndex={parada_radio([alvo != null, alvo == null], 0)}
          onClick={escolherAlvo}
          onKeyDown={tecla_alternar(escolherAlvo)}
        >
          <span class={`radio${alvo != null ? ' marcado' : ''}`} aria-hidden="true" />
          <span class="textos">
            <strong>{traduzir('restaurar-pasta-t')}</strong>
            <small>{alvo != null ? <Caminho texto={alvo} classe="mono" /> : traduzir('restaurar-pasta')}</small>
          </span>
          <span class="chip ok">{traduzir('recomendado')}</span>
        </div>
        <div
          class={`opcao${alvo == null ? ' marcado' : ''}`}
          role="radio"
          aria-checked={alvo == null ? 'true' : 'false'}
          tabIndex={parada_radio([alvo != null, alvo == null], 1)}
          onClick={limparAlvo}
          onKeyDown={tecla_alternar(limparAlvo)}
        >
          <span class={`radio${alvo == null ? ' marcado' : ''}`} aria-hidden="true" />
          <span class="textos">
            <strong>{traduzir('restaurar-original-t')}</strong>
            <small>{traduzir('restaurar-original')}</small>
          </span>
        </div>
      </div>
      <div class="extras">
        <CaixaMarcar marcado={substituir} alternar={alternarSubstituir}>
          <strong>{traduzir('restaurar-subst-t')}</strong> {traduzir('restaurar-subst')}
        </CaixaMarcar>
      </div>
      {erro != null && <CaixaErro texto={erro} />}
      <footer class="pe-fluxo">
        <div class="pe-inicio">
          <button type="button" class="btn" onClick={voltar}>
            <ArrowLeft size={16} aria-hidden="true" class="espelhar" />
            {traduzir('voltar')}
          </button>
        </div>
        <div class="pe-acoes">
          <button type="button" class="btn primary grande" onClick={comecar}>
            <RotateCcw size={18} aria-hidden="true" />
            {traduzir('restaurar')}
          </button>
        </div>
      </footer>
    </>
  );
}

function FaseRodando({ progresso }) {
  const pct = porcentagem_restauro(progresso);
  return (
    <>
      <h1>{traduzir('restaurar-rodando')}</h1>
      <div class="painel-andamento">
        <div class="linha-andamento">
          <Girando tamanho={22} />
          <strong class="texto-andamento">
            {progresso
              ? traduzir('restaurar-andamento', {
                feitos: formatar_numero(progresso.feitos), arquivos: contar_arquivos(progresso.total),
              })
              : traduzir('preparando')}
          </strong>
        </div>
        <BarraProgresso pct={pct} />
        {progresso?.atual && (
          <p class="atual mono"><Caminho texto={caminho_da_chave(progresso.atual)} cortar /></p>
        )}
      </div>
      <footer class="pe-fluxo">
        <div class="pe-acoes">
          <button type="button" class="btn" onClick={() => protocolo.cancelar().catch(() => {})}>
            <Square size={14} aria-hidden="true" />
            {traduzir('parar')}
          </button>
        </div>
      </footer>
    </>
  );
}

function FaseFim({ resultado: r, alvo, mais }) {
  const falhas = r.falhas ?? [];
  const renomeados = r.renomeados ?? [];
  const aviso = falhas.length > 0;
  const Icone = aviso ? TriangleAlert : CircleCheck;
  return (
    <>
      <h1>{traduzir('restaurar-fim')}</h1>
      <div class={`cartao-resultado ${aviso ? 'warn' : 'ok'}`}>
        <Icone size={22} aria-hidden="true" class="icone" />
        <div class="corpo-resultado">
          <p>
            {traduzir('restaurar-ok', {
              n: r.restaurados, num: formatar_numero(r.restaurados), tamanho: formatar_bytes(r.bytes),
            })}
            {r.iguais > 0 && <> {traduzir('restaurar-iguais', { n: r.iguais, num: formatar_numero(r.iguais) })}</>}
          </p>
          {renomeados.length > 0 && (
            <p class="pequeno">
              {traduzir('restaurar-renomeados', { n: renomeados.length, num: formatar_numero(renomeados.length) })}
            </p>
          )}
          {falhas.length > 0 && (
            <ListaProblemas
              problemas={falhas}
              resumo={traduzir('restaurar-falhas', { n: falhas.length, num: formatar_numero(falhas.length) })}
            />
          )}
          {alvo != null && (
            <div>
              <button type="button" class="btn pequeno" onClick={() => protocolo.abrir(alvo).catch(() => {})}>
                <FolderOpen size={15} aria-hidden="true" />
                {traduzir('abrir-pasta')}
              </button>
            </div>
          )}
        </div>
      </div>
      <footer class="pe-fluxo">
        <div class="pe-acoes">
          <button type="button" class="btn primary grande" onClick={mais}>
            {traduzir('restaurar-mais')}
            <ArrowRight size={18} aria-hidden="true" class="espelhar" />
          </button>
        </div>
      </footer>
    </>
  );
}
