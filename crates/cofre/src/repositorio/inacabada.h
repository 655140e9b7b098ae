// The unfinished-run marker of a repository and the repair it calls for.
//
// Between two saves of the state a run renames copies: previous copies into
// its version folder, new copies into atual. A run that dies there (the
// window closed, power lost) leaves copies the saved state and content list
// do not describe. So before its first rename a run writes the marker
// ".inacabada" (its stamp, forced to disk), and removes it only at its end.
// The next run that finds it repairs the repository before anything else.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "cofre/erro.h"
#include "cofre/erro_io.h"
#include "cofre/repo.h"
#include "repositorio/versoes.h"

namespace cofre {

bool marcador_existe(const std::filesystem::path& repo, const Contexto& ctx);

// Writes the marker with `carimbo`, forced to disk with its folder.
std::expected<void, ErroIo> escrever_marcador(const std::filesystem::path& repo,
                                              std::string_view carimbo,
                                              const Contexto& ctx);

void apagar_marcador(const std::filesystem::path& repo, const Contexto& ctx);

// The repair, when the marker exists (else nothing): every copy in the
// version folder of the stamp in the marker that its content list lacks is
// hashed and listed; every current copy written after the last save of the
// state (by its modification time, with some slack) is hashed, and when the
// state's entry does not name that content the entry is replaced by the
// copy's size and hash with `modificado` 0, so the next comparison copies
// the file again and files the copy under its true hash; left-over
// temporary files under atual are removed, and so are those of the state,
// the indices and the content lists (a kill while one was written). The
// state and content list are saved when they changed. The marker stays (the
// run that repaired owes an index). A change log of another base than
// estado.json is never applied: one that would change nothing is removed,
// any other is renamed aside and its new name given in `posto_de_lado`
// (else left empty). Returns whether a marker or log was found; the first
// read or write failure ends it.
std::expected<bool, ErroCofre> reconciliar(const Repo& repo, std::string* posto_de_lado = nullptr);

// The lookup state of a reader of stored copies (a restore, the restore
// test). When the marker exists, the repair above runs first under the
// repository lock, and the lookup uses what it found even when that cannot
// be saved (a destination that is still full, or cannot be locked because
// it is read-only), so a date stays restorable after any failed run; a log
// of another base is left for the next run to set aside. While another run
// holds the lock, the state with that run's log applied (and the content
// list of its version folder with the log's entries) is used as read, and
// nothing is repaired or written. Else the saved state as it is.
std::expected<Localizador, ErroCofre> localizador_reparado(const Repo& repo);

// Whether the current copy of `chave`, just read and found not to hold the
// content of hash `sha256`, is damaged rather than replaced by a backup at
// work: it is still there, the repository's newest state (estado.json with
// the change log of a run applied) lists the key with that hash, and no run
// may have placed it without its log naming it yet (while a run is
// unfinished, a copy written since that run's last logged checkpoint, with
// the repair's slack, is not judged). False when in doubt.
bool atual_danificada(const Repo& repo, std::string_view chave, std::string_view sha256);

}  // namespace cofre
