// Files of the system's own: reading through an 8192-byte buffer, and
// replacing a file atomically (temporary sibling, fsync, rename, fsync of the
// folder). Every call is synchronous and may run on any thread.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "cofre/erro_io.h"
#include "cofre/json.h"
#include "cofre/sistema.h"

namespace cofre {

// Joins one component to a folder path with "/" unless the folder is empty
// or already ends with "/".
std::string juntar_caminho(std::string_view pasta, std::string_view nome);

// The temporary sibling's path: the file name's extension replaced by
// "json.tmp" (config.json -> config.json.tmp, .conteudo.json ->
// .conteudo.json.tmp; a name without extension gets ".json.tmp").
std::string caminho_tmp_json(std::string_view caminho);

// Creates the folder and every missing folder above it (mode for the ones it
// creates, before the umask). An existing folder is success.
std::expected<void, ErroIo> criar_pastas(const std::string& pasta, mode_t modo,
                                         Sistema& sistema);

// Writes all `n` bytes, repeating interrupted and short writes; a write that
// takes nothing fails with EIO.
std::expected<void, ErroIo> escrever_tudo(Sistema& sistema, int fd, const void* dados,
                                          std::size_t n);

// The whole content of a plain file (opened as FonteArquivo opens it).
std::expected<std::string, ErroIo> ler_arquivo_inteiro(const std::string& caminho,
                                                       Sistema& sistema);

// A file opened for reading; reads go straight to the file (the Leitor holds
// the 8192-byte buffer). A failed open keeps errno's error in erro_abertura();
// only a plain file opens (a folder gives EISDIR, a FIFO or device ENXIO at
// once instead of waiting).
class FonteArquivo final : public json::Fonte {
 public:
  explicit FonteArquivo(const std::string& caminho, Sistema& sistema);
  ~FonteArquivo() override;
  FonteArquivo(const FonteArquivo&) = delete;
  FonteArquivo& operator=(const FonteArquivo&) = delete;

  bool aberto() const { return fd_ >= 0; }
  const ErroIo& erro_abertura() const { return erro_; }
  std::expected<std::size_t, ErroIo> ler(char* destino, std::size_t n) override;

 private:
  Sistema& sistema_;
  int fd_ = -1;
  ErroIo erro_;
};

struct OpcoesSubstituir {
  std::string temporario;    // empty: caminho_tmp_json(caminho)
  mode_t modo_pastas = 0777;  // for folders created on the way
  mode_t modo_arquivo = 0666;
  // Holds an exclusive flock on the folder from opening the temporary file
  // until after the rename, so two writers of the same file (threads or
  // processes) never rename a temporary file the other is still writing.
  bool travar_pasta = false;
};

// Replaces `caminho` with what `escrever` writes. Steps, the first failure
// ending the call with its error: create the folder chain; create or truncate
// the temporary file; write through an 8192-byte buffer (an error returned by
// `escrever` is returned after the buffered bytes are flushed as far as they
// go and the file is closed); flush; fsync; close; rename over `caminho`.
// Then the folder is fsynced (a failure there is ignored: the file is in
// place). On any failure the target keeps its previous content and the
// temporary file may stay until the next write truncates it.
std::expected<void, ErroIo> substituir_arquivo(
    const std::string& caminho,
    const std::function<std::expected<void, ErroIo>(json::Saida&)>& escrever,
    const OpcoesSubstituir& opcoes, Sistema& sistema);

// The common case: one JSON value written by `escrever` in the given form.
// An error of the writer (a failed write, an invalid path) is returned as it
// was recorded.
std::expected<void, ErroIo> substituir_arquivo_json(
    const std::string& caminho, json::Forma forma,
    const std::function<void(json::Escritor&)>& escrever, const OpcoesSubstituir& opcoes,
    Sistema& sistema);

// Reads one JSON value of a file: opens it, runs `ler` with a reader over it,
// then requires that only white space follows. A failed open is returned as
// the system's error (check tipo == NaoEncontrado for a missing file); a
// reader fault or a failed read as "invalid data" with the reader's text.
// `visto`, when given, is handed every byte read, in order.
std::expected<void, ErroIo> ler_arquivo_json(const std::string& caminho,
                                             const std::function<json::Resultado<void>(json::Leitor&)>& ler,
                                             Sistema& sistema,
                                             const std::function<void(const char*, std::size_t)>& visto = {});

}  // namespace cofre
