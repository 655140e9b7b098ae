// Retention: after a backup run, drops the version folders older than the
// plan's period and thins out the run indices (all within 48 hours, the
// newest of each date up to 30 days, the newest of each ISO week beyond;
// nothing older than the period except the newest index of all). A run that
// starts more than the period after the newest date before it counts from
// that date instead, so one run under a clock far ahead removes no date that
// real runs made. The plan's history, appended in the order runs were made,
// tells which dates a clock ahead wrote before a later run: those never
// become that newest date, so a second far run after a real one removes no
// real date either (two far runs in a row still count from the first).
//
// Runs on the thread of the backup run, inside its hold of the repository
// lock; takes no lock of its own.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>

#include "cofre/erro_io.h"
#include "cofre/estado.h"
#include "cofre/hora.h"
#include "cofre/sistema.h"

namespace cofre {

struct ResultadoPrazo {
  std::uint64_t versoes = 0;  // version folders removed
  std::uint64_t listas = 0;   // indices removed
  bool operator==(const ResultadoPrazo&) const = default;
};

// Applies a period of `dias` days (the caller clamps it to the plan's
// retention range of plano.h) counted back from `inicio`, the instant the run
// started, to the repository folder `repo`. Ages are exact elapsed time
// including the fraction of a second of `inicio`; stamps are read as local times of the computer's time zone.
// When the newest index stamped before `inicio`'s second is itself older
// than the period, the period and the ages count from that stamp instead
// (a stamp after `inicio` is never that reference). `fim_anterior` is the end
// of the latest earlier run of this repository by the plan's history, when
// known: a stamp after it was written before that run (or by a run the
// history lacks) under a clock ahead of that run's, and is never the
// reference either, unless every date before `inicio` is after it (a zone
// further west since, a clock set back for that run): then the newest of
// them stays the reference.
// The index always kept is that of the latest run (indice_mais_recente at
// `inicio`). A version folder past the cutoff stays while a kept index lists
// a copy (key and hash) that only such folders hold: after a clock set back
// a run's stamp can be older than dates whose copies it replaced. `estado`
// is the state map when the caller holds it; else estado.json is read, when
// needed.
// The first failed removal ends the call with its error (nothing is rolled
// back; a failure among the version folders leaves every index in place).
std::expected<ResultadoPrazo, ErroIo> aplicar_prazo(const std::filesystem::path& repo,
                                                    Instante inicio, std::uint32_t dias,
                                                    const Contexto& ctx,
                                                    const MapaEstado* estado = nullptr,
                                                    std::optional<Instante> fim_anterior = {});

}  // namespace cofre
