#include "formatos/percurso_indice.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cofre/arquivo.h"
#include "formatos/indice.h"
#include "cofre/json.h"
#include "formatos/entrada_json.h"
#include "formatos/gzip.h"
#include "plataforma/pasta.h"
#include "util/equipe.h"
#include "nucleo/utf8.h"

namespace cofre {

namespace {

// Inflates on one of the system's threads while the caller parses: the two
// halves of the work take about as long as each other, so the walk costs
// about the larger one instead of their sum. At most FILA pieces wait; the
// helper is stopped and waited for when the source is dropped, whatever the
// parser did. A helper that throws (memory ran out) ends the pieces; the
// parser's read then rethrows its exception.
class FonteInflada final : public json::Fonte {
 public:
  FonteInflada(const std::filesystem::path& caminho, Sistema& sistema)
      : sistema_(sistema), arquivo_(caminho.string(), sistema) {}
  ~FonteInflada() override {
    {
      std::lock_guard t(m_);
      parar_ = true;
    }
    cv_.notify_all();
    // Waits without rethrowing: out of a destructor an exception would end
    // the process. One the parser never met is dropped with the share.
    ajudante_.reset();
  }
  FonteInflada(const FonteInflada&) = delete;
  FonteInflada& operator=(const FonteInflada&) = delete;

  bool aberto() const { return arquivo_.aberto(); }

  std::expected<std::size_t, ErroIo> ler(char* destino, std::size_t n) override {
    if (!iniciado_) iniciar();
    while (pos_ == atual_.size()) {
      std::unique_lock t(m_);
      if (!atual_.empty()) livres_.push_back(std::move(atual_));
      atual_.clear();
      pos_ = 0;
      cv_.notify_all();
      cv_.wait(t, [&] { return !cheios_.empty() || acabou_; });
      if (cheios_.empty()) {
        t.unlock();
        // The helper is done; when it threw, its exception goes up from here.
        ajudante_->esperar();
        if (erro_) return std::unexpected(*erro_);
        return 0;
      }
      atual_ = std::move(cheios_.front());
      cheios_.pop_front();
      cv_.notify_all();
    }
    const std::size_t k = std::min(n, atual_.size() - pos_);
    std::memcpy(destino, atual_.data() + pos_, k);
    pos_ += k;
    return k;
  }

 private:
  static constexpr std::size_t PEDACO = 256 * 1024;
  static constexpr std::size_t FILA = 4;

  void iniciar() {
    iniciado_ = true;
    const auto aqui = std::this_thread::get_id();
    ajudante_.emplace(sistema_, 1);
    ajudante_->enviar([this, aqui](unsigned) {
      // No thread to be had: the share runs the task here, before the parser
      // reads on, so it inflates the whole file without waiting for room.
      if (std::this_thread::get_id() == aqui) inflar_aqui_ = true;
      try {
        inflar();
      } catch (...) {
        // Or the parser would wait for pieces for ever.
        {
          std::lock_guard t(m_);
          acabou_ = true;
        }
        cv_.notify_all();
        throw;
      }
    });
  }

  // The helper's loop; also run here (whole) when no thread can be had.
  void inflar() {
    DescompressorGzip d([&](char* p, std::size_t n) { return arquivo_.ler(p, n); });
    for (;;) {
      std::vector<char> pedaco;
      {
        std::unique_lock t(m_);
        cv_.wait(t, [&] { return parar_ || inflar_aqui_ || cheios_.size() < FILA; });
        if (parar_) return;
        if (!livres_.empty()) {
          pedaco = std::move(livres_.back());
          livres_.pop_back();
        }
      }
      pedaco.resize(PEDACO);
      std::size_t cheio = 0;
      std::optional<ErroIo> erro;
      bool fim = false;
      while (cheio < PEDACO) {
        auto r = d.ler(pedaco.data() + cheio, PEDACO - cheio);
        if (!r) {
          erro = r.error();
          break;
        }
        if (*r == 0) {
          fim = true;
          break;
        }
        cheio += *r;
      }
      pedaco.resize(cheio);
      std::lock_guard t(m_);
      if (cheio) cheios_.push_back(std::move(pedaco));
      if (erro || fim) {
        erro_ = std::move(erro);
        acabou_ = true;
      }
      cv_.notify_all();
      if (acabou_) return;
    }
  }

  Sistema& sistema_;
  FonteArquivo arquivo_;
  std::optional<Equipe> ajudante_;
  bool iniciado_ = false;
  bool inflar_aqui_ = false;
  std::vector<char> atual_;  // the piece being parsed (caller's side)
  std::size_t pos_ = 0;

