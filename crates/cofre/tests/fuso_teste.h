// Test helpers: a system whose time zone is a named one, local stamps and
// instants in that zone, and (from teste_util.h) a fresh temporary folder.
//
// The zone comes from ICU's time zone data, not from TZ: the process's
// environment stays as it is, and two systems in one process may sit in
// different zones at once.
#pragma once

#include <gtest/gtest.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "cofre/agenda.h"
#include "cofre/sistema.h"
#include "teste_util.h"

namespace fuso_teste {

using Instante = std::chrono::system_clock::time_point;

// Forwards every call to another system (the real one unless given) and
// answers deslocamento_utc for the IANA zone `zona` ("Europe/Lisbon",
// "Etc/GMT+3", "UTC"). Wrap a fault-injecting system to have both.
class FusoFixo : public cofre::SistemaEnvolvido {
 public:
  explicit FusoFixo(const std::string& zona) : FusoFixo(zona, cofre::sistema_real()) {}
  FusoFixo(const std::string& zona, cofre::Sistema& alvo)
      : SistemaEnvolvido(alvo),
        zona_(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zona))) {
    if (!zona_ || *zona_ == icu::TimeZone::getUnknown())
      ADD_FAILURE() << "no ICU time zone data for " << zona;
  }
  FusoFixo(const FusoFixo&) = delete;
  FusoFixo& operator=(const FusoFixo&) = delete;

  std::chrono::seconds deslocamento_utc(Instante instante) override {
    UErrorCode erro = U_ZERO_ERROR;
    std::int32_t bruto = 0, verao = 0;
    zona_->getOffset(em_ms(instante), false, bruto, verao, erro);
    if (U_FAILURE(erro)) ADD_FAILURE() << "ICU getOffset: " << u_errorName(erro);
    return std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::milliseconds{bruto + verao});
  }

  cofre::Contexto ctx() { return cofre::Contexto{static_cast<cofre::Sistema&>(*this)}; }
  operator cofre::Contexto() { return ctx(); }

  // The instant of an unambiguous local date and time in this zone.
  Instante local(const cofre::DataHoraLocal& d) const {
    auto cal = calendario();
    cal->clear();
    cal->set(d.ano, d.mes - 1, d.dia, d.hora, d.minuto, d.segundo);
    UErrorCode erro = U_ZERO_ERROR;
    const UDate ms = cal->getTime(erro);
    if (U_FAILURE(erro)) ADD_FAILURE() << "ICU getTime: " << u_errorName(erro);
    return Instante{} + std::chrono::milliseconds{static_cast<std::int64_t>(ms)};
  }

  // The instant of an unambiguous local time "YYYY-MM-DDTHH-MM-SS" plus
  // `fracao_ms` milliseconds, in this zone.
  Instante local(const std::string& carimbo, int fracao_ms = 0) const {
    cofre::DataHoraLocal d;
    if (std::sscanf(carimbo.c_str(), "%d-%d-%dT%d-%d-%d", &d.ano, &d.mes, &d.dia, &d.hora,
                    &d.minuto, &d.segundo) != 6)
      ADD_FAILURE() << "not a stamp: " << carimbo;
    return local(d) + std::chrono::milliseconds(fracao_ms);
  }

  // The stamp text "YYYY-MM-DDTHH-MM-SS" of an instant's local time here.
  std::string carimbo(Instante instante) const {
    auto cal = calendario();
    UErrorCode erro = U_ZERO_ERROR;
    cal->setTime(em_ms(std::chrono::floor<std::chrono::seconds>(instante)), erro);
    auto campo = [&](UCalendarDateFields f) { return cal->get(f, erro); };
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d-%02d-%02d", campo(UCAL_EXTENDED_YEAR),
                  campo(UCAL_MONTH) + 1, campo(UCAL_DATE), campo(UCAL_HOUR_OF_DAY),
                  campo(UCAL_MINUTE), campo(UCAL_SECOND));
    if (U_FAILURE(erro)) ADD_FAILURE() << "ICU calendar: " << u_errorName(erro);
    return buf;
  }

 private:
  static UDate em_ms(Instante instante) {
    return static_cast<UDate>(
        std::chrono::floor<std::chrono::milliseconds>(instante).time_since_epoch().count());
  }
  std::unique_ptr<icu::GregorianCalendar> calendario() const {
    UErrorCode erro = U_ZERO_ERROR;
    auto cal = std::make_unique<icu::GregorianCalendar>(*zona_, erro);
    if (U_FAILURE(erro)) ADD_FAILURE() << "ICU calendar: " << u_errorName(erro);
    return cal;
  }

  std::unique_ptr<icu::TimeZone> zona_;
};

// The real system in the zone `zona`, its clock stopped at the local date
// and time `hora` of that zone.
class HoraLocalFixa : public FusoFixo {
 public:
  HoraLocalFixa(const std::string& zona, const cofre::DataHoraLocal& hora)
      : FusoFixo(zona), agora_(local(hora)) {}
  HoraLocalFixa(const std::string& zona, const cofre::DataHoraLocal& hora, cofre::Sistema& alvo)
      : FusoFixo(zona, alvo), agora_(local(hora)) {}
  Instante agora() const override { return agora_; }

 private:
  Instante agora_;
};

// A new empty folder, removed at the end.
using PastaTemp = cofre::teste::PastaTemporaria;

}  // namespace fuso_teste
