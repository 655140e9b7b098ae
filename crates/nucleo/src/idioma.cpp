// The current language, the normalisation of language tags, the user's
// language from the environment, and byte sizes.
#include "nucleo/idioma.h"

#include <charconv>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <string>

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

// Decodes the UTF-8 code point starting at s[i]; 0xFFFFFFFF when malformed.
char32_t decodificar(std::string_view s, std::size_t i, std::size_t& tamanho) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  char32_t cp = 0;
  if (b < 0x80) {
    tamanho = 1;
    return b;
  } else if ((b & 0xE0) == 0xC0) {
    n = 2;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4;
    cp = b & 0x07;
  } else {
    tamanho = 1;
    return 0xFFFFFFFF;
  }
  if (i + n > s.size()) {
    tamanho = 1;
    return 0xFFFFFFFF;
  }
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      tamanho = 1;
      return 0xFFFFFFFF;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  tamanho = n;
  return cp;
}

// Unicode White_Space; U+FEFF (byte-order mark) is not among them.
bool branco(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view aparar(std::string_view s) {
  std::size_t ini = 0;
  while (ini < s.size()) {
    std::size_t t = 0;
    if (!branco(decodificar(s, ini, t))) break;
    ini += t;
  }
  std::size_t fim = s.size();
  while (fim > ini) {
    // Step back to the lead byte of the last code point (at most 3 continuation bytes).
    std::size_t k = fim - 1;
    while (k > ini && fim - k < 4 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
    std::size_t t = 0;
    const char32_t c = decodificar(s, k, t);
    if (k + t != fim || !branco(c)) break;
    fim = k;
  }
  return s.substr(ini, fim - ini);
}

bool utf8_valido(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t t = 0;
    const char32_t c = decodificar(s, i, t);
    if (c == 0xFFFFFFFF || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    // Overlong forms.
    if ((t == 2 && c < 0x80) || (t == 3 && c < 0x800) || (t == 4 && c < 0x10000)) return false;
    i += t;
  }
  return true;
}

// The value of an environment variable, or empty when unset.
std::string_view ambiente(const char* nome) {
  const char* v = std::getenv(nome);
  return v == nullptr ? std::string_view{} : std::string_view{v};
}

// A POSIX locale name ("pt_BR.UTF-8@euro") reduced to its language part;
// empty when it names no language ("C", "POSIX").
std::string_view parte_idioma(std::string_view valor) {
  valor = aparar(valor);
  valor = valor.substr(0, valor.find_first_of(".@"));
  if (valor == "C" || valor == "POSIX") return {};
  return valor;
}

}  // namespace

std::string_view normalizar_idioma(std::string_view tag) {
  std::string t(aparar(tag));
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
  if (utf8_valido(escolha) && !aparar(escolha).empty()) return normalizar_idioma(escolha);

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
