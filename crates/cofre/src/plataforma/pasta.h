// Folder helpers. Listing that never fails: the names of a folder's entries
// (without "." and ".."), or none when the folder cannot be listed. A
// listing that fails part-way keeps the names met before.
#pragma once

#include <cstdint>
#include <expected>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cofre/erro_io.h"
#include "cofre/sistema.h"

namespace cofre {

std::optional<std::vector<std::string>> listar_nomes(const std::filesystem::path& pasta,
                                                     Sistema& sistema);

// stat() that follows links: true when the path names a folder / a regular
// file (never a FIFO, socket or device). Any failure counts as false.
bool e_pasta(const std::filesystem::path& caminho, Sistema& sistema);
bool e_arquivo(const std::filesystem::path& caminho, Sistema& sistema);
// lstat(): true when the path names a real folder, never a link to one.
bool e_pasta_sem_link(const std::filesystem::path& caminho, Sistema& sistema);

// Walks the tree below `pasta` without following links, calling `visita`
// with the path and lstat status of every entry that is not a folder. The
// first folder that cannot be listed ends the walk with its error.
std::expected<void, ErroIo> percorrer_arvore(
    const std::filesystem::path& pasta, Sistema& sistema,
    const std::function<void(const std::filesystem::path&, const struct stat&)>& visita);

// Removes `caminho` and, when it is a folder (never followed as a link),
// everything below it; the number of entries removed (0 when it did not
// exist). The first failure ends the call with its error.
std::expected<std::uint64_t, ErroIo> remover_arvore(const std::filesystem::path& caminho,
                                                    Sistema& sistema);

// Makes the folders from below `raiz` down to `pasta` (a folder below it)
// real folders, following no link on the way: a missing one is made, and a
// link where one should be is removed (the link alone: what it points to is
// never touched) and a folder made in its place. Without `criar` nothing is
// changed and a link or a missing folder fails (ELOOP, ENOENT). Anything
// else in the way fails with ENOTDIR. The leading components `pasta` shares
// with `conhecida` (a folder this made sound before) are not looked at
// again. True when the call made `pasta` itself.
std::expected<bool, ErroIo> pastas_sem_links(const std::filesystem::path& raiz,
                                             const std::filesystem::path& pasta, bool criar,
                                             Sistema& sistema,
                                             const std::filesystem::path& conhecida = {});

// As pastas_sem_links with `criar`, but a link where a folder should be is
// left as it is (someone's own way elsewhere): the first of the paths
// ao_lado(link, 1), ao_lado(link, 2), ... that is missing (then made) or a
// real folder, never a link or anything else, takes its place, and the
// folders below go in it. The path of `pasta` with the names taken;
// `conhecida_feita` is the one this gave for `conhecida`.
std::expected<std::filesystem::path, ErroIo> pastas_ao_lado_de_links(
    const std::filesystem::path& raiz, const std::filesystem::path& pasta, Sistema& sistema,
    const std::function<std::filesystem::path(const std::filesystem::path&, std::uint64_t)>& ao_lado,
    const std::filesystem::path& conhecida = {}, const std::filesystem::path& conhecida_feita = {});

// Forces a folder's entries to disk (an empty path is the current folder).
// A file system that cannot sync folders (EINVAL) counts as success.
std::expected<void, ErroIo> sincronizar_pasta(const std::filesystem::path& pasta,
                                              Sistema& sistema);

}  // namespace cofre