  std::mutex m_;  // guards what follows
  std::condition_variable cv_;
  std::deque<std::vector<char>> cheios_;
  std::vector<std::vector<char>> livres_;
  std::optional<ErroIo> erro_;
  bool acabou_ = false;
  bool parar_ = false;
};

enum class Passo { Pronto, ForaDeOrdem };

// The index record as ler_indice reads it, with "arquivos" handed to
// `visitar` instead of gathered. Stops with ForaDeOrdem at the first key
// that is not above the one before.
std::expected<Passo, ErroCofre> percorrer_em_fluxo(const std::filesystem::path& caminho,
                                                   std::string_view data,
                                                   const VisitaArquivo& visitar,
                                                   Sistema& sistema) {
  FonteInflada fonte(caminho, sistema);
  if (!fonte.aberto() || e_pasta(caminho, sistema))
    return std::unexpected(ErroCofre::DataSumiu{std::string(data)});
  json::Leitor leitor(fonte);

  std::string texto;  // the record's other members are checked, not kept
  std::string anterior;
  bool primeiro = true;
  bool fora_de_ordem = false;
  Entrada entrada;
  // Built once: ler_entrada would build the three fields for every file.
  const std::vector<json::Leitor::Campo> campos_entrada{
      {"tamanho", json::OBRIGATORIO, [&](json::Leitor& l) { return l.ler_u64(entrada.tamanho); }},
      {"modificado", json::OBRIGATORIO,
       [&](json::Leitor& l) { return l.ler_i128(entrada.modificado); }},
      {"sha256", json::OBRIGATORIO,
       [&](json::Leitor& l) {
         auto r = l.ler_texto(texto);
         if (r) entrada.sha256 = Sha256(texto);
         return r;
       }},
  };
  auto membro = [&](std::string chave, json::Leitor& l) -> json::Resultado<void> {
    if (!primeiro && chave <= anterior) {
      fora_de_ordem = true;
      return std::unexpected(json::ErroJson{"keys out of order"});
    }
    if (auto r = l.ler_registro("struct Entrada", campos_entrada); !r) return r;
    visitar(chave, entrada);
    anterior = std::move(chave);
    primeiro = false;
    return {};
  };
  // Almost every member takes this path; the rest, and a key out of order,
  // go through `membro`.
  auto rapido = [&](std::string_view t, bool primeiro_membro) -> std::size_t {
    std::string_view chave;
    const std::size_t n = membro_simples(t, primeiro_membro, chave, entrada, FORMA_COMPACTA);
    if (n == 0 || (!primeiro && chave <= anterior)) return 0;
    visitar(chave, entrada);
    anterior.assign(chave);
    primeiro = false;
    return n;
  };
  auto arquivos = [&](json::Leitor& l) { return l.ler_mapa_rapido(membro, rapido); };
  auto r = leitor.ler_registro(
      "struct Indice",
      {
          {"carimbo", json::OBRIGATORIO, [&](json::Leitor& l) { return l.ler_texto(texto); }},
          {"computador", json::OBRIGATORIO, [&](json::Leitor& l) { return l.ler_texto(texto); }},
          {"plano", json::OBRIGATORIO, [&](json::Leitor& l) { return l.ler_texto(texto); }},
          {"origens", json::OBRIGATORIO,
           [&](json::Leitor& l) {
             return l.ler_lista([&](json::Leitor& l) { return l.ler_texto(texto); });
           }},
          {"arquivos", json::OBRIGATORIO, arquivos},
      });
  if (fora_de_ordem) return Passo::ForaDeOrdem;
  // Reading on to the end also makes the decompressor check the trailer.
  if (r) r = leitor.fim();
  if (!r)
    return std::unexpected(ErroCofre::ListaDataDanificada{std::string(data), r.error().texto()});
  return Passo::Pronto;
}

}  // namespace

std::expected<void, ErroCofre> percorrer_indice(const std::filesystem::path& repo,
                                                std::string_view data,
                                                const VisitaArquivo& visitar,
                                                const std::function<void()>& recomecar,
                                                const Contexto& ctx) {
  // The same bare-stem rule as ler_indice.
  if (data.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos)
    return std::unexpected(ErroCofre::DataSumiu{std::string(data)});
  const auto caminho = repo / "indices" / (std::string(data) + ".json.gz");
  auto passo = percorrer_em_fluxo(caminho, data, visitar, ctx.sis());
  if (!passo) return std::unexpected(passo.error());
  if (*passo == Passo::Pronto) return {};

  // Not in key order: only the whole map can give that order.
  auto indice = ler_indice(repo, data, ctx);
  if (!indice) return std::unexpected(indice.error());
  recomecar();
  for (const auto& [chave, e] : indice->arquivos) visitar(chave, e);
  return {};
}

}  // namespace cofre
