// The pull reader over a byte source.
#include "cofre/json.h"
#include "cofre/json_valor.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "formatos/json_interno.h"
#include "nucleo/utf8.h"

namespace cofre::json {

using namespace interno;

namespace {

// The most bytes asked of the source at once. Tokens may span two fills, so the code that scans
// the buffer directly must cope with stopping at its end.
constexpr std::size_t TAMANHO_BUFFER = 8192;
// The counter starts here and entrar fails when it reaches zero, so 127 nested containers are read
// and the 128th is refused.
constexpr int PROFUNDIDADE_MAXIMA = 128;

// Removes the notes of every object inside `v`.
void esquecer_repeticoes(Repeticoes& repeticoes, const nlohmann::json& v) {
  // Without notes there is nothing to remove, which spares walking the value.
  if (repeticoes.empty()) return;
  // Notes are keyed by the address of the object's storage, so they must go while that object
  // still exists.
  if (v.is_object()) repeticoes.erase(&v.get_ref<const nlohmann::json::object_t&>());
  if (v.is_structured()) {
    for (const auto& filho : v) esquecer_repeticoes(repeticoes, filho);
  }
}

}  // namespace

// ---------------------------------------------------------------- sources

std::expected<std::size_t, ErroIo> FonteMemoria::ler(char* destino, std::size_t n) {
  // Once the text is used up this returns 0, which Estado::puxar takes as the end of input. The
  // view does not own its bytes; they must outlive the source.
  const std::size_t k = std::min(n, texto_.size());
  std::memcpy(destino, texto_.data(), k);
  texto_.remove_prefix(k);
  return k;
}

// ---------------------------------------------------------------- Leitor

struct Leitor::Estado {
  explicit Estado(Fonte& f) : fonte(f) {}
  Fonte& fonte;
  std::array<char, TAMANHO_BUFFER> buffer{};
  // The bytes from pos up to fim are read from the source but not yet taken; pos == fim means the
  // buffer needs filling.
  std::size_t pos = 0;
  std::size_t fim = 0;
  // Set when the source returns 0 bytes, after which it is not asked again.
  bool acabou = false;
  std::optional<unsigned char> olhado;  // taken from the source, not yet consumed
  // The position of the last byte taken, a looked-at one included. Lines count from 1; coluna
  // counts bytes, not characters, since the last line feed, so the first byte of a line is column
  // 1.
  std::size_t linha = 1;
  std::size_t coluna = 0;
  int profundidade = PROFUNDIDADE_MAXIMA;
  std::string rascunho;  // string bodies are read here, so its room is reused

  // Takes one byte from the source and counts it into the position.
  Resultado<std::optional<unsigned char>> puxar() {
    // The buffer is refilled only when it is empty, so unread bytes are not overwritten.
    if (pos == fim) {
      if (acabou) return std::nullopt;
      auto n = fonte.ler(buffer.data(), buffer.size());
      if (!n) {
        // A failed read carries the system's text and no position.
        ErroJson e = sem_posicao(n.error().texto());
        e.de_io = true;
        return std::unexpected(std::move(e));
      }
      if (*n == 0) {
        acabou = true;
        return std::nullopt;
      }
      pos = 0;
      fim = *n;
    }
    const auto c = static_cast<unsigned char>(buffer[pos++]);
    // A line feed belongs to the line it starts, as column 0. Code that moves pos without this
    // method must keep linha and coluna right itself.
    if (c == '\n') {
      ++linha;
      coluna = 0;
    } else {
      ++coluna;
    }
    return c;
  }

  Resultado<std::optional<unsigned char>> peek() {
    if (olhado) return olhado;
    auto c = puxar();
    if (!c) return c;
    // At the end of input this stores an empty optional, so a later peek asks puxar again and gets
    // the end again from acabou.
    olhado = *c;
    return olhado;
  }

  Resultado<std::optional<unsigned char>> next() {
    // The looked-at byte was counted when it was taken, so handing it out leaves the position
    // alone.
    if (olhado) {
      auto c = olhado;
      olhado.reset();
      return c;
    }
    return puxar();
  }
};

// The source is held by reference and must outlive the reader.
Leitor::Leitor(Fonte& fonte) : e_(std::make_unique<Estado>(fonte)) {}
Leitor::~Leitor() = default;

ErroJson Leitor::erro(std::string mensagem) const {
  // The position includes a byte that is merely looked at, so a fault about an unexpected byte
  // points at that byte.
  return ErroJson{std::move(mensagem), e_->linha, e_->coluna, true};
}

ErroJson Leitor::posicionar(ErroJson e) const {
  // The innermost position wins: a fault that passes through several nested readers keeps the
  // place where it was first given one. I/O faults stay without a position.
  if (e.tem_posicao || e.de_io) return e;
  e.linha = e_->linha;
  e.coluna = e_->coluna;
  e.tem_posicao = true;
  return e;
}

Resultado<std::optional<unsigned char>> Leitor::espiar() {
  auto& e = *e_;
  // With a byte already looked at, the buffer holds what comes after it, so the fast path would
  // skip over that byte.
  if (!e.olhado) {
    // Fast path over the buffer; the slow path below handles refills.
    while (e.pos < e.fim) {
      const auto b = static_cast<unsigned char>(e.buffer[e.pos]);
      if (b == '\n') {
        ++e.linha;
        e.coluna = 0;
      } else if (b == ' ' || b == '\t' || b == '\r') {
        ++e.coluna;
      } else {
        // The byte leaves the buffer and lives on in olhado, already counted; consumir then just
        // clears it.
        ++e.pos;
        ++e.coluna;
        e.olhado = b;
        return b;
      }
      ++e.pos;
    }
  }
  // Runs when the buffer ran out or a byte was already looked at. That byte may itself be white
  // space, such as the blank that ended a number, so it is tested and dropped here too.
  for (;;) {
    auto c = e_->peek();
    if (!c) return std::unexpected(c.error());
    if (!*c) return std::nullopt;
    const unsigned char b = **c;
    if (b == ' ' || b == '\n' || b == '\t' || b == '\r') {
      e_->olhado.reset();
      continue;
    }
    return b;
  }
}

// Drops the looked-at byte without moving the position. Calling it without a byte looked at has no
// effect.
void Leitor::consumir() { e_->olhado.reset(); }

namespace {

// Helpers with access to the byte level.
struct Bytes {
  Leitor::Estado& e;
  const Leitor& l;

