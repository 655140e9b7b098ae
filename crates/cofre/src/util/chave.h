// Relative path keys: the one text that names a source file everywhere in a
// repository (state, content lists, indices, paths under atual and versoes).
// Pure functions; they never touch the disk and never fail.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cofre {

// The key of a source path: its components after the root joined by "/";
// "." gives nothing and ".." drops the component before it. Bytes that are
// not valid UTF-8 become U+FFFD. "/home/ana/a.txt" gives "home/ana/a.txt";
// a path without components gives "".
std::string chave_relativa(const std::filesystem::path& caminho);

// The key turned back into a path below `base`: each "/"-separated piece is
// appended as one component, except empty pieces, ".", ".." and pieces that
// hold a NUL byte, so the result never leaves `base`.
std::filesystem::path juntar_relativo(const std::filesystem::path& base, std::string_view chave);

// The pieces of the key that juntar_relativo appends, in order, replacing
// what `pecas` held. They point into `chave`.
void pecas_relativas(std::string_view chave, std::vector<std::string_view>& pecas);

}  // namespace cofre
