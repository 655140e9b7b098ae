// The repository of one plan of one computer on one destination:
//   <destination>/Tavori Backup/<nome_seguro(computer)>/<nome_seguro(plan id)>
// with its description tavori-backup.json, a read-me, and the trees and files
// of estado.h, versoes.h and indice.h. Opening and creating (plain or
// encrypted), and finding the repositories inside a folder.
// Synchronous; no lock is taken; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cofre/cripto.h"
#include "cofre/erro.h"
#include "cofre/erro_io.h"
#include "cofre/plano.h"
#include "cofre/sistema.h"

namespace cofre {

// The description tavori-backup.json; members in this order.
struct InfoRepo {
  std::uint32_t formato = 1;  // 2 and above: written by a newer version
  std::string app;            // "Tavori Backup 0.1.1"
  std::string computador;     // as passed in, not made safe
  std::string plano;          // plan id
  std::string nome_plano;     // plan name at creation
  std::string criado;         // RFC 3339 local time of creation
  std::optional<InfoCripto> cripto;  // absent or null: a plain repository
  bool operator==(const InfoRepo&) const = default;
};

// An opened repository. `chave` is present exactly when info.cripto is, and
// then it passed the description's verifier.
struct Repo {
  std::filesystem::path caminho;
  InfoRepo info;
  std::optional<Chave> chave;
  Contexto ctx;  // the system the repository was opened on; every later call uses it
};

// How an encrypted repository is to be opened.
struct Acesso {
  struct Nenhum {};
  struct Senha {
    std::string senha;  // typed password; the key is derived with the repository's parameters
  };
  struct Chave {
    cofre::Chave chave;  // a key already at hand
  };
  struct Guardada {
    ChaveGuardada guardada;  // the key remembered for the plan; only its key is used
  };
  std::variant<Nenhum, Senha, Chave, Guardada> valor;
};

// destination / "Tavori Backup" / nome_seguro(computer) / nome_seguro(plan id).
std::filesystem::path caminho_repo(std::string_view destino, std::string_view computador,
                                   std::string_view plano_id);
// The destination a repository folder made by caminho_repo lies on.
std::string destino_do_repo(const std::filesystem::path& repo);

// Reads a description file. Open failures come back unchanged (so a missing
// file can be told apart); read and parse faults as invalid data with the
// JSON reader's text.
std::expected<InfoRepo, ErroIo> ler_info_repo(const std::filesystem::path& arquivo,
                                              Sistema& sistema);

// The pretty JSON text of a description, as written at creation.
std::string texto_info_repo(const InfoRepo& info);

// Opens the repository in folder `pasta`. Writes nothing. Fails with
// SemBackupEm, DescricaoDanificada, VersaoNova, SenhaNecessaria, SenhaErrada, or Io (bad salt, key
// derivation refused).
std::expected<Repo, ErroCofre> abrir_repo(const std::filesystem::path& pasta, const Acesso& acesso,
                                          const Contexto& ctx);

// The repository of destination `destino` (from 0) of the plan, created when
// it has none yet (atual, the description, the read-me). Fails with
// DestinoInexistente, SenhaNecessaria (encrypted plan, no
// remembered key), DestinoAusente, Io, or what abrir_repo gives.
std::expected<Repo, ErroCofre> preparar_repo(std::string_view computador, const Plano& plano,
                                             std::size_t destino,
                                             const Contexto& ctx);

// Whether the repository folder holds its description as a plain file
// (links followed).
bool descricao_existe(const std::filesystem::path& pasta, Sistema& sistema);

// The repository that destination `destino` (from 0) of the plan already
// holds, opened without writing anything; an encrypted plan's with the key
// remembered on this computer. Fails with DestinoInexistente, DestinoAusente
// (not a folder), SemBackupEm (no description there), SenhaNecessaria (no
// remembered key), or what abrir_repo gives.
std::expected<Repo, ErroCofre> abrir_repo_existente(std::string_view computador,
                                                    const Plano& plano, std::size_t destino,
                                                    const Contexto& ctx);

// Every readable repository two levels below `pasta`/Tavori Backup, sorted by
// (computer folder, plan folder) bytes. Never fails; unreadable entries are
// skipped.
std::vector<std::pair<std::filesystem::path, InfoRepo>> procurar_backups(
    const std::filesystem::path& pasta, const Contexto& ctx);

}  // namespace cofre
