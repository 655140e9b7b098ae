// The current language, the normalisation of language tags, the user's
// language from the environment, and byte sizes.
#include "nucleo/idioma.h"

#include <charconv>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "nucleo/utf8.h"

namespace nucleo {
namespace {

struct Atual {
  std::shared_mutex trava;
  std::string_view codigo = IDIOMAS[0];
};

Atual& atual() {
  static Atual a;
  return a;
}

// The value of an environment variable, or empty when unset.
std::string_view ambiente(const char* nome) {
  const char* v = std::getenv(nome);
  return v == nullptr ? std::string_view{} : std::string_view{v};
}

// A POSIX locale name ("pt_BR.UTF-8@euro") reduced to its language part;
// empty when it names no language ("C", "POSIX").
std::string_view parte_idioma(std::string_view valor) {
  valor = aparar_espacos(valor);
  valor = valor.substr(0, valor.find_first_of(".@"));
  if (valor == "C" || valor == "POSIX") return {};
  return valor;
}

}  // namespace

std::string_view normalizar_idioma(std::string_view tag) {
  std::string t(aparar_espacos(tag));
  for (char& c : t) {
    if (c == '_') c = '-';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const std::string_view v = t;
  const std::size_t h1 = v.find('-');
  const std::string_view primeira = v.substr(0, h1);
  if (primeira.empty()) return IDIOMAS[0];
  if (primeira == "pt") {
    if (h1 != std::string_view::npos) {
      const std::string_view resto = v.substr(h1 + 1);
      const std::string_view segunda = resto.substr(0, resto.find('-'));
      if (segunda.size() == 2) {
        for (std::string_view r : {"pt", "ao", "mz", "cv", "gw", "st", "tl"})
          if (segunda == r) return IDIOMAS[1];
      }
    }
    return IDIOMAS[0];
  }
  for (std::size_t i = 2; i < std::size(IDIOMAS); ++i)
    if (primeira == IDIOMAS[i]) return IDIOMAS[i];
  return IDIOMAS[2];  // "en" for every other language
}

std::string_view idioma_do_sistema() {
  const std::string_view escolha = ambiente("TAVORI_BACKUP_IDIOMA");
  if (utf8_valido(escolha) && !aparar_espacos(escolha).empty()) return normalizar_idioma(escolha);

  // The desktop's preferred language: the first entry of LANGUAGE (a
  // ':'-separated list; empty entries are skipped), then the first of LC_ALL,
  // LC_MESSAGES and LANG that names a language. Codeset and modifier are
  // dropped; "C" and "POSIX" name no language, so a variable holding them is
  // passed over like an unset one and the next variable decides.
  std::string_view lista = ambiente("LANGUAGE");
  while (!lista.empty()) {
    const std::size_t dp = lista.find(':');
    const std::string_view parte = parte_idioma(lista.substr(0, dp));
    if (!parte.empty()) return normalizar_idioma(parte);
    if (dp == std::string_view::npos) break;
    lista.remove_prefix(dp + 1);
  }
  for (const char* nome : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string_view parte = parte_idioma(ambiente(nome));
    if (!parte.empty()) return normalizar_idioma(parte);
  }
  return normalizar_idioma({});
}

std::string_view usar_idioma(std::string_view tag) {
  const std::string_view codigo = normalizar_idioma(tag);
  Atual& a = atual();
  std::unique_lock trava(a.trava);
  a.codigo = codigo;
  return codigo;
}

std::string_view idioma_atual() {
  Atual& a = atual();
  std::shared_lock trava(a.trava);
  return a.codigo;
}

std::string formatar_tamanho(std::uint64_t bytes) {
  char buf[64];
  if (bytes < 1024) {
    const auto r = std::to_chars(buf, buf + sizeof buf, bytes);
    std::string s(buf, r.ptr);
    s += " B";
    return s;
  }
  static constexpr const char* unidades[] = {"B", "KB", "MB", "GB", "TB"};
  double x = static_cast<double>(bytes) / 1024.0;
  std::size_t u = 1;
  while (x >= 1024.0 && u < 4) {
    x /= 1024.0;
    ++u;
  }
  // Fixed notation with one digit is rounded from the exact binary value,
  // ties to even, and ignores the process locale.
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 1);
  std::string s(buf, r.ptr);
  const std::string_view codigo = idioma_atual();
  if (codigo != "en" && codigo != "ja" && codigo != "ar") {
    const std::size_t ponto = s.find('.');
    if (ponto != std::string::npos) s[ponto] = ',';
  }
  s += ' ';
  s += unidades[u];
  return s;
}

}  // namespace nucleo
