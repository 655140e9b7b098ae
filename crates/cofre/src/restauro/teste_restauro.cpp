#include <unistd.h>  // getpid

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "cofre/arquivo.h"
#include "cofre/config.h"
#include "cofre/cripto.h"
#include "cofre/historico.h"
#include "formatos/indice.h"
#include "cofre/restauro.h"
#include "repositorio/versoes.h"
#include "nucleo/idioma.h"
#include "plataforma/pasta.h"
#include "plataforma/montagem.h"
#include "repositorio/inacabada.h"
#include "restauro/restauro_interno.h"
#include "nucleo/utf8.h"

namespace cofre {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MAX_AMOSTRA = 30;
constexpr std::size_t SORTEIOS_POR_VAGA = 20;
constexpr auto INTERVALO_TESTE = std::chrono::seconds(604800);

// Removes the test's folder with everything in it however the test ends.
class PastaTeste {
 public:
  PastaTeste(Sistema& s, fs::path caminho) : s_(s), caminho_(std::move(caminho)) {}
  PastaTeste(const PastaTeste&) = delete;
  PastaTeste& operator=(const PastaTeste&) = delete;
  ~PastaTeste() {
    (void)remover_arvore(caminho_, s_);  // links inside are removed, never followed
  }
  const fs::path& caminho() const { return caminho_; }

 private:
  Sistema& s_;
  fs::path caminho_;
};

std::uint64_t sorteio(Sistema& s) {
  std::uint64_t x = 0;
  std::array<std::uint8_t, sizeof x> bytes{};
  if (bytes_aleatorios(bytes, s)) std::memcpy(&x, bytes.data(), sizeof x);
  return x;
}

std::expected<DesfechoTeste, ErroCofre> testar_destino(const Config& config, const Plano& plano,
                                                       std::size_t i, Diario& diario,
                                                       const Contexto& ctx) {
  Sistema& s = ctx.sis();
  auto repo = preparar_repo(config.computador, plano, i, ctx);
  if (!repo) return std::unexpected(repo.error());
  auto indice = carregar_indice(*repo, std::nullopt);
  if (!indice) return std::unexpected(indice.error());

  DesfechoTeste d;
  if (indice->arquivos.empty()) {
    registrar_diario(diario, s, NivelDiario::Aviso, "teste", nucleo::frase("diario-teste-vazio"));
    return d;
  }

  std::vector<std::uint64_t> tamanhos;
  tamanhos.reserve(indice->arquivos.size());
  for (const auto& item : indice->arquivos) tamanhos.push_back(item.second.tamanho);
  const std::vector<std::size_t> amostra = sortear_amostra(tamanhos, s);
  // The index hands out its entries one at a time: the sampled ones are
  // kept, in the sample's order.
  std::vector<std::pair<std::size_t, std::size_t>> posicoes;  // (index position, sample slot)
  for (std::size_t k = 0; k < amostra.size(); ++k) posicoes.emplace_back(amostra[k], k);
  std::sort(posicoes.begin(), posicoes.end());
  std::vector<std::pair<std::string, Entrada>> entradas(amostra.size());
  std::size_t pos = 0, proxima = 0;
  for (auto it = indice->arquivos.begin(); proxima < posicoes.size(); ++it, ++pos) {
    for (; proxima < posicoes.size() && posicoes[proxima].first == pos; ++proxima)
      entradas[posicoes[proxima].second] = {std::string(it->first), it->second};
  }

  auto criada = criar_pasta_teste(s);
  if (!criada) return std::unexpected(ErroCofre(criada.error()));
  const PastaTeste pasta(s, std::move(*criada));

  auto localizador = localizador_reparado(*repo);
  if (!localizador) return std::unexpected(localizador.error());
  Localizador& loc = *localizador;

  Ferramentas ferramentas;
  for (std::size_t k = 0; k < amostra.size(); ++k) {
    const auto& [chave, entrada] = entradas[k];
    // The current copy is named without looking: when it is not there, or a
    // backup beside this test replaced it, the write looks again.
    auto guardado = localizar_guardado(loc, chave, entrada.sha256.texto(), indice->carimbo, false);
    if (!guardado) {
      d.problemas.emplace_back(chave, nucleo::frase("prob-nao-achou"));
      continue;
    }
    const fs::path alvo = pasta.caminho() / (std::to_string(k) + ".bin");
    RestauroPendente arquivo(*repo, *guardado, entrada, alvo, alvo, SeExistir::Substituir);
    auto r = arquivo.escrever(CriarPasta::Sim, ferramentas);
    // A current copy that the newest state still lists with the date's hash
    // and that does not hold it is damaged, even with an intact copy in a
    // version folder: retention may remove that one, and nothing could make
    // it again. Any other copy found wanting (missing, replaced by a backup
    // beside this test, damaged) sends the test to the next one there is.
    const bool atual_danificado =
        !r && arquivo.guardado_recusado() && arquivo.guardado() == caminho_atual(*repo, chave) &&
        atual_danificada(*repo, chave, entrada.sha256.texto());
    if (!r && !atual_danificado)
      if (auto outra = arquivo.escrever_de_outra_copia(loc, chave, indice->carimbo,
                                                       CriarPasta::Sim, ferramentas))
        r = std::move(*outra);
    if (r) r = arquivo.colocar({.sincronizar_pasta = true});
    if (!r) {
      d.problemas.emplace_back(chave, arquivo.guardado_ausente() ? nucleo::frase("prob-nao-achou")
                                                                 : r.error().texto());
    } else {
      ++d.conferidos;
      d.bytes += entrada.tamanho;
    }
    s.apagar(alvo.c_str());
  }

  d.ok = d.conferidos > 0 && d.problemas.empty();
  if (d.ok) {
    registrar_diario(diario, s, NivelDiario::Ok, "teste",
                     nucleo::frase("diario-teste-ok",
                                   {{"n", static_cast<double>(d.conferidos)},
                                    {"tamanho", nucleo::formatar_tamanho(d.bytes)}}));
  } else {
    registrar_diario(diario, s, NivelDiario::Erro, "teste",
                     nucleo::frase("diario-teste-falhou",
                                   {{"n", static_cast<double>(d.problemas.size())}}));
  }
  return d;
}

}  // namespace

