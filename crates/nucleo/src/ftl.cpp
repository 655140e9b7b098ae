/*
 * Turns catalogue text in a small subset of Fluent syntax into message patterns, and renders such
 * patterns with arguments. Parsing is a single forward pass by recursive descent: entries hold
 * values, values hold placeables, and a placeable with variants holds values again. A faulty entry
 * is recorded as an error and parsing resumes at a later entry, so the caller has to check the
 * error list before using the messages. Rendering walks a finished pattern without changing it,
 * picks one variant per selection by exact value, name or plural category, and appends everything
 * to one output string.
 */
#include "ftl.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>
#include <utility>

namespace nucleo::ftl {
namespace {

// Tests ASCII ranges directly, so the result does not depend on the C locale and accented letters
// cannot be part of a name.
bool letra(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digito(char c) { return c >= '0' && c <= '9'; }
bool char_de_nome(char c) { return letra(c) || digito(c) || c == '-' || c == '_'; }

// A piece of a value before dedenting: text, a line break with the next
// line's indentation, or a placeable.
struct Bruto {
  enum class Tipo { Texto, Recuo, Placeable };
  Tipo tipo;
  std::string texto;  // Texto; Recuo: line feeds then the indentation blanks
  std::size_t recuo = 0;  // Recuo: number of indentation blanks
  Elemento elemento;      // Placeable
};

// The parsing methods share the position p_. On success they return true with p_ past what they
// read; on failure they return false with the reason in erro_ and p_ near the fault, from which
// pular_lixo takes the line number.
class Analisador {
 public:
  explicit Analisador(std::string_view fonte) {
    // One line-end convention inside the parser: CR LF becomes LF.
    s_.reserve(fonte.size());
    for (std::size_t i = 0; i < fonte.size(); ++i) {
      // A carriage return without a line feed after it is kept as an ordinary character.
      if (fonte[i] == '\r' && i + 1 < fonte.size() && fonte[i + 1] == '\n') continue;
      s_.push_back(fonte[i]);
    }
  }

  // Each turn moves p_ forward, since even the error path skips at least to the next line or the
  // end; that is what guarantees the loop finishes.
  Recurso executar() {
    Recurso r;
    while (p_ < s_.size()) {
      const char c = s_[p_];
      if (c == '\n') {
        // Also consumes the line end on which a message's value stopped.
        ++p_;
      } else if (c == '#') {
        if (!comentario()) pular_lixo(r);
      } else if (c == ' ') {
        std::size_t q = p_;
        while (q < s_.size() && s_[q] == ' ') ++q;
        if (q == s_.size() || s_[q] == '\n') {
          p_ = q;
        } else {
          // A message has already taken the indented lines that continue it, so one met here
          // belongs to nothing. An attribute such as "  .title = x" ends up here, because a
          // leading "." does not continue a value.
          erro_ = "linha indentada fora de uma mensagem";
          p_ = q;
          pular_lixo(r);
        }
      } else if (letra(c)) {
        Mensagem m;
        if (mensagem(m)) {
          r.mensagens.push_back(std::move(m));
        } else {
          pular_lixo(r);
        }
      } else {
        erro_ = "esperava uma mensagem, um comentário ou uma linha em branco";
        pular_lixo(r);
      }
    }
    return r;
  }

 private:
  std::string s_;
  std::size_t p_ = 0;
  std::string erro_;

  // Gives NUL at the end so that callers can compare without a bounds check. A NUL byte in the
  // text looks the same, so the end itself is tested with fim().
  char atual() const { return p_ < s_.size() ? s_[p_] : '\0'; }
  bool fim() const { return p_ >= s_.size(); }

  // Counts line feeds from the start of the text, which is affordable because it runs only when an
  // error is recorded.
  std::size_t linha(std::size_t pos) const {
    return 1 + static_cast<std::size_t>(
                   std::count(s_.begin(), s_.begin() + static_cast<std::ptrdiff_t>(
                                                         std::min(pos, s_.size())),
                              '\n'));
  }

  bool falha(std::string texto) {
    erro_ = std::move(texto);
    return false;
  }

  // Records the pending error at the current line, then skips to the next
  // line that may start an entry (a letter or "#").
  void pular_lixo(Recurso& r) {
    // The line number comes from p_, so the error must be recorded before the skip moves it.
    r.erros.push_back("linha " + std::to_string(linha(p_)) + ": " + erro_);
    erro_.clear();
    while (p_ < s_.size()) {
      const std::size_t nl = s_.find('\n', p_);
      if (nl == std::string::npos) {
        p_ = s_.size();
        break;
      }
      p_ = nl + 1;
      // Indented lines and a "}" at a line start are passed over as the remainder of the faulty
      // entry, so they add no errors of their own.
      if (p_ < s_.size() && (letra(s_[p_]) || s_[p_] == '#')) break;
    }
  }

  // Takes one to three "#" and then needs a space, a line feed or the end of the text: "####"
  // fails because the fourth "#" is none of these. The comment's text is discarded.
  bool comentario() {
    std::size_t q = p_;
    while (q < s_.size() && s_[q] == '#' && q - p_ < 3) ++q;
    if (q < s_.size() && s_[q] != ' ' && s_[q] != '\n')
      return falha("comentário deve ter um espaço depois de #");
    const std::size_t nl = s_.find('\n', q);
    p_ = nl == std::string::npos ? s_.size() : nl + 1;
    return true;
  }

  void pular_brancos_linha() {
    while (p_ < s_.size() && s_[p_] == ' ') ++p_;
  }
  // Crosses line ends too, so it is used only inside braces, where layout carries no meaning. A
  // tab is not a blank here.
  void pular_brancos() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\n')) ++p_;
  }

  bool identificador(std::string& saida) {
    if (!letra(atual())) return falha("esperava um identificador");
    const std::size_t ini = p_;
    while (p_ < s_.size() && char_de_nome(s_[p_])) ++p_;
    saida.assign(s_, ini, p_ - ini);
    return true;
  }

  bool mensagem(Mensagem& m) {
    if (!identificador(m.id)) return false;
    pular_brancos_linha();
    // In "ola mundo = x" the id read is "ola", and the "m" found in place of "=" makes the entry
    // fail.
    if (atual() != '=') return falha("esperava \"=\" depois de " + m.id);
    ++p_;
    bool tem = false;
    if (!talvez_padrao(m.valor, tem)) return false;
    if (!tem) return falha("a mensagem " + m.id + " não tem valor");
    return true;
  }

  // From `q` (at a line start), skips blank lines and returns the start of the
  // next line holding something; `quebras` counts the line feeds passed.
  std::size_t pular_bloco_branco(std::size_t q, std::size_t& quebras) const {
    quebras = 0;
    for (;;) {
      std::size_t r = q;
      while (r < s_.size() && s_[r] == ' ') ++r;
      if (r < s_.size() && s_[r] == '\n') {
        ++quebras;
        q = r + 1;
        continue;
      }
      // Returns the line start, not the first character after the blanks, so the caller can still
      // measure the indentation.
      return q;  // at EOF or a line with content
    }
  }

  // Whether the line starting at `q` continues a value: it is indented and its
  // first character is not one that starts a variant, attribute or closing.
  bool continua(std::size_t q) const {
    std::size_t r = q;
    while (r < s_.size() && s_[r] == ' ') ++r;
    if (r >= s_.size()) return false;
    // Tested before the indentation, so a line with "{" in its first column still continues the
    // value.
    if (s_[r] == '{') return true;
    if (r == q) return false;
    const char c = s_[r];
    // These characters end the value; otherwise a variant's text would swallow the next "[" or
    // "*[" line and the closing brace.
    return c != '}' && c != '.' && c != '[' && c != '*' && c != '\n';
  }

  // A value that starts on this line after the blanks, or on a following
  // indented line; `tem` tells whether one was found.
  bool talvez_padrao(Padrao& saida, bool& tem) {
    pular_brancos_linha();
    tem = false;
    if (!fim() && atual() != '\n') {
      tem = true;
      // A value that begins on the message's own line has no indentation to measure, so it does
      // not count towards the common indentation.
      return padrao(saida, false);
    }
    if (fim()) return true;
    std::size_t quebras = 0;
    const std::size_t q = pular_bloco_branco(p_ + 1, quebras);
    if (q < s_.size() && continua(q)) {
      // p_ moves only when a value follows. If none does, it stays on the line feed and the caller
      // sees `tem` false, which is not yet an error.
      p_ = q;
      tem = true;
      return padrao(saida, true);
    }
    return true;
  }

  // Works in two passes, since the common indentation is known only once all lines are read. For
  // "x", then "y" indented by 4 and "z" by 6, the common indentation is 4 and the result is "x",
  // "y" and "  z" on three lines.
  bool padrao(Padrao& saida, bool bloco) {
    std::vector<Bruto> brutos;
    std::size_t comum = std::numeric_limits<std::size_t>::max();
    if (bloco) {
      const std::size_t ini = p_;
      pular_brancos_linha();
      comum = p_ - ini;
      // This piece has no line feed, so it vanishes on dedenting unless the first line is indented
      // deeper than a later one.
      brutos.push_back({Bruto::Tipo::Recuo, std::string(comum, ' '), comum, {}});
    }
    while (!fim()) {
      const char c = atual();
      if (c == '\n') {
        std::size_t quebras = 0;
        const std::size_t q = pular_bloco_branco(p_ + 1, quebras);
        if (q < s_.size() && continua(q)) {
          p_ = q;
          pular_brancos_linha();
          const std::size_t recuo = p_ - q;
          comum = std::min(comum, recuo);
          // One line feed for the current line end plus one per blank line crossed, so blank lines
          // inside a value survive while the blanks on them are dropped.
          brutos.push_back({Bruto::Tipo::Recuo, std::string(quebras + 1, '\n') + std::string(recuo, ' '),
                            recuo, {}});
          continue;
        }
        // p_ stays on the line feed, and blank lines after the value do not become part of it.
        break;  // the value ends at this line end
      }
      // Also hit when a selection closes on the same line as its last variant, as in "*[other] x
      // }": the closing brace has to stand on a later line.
      if (c == '}') return falha("\"}\" sem \"{\" correspondente");
      if (c == '{') {
        Elemento e;
        if (!placeable(e)) return false;
        brutos.push_back({Bruto::Tipo::Placeable, {}, 0, std::move(e)});
        continue;
      }
      const std::size_t ini = p_;
      while (p_ < s_.size() && s_[p_] != '{' && s_[p_] != '}' && s_[p_] != '\n') ++p_;
      brutos.push_back({Bruto::Tipo::Texto, s_.substr(ini, p_ - ini), 0, {}});
    }
    if (comum == std::numeric_limits<std::size_t>::max()) comum = 0;

    // Dedent, join neighbouring texts, trim the end of the last text.
    saida.clear();
    for (Bruto& b : brutos) {
      if (b.tipo == Bruto::Tipo::Placeable) {
        saida.push_back(std::move(b.elemento));
        continue;
      }
      if (b.tipo == Bruto::Tipo::Recuo) {
        // Cutting from the end removes only blanks, because the line feeds come first and the
        // common indentation is never larger than this line's own.
        b.texto.resize(b.texto.size() - comum);
        if (b.texto.empty()) continue;
      }
      // Joining leaves a multi-line message without placeables as a single text element, which the
      // message lookup can return directly.
      if (!saida.empty() && saida.back().tipo == Elemento::Tipo::Texto) {
        saida.back().texto += b.texto;
      } else {
        Elemento e;
        e.tipo = Elemento::Tipo::Texto;
        e.texto = std::move(b.texto);
        saida.push_back(std::move(e));
      }
    }
    if (!saida.empty() && saida.back().tipo == Elemento::Tipo::Texto) {
      std::string& t = saida.back().texto;
      const std::size_t ultimo = t.find_last_not_of(" \n\r");
      t.resize(ultimo == std::string::npos ? 0 : ultimo + 1);
      // In "{$n} " the final blank is trimmed to nothing and its element is dropped, leaving only
      // the variable.
      if (t.empty()) saida.pop_back();
    }
    return true;
  }

  // Accepts "$name" alone or followed by "->" and variants. Literals, functions and references to
  // other messages are refused, so a value cannot contain a brace as plain text.
  bool placeable(Elemento& e) {
    ++p_;  // "{"
    pular_brancos();
    if (atual() != '$') return falha("só variáveis ($nome) podem estar entre chaves");
    ++p_;
    if (!identificador(e.texto)) return false;
    pular_brancos();
    if (s_.compare(p_, 2, "->") == 0) {
      p_ += 2;
      e.tipo = Elemento::Tipo::Selecao;
      if (!variantes(e)) return false;
      pular_brancos();
    } else {
      e.tipo = Elemento::Tipo::Variavel;
    }
    if (atual() != '}') return falha("esperava \"}\"");
    ++p_;
    return true;
  }

  bool fim_de_linha() {
    if (fim()) return true;
    if (atual() != '\n') return falha("esperava o fim da linha");
    ++p_;
    return true;
  }

  // The list starts on the line after "->" and each variant ends its line. Values go through the
  // same parser as messages, so they may span lines and hold further selections.
  bool variantes(Elemento& e) {
    pular_brancos_linha();
    if (!fim_de_linha()) return false;
    pular_brancos();
    bool tem_padrao = false;
    while (atual() == '[' || (atual() == '*' && p_ + 1 < s_.size() && s_[p_ + 1] == '[')) {
      Variante v;
      const bool padrao_aqui = atual() == '*';
      if (padrao_aqui) {
        if (tem_padrao) return falha("mais de uma variante padrão");
        tem_padrao = true;
        // Taken before the variant is appended, so the current size is the index it will get.
        e.padrao = e.variantes.size();
        ++p_;
      }
      ++p_;  // "["
      pular_brancos();
      if (digito(atual()) || atual() == '-') {
        const std::size_t ini = p_;
        if (atual() == '-') ++p_;
        while (digito(atual())) ++p_;
        if (atual() == '.') {
          ++p_;
          while (digito(atual())) ++p_;
        }
        const auto [fimn, ec] = std::from_chars(s_.data() + ini, s_.data() + p_, v.numero);
        // The whole scanned key must convert: a lone "-" or a number too large for a double is
        // refused.
        if (ec != std::errc() || fimn != s_.data() + p_) return falha("número inválido");
        v.numerica = true;
      } else if (!identificador(v.chave)) {
        return false;
      }
      pular_brancos();
      if (atual() != ']') return falha("esperava \"]\"");
      ++p_;
      bool tem = false;
      if (!talvez_padrao(v.valor, tem)) return false;
      if (!tem) return falha("variante sem valor");
      e.variantes.push_back(std::move(v));
      if (!fim_de_linha()) return false;
      pular_brancos();
    }
    if (e.variantes.empty()) return falha("seleção sem variantes");
    // Choosing a variant relies on this: with a default required, the stored index is valid
    // whenever nothing else matches.
    if (!tem_padrao) return falha("seleção sem variante padrão (*)");
    return true;
  }
};

// A call without arguments and a name that was not passed both give null, so they render alike.
const ValorFrase* argumento(const ArgumentosFrase* args, const std::string& nome) {
  if (args == nullptr) return nullptr;
  const auto it = args->find(nome);
  return it == args->end() ? nullptr : &it->second;
}

// A text matches named keys only: the text "1" does not select [1]. A number takes the first match
// in written order, so in English with 1 a [one] placed before [1] wins; an exact key has to come
// before the category that covers it.
std::size_t escolher(const Elemento& e, const ValorFrase* v, const Plurais* plurais) {
  if (v == nullptr) return e.padrao;
  if (const auto* texto = std::get_if<std::string>(v)) {
    for (std::size_t i = 0; i < e.variantes.size(); ++i)
      if (!e.variantes[i].numerica && e.variantes[i].chave == *texto) return i;
    return e.padrao;
  }
  const double n = std::get<double>(*v);
  std::string_view categoria;
  for (std::size_t i = 0; i < e.variantes.size(); ++i) {
    const Variante& var = e.variantes[i];
    if (var.numerica) {
      if (var.numero == n) return i;
      continue;
    }
    if (plurais == nullptr) continue;
    // Computed at most once, and only when a named key is reached; no category name is empty, so
    // empty means not yet computed.
    if (categoria.empty()) categoria = nome_categoria(plurais->categoria(n));
    if (var.chave == categoria) return i;
  }
  return e.padrao;
}

}  // namespace

Recurso analisar(std::string_view fonte) { return Analisador(fonte).executar(); }

std::string_view nome_categoria(Categoria c) {
  switch (c) {
    case Categoria::Zero: return "zero";
    case Categoria::One: return "one";
    case Categoria::Two: return "two";
    case Categoria::Few: return "few";
    case Categoria::Many: return "many";
    case Categoria::Other: break;
  }
  return "other";
}

void escrever_numero(double n, std::string& saida) {
  // Fixed notation keeps large and small values free of exponents; the
  // shortest digits that read back to the same double.
  char buf[400];
  // The longest fixed form of a double stays below 400 characters: about 309 digits for the
  // largest, and about 327 characters for the smallest. 3.0 is written as "3" and 2.5 as "2.5".
  const auto [fim, ec] = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
  if (ec == std::errc()) saida.append(buf, fim);
}

// Appends without clearing the output, which lets the recursive call for a variant write straight
// after the text already there.
void formatar(const Padrao& padrao, const ArgumentosFrase* args, const Plurais* plurais,
              std::string& saida) {
  for (const Elemento& e : padrao) {
    switch (e.tipo) {
      case Elemento::Tipo::Texto:
        saida += e.texto;
        break;
      case Elemento::Tipo::Variavel: {
        const ValorFrase* v = argumento(args, e.texto);
        if (v == nullptr) {
          saida += "{$";
          saida += e.texto;
          saida += '}';
        } else if (const auto* texto = std::get_if<std::string>(v)) {
          saida += *texto;
        } else {
          escrever_numero(std::get<double>(*v), saida);
        }
        break;
      }
      case Elemento::Tipo::Selecao:
        // The chosen variant is rendered with the same arguments and plural rules, so it may show
        // the selecting number again or select on another argument.
        formatar(e.variantes[escolher(e, argumento(args, e.texto), plurais)].valor, args, plurais,
                 saida);
        break;
    }
  }
}

}  // namespace nucleo::ftl
