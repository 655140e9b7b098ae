#include "cofre/config.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "cofre/arquivo.h"
#include "cofre/plano_json.h"
#include "cofre/sistema.h"
#include "cofre/texto.h"

namespace cofre {

namespace {

std::optional<std::string> variavel(const char* nome) {
  const char* v = std::getenv(nome);
  if (!v) return std::nullopt;
  return std::string(v);
}

// The variable as Unicode text: none when unset or not UTF-8.
std::optional<std::string> variavel_texto(const char* nome) {
  auto v = variavel(nome);
  if (v && !json::utf8_valido(*v)) return std::nullopt;
  return v;
}

std::optional<std::string> ler_arquivo_inteiro(const char* caminho) {
  const int fd = ::open(caminho, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string conteudo;
  char buf[8192];
  for (;;) {
    const ssize_t k = ::read(fd, buf, sizeof buf);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (k == 0) break;
    conteudo.append(buf, static_cast<std::size_t>(k));
  }
  ::close(fd);
  return conteudo;
}

std::string caminho_config() { return juntar_caminho(pasta_config(), "config.json"); }

}  // namespace

std::string pasta_config() { return sistema_real().pasta_config(); }

std::string nome_computador() {
  auto nome = variavel_texto("COMPUTERNAME");
  if (!nome) nome = variavel_texto("HOSTNAME");
  if (nome && !aparar_espacos(*nome).empty()) return *nome;
  if (auto conteudo = ler_arquivo_inteiro("/etc/hostname"); conteudo && json::utf8_valido(*conteudo)) {
    const auto aparado = aparar_espacos(*conteudo);
    if (!aparado.empty()) return std::string(aparado);
  }
  return "Este computador";
}

Config config_padrao() {
  Config c;
  c.formato = 1;
  c.computador = nome_computador();
  return c;
}

json::Resultado<Config> ler_registro_config(json::Leitor& leitor) {
  Config c;
  using C = json::Leitor::Campo;
  auto r = leitor.ler_registro(
      "struct Config",
      {
          C{"formato", json::OBRIGATORIO, [&](json::Leitor& l) { return l.ler_u32(c.formato); }},
          C{"computador", json::OBRIGATORIO,
            [&](json::Leitor& l) { return l.ler_texto(c.computador); }},
          C{"planos", json::PADRAO,
            [&](json::Leitor& l) -> json::Resultado<void> {
              auto p = ler_plano(l);
              if (!p) return std::unexpected(p.error());
              c.planos = std::move(*p);
              return {};
            }},
          C{"idioma", json::PADRAO, [&](json::Leitor& l) { return l.ler_texto(c.idioma); }},
      },
      "struct Config with 4 elements");
  if (!r) return std::unexpected(r.error());
  return c;
}

std::expected<Config, ErroIo> carregar_config() {
  FonteArquivo fonte(caminho_config());
  if (!fonte.aberto()) {
    if (fonte.erro_abertura().tipo == TipoErroIo::NaoEncontrado) return config_padrao();
    return std::unexpected(fonte.erro_abertura());
  }
  json::Leitor leitor(fonte);
  auto c = ler_registro_config(leitor);
  if (!c) return std::unexpected(c.error().como_erro_io());
  if (auto f = leitor.fim(); !f) return std::unexpected(f.error().como_erro_io());
  return std::move(*c);
}

std::expected<void, ErroIo> escrever_config(const Config& config, json::Escritor& e) {
  e.inicio_objeto();
  e.campo_numero("formato", config.formato);
  e.campo_texto("computador", config.computador);
  e.chave("planos");
  e.inicio_lista();
  for (const auto& p : config.planos) {
    if (auto r = serializar_plano(p, e); !r) return r;
  }
  e.fim_lista();
  e.campo_texto("idioma", config.idioma);
  e.fim_objeto();
  return e.resultado();
}

std::expected<void, ErroIo> salvar_config(const Config& config) {
  OpcoesSubstituir opcoes;
  // The folder will also hold remembered keys: the user's alone.
  opcoes.modo_pastas = 0700;
  // Two saves at once would share config.json.tmp; the lock keeps one from
  // renaming a file the other is still writing.
  opcoes.travar_pasta = true;
  return substituir_arquivo(
      caminho_config(),
      [&](json::Saida& saida) -> std::expected<void, ErroIo> {
        json::Escritor e(saida, json::Forma::Bonita);
        return escrever_config(config, e);
      },
      opcoes);
}

}  // namespace cofre
