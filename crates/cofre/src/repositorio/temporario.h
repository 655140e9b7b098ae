// The temporary files through which stored copies and restored files are
// written whole before they are renamed into place. Their names end in
// ".tbk-tmp": the scan skips them, and the repair of an unfinished run and
// a later restore into the same folder remove those left behind.
#pragma once

#include <filesystem>

namespace cofre {

// The temporary sibling through which a stored copy or a restored file is
// written: the same folder, "." + file name + ".tbk-tmp"; when that would
// pass NAME_MAX, "." + the first 16 hex digits of the name's SHA-256 +
// ".tbk-tmp". No disk access.
std::filesystem::path caminho_tmp_copia(const std::filesystem::path& caminho);

}  // namespace cofre
