// The writer.
#include "cofre/json.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "nucleo/utf8.h"

namespace cofre::json {

namespace {

// The digits come out lowest first, so the buffer is filled from its end. The largest value has 39
// digits, which 48 bytes hold.
std::string u128_texto(unsigned __int128 v) {
  if (v == 0) return "0";
  char buf[48];
  int i = 48;
  while (v > 0) {
    buf[--i] = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  }
  return std::string(buf + i, buf + 48);
}

// Decodes one UTF-8 sequence at s[i]; returns the code point and advances i,

}  // namespace

// ---------------------------------------------------------------- Escritor

namespace {

// The escape of one byte that needs it: quote, backslash, control character.
std::string_view escape(unsigned char c, char (&buf)[8]) {
  static constexpr char HEX[] = "0123456789abcdef";
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '\b': return "\\b";
    case '\f': return "\\f";
    default: break;
  }
  std::memcpy(buf, "\\u00", 4);
  buf[4] = HEX[c >> 4];
  buf[5] = HEX[c & 0xF];
  return std::string_view(buf, 6);
}

// Bytes from 0x7F up pass unchanged, so UTF-8 sequences are copied as they stand.
bool precisa_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

}  // namespace

std::string texto_json(std::string_view v) {
  std::string r;
  r.reserve(v.size() + 2);
  r += '"';
  char buf[8];
  for (char ch : v) {
    const auto c = static_cast<unsigned char>(ch);
    if (precisa_escape(c)) {
      r += escape(c, buf);
    } else {
      r += ch;
    }
  }
  r += '"';
  return r;
}

Escritor::Escritor(Saida& saida, Forma forma) : saida_(saida), forma_(forma) {}

void Escritor::bruto(std::string_view s) {
  // The first error is kept and later writes are dropped, so callers can write a whole document
  // and ask for the outcome once.
  if (erro_) return;
  if (auto r = saida_.escrever(s); !r) erro_ = r.error();
}

void Escritor::nova_linha() {
  if (forma_ != Forma::Bonita) return;
  static constexpr std::string_view ESPACOS =
      "\n                                                                ";
  // Two spaces for each open container. The first write carries the line feed and as many spaces
  // as the constant holds; the loop adds the rest for deeper nesting.
  std::size_t n = 2 * tem_membro_.size();
  bruto(ESPACOS.substr(0, 1 + std::min(n, ESPACOS.size() - 1)));
  for (n -= std::min(n, ESPACOS.size() - 1); n > 0;) {
    const std::size_t k = std::min(n, ESPACOS.size() - 1);
    bruto(ESPACOS.substr(1, k));
    n -= k;
  }
}

void Escritor::antes_de_valor() {
  // A value after a key stands on the key's line, and chave has already written the comma. Only
  // list elements get their comma and new line here; a value outside containers gets neither. In
  // {"a":[1,2]} the list follows its key directly, 1 sets the flag, and 2 finds it set and writes
  // the comma.
  if (depois_de_chave_) {
    depois_de_chave_ = false;
    return;
  }
  if (tem_membro_.empty()) return;
  if (tem_membro_.back()) bruto(",");
  tem_membro_.back() = true;
  nova_linha();
}

void Escritor::inicio_objeto() {
  antes_de_valor();
  bruto("{");
  // Pushed after antes_de_valor, which must still see the flag of the enclosing container.
  tem_membro_.push_back(false);
}

void Escritor::fim_objeto() {
  const bool tinha = tem_membro_.back();
  // Popped before the new line, so the closing brace is indented like the line that opened the
  // object. An object without members stays "{}". Each end call needs its matching start call, as
  // back() needs an open container.
  tem_membro_.pop_back();
  if (tinha) nova_linha();
  bruto("}");
}

void Escritor::inicio_lista() {
  antes_de_valor();
  bruto("[");
  tem_membro_.push_back(false);
}

void Escritor::fim_lista() {
  const bool tinha = tem_membro_.back();
  tem_membro_.pop_back();
  if (tinha) nova_linha();
  bruto("]");
}

void Escritor::chave(std::string_view nome) {
  // Keys do their own comma and new line, since antes_de_valor skips both for the value that
  // follows. An object must be open.
  if (tem_membro_.back()) bruto(",");
  tem_membro_.back() = true;
  nova_linha();
  texto_bruto(nome);
  bruto(forma_ == Forma::Bonita ? ": " : ":");
  depois_de_chave_ = true;
}

void Escritor::texto(std::string_view v) {
  antes_de_valor();
  texto_bruto(v);
}

void Escritor::texto_bruto(std::string_view v) {
  // Runs that need no escape go out as they are.
  bruto("\"");
  std::size_t inicio = 0;
  char buf[8];
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto c = static_cast<unsigned char>(v[i]);
    if (!precisa_escape(c)) continue;
    // The run since the last escape goes out first, then the escape; for a"b that is a, \" and,
    // after the loop, b.
    bruto(v.substr(inicio, i - inicio));
    bruto(escape(c, buf));
    inicio = i + 1;
  }
  bruto(v.substr(inicio));
  bruto("\"");
}

void Escritor::numero(std::uint64_t v) {
  antes_de_valor();
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  bruto(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void Escritor::numero(std::int64_t v) {
  antes_de_valor();
  // Twenty characters are the most a 64-bit integer needs, sign included, so to_chars cannot run
  // out of room.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  bruto(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void Escritor::numero(unsigned __int128 v) {
  antes_de_valor();
  bruto(u128_texto(v));
}

void Escritor::numero(__int128 v) {
  antes_de_valor();
  if (v < 0) {
    // Negating after the cast to unsigned wraps instead of overflowing, so even the lowest value,
    // -2^127, gives its right magnitude.
    bruto("-" + u128_texto(-static_cast<unsigned __int128>(v)));
  } else {
    bruto(u128_texto(static_cast<unsigned __int128>(v)));
  }
}

void Escritor::booleano(bool v) {
  antes_de_valor();
  bruto(v ? "true" : "false");
}

void Escritor::nulo() {
  antes_de_valor();
  bruto("null");
}

std::expected<void, ErroIo> Escritor::caminho(std::string_view v) {
  // The error is set before texto runs, so bruto drops the bad path and what follows. An earlier
  // error is kept.
  if (!erro_ && !nucleo::utf8_valido(v)) erro_ = ErroIo::outro("path contains invalid UTF-8 characters");
  texto(v);
  return resultado();
}

}  // namespace cofre::json
