// Folder helpers. Listing that never fails: the names of a folder's entries
// (without "." and ".."), or none when the folder cannot be listed. A
// listing that fails part-way keeps the names met before.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cofre/erro_io.h"

namespace cofre {

std::optional<std::vector<std::string>> listar_nomes(const std::filesystem::path& pasta);

// stat() that follows links: true when the path names a folder / a regular
// file (never a FIFO, socket or device). Any failure counts as false.
bool e_pasta(const std::filesystem::path& caminho);
bool e_arquivo(const std::filesystem::path& caminho);

// Forces a folder's entries to disk (an empty path is the current folder).
// A file system that cannot sync folders (EINVAL) counts as success.
std::expected<void, ErroIo> sincronizar_pasta(const std::filesystem::path& pasta);

}  // namespace cofre
