#include "cofre/historico.h"

#include <cerrno>
#include <deque>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "cofre/arquivo.h"
#include "cofre/json.h"
#include "cofre/nome_seguro.h"
#include "planos/historico_json.h"
#include "cofre/descritor.h"
#include "nucleo/utf8.h"

namespace cofre {

namespace {

constexpr std::size_t TAMANHO_BUFFER = 8192;

// ------------------------------------------------------- reading a line

std::optional<TipoExecucao> tipo_de(std::string_view texto) {
  if (texto == "backup") return TipoExecucao::Backup;
  if (texto == "teste") return TipoExecucao::Teste;
  if (texto == "restauro") return TipoExecucao::Restauro;
  return std::nullopt;
}

// Faults are never shown: a line that is not an entry is only skipped.
json::ErroJson invalido() { return json::ErroJson{"invalid entry"}; }

// The kind: "backup", "teste" or "restauro" (case-sensitive), or an object
// whose only key is one of these with the value null.
json::Resultado<void> ler_tipo_execucao(json::Leitor& leitor, TipoExecucao& destino) {
  auto p = leitor.espiar();
  if (!p) return std::unexpected(p.error());
  if (*p == '"') {
    leitor.consumir();
    auto texto = leitor.ler_corpo_texto();
    if (!texto) return std::unexpected(texto.error());
    auto tipo = tipo_de(*texto);
    if (!tipo) return std::unexpected(invalido());
    destino = *tipo;
    return {};
  }
  if (*p != '{') return std::unexpected(invalido());
  if (auto r = leitor.entrar(); !r) return r;
  leitor.consumir();
  auto dentro = [&]() -> json::Resultado<void> {
    bool primeiro = true;
    auto chave = leitor.proxima_chave(primeiro);
    if (!chave) return std::unexpected(chave.error());
    if (!*chave) return std::unexpected(invalido());
    auto tipo = tipo_de(**chave);
    if (!tipo) return std::unexpected(invalido());
    if (auto r = leitor.dois_pontos(); !r) return r;
    auto nulo = leitor.ler_nulo();
    if (!nulo) return std::unexpected(nulo.error());
    if (!*nulo) return std::unexpected(invalido());
    auto outra = leitor.proxima_chave(primeiro);
    if (!outra) return std::unexpected(outra.error());
    if (*outra) return std::unexpected(invalido());
    destino = *tipo;
    return {};
  }();
  leitor.sair();
  if (!dentro) return dentro;
  return leitor.fechar_objeto();
}

// ------------------------------------------------------- reading a file

enum class FimLeitura { Fim, LinhaIlegivel, ErroLeitura };

// Calls `linha` for every line of the file (line end and a CR before it
// removed), through an 8192-byte buffer. Stops at a line that is not valid
// UTF-8 unless `pular_ilegiveis`; reports how the reading ended.
template <class F>
std::pair<FimLeitura, int> ler_linhas(Sistema& s, int fd, bool pular_ilegiveis, F&& linha) {
  char buffer[TAMANHO_BUFFER];
  std::string atual;
  auto entregar = [&]() {
    std::string_view v = atual;
    if (!v.empty() && v.back() == '\r') v.remove_suffix(1);
    if (!nucleo::utf8_valido(v)) return pular_ilegiveis;
    linha(v);
    return true;
  };
  for (;;) {
    const ssize_t n = s.ler(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {FimLeitura::ErroLeitura, errno};
    }
    if (n == 0) break;
    std::string_view bloco(buffer, static_cast<std::size_t>(n));
    for (;;) {
      const auto fim = bloco.find('\n');
      if (fim == std::string_view::npos) {
        atual.append(bloco);
        break;
      }
      atual.append(bloco.substr(0, fim));
      bloco.remove_prefix(fim + 1);
      if (!entregar()) return {FimLeitura::LinhaIlegivel, 0};
      atual.clear();
    }
  }
  if (!atual.empty() && !entregar()) return {FimLeitura::LinhaIlegivel, 0};
  return {FimLeitura::Fim, 0};
}

// The newest MAX_HISTORICO entries of the open file, oldest first.
std::pair<std::vector<Execucao>, std::pair<FimLeitura, int>> ler_entradas(Sistema& s, int fd,
                                                                         bool pular_ilegiveis) {
  std::deque<Execucao> entradas;
  auto fim = ler_linhas(s, fd, pular_ilegiveis, [&](std::string_view linha) {
    if (auto e = ler_execucao(linha)) {
      entradas.push_back(std::move(*e));
      if (entradas.size() > MAX_HISTORICO) entradas.pop_front();
    }
  });
  return {std::vector<Execucao>(std::make_move_iterator(entradas.begin()),
                                std::make_move_iterator(entradas.end())),
          fim};
}

Descritor abrir(Sistema& s, const std::filesystem::path& caminho, int flags, mode_t modo = 0666) {
  for (;;) {
    const int fd = s.abrir(caminho.c_str(), flags | O_CLOEXEC, modo);
    if (fd >= 0 || errno != EINTR) return Descritor(s, fd);
  }
}

// Serialises the writers of the histories (the window and a scheduled run
// are two processes): an append waits for a trim, so no entry appended
// between the trim's reading and its rename is lost. Held while alive; a
// folder that cannot be opened or locked leaves the caller unlocked.
class TravaHistorico {
 public:
  TravaHistorico(Sistema& s, const std::filesystem::path& pasta)
      : fd_(abrir(s, pasta, O_RDONLY | O_DIRECTORY)) {
    if (!fd_.ok()) return;
    while (s.travar(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
  }

 private:
  Descritor fd_;
};

}  // namespace

// ------------------------------------------------------------- public

std::string_view texto_tipo_execucao(TipoExecucao tipo) {
  switch (tipo) {
    case TipoExecucao::Backup: return "backup";
    case TipoExecucao::Teste: return "teste";
    case TipoExecucao::Restauro: return "restauro";
  }
  return "backup";
}

std::filesystem::path caminho_historico(std::string_view plano_id, const Contexto& ctx) {
  return std::filesystem::path(ctx.sis().pasta_config()) / "historico" /
         (nome_seguro(plano_id) + ".jsonl");
}

nlohmann::ordered_json json_execucao(const Execucao& e) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["tipo"] = texto_tipo_execucao(e.tipo);
  j["destino"] = e.destino;
  j["inicio"] = e.inicio;
  j["fim"] = e.fim;
  j["ok"] = e.ok;
  j["parcial"] = e.parcial;
  j["arquivos"] = e.arquivos;
  j["bytes"] = e.bytes;
  j["copiados"] = e.copiados;
  j["problemas"] = e.problemas;
  j["mensagem"] = e.mensagem;
  return j;
}

std::expected<std::string, ErroIo> escrever_execucao(const Execucao& e) {
  // The writer passes bytes through as they are; a line that is not UTF-8
  // would end every later reading of the history.
  for (std::string_view texto : {std::string_view(e.destino), std::string_view(e.inicio),
                                 std::string_view(e.fim), std::string_view(e.mensagem)}) {
    if (!nucleo::utf8_valido(texto))
      return std::unexpected(ErroIo::dados_invalidos("string contains invalid UTF-8 characters"));
  }
  json::SaidaTexto saida;
  json::Escritor escritor(saida, json::Forma::Compacta);
  escrever_execucao(escritor, e);
  if (auto r = escritor.resultado(); !r) return std::unexpected(r.error());
  return std::move(saida.texto);
}

void escrever_execucao(json::Escritor& escritor, const Execucao& e) {
  escritor.inicio_objeto();
  escritor.campo_texto("tipo", texto_tipo_execucao(e.tipo));
  escritor.campo_texto("destino", e.destino);
  escritor.campo_texto("inicio", e.inicio);
  escritor.campo_texto("fim", e.fim);
  escritor.campo_booleano("ok", e.ok);
  escritor.campo_booleano("parcial", e.parcial);
  escritor.campo_numero("arquivos", e.arquivos);
  escritor.campo_numero("bytes", e.bytes);
  escritor.campo_numero("copiados", e.copiados);
  escritor.campo_numero("problemas", e.problemas);
  escritor.campo_texto("mensagem", e.mensagem);
  escritor.fim_objeto();
}

std::optional<Execucao> ler_execucao(std::string_view linha) {
  using json::OBRIGATORIO;
  using json::PADRAO;
  Execucao e;
  json::FonteMemoria fonte(linha);
  json::Leitor leitor(fonte);
  auto r = leitor.ler_registro(
      "struct Execucao",
      {
          {"tipo", OBRIGATORIO, [&](json::Leitor& l) { return ler_tipo_execucao(l, e.tipo); }},
          {"destino", OBRIGATORIO, [&](json::Leitor& l) { return l.ler_texto(e.destino); }},
          {"inicio", OBRIGATORIO, [&](json::Leitor& l) { return l.ler_texto(e.inicio); }},
          {"fim", OBRIGATORIO, [&](json::Leitor& l) { return l.ler_texto(e.fim); }},
          {"ok", OBRIGATORIO, [&](json::Leitor& l) { return l.ler_booleano(e.ok); }},
          {"parcial", PADRAO, [&](json::Leitor& l) { return l.ler_booleano(e.parcial); }},
          {"arquivos", PADRAO, [&](json::Leitor& l) { return l.ler_u64(e.arquivos); }},
          {"bytes", PADRAO, [&](json::Leitor& l) { return l.ler_u64(e.bytes); }},
          {"copiados", PADRAO, [&](json::Leitor& l) { return l.ler_u64(e.copiados); }},
          {"problemas", PADRAO, [&](json::Leitor& l) { return l.ler_u64(e.problemas); }},
          {"mensagem", PADRAO, [&](json::Leitor& l) { return l.ler_texto(e.mensagem); }},
      });
  if (!r || !leitor.fim()) return std::nullopt;
  return e;
}

std::expected<void, ErroIo> anexar_historico(std::string_view plano_id, const Execucao& execucao,
                                             const Contexto& ctx) {
  Sistema& s = ctx.sis();
  const std::filesystem::path caminho = caminho_historico(plano_id, ctx);
  // Private like the configuration folder that may be created on the way.
  if (auto r = criar_pastas(caminho.parent_path().string(), 0700, s); !r) return r;

  // Read access too, to look at the last byte; a file we may only write to
  // is appended to without that check.
  TravaHistorico trava(s, caminho.parent_path());
  Descritor fd = abrir(s, caminho, O_RDWR | O_APPEND | O_CREAT);
  if (!fd.ok() && errno == EACCES) fd = abrir(s, caminho, O_WRONLY | O_APPEND | O_CREAT);
  if (!fd.ok()) return std::unexpected(ErroIo::do_sistema(errno));

  auto texto = escrever_execucao(execucao);
  if (!texto) return std::unexpected(texto.error());

  // A last line cut short (a crash mid-append) would swallow this entry:
  // start on a line of its own.
  std::string linha;
  struct stat st {};
  if (s.estado_fd(fd.get(), &st) == 0 && st.st_size > 0) {
    char ultimo = '\n';
    if (s.ler_em(fd.get(), &ultimo, 1, st.st_size - 1) == 1 && ultimo != '\n') linha.push_back('\n');
  }
  linha += *texto;
  linha += '\n';
  return escrever_tudo(s, fd.get(), linha.data(), linha.size());
}

std::vector<Execucao> ler_historico(std::string_view plano_id, const Contexto& ctx) {
  Descritor fd = abrir(ctx.sis(), caminho_historico(plano_id, ctx), O_RDONLY);
  if (!fd.ok()) return {};
  return ler_entradas(ctx.sis(), fd.get(), false).first;
}

std::expected<void, ErroIo> aparar_historico(std::string_view plano_id, const Contexto& ctx) {
  Sistema& s = ctx.sis();
  const std::filesystem::path caminho = caminho_historico(plano_id, ctx);
  TravaHistorico trava(s, caminho.parent_path());
  std::vector<Execucao> entradas;
  {
    Descritor fd = abrir(s, caminho, O_RDONLY);
    if (!fd.ok()) {
      if (errno == ENOENT) return {};
      return std::unexpected(ErroIo::do_sistema(errno));
    }
    auto [lidas, fim] = ler_entradas(s, fd.get(), true);
    // Rewriting after a failed read would drop the entries not yet read.
    if (fim.first == FimLeitura::ErroLeitura)
      return std::unexpected(ErroIo::do_sistema(fim.second));
    entradas = std::move(lidas);
  }

  std::string conteudo;
  for (const Execucao& e : entradas) {
    auto texto = escrever_execucao(e);
    if (!texto) return std::unexpected(texto.error());
    conteudo += *texto;
    conteudo += '\n';
  }

  // "<plan>.jsonl.tmp" beside the file; the lock held since the reading also
  // keeps two trims from writing that temporary file at once.
  OpcoesSubstituir opcoes;
  opcoes.temporario = caminho.string() + ".tmp";
  return substituir_arquivo(
      caminho.string(),
      [&](json::Saida& saida) { return saida.escrever(conteudo); }, opcoes, s);
}

void remover_historico(std::string_view plano_id, const Contexto& ctx) {
  ctx.sis().apagar(caminho_historico(plano_id, ctx).c_str());
}

}  // namespace cofre
