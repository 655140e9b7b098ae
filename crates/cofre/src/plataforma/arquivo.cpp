/*
 * Reads plain files and replaces files so that the final name changes only once the new contents
 * are complete. Reading goes through FonteArquivo, either into a string or into a JSON reader with
 * an optional observer on the way. Replacing creates the folders, optionally locks the target's
 * folder, fills a temporary file through a buffer, syncs and closes it, renames it over the target
 * and then syncs the folder. System calls go through the Sistema passed in, and failures come back
 * as ErroIo.
 */
#include "cofre/arquivo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "cofre/descritor.h"

namespace cofre {

namespace {

constexpr std::size_t TAMANHO_BUFFER = 8192;

// Text before the last "/": "/x/a" gives "/x", "/a" gives "/", and a bare name gives an empty
// string, which substituir_arquivo treats as the current folder.
std::string_view pasta_de(std::string_view caminho) {
  const auto p = caminho.rfind('/');
  if (p == std::string_view::npos) return {};
  if (p == 0) return "/";
  return caminho.substr(0, p);
}

// A file written through an 8192-byte buffer.
class SaidaArquivo final : public json::Saida {
 public:
  SaidaArquivo(Sistema& s, int fd) : sistema_(s), fd_(fd) { buffer_.reserve(TAMANHO_BUFFER); }

  // Flushes only when the buffer is full and more bytes are waiting. Writing 10000 bytes into an
  // empty buffer sends 8192 and keeps 1808, so the owner must call esvaziar() at the end;
  // destruction does not flush.
  std::expected<void, ErroIo> escrever(std::string_view bytes) override {
    while (!bytes.empty()) {
      if (buffer_.size() == TAMANHO_BUFFER) {
        if (auto r = esvaziar(); !r) return r;
      }
      const std::size_t k = std::min(bytes.size(), TAMANHO_BUFFER - buffer_.size());
      buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(k));
      bytes.remove_prefix(k);
    }
    return {};
  }

