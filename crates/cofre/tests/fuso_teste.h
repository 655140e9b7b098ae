// Test helpers: a fixed time zone for the duration of a test, local stamps
// and instants, and (from teste_util.h) a fresh temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "cofre/agenda.h"
#include "teste_util.h"

namespace fuso_teste {

// Sets TZ (and tzset) for its lifetime; restores the previous value.
class FusoFixo {
 public:
  explicit FusoFixo(const std::string& zona) {
    if (const char* v = std::getenv("TZ")) anterior_ = v;
    if (zona != "UTC" && !std::filesystem::exists("/usr/share/zoneinfo/" + zona))
      ADD_FAILURE() << "time zone data missing for " << zona << " (install tzdata)";
    ::setenv("TZ", zona.c_str(), 1);
    ::tzset();
  }
  ~FusoFixo() {
    if (anterior_) ::setenv("TZ", anterior_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  FusoFixo(const FusoFixo&) = delete;
  FusoFixo& operator=(const FusoFixo&) = delete;

 private:
  std::optional<std::string> anterior_;
};

using Instante = std::chrono::system_clock::time_point;

// The instant of an unambiguous local time "YYYY-MM-DDTHH-MM-SS" plus
// `fracao_ms` milliseconds, in the current TZ.
inline Instante local(const std::string& carimbo, int fracao_ms = 0) {
  std::tm tm{};
  strptime(carimbo.c_str(), "%Y-%m-%dT%H-%M-%S", &tm);
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  return std::chrono::system_clock::from_time_t(t) + std::chrono::milliseconds(fracao_ms);
}

// The instant of an unambiguous local date and time, in the current TZ.
inline Instante local(const cofre::DataHoraLocal& d) {
  std::tm tm{};
  tm.tm_year = d.ano - 1900;
  tm.tm_mon = d.mes - 1;
  tm.tm_mday = d.dia;
  tm.tm_hour = d.hora;
  tm.tm_min = d.minuto;
  tm.tm_sec = d.segundo;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// The stamp text of an instant's local time.
inline std::string carimbo(Instante instante) {
  const std::time_t t =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(instante));
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H-%M-%S", &tm);
  return buf;
}

// A new empty folder, removed at the end.
using PastaTemp = cofre::teste::PastaTemporaria;

}  // namespace fuso_teste
