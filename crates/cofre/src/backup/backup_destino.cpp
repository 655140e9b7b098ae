#include <sys/stat.h>
#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <optional>
#include <utility>

#include "cofre/backup.h"
#include "backup/comparacao.h"
#include "cofre/estado.h"
#include "formatos/indice.h"
#include "formatos/percurso_indice.h"
#include "repositorio/prazo.h"
#include "repositorio/trava.h"
#include "backup/varredura.h"
#include "repositorio/versoes.h"
#include "backup/copia.h"
#include "cofre/descritor.h"
#include "repositorio/inacabada.h"
#include "repositorio/registro.h"
#include "nucleo/idioma.h"
#include "plataforma/montagem.h"
#include "plataforma/pasta.h"
#include "nucleo/utf8.h"

namespace cofre {

namespace fs = std::filesystem;

namespace {

void remover_vazias_abaixo(const fs::path& pasta, Sistema& s) {
  std::vector<EntradaPasta> entradas;
  (void)s.listar(pasta.c_str(), entradas);  // what was listed is enough
  for (const auto& e : entradas) {
    const fs::path filha = pasta / e.nome;
    if (e.tipo != DT_DIR && (e.tipo != DT_UNKNOWN || !e_pasta_sem_link(filha, s))) continue;
    remover_vazias_abaixo(filha, s);
    s.remover_pasta(filha.c_str());  // fails, as it should, when not empty
  }
}

// Copies and versions are moved into place by renames in many folders; the
// state may only name them once those renames are on disk, or a destination
// pulled out right after the run (FAT, exFAT) keeps old copies under new
// hashes. One flush of the whole file system before each save of the state.
std::expected<void, ErroIo> gravar_renomeacoes(const Repo& repo) {
  Sistema& s = repo.ctx.sis();
  Descritor pasta(s, s.abrir(repo.caminho.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!pasta.ok() || s.sincronizar_sistema(pasta.get()) != 0)
    return std::unexpected(ErroIo::do_sistema(errno));
  return {};
}

// The content list goes first: once estado.json is replaced, the log no
// longer matches its base and is not applied, so nothing it holds may be
// missing from the lists on disk by then.
std::expected<void, ErroCofre> salvar(const Repo& repo, const TrabalhoCopia& t) {
  if (auto s = gravar_renomeacoes(repo); !s) return std::unexpected(ErroCofre(s.error()));
  if (auto s = salvar_conteudo_versao(repo.caminho, t.carimbo, t.conteudo, repo.ctx); !s)
    return std::unexpected(ErroCofre(s.error()));
  if (auto s = salvar_estado(repo.caminho, t.estado, repo.ctx); !s)
    return std::unexpected(ErroCofre(s.error()));
  return {};
}

// Whether the newest index lists exactly the stored contents of the state.
// A stopped run writes no index, so after it a run that copies and deletes
// nothing must still write one, or the copies the stopped run made are
// named by no date once they move into a version folder.
bool indice_nomeia_estado(const fs::path& repo, const MapaEstado& estado, Instante inicio,
                          const Contexto& ctx) {
  const auto ultima = indice_mais_recente(listar_indices(repo, ctx), inicio, ctx);
  if (!ultima) return false;
  // Walked as it is read, never held whole.
  bool igual = true;
  auto it = estado.begin();
  auto visitar = [&](std::string_view k, const Entrada& e) {
    if (!igual) return;
    igual = it != estado.end() && it->first == k && it->second.sha256 == e.sha256 &&
            it->second.tamanho == e.tamanho;
    if (igual) ++it;
  };
  auto recomecar = [&] {
    igual = true;
    it = estado.begin();
  };
  if (!percorrer_indice(repo, *ultima, visitar, recomecar, ctx)) return false;
  return igual && it == estado.end();
}

// The folder a path names now, by device and inode (links followed, as
// every path of the run follows them up to the repository); none when it
// cannot be reached.
std::optional<std::pair<dev_t, ino_t>> identidade_pasta(const fs::path& pasta, Sistema& s) {
  struct stat st;
  if (s.estado(pasta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return std::pair{st.st_dev, st.st_ino};
}

}  // namespace

void remover_pastas_vazias(const fs::path& pasta, Sistema& sistema) {
  // A link in its place leads out of the repository.
  if (!e_pasta_sem_link(pasta, sistema)) return;
  remover_vazias_abaixo(pasta, sistema);
}

std::vector<std::string> origens_como_texto(const std::vector<std::string>& origens) {
  std::vector<std::string> r;
  r.reserve(origens.size());
  for (const auto& o : origens) r.push_back(nucleo::utf8_substituir(o));
  return r;
}

std::expected<ResultadoBackup, ErroCofre> executar_backup_destino(
    const Repo& repo, const ParametrosBackup& parametros, Diario& diario,
    const ProgressoDestino& progresso, const std::atomic<bool>& cancelar) {
  const Contexto& ctx = repo.ctx;
  Sistema& sis = ctx.sis();
  auto trava = travar_repo(repo.caminho, ctx);
  if (!trava) return std::unexpected(trava.error());
  // A disk detached during the run (umount -l) leaves every open file
  // working and the path naming another folder, or none: the run only
  // counts when its folder is still the one it began in.
  const auto pasta_da_execucao = identidade_pasta(repo.caminho, sis);
  if (!pasta_da_execucao)
    return std::unexpected(ErroCofre(ErroCofre::DestinoAusente{destino_do_repo(repo.caminho)}));

  const auto inicio_monotonico = sis.monotonico();
  const Instante inicio = sis.agora();

  // A run that died part-way leaves copies its saved lists do not describe;
  // set that right before anything reads them. Such a run owes an index.
  std::string posto_de_lado;
  auto reparo = reconciliar(repo, &posto_de_lado);
  if (!reparo) return std::unexpected(reparo.error());
  const bool indice_devido = *reparo;

  ResultadoBackup r;
  // A change log that did not belong to estado.json was set aside, unused.
  if (!posto_de_lado.empty())
    r.problemas.emplace_back(NOME_REGISTRO,
                             nucleo::frase("prob-registro-alheio", {{"arquivo", posto_de_lado}}));
  r.carimbo = carimbo_da_execucao(repo.caminho, inicio, ctx);

  static const OuvinteProgresso sem_ouvinte;
  const OuvinteProgresso& ouvinte = progresso.ouvinte ? *progresso.ouvinte : sem_ouvinte;
  auto varredura = varrer_origens(repo.caminho, parametros.origens, parametros.excluir, diario,
                                  ouvinte, progresso.destino, cancelar, r.problemas,
                                  r.origens_ausentes, sis);
  if (!varredura) {
    r.cancelado = true;
    return r;
  }

  BaseEstado base;
  auto estado = ler_estado(repo.caminho, base, ctx);
  if (!estado) return std::unexpected(estado.error());

  Comparacao comparacao = comparar_estado(varredura->varredura, *estado, parametros.origens,
                                          varredura->chaves_ausentes, repo, diario);

  TrabalhoCopia t(repo, r.carimbo, *estado, r, progresso);
  t.origens_do_plano = parametros.origens;
  t.total = comparacao.novos.size();
  t.bytes_total = comparacao.bytes_total;

  // The checkpoints append to a log instead of rewriting the state whole.
  RegistroEstado registro(sis, repo.caminho, r.carimbo, std::move(base));
  t.registro = &registro;

  bool marcado = false;
  t.antes_de_mudar = [&]() -> std::expected<void, ErroIo> {
    if (marcado) return {};
    if (auto e = escrever_marcador(repo.caminho, r.carimbo, ctx); !e) return e;
    marcado = true;
    return {};
  };

  // On a destination that ignores letter case, names that differ only in
  // case share one stored copy: the key already stored keeps it, else the
  // first in key order; the others are reported, never written over it.
  std::map<std::string, std::string> dono;
  if ((!comparacao.novos.empty() || !comparacao.sumidos.empty()) &&
      plataforma::pasta_ignora_caixa(repo.caminho, sis)) {
    for (const auto& [k, e] : *estado) dono.try_emplace(minusculas(k), k);
    const Varredura& v = varredura->varredura;
    for (std::size_t i = 0; i < v.size(); ++i) {
      std::string k = v.chave(i);
      dono.try_emplace(minusculas(k), std::move(k));
    }
    t.colide = [&dono](std::string_view k) {
      auto it = dono.find(minusculas(k));
      return it != dono.end() && it->second != k;
    };
  }

  // What changed since the last checkpoint goes to the log once the
  // renames it describes are on the disk.
  t.checkpoint = [&]() -> std::expected<void, ErroIo> {
    if (registro.vazio()) return {};
    if (auto m = t.antes_de_mudar(); !m) return m;
    if (auto s = gravar_renomeacoes(repo); !s) return s;
    return registro.gravar();
  };

  // The files go in groups copied several at a time (see Lote).
  Lote lote(t);
  std::string chave;
  for (const std::uint32_t i : comparacao.novos) {
    if (cancelar.load(std::memory_order_relaxed)) {
      r.cancelado = true;
      break;
    }
    const ArquivoVisto visto = varredura->varredura.arquivo(i);
    varredura->varredura.chave(i, chave);
    auto c = lote.iniciar(chave, visto.caminho, visto.tamanho);
    if (c && lote.cheio()) c = lote.avancar();
    if (!c) return std::unexpected(ErroCofre(c.error()));
  }
  if (auto c = lote.concluir(); !c) return std::unexpected(ErroCofre(c.error()));
  // A run with nothing to copy or move touches neither the state read from
  // estado.json nor atual: the file on disk already says it all.
  const bool intocado = comparacao.novos.empty() && comparacao.sumidos.empty() &&
                        !estado->empty() && !indice_devido;
  // The scan is done with; at a million files it is worth its room.
  const std::vector<std::string> sumidos = std::move(comparacao.sumidos);
  varredura.reset();
  comparacao = Comparacao{};

  if (!r.cancelado) {
    for (const auto& k : sumidos) {
      if (auto s = tratar_sumido(t, k); !s) return std::unexpected(ErroCofre(s.error()));
    }
  }
  t.colide = nullptr;
  dono = {};

  if (!intocado) {
    if (auto s = salvar(repo, t); !s) return std::unexpected(s.error());
    // The state and the content list are whole on the disk: the log is done.
    t.registro = nullptr;
    registro.remover();
    remover_pastas_vazias(repo.caminho / "atual", sis);
  }
  r.arquivos = estado->size();
  for (const auto& [k, e] : *estado) r.bytes += e.tamanho;

  if (!r.cancelado) {
    bool escrever = r.copiados + r.apagados > 0 || indice_devido ||
                    !indice_nomeia_estado(repo.caminho, *estado, inicio, ctx);
    if (escrever) {
      // The index borrows the state while it is written; retention reads it.
      Indice indice{r.carimbo, repo.info.computador, repo.info.plano,
                    origens_como_texto(parametros.origens), std::move(*estado)};
      auto s = salvar_indice(repo.caminho, indice, ctx);
      *estado = std::move(indice.arquivos);
      if (!s) return std::unexpected(ErroCofre(s.error()));
    }
  }
  // Everything this run changed is now described on disk. A stopped run
  // that repaired an earlier one leaves the marker: the index is still owed.
  if ((marcado || indice_devido) && !(r.cancelado && indice_devido)) apagar_marcador(repo.caminho, ctx);

  if (parametros.prazo && !r.cancelado) {
    progresso(Andamento{Andamento::Limpando{}});
    auto prazo = aplicar_prazo(repo.caminho, inicio, *parametros.prazo, ctx, &*estado,
                               parametros.fim_anterior);
    if (!prazo) return std::unexpected(ErroCofre(prazo.error()));
    if (prazo->versoes + prazo->listas > 0) {
      registrar_diario(diario, sis, NivelDiario::Info, "limpar",
                       nucleo::frase("diario-prazo",
                                     {{"dias", static_cast<double>(*parametros.prazo)},
                                      {"versoes", static_cast<double>(prazo->versoes)},
                                      {"listas", static_cast<double>(prazo->listas)}}));
    }
  }

  const auto decorrido = sis.monotonico() - inicio_monotonico;
  r.segundos = decorrido.count() > 0
                   ? static_cast<std::uint64_t>(
                         std::chrono::duration_cast<std::chrono::seconds>(decorrido).count())
                   : 0;

  if (identidade_pasta(repo.caminho, sis) != pasta_da_execucao)
    return std::unexpected(ErroCofre(ErroCofre::DestinoAusente{destino_do_repo(repo.caminho)}));

  if (r.cancelado) {
    registrar_diario(diario, sis, NivelDiario::Aviso, "fim",
                     nucleo::frase("diario-interrompido", {{"n", static_cast<double>(r.copiados)}}));
  } else if (!r.problemas.empty()) {
    registrar_diario(
        diario, sis, NivelDiario::Aviso, "fim",
        nucleo::frase("diario-concluido-problemas", {{"n", static_cast<double>(r.problemas.size())}}));
  } else {
    registrar_diario(diario, sis, NivelDiario::Ok, "fim",
                     nucleo::frase("diario-concluido",
                                   {{"arquivos", static_cast<double>(r.arquivos)},
                                    {"copiados", static_cast<double>(r.copiados)},
                                    {"tamanho", nucleo::formatar_tamanho(r.bytes_copiados)}}));
  }
  return r;
}

}  // namespace cofre