  Resultado<std::optional<unsigned char>> next() {
    auto c = e.next();
    if (!c) return std::unexpected(c.error());
    return c;
  }
  Resultado<std::optional<unsigned char>> peek() {
    auto c = e.peek();
    if (!c) return std::unexpected(c.error());
    return c;
  }
  void eat() { e.olhado.reset(); }

  // The caller has taken the first letter, so `resto` is "ull" for null. What follows the word is
  // not checked here: in "nullx" the x is left for the next read to refuse.
  Resultado<void> identificador(std::string_view resto) {
    for (char esperado : resto) {
      TRY_ASSIGN(c, next());
      if (!c) return std::unexpected(l.erro("EOF while parsing a value"));
      if (*c != static_cast<unsigned char>(esperado)) {
        return std::unexpected(l.erro("expected ident"));
      }
    }
    return {};
  }

  static bool digito(unsigned char c) { return c >= '0' && c <= '9'; }

  // Takes the run of digits that lies in the buffer now, straight from it
  // (nothing while a byte is being looked at), giving each to `cada`.
  template <class F>
  void digitos_em_bloco(F&& cada) {
    // The bytes in the buffer come after the looked-at one, so taking them first would swap the
    // order of the digits.
    if (e.olhado) return;
    std::size_t i = e.pos;
    while (i < e.fim && digito(static_cast<unsigned char>(e.buffer[i]))) cada(e.buffer[i++]);
    // Digits hold no line feed, so the column simply grows by their count.
    e.coluna += i - e.pos;
    e.pos = i;
  }

  // After an optional "-" was consumed: the number, with the byte after it
  // looked at. Integers beyond 64 bits and "-0" become floating.
  Resultado<Numero> numero(bool positivo, bool checar_faixa = true) {
    // The text is gathered beside the integer value because strtod needs it whole whenever the
    // number turns out to be floating.
    std::string texto = positivo ? "" : "-";
    TRY_ASSIGN(c, next());
    if (!c) return std::unexpected(l.erro("EOF while parsing a value"));
    bool flutuante = false;
    bool estourou = false;
    std::uint64_t significando = 0;
    if (*c == '0') {
      texto += '0';
      // A zero may not be followed by another digit, so "01" is refused while "0", "0.5" and "0e1"
      // go on.
      TRY_ASSIGN(p, peek());
      if (p && digito(*p)) return std::unexpected(l.erro("invalid number"));
    } else if (*c >= '1' && *c <= '9') {
      texto += static_cast<char>(*c);
      significando = *c - '0';
      auto somar = [&](char ch) {
        texto += ch;
        const std::uint64_t d = static_cast<unsigned char>(ch) - '0';
        if (!estourou) {
          // Tests for overflow before multiplying. With 1844674407370955161 so far, a 5 gives
          // exactly 2^64 - 1 and is accepted; for a 6 the bound drops to ...160 and the number is
          // marked as overflowed. Later digits still go into the text.
          if (significando > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
            estourou = true;
          } else {
            significando = significando * 10 + d;
          }
        }
      };
      for (;;) {
        // Takes the digits at hand in one go. The peek then refills an empty buffer, and if the
        // number continues there its first digit is added singly before the next block.
        digitos_em_bloco(somar);
        TRY_ASSIGN(p, peek());
        if (!p || !digito(*p)) break;
        eat();
        somar(static_cast<char>(*p));
      }
    } else {
      return std::unexpected(l.erro("invalid number"));
    }
    TRY_ASSIGN(p, peek());
    if (p && *p == '.') {
      eat();
      texto += '.';
      flutuante = true;
      bool algum = false;
      for (;;) {
        TRY_ASSIGN(q, peek());
        if (!q || !digito(*q)) break;
        eat();
        texto += static_cast<char>(*q);
        algum = true;
      }
      // At least one digit must follow the point. "1.x" is an invalid number, while text that ends
      // at "1." is reported as cut short.
      if (!algum) {
        TRY_ASSIGN(q, peek());
        return std::unexpected(l.erro(q ? "invalid number" : "EOF while parsing a value"));
      }
      TRY_ASSIGN(q, peek());
      // p must move on to the byte after the fraction, or the exponent test below would still see
      // the point.
      p = q;
    }
    if (p && (*p == 'e' || *p == 'E')) {
      eat();
      texto += 'e';
      flutuante = true;
      TRY_ASSIGN(s, peek());
      if (s && (*s == '+' || *s == '-')) {
        eat();
        texto += static_cast<char>(*s);
      }
      // An exponent needs at least one digit after its optional sign, hence next, which takes the
      // byte at once; the loop then takes the optional others.
      TRY_ASSIGN(d, next());
      if (!d) return std::unexpected(l.erro("EOF while parsing a value"));
      if (!digito(*d)) return std::unexpected(l.erro("invalid number"));
      texto += static_cast<char>(*d);
      for (;;) {
        TRY_ASSIGN(q, peek());
        if (!q || !digito(*q)) break;
        eat();
        texto += static_cast<char>(*q);
      }
    }
    Numero n;
    if (!flutuante && !estourou) {
      if (positivo) {
        n.tipo = Numero::U64;
        n.u = significando;
        return n;
      }
      // Zero is left out so that "-0" falls through to floating point and keeps its sign. 2^63 is
      // let in because -2^63 is a valid 64-bit integer.
      if (significando >= 1 && significando <= (std::uint64_t{1} << 63)) {
        n.tipo = Numero::I64;
        // Negated in 128 bits, as 2^63 itself does not fit in a signed 64-bit integer.
        n.i = static_cast<std::int64_t>(-static_cast<__int128>(significando));
        return n;
      }
    }
    n.tipo = Numero::F64;
    n.f = std::strtod(texto.c_str(), nullptr);
    // A number such as 1e999 reads as infinity and is refused here, unless the caller is skipping
    // the value and has switched the check off.
    if (checar_faixa && std::isinf(n.f)) return std::unexpected(l.erro("number out of range"));
    return n;
  }

