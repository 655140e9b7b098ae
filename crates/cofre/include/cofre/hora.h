// Local date and time: the UTC offset of the computer's time zone at an
// instant, the local calendar time it gives, and the RFC 3339 text of the
// times stored as text (history entries, a plan's creation time).
//
// The offset is the Sistema's (deslocamento_utc): the real one follows the
// TZ environment variable as the C library reads it, a test's names a zone
// of its own. Every function may be called from any thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace cofre {

class Sistema;

using Instante = std::chrono::system_clock::time_point;

// An instant together with the local UTC offset in force at it.
struct HoraLocal {
  Instante instante;
  std::chrono::seconds deslocamento{0};  // east of UTC positive
  bool operator==(const HoraLocal&) const = default;
};

// The instant with the offset of `sistema`'s time zone at that instant.
HoraLocal hora_local(Instante instante, Sistema& sistema);

// The local calendar date and time of an instant in `sistema`'s time zone,
// to the second (a fraction is dropped, toward the past).
std::chrono::local_seconds segundos_locais(Instante instante, Sistema& sistema);

// One reading of the local date and time.
struct DataHoraLocal {
  int ano = 1970, mes = 1, dia = 1, hora = 0, minuto = 0, segundo = 0;
};

// The fields of a local calendar time.
DataHoraLocal campos_locais(std::chrono::local_seconds local);

// "YYYY-MM-DDTHH:MM:SS[.fff|.ffffff|.fffffffff]+HH:MM" of the local time that
// `hora` shows: the fraction only when it is not zero, with the fewest of
// 3, 6 or 9 digits that hold it exactly; a zero offset is "+00:00", never "Z".
// Offsets are written to the minute.
std::string formatar_rfc3339(const HoraLocal& hora);

// formatar_rfc3339(hora_local(instante, sistema)).
std::string rfc3339_local(Instante instante, Sistema& sistema);

// Reads an RFC 3339 date and time with any offset ("Z" included, "T"/"t",
// "Z"/"z", any number of fraction digits, nanoseconds kept). None when the
// text is not exactly one such time, names a date that does not exist, or one
// outside what an Instante holds (about 1677 to 2262).
std::optional<HoraLocal> ler_rfc3339(std::string_view texto);

}  // namespace cofre
