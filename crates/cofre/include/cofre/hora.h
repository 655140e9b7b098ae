// Local date and time: the clock, the UTC offset of the computer's time zone
// at an instant, and the RFC 3339 text of the times stored as text (history
// entries, a plan's creation time).
//
// The offset comes from localtime_r, so it follows the TZ environment
// variable as the C library reads it; every function may be called from any
// thread as long as nobody changes TZ meanwhile.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace cofre {

using Instante = std::chrono::system_clock::time_point;

// An instant together with the local UTC offset in force at it.
struct HoraLocal {
  Instante instante;
  std::chrono::seconds deslocamento{0};  // east of UTC positive
  bool operator==(const HoraLocal&) const = default;
};

// The instant with the offset of the computer's time zone at that instant.
HoraLocal hora_local(Instante instante);

// "YYYY-MM-DDTHH:MM:SS[.fff|.ffffff|.fffffffff]+HH:MM" of the local time that
// `hora` shows: the fraction only when it is not zero, with the fewest of
// 3, 6 or 9 digits that hold it exactly; a zero offset is "+00:00", never "Z".
// Offsets are written to the minute.
std::string formatar_rfc3339(const HoraLocal& hora);

// formatar_rfc3339(hora_local(instante)).
std::string rfc3339_local(Instante instante);

// Reads an RFC 3339 date and time with any offset ("Z" included, "T"/"t",
// "Z"/"z", any number of fraction digits, nanoseconds kept). None when the
// text is not exactly one such time, names a date that does not exist, or one
// outside what an Instante holds (about 1677 to 2262).
std::optional<HoraLocal> ler_rfc3339(std::string_view texto);

// Where "now" comes from; the engine asks it instead of the system clock so
// that tests can fix the time.
class Relogio {
 public:
  virtual ~Relogio() = default;
  virtual Instante agora() const = 0;
};

// The system's real-time clock.
const Relogio& relogio_do_sistema();

// Always the same instant.
class RelogioFixo final : public Relogio {
 public:
  explicit RelogioFixo(Instante instante) : instante_(instante) {}
  Instante agora() const override { return instante_; }

 private:
  Instante instante_;
};

}  // namespace cofre