  // The buffer is cleared even on failure, so bytes that may already be partly written are not
  // sent a second time.
  std::expected<void, ErroIo> esvaziar() {
    auto r = escrever_tudo(sistema_, fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return r;
  }

 private:
  Sistema& sistema_;
  int fd_;
  std::vector<char> buffer_;
};

}  // namespace

// Writes all n bytes or fails; after a short write it goes on from the first byte not yet taken.
// On failure, part of the data may already be in the file.
std::expected<void, ErroIo> escrever_tudo(Sistema& sistema, int fd, const void* dados,
                                          std::size_t n) {
  const auto* p = static_cast<const char*>(dados);
  while (n > 0) {
    const ssize_t k = sistema.escrever(fd, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(ErroIo::do_sistema(errno));
    }
    // A write that takes nothing sets no errno and would repeat forever, so it is reported as an
    // I/O error.
    if (k == 0) return std::unexpected(ErroIo::do_sistema(EIO));
    p += k;
    n -= static_cast<std::size_t>(k);
  }
  return {};
}

std::expected<std::string, ErroIo> ler_arquivo_inteiro(const std::string& caminho,
                                                       Sistema& sistema) {
  FonteArquivo fonte(caminho, sistema);
  if (!fonte.aberto()) return std::unexpected(fonte.erro_abertura());
  std::string conteudo;
  char buf[TAMANHO_BUFFER];
  for (;;) {
    auto k = fonte.ler(buf, sizeof buf);
    if (!k) return std::unexpected(k.error());
    if (*k == 0) return conteudo;
    conteudo.append(buf, *k);
  }
}

std::string juntar_caminho(std::string_view pasta, std::string_view nome) {
  std::string r;
  r.reserve(pasta.size() + 1 + nome.size());
  r.append(pasta);
  if (!r.empty() && r.back() != '/') r += '/';
  r.append(nome);
  return r;
}

// The temporary name stays in the same folder, where a rename can replace the target in one step.
// "/x/plano.json" gives "/x/plano.json.tmp", "/x/.oculto" gives "/x/.oculto.json.tmp", and the dot
// in "/a.b/c" is ignored because only the last name is searched.
std::string caminho_tmp_json(std::string_view caminho) {
  const auto barra = caminho.rfind('/');
  const std::size_t inicio_nome = barra == std::string_view::npos ? 0 : barra + 1;
  const std::string_view nome = caminho.substr(inicio_nome);
  // The extension starts at the last "." that is not the name's first byte.
  const auto ponto = nome.rfind('.');
  if (ponto == std::string_view::npos || ponto == 0) return std::string(caminho) + ".json.tmp";
  return std::string(caminho.substr(0, inicio_nome + ponto)) + ".json.tmp";
}

// Creates `pasta` and whatever is missing above it, calling itself upwards until a parent exists.
// A folder that is already there is a success, and so is an empty path.
std::expected<void, ErroIo> criar_pastas(const std::string& pasta, mode_t modo, Sistema& sistema) {
  if (pasta.empty()) return {};
  auto e_pasta = [&] {
    struct stat st;
    return sistema.estado(pasta.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  // The cause is mkdir's errno; the check for a folder already there would
  // overwrite it (with ENOENT) before it is reported.
  if (sistema.criar_pasta(pasta.c_str(), modo) == 0) return {};
  // Any error other than a missing parent is forgiven if the folder exists, not just EEXIST.
  if (const int erro = errno; erro != ENOENT) {
    if (e_pasta()) return {};
    return std::unexpected(ErroIo::do_sistema(erro));
  }
  // Something above is missing: create it, then try again.
  const std::string_view acima = pasta_de(pasta);
  // Nothing is left above to create, so the recursion stops here.
  if (acima.empty() || acima == pasta) return std::unexpected(ErroIo::do_sistema(ENOENT));
  if (auto r = criar_pastas(std::string(acima), modo, sistema); !r) return r;
  if (sistema.criar_pasta(pasta.c_str(), modo) == 0) return {};
  const int erro = errno;
  // Another process may have created the folder since the first attempt.
  if (e_pasta()) return {};
  return std::unexpected(ErroIo::do_sistema(erro));
}

FonteArquivo::FonteArquivo(const std::string& caminho, Sistema& sistema) : sistema_(sistema) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never
  // come; only a plain file is read.
  fd_ = sistema_.abrir(caminho.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    erro_ = ErroIo::do_sistema(errno);
    return;
  }
  // A folder opens on Linux; refuse it here as the open of a file would,
  // and anything else that is not a plain file with it.
  struct stat st;
  // The type is checked on the open descriptor, not on the path, so the file checked is the one
  // that gets read.
  int erro = 0;
  if (sistema_.estado_fd(fd_, &st) != 0) erro = errno;
  else if (S_ISDIR(st.st_mode)) erro = EISDIR;
  else if (!S_ISREG(st.st_mode)) erro = ENXIO;
  if (erro != 0) {
    sistema_.fechar(fd_);
    // Keeps the destructor from closing the same number again, which might by then belong to
    // another open file.
    fd_ = -1;
    erro_ = ErroIo::do_sistema(erro);
    return;
  }
  // The file is known to be plain now, so reads go on in the ordinary blocking mode.
  const int flags = sistema_.controlar(fd_, F_GETFL);
  if (flags >= 0) sistema_.controlar(fd_, F_SETFL, flags & ~O_NONBLOCK);
}

FonteArquivo::~FonteArquivo() {
  if (fd_ >= 0) sistema_.fechar(fd_);
}

// May return fewer than n bytes; 0 means the end of the file. Only an interrupted read is retried.
std::expected<std::size_t, ErroIo> FonteArquivo::ler(char* destino, std::size_t n) {
  for (;;) {
    const ssize_t k = sistema_.ler(fd_, destino, n);
    if (k >= 0) return static_cast<std::size_t>(k);
    if (errno != EINTR) return std::unexpected(ErroIo::do_sistema(errno));
  }
}

// Until the rename, a failure leaves the old file at `caminho` as it was. `escrever` produces the
// contents and must not expect them on disk when it returns, since the tail is still in the
// buffer.
std::expected<void, ErroIo> substituir_arquivo(
    const std::string& caminho,
    const std::function<std::expected<void, ErroIo>(json::Saida&)>& escrever,
    const OpcoesSubstituir& opcoes, Sistema& sistema) {
  const std::string pasta(pasta_de(caminho));
  if (auto r = criar_pastas(pasta, opcoes.modo_pastas, sistema); !r) return r;

  // The folder: locked when asked, and fsynced after the rename.
  Descritor dir(sistema, sistema.abrir(pasta.empty() ? "." : pasta.c_str(),
                                       O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A folder that cannot be opened is an error only when the lock is wanted; otherwise just its
  // final sync is skipped. The lock comes before the O_TRUNC below, so a second writer that also
  // locks waits instead of emptying a temporary file in use.
  if (opcoes.travar_pasta) {
    if (dir.get() < 0) return std::unexpected(ErroIo::do_sistema(errno));
    while (sistema.travar(dir.get(), LOCK_EX) != 0) {
      if (errno != EINTR) return std::unexpected(ErroIo::do_sistema(errno));
    }
  }

  const std::string temporario =
      opcoes.temporario.empty() ? caminho_tmp_json(caminho) : opcoes.temporario;
  Descritor arquivo(sistema, sistema.abrir(temporario.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                                           opcoes.modo_arquivo));
  if (arquivo.get() < 0) return std::unexpected(ErroIo::do_sistema(errno));

  SaidaArquivo saida(sistema, arquivo.get());
  if (auto r = escrever(saida); !r) {
    (void)saida.esvaziar();
    arquivo.fechar();
    ErroIo e = r.error();
    // Drops the system code but keeps the text, so a code in the result comes from this function's
    // own steps and not from the callback.
    if (e.codigo_os != 0) e = ErroIo::outro(e.texto());
    return std::unexpected(e);
  }
  if (auto r = saida.esvaziar(); !r) return r;
  // The contents must reach the disk before the rename; otherwise a power cut could leave the
  // final name on an incomplete file.
  if (sistema.sincronizar(arquivo.get()) != 0) return std::unexpected(ErroIo::do_sistema(errno));
  // On Linux an interrupted close has already released the descriptor, and the data was synced
  // above, so EINTR is no failure.
  if (arquivo.fechar() != 0 && errno != EINTR) return std::unexpected(ErroIo::do_sistema(errno));
  if (sistema.renomear(temporario.c_str(), caminho.c_str()) != 0) {
    return std::unexpected(ErroIo::do_sistema(errno));
  }
  // The rename is done; a failed fsync of the folder changes nothing for
  // the caller, whose file is in place.
  if (dir.get() >= 0) (void)sistema.sincronizar(dir.get());
  return {};
}

std::expected<void, ErroIo> substituir_arquivo_json(
    const std::string& caminho, json::Forma forma,
    const std::function<void(json::Escritor&)>& escrever, const OpcoesSubstituir& opcoes,
    Sistema& sistema) {
  // The callback returns nothing, so success is decided by the writer's resultado() once it has
  // finished.
  return substituir_arquivo(
      caminho,
      [&](json::Saida& saida) -> std::expected<void, ErroIo> {
        json::Escritor escritor(saida, forma);
        escrever(escritor);
        return escritor.resultado();
      },
      opcoes, sistema);
}

namespace {

// A source that shows what it reads to an observer on the way.
class FonteVista final : public json::Fonte {
 public:
  // Keeps references only: the source and the observer must both outlive this object.
  FonteVista(json::Fonte& fonte, const std::function<void(const char*, std::size_t)>& visto)
      : fonte_(fonte), visto_(visto) {}
  std::expected<std::size_t, ErroIo> ler(char* destino, std::size_t n) override {
    auto k = fonte_.ler(destino, n);
    if (k && *k > 0) visto_(destino, *k);
    return k;
  }

 private:
  json::Fonte& fonte_;
  const std::function<void(const char*, std::size_t)>& visto_;
};

}  // namespace

std::expected<void, ErroIo> ler_arquivo_json(
    const std::string& caminho, const std::function<json::Resultado<void>(json::Leitor&)>& ler,
    Sistema& sistema, const std::function<void(const char*, std::size_t)>& visto) {
  FonteArquivo arquivo(caminho, sistema);
  if (!arquivo.aberto()) return std::unexpected(arquivo.erro_abertura());
  FonteVista vista(arquivo, visto);
  // The observer is bypassed when `visto` is empty, since calling an empty std::function throws.
  json::Fonte& fonte = visto ? static_cast<json::Fonte&>(vista) : arquivo;
  json::Leitor leitor(fonte);
  if (auto r = ler(leitor); !r) return std::unexpected(r.error().como_erro_io());
  if (auto r = leitor.fim(); !r) return std::unexpected(r.error().como_erro_io());
  return {};
}

}  // namespace cofre
