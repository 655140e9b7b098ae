/*
 * Writes a run's changes as lines of JSON and replays them over a state map after a run that did
 * not finish. Changes noted through entrada and versao pile up as finished lines in pendente_, and
 * gravar, or tirar followed by gravar_notas, appends them to a log that is opened by the first
 * append with something to write. Reading goes the other way: aplicar_registro splits the log into
 * lines, checks the base named in the first, and either changes the state map or only compares
 * with it. Content-list changes are just collected there, for aplicar_versoes to replay later in
 * their order.
 */
#include "repositorio/registro.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>

#include "cofre/arquivo.h"
#include "cofre/json.h"
#include "formatos/entrada_json.h"
#include "plataforma/pasta.h"
#include "util/hora_arquivo.h"

namespace cofre {

namespace fs = std::filesystem;

namespace {

// Reads errno at the moment of the call, so it has to come before any other call that may change
// it, such as closing a descriptor.
ErroIo do_errno() { return ErroIo::do_sistema(errno); }

// Appends one record and its line end to `destino`. The compact form matters: the reader cuts the
// log at each '\n', so a record spread over several lines would be read as damaged.
template <class F>
void linha(std::string& destino, F&& escrever) {
  json::SaidaTexto saida;
  json::Escritor e(saida, json::Forma::Compacta);
  escrever(e);
  destino += saida.texto;
  destino += '\n';
}

// One line of the log, read into what it may hold.
struct Linha {
  // A member that is absent from the line stays empty, and that carries meaning: `chave` without
  // `entrada` is a removal, as is `versao` without `sha256`.
  std::optional<std::string> carimbo, chave, versao, sha256;
  std::optional<__int128> antes;
  std::optional<Entrada> entrada;
  std::optional<BaseEstado> base;
};

json::Resultado<void> ler_base(json::Leitor& l, BaseEstado& b) {
  return l.ler_registro(
      "struct Base",
      {
          {"tamanho", json::OBRIGATORIO, [&](json::Leitor& l) { return l.ler_u64(b.tamanho); }},
          {"sha256", json::OBRIGATORIO, [&](json::Leitor& l) { return l.ler_texto(b.sha256); }},
      });
}

// One reader serves all kinds of line, so each member is optional here and the caller decides by
// which ones are present. On false, `x` may be partly filled and must not be used.
bool ler_linha(std::string_view texto, Linha& x) {
  json::FonteMemoria fonte(texto);
  json::Leitor l(fonte);
  auto texto_em = [](std::optional<std::string>& d) {
    return [&d](json::Leitor& l) { return l.ler_texto(d.emplace()); };
  };
  auto r = l.ler_registro(
      "struct Registro",
      {
          {"carimbo", json::PADRAO, texto_em(x.carimbo)},
          {"base", json::PADRAO, [&](json::Leitor& l) { return ler_base(l, x.base.emplace()); }},
          {"antes", json::PADRAO, [&](json::Leitor& l) { return l.ler_i128(x.antes.emplace()); }},
          {"chave", json::PADRAO, texto_em(x.chave)},
          {"entrada", json::PADRAO,
           [&](json::Leitor& l) { return ler_entrada(l, x.entrada.emplace()); }},
          {"versao", json::PADRAO, texto_em(x.versao)},
          {"sha256", json::PADRAO, texto_em(x.sha256)},
      });
  // A record followed by something else on the same line is refused too, as two appends run
  // together would be.
  return r && l.fim();
}

}  // namespace

// Closes the descriptor but leaves the file in place: a run that ends without remover() leaves its
// log for the next repair.
RegistroEstado::~RegistroEstado() {
  if (fd_ >= 0) s_.fechar(fd_);
}

void RegistroEstado::entrada(std::string_view chave, const Entrada* entrada) {
  linha(pendente_, [&](json::Escritor& e) {
    e.inicio_objeto();
    e.campo_texto("chave", chave);
    if (entrada) {
      e.chave("entrada");
      escrever_entrada(e, *entrada);
    }
    e.fim_objeto();
  });
}

void RegistroEstado::versao(std::string_view chave, const std::string* sha256) {
  linha(pendente_, [&](json::Escritor& e) {
    e.inicio_objeto();
    e.campo_texto("versao", chave);
    if (sha256) e.campo_texto("sha256", *sha256);
    e.fim_objeto();
  });
}

// The notes are taken out first and put back on any error. If the write succeeded and only the
// sync failed, the next attempt appends the same records again, which is harmless: each one sets
// or removes a key, so replaying it twice ends in the same state.
std::expected<void, ErroIo> RegistroEstado::gravar() {
  std::string notas = std::move(pendente_);
  pendente_.clear();
  auto r = gravar_notas(notas, true);
  if (!r) devolver(std::move(notas));
  return r;
}

std::string RegistroEstado::tirar() {
  std::string notas = std::move(pendente_);
  pendente_.clear();
  return notas;
}

// Goes in front of what was noted meanwhile, because the last record of a key wins on replay. With
// "A" handed back while "B" is pending, the log gets "AB"; the other order would let the older
// change undo the newer.
void RegistroEstado::devolver(std::string notas) { pendente_.insert(0, notas); }

std::expected<void, ErroIo> RegistroEstado::gravar_notas(const std::string& notas, bool forcar) {
  if (notas.empty()) return {};
  std::string texto;
  __int128 antes = 0;
  off_t tamanho = 0;  // the log's size before this append
  const bool novo = fd_ < 0;
  if (novo) {
    // O_TRUNC drops a log left from before, O_APPEND makes a write after truncar land at the new
    // end, and O_NOFOLLOW makes the open fail when the name is a symbolic link.
    fd_ = s_.abrir((repo_ / NOME_REGISTRO).c_str(),
                   O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) return std::unexpected(do_errno());
    // Stays true even if the first write fails and fd_ goes back to -1, so remover() still deletes
    // the partial file.
    criado_ = true;
    linha(texto, [&](json::Escritor& e) {
      e.inicio_objeto();
      e.campo_texto("carimbo", carimbo_);
      e.chave("base");
      e.inicio_objeto();
      e.campo_numero("tamanho", base_.tamanho);
      e.campo_texto("sha256", base_.sha256);
      e.fim_objeto();
      e.fim_objeto();
    });
  } else {
    // Copies written before the log's write time two checkpoints back are
    // all in it: a group's copies are written while the group before it is
    // placed, and its placing reaches the log one checkpoint later.
    struct stat st;
    if (s_.estado_fd(fd_, &st) != 0) return std::unexpected(do_errno());
    // Example: append 1 writes 0. Append 2 also writes 0 and remembers the log's time T1, left by
    // append 1. Append 3 writes T1 and remembers T2.
    antes = visto_antes_;
    visto_antes_ = nanossegundos(st.st_mtim);
    tamanho = st.st_size;
  }
  linha(texto, [&](json::Escritor& e) {
    e.inicio_objeto();
    e.campo_numero("antes", antes);
    e.fim_objeto();
  });
  texto += notas;
  // The header, the "antes" line and the notes go out as one text, so undoing a failed append
  // means going back to a single earlier size.
  if (auto w = escrever_tudo(s_, fd_, texto.data(), texto.size()); !w) {
    // The first line, naming the base, may be missing or torn: the next
    // attempt makes the log anew, else it would read as another base's.
    if (novo) {
      s_.fechar(fd_);
      fd_ = -1;
    } else {
      // Half a line would join the next append into a damaged one, and
      // nothing after a damaged line is read.
      (void)s_.truncar(fd_, tamanho);
    }
    return w;
  }
  if (!forcar) return {};
  if (s_.sincronizar(fd_) != 0) return std::unexpected(do_errno());
  // Syncing the file does not make its name durable; without syncing the folder, a power loss
  // could leave no log to find.
  if (novo) {
    if (auto p = sincronizar_pasta(repo_, s_); !p) return p;
  }
  return {};
}

void RegistroEstado::remover() {
  if (fd_ >= 0) s_.fechar(fd_);
  fd_ = -1;
  pendente_.clear();
  // Only a log this object opened is deleted. One left by an earlier run stays if no append of
  // this run ever replaced it.
  if (criado_) s_.apagar((repo_ / NOME_REGISTRO).c_str());
  criado_ = false;
}

bool registro_existe(const fs::path& repo, Sistema& s) {
  struct stat st;
  return s.estado_link((repo / NOME_REGISTRO).c_str(), &st) == 0;
}

void remover_registro(const fs::path& repo, Sistema& s) {
  s.apagar((repo / NOME_REGISTRO).c_str());
}

// Tries names until one is free. Only ENOENT proves that; any other error ends the search, since
// renaming could then replace a file that could not be seen.
std::expected<std::string, ErroIo> por_registro_de_lado(const fs::path& repo, Sistema& s) {
  for (int i = 1;; ++i) {
    std::string nome = std::string(NOME_REGISTRO) + ".alheio";
    if (i > 1) nome += "." + std::to_string(i);
    struct stat st;
    if (s.estado_link((repo / nome).c_str(), &st) == 0) continue;
    if (errno != ENOENT) return std::unexpected(do_errno());
    if (s.renomear((repo / NOME_REGISTRO).c_str(), (repo / nome).c_str()) != 0)
      return std::unexpected(do_errno());
    return nome;
  }
}

// Replays on a copy instead of checking record by record, because only the end result counts: a
// key listed and later unlisted has no effect on a list that lacks it.
bool registro_sem_efeito(const RegistroLido& registro, const MapaConteudo& conteudo) {
  if (registro.muda) return false;
  MapaConteudo depois = conteudo;
  aplicar_versoes(registro, depois);
  return depois == conteudo;
}

std::expected<std::optional<RegistroLido>, ErroIo> aplicar_registro(const fs::path& repo,
                                                                    MapaEstado& estado,
                                                                    const BaseEstado& base,
                                                                    Sistema& s) {
  const fs::path caminho = repo / NOME_REGISTRO;
  const int fd = s.abrir(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<RegistroLido>();
    return std::unexpected(do_errno());
  }
  RegistroLido r;
  std::string resto;
  std::vector<char> buffer(1 << 20);
  bool parar = false;  // a damaged line: nothing after it is trusted
  bool primeira = true;
  // Of a log of another base: the last record of each key, only compared.
  std::map<std::string, std::optional<Entrada>> finais;
  auto aplicar = [&](std::string_view texto) {
    Linha x;
    const bool lida = ler_linha(texto, x);
    if (primeira) {
      primeira = false;
      // The first line names the base; without it (a log written before
      // the base was recorded) nothing proves what the log extends.
      if (!lida || !x.carimbo || !x.base || *x.base != base) {
        // An unreadable first line also sets `muda`: no record after it is read, so nothing can
        // show that the log is without effect.
        r.alheio = true;
        r.muda = !lida;
      }
    }
    if (!lida) {
      parar = true;
      return;
    }
    if (x.carimbo) r.carimbo = *x.carimbo;
    if (x.antes) r.desde = *x.antes;
    if (x.chave) {
      if (r.alheio)
        finais[std::move(*x.chave)] = std::move(x.entrada);
      else if (x.entrada)
        estado.insert_or_assign(std::move(*x.chave), std::move(*x.entrada));
      else
        estado.erase(*x.chave);
    }
    if (x.versao) r.versoes.emplace_back(std::move(*x.versao), std::move(x.sha256));
  };
  for (;;) {
    const ssize_t n = s.ler(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const ErroIo erro = do_errno();
      s.fechar(fd);
      return std::unexpected(erro);
    }
    if (n == 0) break;
    // Lines may straddle two reads. After reading "ab\ncd", "ab" is applied and "cd" stays in
    // `resto` until the next read completes it.
    resto.append(buffer.data(), static_cast<std::size_t>(n));
    std::size_t inicio = 0;
    for (std::size_t fim; !parar && (fim = resto.find('\n', inicio)) != std::string::npos;
         inicio = fim + 1)
      aplicar(std::string_view(resto).substr(inicio, fim - inicio));
    if (parar) break;
    resto.erase(0, inicio);
  }
  // What is left has no line end: an append cut short.
  s.fechar(fd);
  if (r.alheio) {
    // The times in a log of another base say nothing about this state, so they are dropped.
    // `versoes` is kept for registro_sem_efeito.
    r.desde = 0;
    for (const auto& [chave, entrada] : finais) {
      auto it = estado.find(chave);
      // A set record agrees when the state holds an equal entry, a removal when the state lacks
      // the key.
      const bool igual = entrada ? it != estado.end() && it->second == *entrada : it == estado.end();
      r.muda = r.muda || !igual;
    }
  }
  return std::optional<RegistroLido>(std::move(r));
}

void aplicar_versoes(const RegistroLido& registro, MapaConteudo& conteudo) {
  for (const auto& [chave, sha] : registro.versoes) {
    if (sha)
      conteudo[chave] = *sha;
    else
      conteudo.erase(chave);
  }
}

}  // namespace cofre