  Resultado<unsigned> hex4() {
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      TRY_ASSIGN(c, next());
      if (!c) return std::unexpected(l.erro("EOF while parsing a string"));
      unsigned d;
      if (*c >= '0' && *c <= '9') d = *c - '0';
      else if (*c >= 'a' && *c <= 'f') d = *c - 'a' + 10;
      else if (*c >= 'A' && *c <= 'F') d = *c - 'A' + 10;
      else return std::unexpected(l.erro("invalid escape"));
      // Four digits give at most 0xFFFF, with the highest first: "00e9" becomes 0xE9.
      v = v * 16 + d;
    }
    return v;
  }

  // The rest of a string after its opening quote. `validar_utf8` is off for
  // skipped strings, as the reader only checks their escapes.
  Resultado<std::string> corpo(bool validar_utf8) {
    std::string s;
    TRY(corpo_em(s, validar_utf8));
    return s;
  }

  // The same into `s` (emptied first), keeping its room.
  Resultado<void> corpo_em(std::string& s, bool validar_utf8) {
    s.clear();
    for (;;) {
      // Plain bytes straight from the buffer (no line feed can be among
      // them: control characters end the run).
      if (!e.olhado && e.pos < e.fim) {
        std::size_t i = e.pos;
        while (i < e.fim) {
          const auto b = static_cast<unsigned char>(e.buffer[i]);
          if (b == '"' || b == '\\' || b < 0x20) break;
          ++i;
        }
        // The run ends at a quote, a backslash, a control character or the end of the buffer. In
        // the last case next() below refills, its first byte passes through the single-byte path,
        // and the following round is fast again.
        s.append(e.buffer.data() + e.pos, i - e.pos);
        e.coluna += i - e.pos;
        e.pos = i;
      }
      TRY_ASSIGN(c, next());
      if (!c) return std::unexpected(l.erro("EOF while parsing a string"));
      const unsigned char b = *c;
      if (b == '"') break;
      // Control characters must come escaped, so a raw line feed inside a string is a fault.
      if (b < 0x20) {
        return std::unexpected(
            l.erro("control character (\\u0000-\\u001F) found while parsing a string"));
      }
      if (b != '\\') {
        s += static_cast<char>(b);
        continue;
      }
      TRY_ASSIGN(x, next());
      if (!x) return std::unexpected(l.erro("EOF while parsing a string"));
      switch (*x) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
          TRY_ASSIGN(n, hex4());
          // The second half of a pair is meaningless without the first, which would have been
          // handled just below.
          if (n >= 0xDC00 && n <= 0xDFFF) {
            return std::unexpected(l.erro("lone leading surrogate in hex escape"));
          }
          if (n >= 0xD800 && n <= 0xDBFF) {
            TRY_ASSIGN(b1, next());
            if (!b1) return std::unexpected(l.erro("EOF while parsing a string"));
            if (*b1 != '\\') return std::unexpected(l.erro("unexpected end of hex escape"));
            TRY_ASSIGN(b2, next());
            if (!b2) return std::unexpected(l.erro("EOF while parsing a string"));
            if (*b2 != 'u') return std::unexpected(l.erro("unexpected end of hex escape"));
            TRY_ASSIGN(n2, hex4());
            if (n2 < 0xDC00 || n2 > 0xDFFF) {
              return std::unexpected(l.erro("lone leading surrogate in hex escape"));
            }
            nucleo::anexar_utf8(s, (((n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
          } else {
            nucleo::anexar_utf8(s, n);
          }
          break;
        }
        default:
          return std::unexpected(l.erro("invalid escape"));
      }
    }
    // Checked over the whole string, since a multi-byte character may be split between two buffer
    // fills. The fault is therefore placed at the closing quote, not at the bad byte.
    if (validar_utf8 && !nucleo::utf8_valido(s)) return std::unexpected(l.erro("invalid unicode code point"));
    return {};
  }
};

}  // namespace

Resultado<std::string> Leitor::ler_corpo_texto() { return Bytes{*e_, *this}.corpo(true); }

Resultado<void> Leitor::entrar() {
  // Called while the opening bracket is still looked at, so the fault points at that bracket. On
  // success the caller must pair it with sair; a failed call leaves the counter lowered.
  if (--e_->profundidade == 0) return std::unexpected(erro("recursion limit exceeded"));
  return {};
}

void Leitor::sair() { ++e_->profundidade; }

Resultado<std::optional<std::string>> Leitor::proxima_chave(bool& primeiro) {
  TRY_ASSIGN(p, espiar());
  // The brace stays looked at for fechar_objeto to take. An empty result thus means the end of the
  // members, not of the input.
  if (p && *p == '}') return std::nullopt;
  // `primeiro` must be true for the first call and is cleared here. A comma is taken only between
  // members; in "{,"a":1}" it falls through to the key test and is refused there.
  if (p && *p == ',' && !primeiro) {
    consumir();
    TRY_ASSIGN(q, espiar());
    p = q;
  } else if (p) {
    if (!primeiro) return std::unexpected(erro("expected `,` or `}`"));
    primeiro = false;
  } else {
    return std::unexpected(erro("EOF while parsing an object"));
  }
  if (!p) return std::unexpected(erro("EOF while parsing a value"));
  if (*p == '"') {
    consumir();
    TRY_ASSIGN(s, ler_corpo_texto());
    return std::optional<std::string>(std::move(s));
  }
  // Reached only after a comma, since a brace in the first place has already returned.
  if (*p == '}') return std::unexpected(erro("trailing comma"));
  return std::unexpected(erro("key must be a string"));
}

// Must follow proxima_chave; the value's own reader then skips the white space after the colon.
Resultado<void> Leitor::dois_pontos() {
  TRY_ASSIGN(p, espiar());
  if (!p) return std::unexpected(erro("EOF while parsing an object"));
  if (*p != ':') return std::unexpected(erro("expected `:`"));
  consumir();
  return {};
}

// Works like proxima_chave for lists, but takes nothing of the element: its first byte stays
// looked at for the element's reader. False leaves the "]" for fechar_lista.
Resultado<bool> Leitor::proximo_elemento(bool& primeiro) {
  TRY_ASSIGN(p, espiar());
  if (p && *p == ']') return false;
  if (p && *p == ',' && !primeiro) {
    consumir();
    TRY_ASSIGN(q, espiar());
    p = q;
  } else if (p) {
    if (!primeiro) return std::unexpected(erro("expected `,` or `]`"));
    primeiro = false;
  } else {
    return std::unexpected(erro("EOF while parsing a list"));
  }
  if (!p) return std::unexpected(erro("EOF while parsing a value"));
  if (*p == ']') return std::unexpected(erro("trailing comma"));
  return true;
}

// Also called after a failed visit, where its own fault is dropped but may still move the position
// by looking at one more byte.
Resultado<void> Leitor::fechar_objeto() {
  TRY_ASSIGN(p, espiar());
  if (!p) return std::unexpected(erro("EOF while parsing an object"));
  if (*p == '}') {
    consumir();
    return {};
  }
  if (*p == ',') return std::unexpected(erro("trailing comma"));
  return std::unexpected(erro("trailing characters"));
}

Resultado<void> Leitor::fechar_lista() {
  TRY_ASSIGN(p, espiar());
  if (!p) return std::unexpected(erro("EOF while parsing a list"));
  if (*p == ']') {
    consumir();
    return {};
  }
  if (*p == ',') {
    // The comma must be taken to see what follows: "]" means a trailing comma, while something
    // else means more elements than the caller reads, as when a record in list form is too long.
    consumir();
    auto q = espiar();
    if (q && *q && **q == ']') return std::unexpected(erro("trailing comma"));
    return std::unexpected(erro("trailing characters"));
  }
  return std::unexpected(erro("trailing characters"));
}

ErroJson Leitor::tipo_invalido_aqui(std::string_view esperado) {
  Bytes b{*e_, *this};
  auto p = espiar();
  if (!p) return p.error();
  // The end of input becomes 0, which falls to the last case below. Callers that want an EOF
  // message test for it before coming here.
  const unsigned char c = *p ? **p : 0;
  std::string encontrado;
  switch (c) {
    case 'n': {
      consumir();
      // The wrong value is read through so that it can be named in the message. If it is itself
      // malformed, that fault is returned instead of the type fault.
      if (auto r = b.identificador("ull"); !r) return r.error();
      encontrado = "null";
      break;
    }
    case 't':
    case 'f': {
      consumir();
      if (auto r = b.identificador(c == 't' ? "rue" : "alse"); !r) return r.error();
      encontrado = inesperado::booleano(c == 't');
      break;
    }
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
      if (c == '-') consumir();
      // Reading a number also looks at the byte after it, so the fault's column counts that byte
      // too.
      auto n = b.numero(c != '-');
      if (!n) return n.error();
      encontrado = n->descricao();
      break;
    }
    case '"': {
      consumir();
      auto s = ler_corpo_texto();
      if (!s) return s.error();
      encontrado = inesperado::texto(*s);
      break;
    }
    // Lists and objects are named without being read, so the position stays at the opening
    // bracket.
    case '[': encontrado = "sequence"; break;
    case '{': encontrado = "map"; break;
    default: return erro("expected value");
  }
  // Positioned after the value was read: with {"a":"x"} and an integer expected, the fault is at
  // column 8, the closing quote of "x".
  return posicionar(sem_posicao(tipo_invalido(encontrado, esperado)));
}

// Ends a value read: a fault without position gets the current one.
#define POSICIONAR(expr)                                               \
  do {                                                                 \
    auto pos_r_ = (expr);                                              \
    if (!pos_r_) return std::unexpected(posicionar(std::move(pos_r_.error()))); \
    return {};                                                         \
  } while (0)

Resultado<void> Leitor::ler_texto(std::string& destino, std::string_view esperado) {
  auto r = [&]() -> Resultado<void> {
    TRY_ASSIGN(p, espiar());
    if (!p) return std::unexpected(erro("EOF while parsing a value"));
    if (*p != '"') return std::unexpected(tipo_invalido_aqui(esperado));
    consumir();
    // Read into the shared scratch string first, so destino keeps its old value on a fault and the
    // scratch room serves the next string.
    TRY((Bytes{*e_, *this}.corpo_em(e_->rascunho, true)));
    destino.assign(e_->rascunho);
    return {};
  }();
  POSICIONAR(r);
}

Resultado<void> Leitor::ler_booleano(bool& destino) {
  auto r = [&]() -> Resultado<void> {
    TRY_ASSIGN(p, espiar());
    if (!p) return std::unexpected(erro("EOF while parsing a value"));
    if (*p != 't' && *p != 'f') return std::unexpected(tipo_invalido_aqui("a boolean"));
    consumir();
    // p is a copy, so it still holds the first letter after consumir; destino is set once the
    // whole word has matched.
    TRY((Bytes{*e_, *this}.identificador(*p == 't' ? "rue" : "alse")));
    destino = *p == 't';
    return {};
  }();
  POSICIONAR(r);
}

namespace {

// Shared by the 64-bit and narrower integer readers. The sign is taken here and numero reads the
// rest; inteiro_de then checks the range of T. For a u8, 300 is an invalid value, whereas 1.0 or
// an integer beyond 64 bits counts as floating point and is an invalid type.
template <class T>
Resultado<void> ler_inteiro(Leitor& l, Leitor::Estado& e, T& destino) {
  auto r = [&]() -> Resultado<void> {
    TRY_ASSIGN(p, l.espiar());
    if (!p) return std::unexpected(l.erro("EOF while parsing a value"));
    const bool menos = *p == '-';
    if (!menos && !Bytes::digito(*p)) return std::unexpected(l.tipo_invalido_aqui(nome_inteiro<T>()));
    if (menos) l.consumir();
    TRY_ASSIGN(n, (Bytes{e, l}.numero(!menos)));
    return inteiro_de(n, destino);
  }();
  // Range faults come from inteiro_de without a position, so they get the reader's place after the
  // number.
  if (!r) return std::unexpected(l.posicionar(std::move(r.error())));
  return {};
}

// The digits of a 128-bit integer (after an optional "-" was taken), all of
// them taken; their value goes to `v`, or false when it is beyond `limite`.
Resultado<bool> digitos_128(Bytes b, const Leitor& l, unsigned __int128 limite,
                            unsigned __int128& v) {
  v = 0;
  bool cabe = true;
  auto somar = [&](char ch) {
    const unsigned d = static_cast<unsigned char>(ch) - '0';
    // Digits past the limit are still taken, just not added, so the position ends up after the
    // whole number.
    if (!cabe) return;
    // The same test as in Bytes::numero. For a limit of 255 and v = 25, a 5 passes because (255 -
    // 5) / 10 is 25, while a 6 lowers the bound to 24 and fails.
    if (v > (limite - d) / 10) cabe = false;
    else v = v * 10 + d;
  };
  TRY_ASSIGN(c, b.next());
  if (!c) return std::unexpected(l.erro("invalid number"));
  // A single zero is complete, and v is already 0.
  if (*c == '0') {
    TRY_ASSIGN(p, b.peek());
    if (p && Bytes::digito(*p)) return std::unexpected(l.erro("invalid number"));
    return true;
  }
  if (*c < '1' || *c > '9') return std::unexpected(l.erro("invalid number"));
  somar(static_cast<char>(*c));
  for (;;) {
    b.digitos_em_bloco(somar);
    TRY_ASSIGN(p, b.peek());
    // A point or an exponent is not part of what is read here: for "1.5" the value is 1 and the
    // point stays looked at, for the next read to refuse.
    if (!p || !Bytes::digito(*p)) break;
    b.eat();
    somar(static_cast<char>(*p));
  }
  return cabe;
}

}  // namespace

Resultado<void> Leitor::ler_u8(std::uint8_t& d) { return ler_inteiro(*this, *e_, d); }
Resultado<void> Leitor::ler_u16(std::uint16_t& d) { return ler_inteiro(*this, *e_, d); }
Resultado<void> Leitor::ler_u32(std::uint32_t& d) { return ler_inteiro(*this, *e_, d); }
Resultado<void> Leitor::ler_u64(std::uint64_t& d) { return ler_inteiro(*this, *e_, d); }
Resultado<void> Leitor::ler_i32(std::int32_t& d) { return ler_inteiro(*this, *e_, d); }
Resultado<void> Leitor::ler_i64(std::int64_t& d) { return ler_inteiro(*this, *e_, d); }

Resultado<void> Leitor::ler_i128(__int128& destino) {
  auto r = [&]() -> Resultado<void> {
    TRY_ASSIGN(p, espiar());
    if (!p) return std::unexpected(erro("EOF while parsing a value"));
    const bool menos = *p == '-';
    if (menos) consumir();
    // The magnitude may reach 2^127 after a minus sign, but 2^127 - 1 without one.
    const unsigned __int128 maximo = (static_cast<unsigned __int128>(1) << 127) - (menos ? 0 : 1);
    unsigned __int128 v;
    TRY_ASSIGN(cabe, digitos_128(Bytes{*e_, *this}, *this, maximo, v));
    if (!cabe) return std::unexpected(erro("number out of range"));
    // The negation happens in unsigned arithmetic, so a magnitude of 2^127 becomes the lowest
    // value without overflow.
    destino = menos ? static_cast<__int128>(-v) : static_cast<__int128>(v);
    return {};
  }();
  POSICIONAR(r);
}

Resultado<void> Leitor::ler_u128(unsigned __int128& destino) {
  auto r = [&]() -> Resultado<void> {
    TRY_ASSIGN(p, espiar());
    if (!p) return std::unexpected(erro("EOF while parsing a value"));
    // The sign alone decides, so "-0" is refused as well.
    if (*p == '-') return std::unexpected(erro("number out of range"));
    unsigned __int128 v;
    TRY_ASSIGN(cabe, digitos_128(Bytes{*e_, *this}, *this, ~static_cast<unsigned __int128>(0), v));
    if (!cabe) return std::unexpected(erro("number out of range"));
    destino = v;
    return {};
  }();
  POSICIONAR(r);
}

Resultado<void> Leitor::ler_registro(std::string_view nome, const std::vector<Campo>& campos,
                                     std::string_view esperado_tipo) {
  auto r = [&]() -> Resultado<void> {
    TRY_ASSIGN(p, espiar());
    if (!p) return std::unexpected(erro("EOF while parsing a value"));
    // A record may come as a list, with its values in the order of `campos`, or as an object keyed
    // by field name.
    if (*p == '[') {
      TRY(entrar());
      consumir();
      auto visita = [&]() -> Resultado<void> {
        bool primeiro = true;
        for (std::size_t i = 0; i < campos.size(); ++i) {
          TRY_ASSIGN(tem, proximo_elemento(primeiro));
          if (!tem) {
            // A list that ends early is accepted if the fields left may be absent; they are not
            // touched. The "]" stays looked at, so the calls for the remaining fields get false
            // again.
            if (campos[i].ausente == Ausente::Padrao) continue;
            // With three required fields and a list of one element, i is 1 and the text reads
            // "invalid length 1, expected ... with 3 elements".
            return std::unexpected(sem_posicao(tamanho_invalido(i, nome_com_tamanho(nome, campos.size()))));
          }
          TRY(campos[i].ler(*this));
        }
        return {};
      }();
      // The visit is a lambda so that its early returns still come through here and the depth is
      // restored.
      sair();
      auto fim = fechar_lista();
      // The visit's own fault outranks the closing one, which would often be just its consequence.
      if (!visita) return visita;
      return fim;
    }
    if (*p == '{') {
      TRY(entrar());
      consumir();
      auto visita = [&]() -> Resultado<void> {
        // Records rarely have more than 64 fields: no allocation for those.
        std::uint64_t vistos_bits = 0;
        std::vector<bool> vistos_muitos(campos.size() > 64 ? campos.size() : 0, false);
        auto visto = [&](std::size_t i) -> bool {
          // One bit per field up to 64, a vector beyond; shifting by 64 or more would be
          // undefined.
          return campos.size() > 64 ? vistos_muitos[i] : ((vistos_bits >> i) & 1) != 0;
        };
        auto marcar = [&](std::size_t i) {
          if (campos.size() > 64) vistos_muitos[i] = true;
          else vistos_bits |= std::uint64_t{1} << i;
        };
        bool primeiro = true;
        for (;;) {
          TRY_ASSIGN(chave, proxima_chave(primeiro));
          if (!chave) break;
          std::size_t i = 0;
          while (i < campos.size() && campos[i].nome != *chave) ++i;
          // Unknown keys are skipped with their values, even when repeated, so newer or foreign
          // fields do not stop the reading.
          if (i == campos.size()) {
            TRY(dois_pontos());
            TRY(pular_valor());
            continue;
          }
          // Checked before the value is read. In {"a":1,"a":2} the fault lands at column 11, the
          // second colon, because fechar_objeto looks at it before the position is given.
          if (visto(i)) return std::unexpected(sem_posicao(campo_duplicado(campos[i].nome)));
          TRY(dois_pontos());
          TRY(campos[i].ler(*this));
          marcar(i);
        }
        for (std::size_t i = 0; i < campos.size(); ++i) {
          // An absent field that is not required leaves its target as the caller set it. The
          // search follows the order of `campos`, so the first missing one is named.
          if (!visto(i) && campos[i].ausente == Ausente::Obrigatorio) {
            return std::unexpected(sem_posicao(campo_ausente(campos[i].nome)));
          }
        }
        return {};
      }();
      sair();
      // Takes the brace, or at least looks at the next byte, before a fault without a position
      // gets one. For a missing field that place is the closing brace.
      auto fim = fechar_objeto();
      if (!visita) return visita;
      return fim;
    }
    return std::unexpected(tipo_invalido_aqui(esperado_tipo.empty() ? nome : esperado_tipo));
  }();
  POSICIONAR(r);
}

Resultado<void> Leitor::ler_lista(const std::function<Resultado<void>(Leitor&)>& elemento,
                                  std::string_view esperado) {
  auto r = [&]() -> Resultado<void> {
    TRY_ASSIGN(p, espiar());
    if (!p) return std::unexpected(erro("EOF while parsing a value"));
    if (*p != '[') return std::unexpected(tipo_invalido_aqui(esperado));
    TRY(entrar());
    consumir();
    auto visita = [&]() -> Resultado<void> {
      bool primeiro = true;
      for (;;) {
        TRY_ASSIGN(tem, proximo_elemento(primeiro));
        if (!tem) return {};
        // `elemento` must read exactly one value: left unread, that value would meet the test for
        // "," or "]" in the next round and fail.
        TRY(elemento(*this));
      }
    }();
    sair();
    auto fim = fechar_lista();
    if (!visita) return visita;
    return fim;
  }();
  POSICIONAR(r);
}

Resultado<void> Leitor::ler_mapa(
    const std::function<Resultado<void>(std::string chave, Leitor&)>& membro,
    std::string_view esperado) {
  // Without a fast path each member goes through proxima_chave, dois_pontos and `membro`. Repeated
  // keys are passed on as they come, for `membro` to judge.
  return ler_mapa_rapido(membro, nullptr, esperado);
}

Resultado<void> Leitor::ler_mapa_rapido(
    const std::function<Resultado<void>(std::string chave, Leitor&)>& membro,
    const MembroRapido& rapido, std::string_view esperado) {
  auto r = [&]() -> Resultado<void> {
    TRY_ASSIGN(p, espiar());
    if (!p) return std::unexpected(erro("EOF while parsing a value"));
    if (*p != '{') return std::unexpected(tipo_invalido_aqui(esperado));
    TRY(entrar());
    consumir();
    auto visita = [&]() -> Resultado<void> {
      bool primeiro = true;
      for (;;) {
        // The fast path gets the unread buffer as one text, so it cannot run while a byte is
        // looked at, as that byte would be missing from the text. That happens after a number,
        // whose end is found by looking one byte ahead.
        if (rapido && !e_->olhado && e_->pos < e_->fim) {
          const std::string_view texto(e_->buffer.data() + e_->pos, e_->fim - e_->pos);
          // A result of 0 means nothing was taken and the member goes the slow way, as one cut off
          // by the end of the buffer must. Otherwise n bytes are taken, which have to cover whole
          // members, with the comma before them unless `primeiro` is true.
          if (const std::size_t n = rapido(texto, primeiro)) {
            e_->pos += n;
            const std::string_view tomado = texto.substr(0, n);
            // Bytes taken this way bypass puxar, so the position is caught up here. For n = 4 with
            // the last line feed at index 1, two bytes follow it and the column becomes 4 - 1 - 1
            // = 2.
            const std::size_t ultima = tomado.rfind('\n');
            if (ultima == std::string_view::npos) {
              e_->coluna += n;
            } else {
              e_->linha += static_cast<std::size_t>(std::count(tomado.begin(), tomado.end(), '\n'));
              e_->coluna = n - ultima - 1;
            }
            primeiro = false;
            continue;
          }
        }
        TRY_ASSIGN(chave, proxima_chave(primeiro));
        if (!chave) return {};
        TRY(dois_pontos());
        // The colon is taken and the value is not; `membro` must read or skip that value whole.
        TRY(membro(std::move(*chave), *this));
      }
    }();
    sair();
    auto fim = fechar_objeto();
    if (!visita) return visita;
    return fim;
  }();
  POSICIONAR(r);
}

Resultado<bool> Leitor::ler_nulo() {
  auto p = espiar();
  if (!p) return std::unexpected(p.error());
  // False takes nothing but white space, so the caller can go on to read the real value. The end
  // of input also gives false and is left for that reader to report.
  if (!*p || **p != 'n') return false;
  consumir();
  if (auto r = Bytes{*e_, *this}.identificador("ull"); !r) {
    return std::unexpected(r.error());
  }
  return true;
}

Resultado<void> Leitor::pular_valor() {
  Bytes b{*e_, *this};
  auto r = [&]() -> Resultado<void> {
    TRY_ASSIGN(p, espiar());
    if (!p) return std::unexpected(erro("EOF while parsing a value"));
    switch (*p) {
      case 'n': consumir(); return b.identificador("ull");
      case 't': consumir(); return b.identificador("rue");
      case 'f': consumir(); return b.identificador("alse");
      case '"': {
        consumir();
        // Skipped strings are not checked for UTF-8, but keys inside skipped objects are, since
        // they pass through proxima_chave.
        TRY(b.corpo(false));
        return {};
      }
      case '[': {
        TRY(entrar());
        consumir();
        bool primeiro = true;
        for (;;) {
          TRY_ASSIGN(tem, proximo_elemento(primeiro));
          if (!tem) break;
          // Recursion is bounded by entrar, which also counts containers that are merely skipped.
          TRY(pular_valor());
        }
        sair();
        return fechar_lista();
      }
      case '{': {
        TRY(entrar());
        consumir();
        bool primeiro = true;
        for (;;) {
          TRY_ASSIGN(chave, proxima_chave(primeiro));
          if (!chave) break;
          TRY(dois_pontos());
          TRY(pular_valor());
        }
        sair();
        return fechar_objeto();
      }
      default:
        break;
    }
    if (*p == '-' || Bytes::digito(*p)) {
      if (*p == '-') consumir();
      // The range check is off, so a skipped 1e999 passes although reading it as a value would
      // fail.
      TRY(b.numero(*p != '-', false));
      return {};
    }
    return std::unexpected(erro("expected value"));
  }();
  if (!r) return std::unexpected(r.error());
  return {};
}

Resultado<nlohmann::json> Leitor::ler_valor(Repeticoes* repeticoes) {
  Bytes b{*e_, *this};
  auto r = [&]() -> Resultado<nlohmann::json> {
    TRY_ASSIGN(p, espiar());
    if (!p) return std::unexpected(erro("EOF while parsing a value"));
    switch (*p) {
      case 'n': consumir(); TRY(b.identificador("ull")); return nlohmann::json(nullptr);
      case 't': consumir(); TRY(b.identificador("rue")); return nlohmann::json(true);
      case 'f': consumir(); TRY(b.identificador("alse")); return nlohmann::json(false);
      case '"': {
        consumir();
        TRY_ASSIGN(s, ler_corpo_texto());
        return nlohmann::json(std::move(s));
      }
      case '[': {
        TRY(entrar());
        consumir();
        nlohmann::json lista = nlohmann::json::array();
        auto visita = [&]() -> Resultado<void> {
          bool primeiro = true;
          for (;;) {
            TRY_ASSIGN(tem, proximo_elemento(primeiro));
            if (!tem) return {};
            // Nested values share the same notes, so repeated keys are recorded at whatever depth
            // they occur.
            TRY_ASSIGN(v, ler_valor(repeticoes));
            lista.push_back(std::move(v));
          }
        }();
        sair();
        auto fim = fechar_lista();
        if (!visita) return std::unexpected(visita.error());
        if (!fim) return std::unexpected(fim.error());
        return lista;
      }
      case '{': {
        TRY(entrar());
        consumir();
        nlohmann::json objeto = nlohmann::json::object();
        auto visita = [&]() -> Resultado<void> {
          bool primeiro = true;
          for (;;) {
            TRY_ASSIGN(chave, proxima_chave(primeiro));
            if (!chave) return {};
            TRY(dois_pontos());
            TRY_ASSIGN(v, ler_valor(repeticoes));
            // Notes are wanted only when the caller passed a place for them. Keys are noted from
            // their second occurrence on, so one that occurs three times is noted twice. The
            // address used is that of the object's heap storage, which stays the same when the
            // value is moved into its parent.
            if (repeticoes) {
              if (auto antigo = objeto.find(*chave); antigo != objeto.end()) {
                (*repeticoes)[&objeto.get_ref<const nlohmann::json::object_t&>()].push_back(*chave);
                // The earlier value is dropped: its objects' notes would name
                // freed room that a later object may take.
                esquecer_repeticoes(*repeticoes, *antigo);
              }
            }
            // The last value of a repeated key wins, and it takes the place of the earlier one.
            objeto[*chave] = std::move(v);
          }
        }();
        sair();
        auto fim = fechar_objeto();
        if (!visita) return std::unexpected(visita.error());
        if (!fim) return std::unexpected(fim.error());
        return objeto;
      }
      default:
        break;
    }
    if (*p == '-' || Bytes::digito(*p)) {
      const bool menos = *p == '-';
      if (menos) consumir();
      TRY_ASSIGN(n, b.numero(!menos));
      switch (n.tipo) {
        // Integers within 64 bits stay exact; wider ones arrive as floating point and may lose
        // digits.
        case Numero::U64: return nlohmann::json(n.u);
        case Numero::I64: return nlohmann::json(n.i);
        case Numero::F64: break;
      }
      return nlohmann::json(n.f);
    }
    return std::unexpected(erro("expected value"));
  }();
  if (!r) return std::unexpected(posicionar(std::move(r.error())));
  return r;
}

Resultado<nlohmann::json> ler_texto_valor(std::string_view texto, Repeticoes& repeticoes) {
  FonteMemoria fonte(texto);
  Leitor l(fonte);
  auto v = l.ler_valor(&repeticoes);
  if (!v) return v;
  // The text must hold one value and nothing after it but white space. The notes point into the
  // returned value, so they are of use only while it lives.
  if (auto r = l.fim(); !r) return std::unexpected(r.error());
  return v;
}

Resultado<void> Leitor::fim() {
  auto p = espiar();
  // Looking for the end may itself read from the source, so an I/O fault can still appear here.
  if (!p) return std::unexpected(p.error());
  if (*p) return std::unexpected(erro("trailing characters"));
  return {};
}

}  // namespace cofre::json
