// What the backup's copies and the restore's writes share: files go in
// groups written by several threads at once (a share of the process's
// threads, util/equipe.h), a group's small files share one flush, and the
// files of a group that together met a full disk are tried again alone.
#pragma once

#include <cerrno>
#include <cstdint>

#include "cofre/erro_io.h"

namespace cofre {

inline constexpr std::uint64_t BYTES_LOTE = 32 * 1048576;  // bytes per group
inline constexpr unsigned THREADS_COPIA = 4;  // a restore's writes, and its renames
// A backup's copies of small files spend most of their time in the system
// (making files, reading copies back from the disk) rather than computing:
// more of them at once keep the disk and the cores busy.
inline constexpr unsigned THREADS_LOTE = 8;

// Whether the failure is a full disk or quota: files of a group that met it
// together are tried again one at a time.
inline bool disco_cheio(const ErroIo& e) {
  return e.codigo_os == ENOSPC || e.codigo_os == EDQUOT || e.tipo == TipoErroIo::SemEspaco;
}

}  // namespace cofre
