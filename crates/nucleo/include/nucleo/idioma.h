// Localization: the process-wide current language, message lookup over the
// embedded catalogues, and the text of byte sizes.
//
// Every function here may be called from any thread and never fails. The
// catalogues are compiled in and parsed on the first `frase` call; a faulty
// embedded catalogue stops the process there (message on stderr, abort).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace nucleo {

// The nine language codes, in catalogue order; "pt-BR" is the reference and
// fallback language.
inline constexpr std::string_view IDIOMAS[] = {"pt-BR", "pt-PT", "en", "es", "fr",
                                               "de",    "it",    "ja", "ar"};

// Maps any language tag onto one of the nine codes (a static text). Pure.
std::string_view normalizar_idioma(std::string_view tag);

// The user's language: TAVORI_BACKUP_IDIOMA when set and not blank, else the
// first entry of LANGUAGE, then LC_ALL, LC_MESSAGES, LANG (codeset and
// modifier dropped; "C" and "POSIX" count as unset); normalised.
std::string_view idioma_do_sistema();

// Normalises the tag, makes it the current language and returns the code.
std::string_view usar_idioma(std::string_view tag);

// The current language (initially "pt-BR"), read under the shared lock.
std::string_view idioma_atual();

// One argument value: a text inserted as it is (never read as a message), or
// a number, which chooses plural forms and is written locale-free, without
// grouping or exponent. Counts are numbers: pass `static_cast<double>(count)`
// (an int or std::string_view does not convert by itself); paths, errors,
// dates, names and sizes are texts.
using ValorFrase = std::variant<std::string, double>;
// Named arguments, ordered by name; names carry no leading "$".
using ArgumentosFrase = std::map<std::string, ValorFrase, std::less<>>;

// Renders a message in the current language, falling back to pt-BR and then
// to the id itself. A missing argument shows as "{$name}" (a plural choice on
// it takes the default form).
std::string frase(std::string_view id);
std::string frase(std::string_view id, const ArgumentosFrase& args);

// "0 B" .. "1023 B", else one decimal in KB/MB/GB/TB (powers of 1024); the
// decimal separator is "," except in en, ja and ar.
std::string formatar_tamanho(std::uint64_t bytes);

}  // namespace nucleo
