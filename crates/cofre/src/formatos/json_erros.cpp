// The reader's fault texts and how a value found is named in them.
#include "cofre/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "nucleo/utf8.h"

namespace cofre::json {

// ---------------------------------------------------------------- errors

std::string ErroJson::texto() const {
  // A fault without a position gives its bare message; linha and coluna carry no meaning then.
  if (!tem_posicao) return mensagem;
  return mensagem + " at line " + std::to_string(linha) + " column " + std::to_string(coluna);
}

// The line and column are joined into the message first, so a caller that sees just the ErroIo
// still learns where the fault was.
ErroIo ErroJson::como_erro_io() const { return ErroIo::dados_invalidos(texto()); }


// ---------------------------------------------------------------- texts

namespace inesperado {

std::string booleano(bool v) { return v ? "boolean `true`" : "boolean `false`"; }
std::string inteiro(std::int64_t v) { return "integer `" + std::to_string(v) + "`"; }
std::string inteiro(std::uint64_t v) { return "integer `" + std::to_string(v) + "`"; }

// The shortest text that reads back as v: plain decimals up to 16 integer
// digits ("30.0", "0.001"), scientific beyond ("1e16", "1.5e-7").
std::string flutuante(double v) {
  std::string r = "floating point `";
  if (std::isnan(v)) return r + "NaN`";
  if (std::isinf(v)) return r + (v < 0 ? "-inf`" : "inf`");
  // The sign is written here and then dropped from v, so the digit work below deals with a
  // positive number. signbit also catches negative zero, which a test of v < 0 would miss, and
  // gives "-0.0".
  if (std::signbit(v)) r += '-';
  v = std::fabs(v);
  if (v == 0) return r + "0.0`";
  char buf[64];
  // Without a precision, to_chars gives the fewest digits that read back as v; 64 bytes hold the
  // longest such text, so the error code can be ignored.
  auto [fim, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  (void)ec;
  std::string_view s(buf, fim - buf);
  const auto pe = s.find('e');
  std::string digitos;
  for (char c : s.substr(0, pe)) {
    if (c != '.') digitos += c;
  }
  const int expoente = std::atoi(std::string(s.substr(pe + 1)).c_str());
  const int len = static_cast<int>(digitos.size());
  // The value equals digitos read as an integer times 10^k, and kk is where the decimal point
  // falls counted from the first digit. For 12.5 the text is "1.25e+01": digitos "125", expoente
  // 1, k = -1, kk = 2.
  const int k = expoente - (len - 1);
  const int kk = len + k;
  // A whole number: 30 has digitos "3", k = 1 and kk = 2, so one zero is appended, giving "30.0".
  if (k >= 0 && kk <= 16) {
    r += digitos + std::string(k, '0') + ".0";
  } else if (kk > 0 && kk <= 16) {
    // The point falls inside the digits: "125" with kk = 2 becomes "12.5".
    r += digitos.substr(0, kk) + "." + digitos.substr(kk);
  } else if (kk > -5 && kk <= 0) {
    // The point falls before the digits: 0.001 has kk = -2, so two zeros go between "0." and "1".
    r += "0." + std::string(-kk, '0') + digitos;
  } else if (len == 1) {
    r += digitos + "e" + std::to_string(kk - 1);
  } else {
    r += digitos.substr(0, 1) + "." + digitos.substr(1) + "e" + std::to_string(kk - 1);
  }
  return r + "`";
}

// string "..." with quote, backslash, \n, \r, \t and NUL escaped, other
// control characters as \u{hex}, and bytes that are not UTF-8 as \xNN.
std::string texto(std::string_view v) {
  std::string r = "string \"";
  std::size_t i = 0;
  while (i < v.size()) {
    const std::size_t inicio = i;
    const nucleo::SequenciaUtf8 q = nucleo::decodificar_utf8(v, i);
    if (!q.valida) {
      // Not reachable from JSON text; show the byte.
      char b[16];
      std::snprintf(b, sizeof b, "\\x%02x", static_cast<unsigned char>(v[inicio]));
      r += b;
      // Just the one bad byte is skipped, so decoding starts again at the next byte and a valid
      // character there is still shown whole.
      i = inicio + 1;
      continue;
    }
    i += q.tamanho;
    const char32_t cp = q.ponto;
    switch (cp) {
      case '"': r += "\\\""; break;
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      case 0: r += "\\0"; break;
      default:
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
          char b[32];
          std::snprintf(b, sizeof b, "\\u{%lx}", static_cast<unsigned long>(cp));
          r += b;
        } else {
          r.append(v.substr(inicio, i - inicio));
        }
    }
  }
  return r + "\"";
}

}  // namespace inesperado

std::string tipo_invalido(std::string_view encontrado, std::string_view esperado) {
  return "invalid type: " + std::string(encontrado) + ", expected " + std::string(esperado);
}
std::string valor_invalido(std::string_view encontrado, std::string_view esperado) {
  return "invalid value: " + std::string(encontrado) + ", expected " + std::string(esperado);
}
std::string tamanho_invalido(std::size_t n, std::string_view esperado) {
  return "invalid length " + std::to_string(n) + ", expected " + std::string(esperado);
}
std::string campo_ausente(std::string_view nome) {
  return "missing field `" + std::string(nome) + "`";
}
std::string campo_duplicado(std::string_view nome) {
  return "duplicate field `" + std::string(nome) + "`";
}
std::string variante_desconhecida(std::string_view nome,
                                  std::initializer_list<std::string_view> variantes) {
  // The wording depends on the count: "expected `a`", "expected `a` or `b`", and from three on
  // "expected one of `a`, `b`, `c`".
  std::string r = "unknown variant `" + std::string(nome) + "`, ";
  if (variantes.size() == 0) return r + "there are no variants";
  r += "expected ";
  const auto* v = variantes.begin();
  if (variantes.size() == 1) return r + "`" + std::string(v[0]) + "`";
  if (variantes.size() == 2) return r + "`" + std::string(v[0]) + "` or `" + std::string(v[1]) + "`";
  r += "one of ";
  for (std::size_t i = 0; i < variantes.size(); ++i) {
    if (i > 0) r += ", ";
    r += "`" + std::string(v[i]) + "`";
  }
  return r;
}

}  // namespace cofre::json
