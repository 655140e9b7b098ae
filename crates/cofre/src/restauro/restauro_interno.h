// Pieces of the restore code shared between its sources and with the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cofre/erro_io.h"
#include "cofre/estado.h"
#include "cofre/repo.h"
#include "formatos/container.h"
#include "repositorio/versoes.h"

namespace cofre {

// What the rename does to a file already at the name.
enum class SeExistir : bool { Manter, Substituir };
// Whether a write makes the file's folders first.
enum class CriarPasta : bool { Nao, Sim };
// How a written file is put in place.
struct Colocacao {
  bool ja_no_disco = false;        // a shared flush already forced it to disk
  bool sincronizar_pasta = false;  // its folder forced to disk after the rename
};

// restaurar_arquivo, with the access rights of the regular file `modelo`
// (when there is one) given to the restored file, and, with Manter, for a
// name that was free when it was chosen: a file that took the name while
// the content was written is left alone and the restore fails (EEXIST).
// restaurar_arquivo itself is (destino, destino, Substituir).
std::expected<void, ErroIo> restaurar_arquivo_como(const Repo& repo,
                                                   const std::filesystem::path& guardado,
                                                   const Entrada& esperado,
                                                   const std::filesystem::path& destino,
                                                   const std::filesystem::path& modelo,
                                                   SeExistir se_existir);

// restaurar_arquivo_como in two steps, so that several files can be written
// at once and share one flush. The temporary file of one that is not
// placed goes with it.
class RestauroPendente {
 public:
  RestauroPendente(const Repo& repo, std::filesystem::path guardado, Entrada esperado,
                   std::filesystem::path destino, std::filesystem::path modelo,
                   SeExistir se_existir);
  ~RestauroPendente();
  RestauroPendente(const RestauroPendente&) = delete;
  RestauroPendente& operator=(const RestauroPendente&) = delete;

  // The folders (with CriarPasta::Sim), the temporary file, the content
  // written and checked against what is expected, its time set; not
  // flushed. Instances may run on different threads, each with its own
  // Ferramentas. May run again after a failure or descartar().
  std::expected<void, ErroIo> escrever(CriarPasta criar_pasta);
  std::expected<void, ErroIo> escrever(CriarPasta criar_pasta, Ferramentas& f);
  // Forces the file to disk unless a shared flush did, closes it and renames
  // it into place; then forces its folder to disk when asked.
  std::expected<void, ErroIo> colocar(Colocacao como);

  // Closes and deletes the temporary file now.
  void descartar();
  // Whether the last write failed because the stored copy was not there
  // (or not a plain file), and no copy tried before was refused.
  bool guardado_ausente() const;
  // Whether the last write failed because the stored copy, read, was not
  // the content expected: another hash or size, a damaged or tampered
  // container, a read error of the copy.
  bool guardado_recusado() const;
  // The stored copy the file is written from.
  const std::filesystem::path& guardado() const;
  // After a failed write: while the stored copy was not there or was
  // refused, it joins the copies tried and the file is written again, from a
  // copy of `chave` with the content expected that procurar_copia finds for
  // the date `data` among the others. The last such write's result; none
  // when no other copy was found, the first failure standing. A copy is
  // called damaged only when no copy left has that content.
  std::optional<std::expected<void, ErroIo>> escrever_de_outra_copia(Localizador& loc,
                                                                     std::string_view chave,
                                                                     std::string_view data,
                                                                     CriarPasta criar_pasta,
                                                                     Ferramentas& f);
  // The rights of the model as the caller has just seen them (none: it is
  // not a regular file), so that the write does not look again.
  void usar_modo(std::optional<mode_t> modo);

  int fd() const;                 // the temporary file while it is open
  dev_t dispositivo() const;      // its file system, once written
  ino_t inode() const;            // its inode there, once written
  const Entrada& esperado() const;
  const std::filesystem::path& destino() const;

 private:
  // Points the file at the next copy to try, its temporary file dropped;
  // false when the last write failed otherwise or no copy is left.
  bool tentar_outra_copia(Localizador& loc, std::string_view chave, std::string_view data);

  struct Dados;
  std::unique_ptr<Dados> d_;
};

// Deletes, in `pasta` only, the temporary files that restores of a run
// which died left there: plain files named as caminho_tmp_copia names them
// that no live writer holds locked (a restore keeps its temporary files
// locked until they take their names) and that are not the caller's own
// (`do_chamador`, given the path as listed). Anything else is left alone,
// and so is everything when the folder cannot be listed.
void remover_temporarios_mortos(
    Sistema& sistema, const std::filesystem::path& pasta,
    const std::function<bool(const std::filesystem::path&)>& do_chamador);

// Sets the last-write time of an open file to `modificado` nanoseconds since
// 1970 (nothing for 0 or less); failures are ignored.
void definir_modificacao(Sistema& sistema, int fd, __int128 modificado);

// The restore test's sample over entries of the given sizes (in key order):
// first the largest (the last of equal largest), then distinct positions
// drawn from the system's random source, min(n, 30) in all unless the
// 20 × that many draws run out first.
std::vector<std::size_t> sortear_amostra(std::span<const std::uint64_t> tamanhos,
                                         Sistema& sistema);

// A new private folder (mode 0700) "tavori-backup-teste-<pid>-XXXXXX" in the
// temporary folder (TMPDIR, else /tmp), never an existing one.
std::expected<std::filesystem::path, ErroIo> criar_pasta_teste(Sistema& sistema);

// The path as creating and opening it would walk it: component by
// component, each link replaced by its real target and each ".." taken
// from the folder reached so far (a name still to be made is cancelled by
// a ".." after it). Never fails: what cannot be resolved stays as written.
std::filesystem::path resolver_existente(const std::filesystem::path& caminho,
                                        Sistema& sistema);

// Whether `caminho` is `pasta` or lies below it, component by component
// (both already resolved).
bool dentro_de(const std::filesystem::path& caminho, const std::filesystem::path& pasta);

}  // namespace cofre
