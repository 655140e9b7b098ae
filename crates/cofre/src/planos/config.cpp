/*
 * Loads and saves the settings in config.json and supplies defaults when there is no such file.
 * Loading reads exactly one record to the end of the file; saving writes a replacement through
 * substituir_arquivo under a folder lock. That lock covers a single save, so a caller that loads,
 * changes and saves has to hold the object from travar_config throughout, as neither function
 * takes it by itself.
 */
#include "cofre/config.h"

#include <fcntl.h>
#include <sys/file.h>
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

// The variable as Unicode text: none when unset or not UTF-8.
std::optional<std::string> variavel_texto(Sistema& s, const char* nome) {
  auto v = s.variavel(nome);
  if (v && !json::utf8_valido(*v)) return std::nullopt;
  return v;
}

std::string caminho_config(const Contexto& ctx) {
  return juntar_caminho(ctx.sis().pasta_config(), "config.json");
}

}  // namespace

std::string pasta_config(const Contexto& ctx) { return ctx.sis().pasta_config(); }

// Tries COMPUTERNAME, HOSTNAME, the host name file and then a fixed text. HOSTNAME is looked at
// only if the first variable gave no text at all; one that is set but blank leads on to the file.
std::string nome_computador(const Contexto& ctx, const std::string& arquivo_hostname) {
  Sistema& s = ctx.sis();
  auto nome = variavel_texto(s, "COMPUTERNAME");
  if (!nome) nome = variavel_texto(s, "HOSTNAME");
  if (nome && !aparar_espacos(*nome).empty()) return *nome;
  if (auto conteudo = ler_arquivo_inteiro(arquivo_hostname, s);
      conteudo && json::utf8_valido(*conteudo)) {
    // Such files usually end in a line feed, which must not become part of the name.
    const auto aparado = aparar_espacos(*conteudo);
    if (!aparado.empty()) return std::string(aparado);
  }
  return "Este computador";
}

Config config_padrao(const Contexto& ctx) {
  Config c;
  c.formato = 1;
  c.computador = nome_computador(ctx);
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

std::expected<Config, ErroIo> carregar_config(const Contexto& ctx) {
  FonteArquivo fonte(caminho_config(ctx), ctx.sis());
  if (!fonte.aberto()) {
    // Only a missing file means defaults. If an unreadable one did too, the next save could
    // replace the user's real settings with them.
    if (fonte.erro_abertura().tipo == TipoErroIo::NaoEncontrado) return config_padrao(ctx);
    return std::unexpected(fonte.erro_abertura());
  }
  json::Leitor leitor(fonte);
  auto c = ler_registro_config(leitor);
  if (!c) return std::unexpected(c.error().como_erro_io());
  // Text after the record makes the whole file invalid.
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
    // Stops at the first plan that can't be written, leaving the JSON incomplete; the error tells
    // the caller not to use it.
    if (auto r = serializar_plano(p, e); !r) return r;
  }
  e.fim_lista();
  e.campo_texto("idioma", config.idioma);
  e.fim_objeto();
  // The calls on e above are not checked one by one; their outcome is asked for here.
  return e.resultado();
}

std::expected<void, ErroIo> salvar_config(const Config& config, const Contexto& ctx) {
  OpcoesSubstituir opcoes;
  // The folder will also hold remembered keys: the user's alone.
  opcoes.modo_pastas = 0700;
  // Two saves at once would share config.json.tmp; the lock keeps one from
  // renaming a file the other is still writing.
  opcoes.travar_pasta = true;
  return substituir_arquivo(
      caminho_config(ctx),
      [&](json::Saida& saida) -> std::expected<void, ErroIo> {
        json::Escritor e(saida, json::Forma::Bonita);
        return escrever_config(config, e);
      },
      opcoes, ctx.sis());
}

TravaConfig::~TravaConfig() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the flock
}

std::expected<TravaConfig, ErroIo> travar_config() {
  const std::string pasta = pasta_config();
  // The lock file needs its folder, which may not exist yet on a first run.
  if (auto r = criar_pastas(pasta, 0700); !r) return std::unexpected(r.error());
  // A separate file, because saving replaces config.json: a lock on that would stay with the old
  // file while others locked the new one.
  const std::string caminho = juntar_caminho(pasta, ".config.trava");
  int fd;
  do {
    // O_CLOEXEC keeps the descriptor from programs started meanwhile, which would otherwise hold
    // the lock on after it is closed here. O_NOFOLLOW refuses a symbolic link in the file's place.
    fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(ErroIo::do_sistema(errno));
  // Takes the descriptor before the wait, so that the error return below closes it.
  TravaConfig trava(fd);
  // Blocks until the present holder lets go; a signal merely restarts the wait.
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return std::unexpected(ErroIo::do_sistema(errno));
  }
  return trava;
}

}  // namespace cofre