std::vector<std::size_t> sortear_amostra(std::span<const std::uint64_t> tamanhos, Sistema& s) {
  std::vector<std::size_t> amostra;
  const std::size_t n = tamanhos.size();
  if (n == 0) return amostra;

  std::size_t maior = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (tamanhos[i] >= tamanhos[maior]) maior = i;
  amostra.push_back(maior);

  const std::size_t limite = std::min(n, MAX_AMOSTRA);
  const std::size_t permitidos = SORTEIOS_POR_VAGA * limite;
  std::vector<bool> escolhido(n, false);
  escolhido[maior] = true;
  for (std::size_t feitos = 0; amostra.size() < limite && feitos < permitidos; ++feitos) {
    const auto pos = static_cast<std::size_t>(sorteio(s) % n);
    if (escolhido[pos]) continue;
    escolhido[pos] = true;
    amostra.push_back(pos);
  }
  return amostra;
}

std::expected<fs::path, ErroIo> criar_pasta_teste(Sistema& s) {
  const fs::path base = s.pasta_temporaria();
  if (auto r = criar_pastas(base.string(), 0777, s); !r) return std::unexpected(r.error());
  // mkdtemp makes a new folder readable by this user alone; an existing
  // folder or a link planted under a guessable name is never used.
  std::string modelo =
      (base / ("tavori-backup-teste-" + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (s.criar_pasta_temporaria(modelo) != 0) return std::unexpected(ErroIo::do_sistema(errno));
  return fs::path(modelo);
}

std::vector<ResultadoTeste> executar_teste(const Config& config, const Plano& plano,
                                           Diario& diario, const Contexto& ctx) {
  Sistema& s = ctx.sis();
  std::vector<ResultadoTeste> lista;
  const std::size_t n = std::min(plano.destinos.size(), MAXIMO_DESTINOS);
  for (std::size_t i = 0; i < n; ++i) {
    const Destino& destino = plano.destinos[i];
    const std::string rotulo = nucleo::utf8_substituir(destino.caminho);

    // An unmounted disk's empty mount point is absent too: opening it would
    // create a repository on the system disk.
    if (!e_pasta(destino.caminho, s) || plataforma::destino_desmontado(destino.caminho, s)) {
      lista.push_back({rotulo, std::unexpected(ErroCofre::DestinoAusente{destino.caminho})});
      continue;
    }

    const Instante inicio = s.agora();
    auto desfecho = testar_destino(config, plano, i, diario, ctx);

    Execucao e;
    e.tipo = TipoExecucao::Teste;
    e.destino = rotulo;
    e.inicio = rfc3339_local(inicio, s);
    e.fim = rfc3339_local(s.agora(), s);
    ResultadoTeste resultado{rotulo, DesfechoTeste{}};
    if (desfecho) {
      e.ok = desfecho->ok;
      e.arquivos = desfecho->conferidos;
      e.bytes = desfecho->bytes;
      if (!desfecho->problemas.empty())
        e.mensagem = desfecho->problemas.front().first + ": " + desfecho->problemas.front().second;
      resultado.desfecho = std::move(*desfecho);
    } else {
      // The history keeps the text: it is read by people, later, in any language.
      e.mensagem = mostrar_erro(desfecho.error());
      resultado.desfecho = std::unexpected(std::move(desfecho.error()));
    }
    (void)anexar_historico(plano.id, e, ctx);  // a history that cannot be written changes nothing
    lista.push_back(std::move(resultado));
  }
  return lista;
}

bool teste_devido(std::string_view plano_id, const Contexto& ctx) {
  const std::vector<Execucao> historico = ler_historico(plano_id, ctx);
  auto it = std::find_if(historico.rbegin(), historico.rend(),
                         [](const Execucao& e) { return e.tipo == TipoExecucao::Teste; });
  if (it == historico.rend()) return true;
  const std::optional<HoraLocal> fim = ler_rfc3339(it->fim);
  if (!fim) return true;
  return ctx.sis().agora() - fim->instante > INTERVALO_TESTE;
}

}  // namespace cofre
