// JSON reading and writing shared by every file and command reader/writer.
//
// Reading files: `Leitor`, a pull reader over a byte source (a file read in
// 8192-byte pieces, a decompressor, or memory). Its error texts are fixed
// English forms ("missing field `x` at line 3 column 5", "invalid type:
// string \"x\", expected u32", ...), kept stable because they reach the
// journal and the user; the column is the number of bytes taken from the
// current line when the fault was seen, counting one byte of look-ahead.
//
// Reading command arguments: cofre/json_valor.h (the one part over
// nlohmann's tree, kept apart so that readers of files do not pull it in).
//
// Writing: `Escritor`, compact or pretty (two spaces, ": ", "{}"/"[]" for
// empty containers, no final line feed, non-ASCII unescaped).
//
// Record reading in a few lines:
//
//   InfoX x;
//   auto r = leitor.ler_registro("struct InfoX", {
//       {"formato", OBRIGATORIO, [&](Leitor& l) { return l.ler_u32(x.formato); }},
//       {"nome", PADRAO, [&](Leitor& l) { return l.ler_texto(x.nome); }},
//   });
//
// The object form matches members by key, the array form by position; a
// field marked PADRAO keeps the value the target already holds when absent.
// A fault that a callback returns without position (ErroJson{"text"}) is
// placed where the enclosing value ends; faults
// of the reader's own calls already carry theirs.
//
// A whole file: ler_arquivo_json() / substituir_arquivo_json() in arquivo.h.
//
// None of these types is shared between threads; each reader or writer
// belongs to the thread that uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "cofre/erro_io.h"

namespace cofre::json {

// A reader fault: the reader's English text and, for file readers, where it
// stood (1-based line, column in bytes). A failed read of the source itself
// carries the I/O error's text and no position.
struct ErroJson {
  std::string mensagem;  // e.g. "missing field `formato`"
  std::size_t linha = 0;
  std::size_t coluna = 0;
  bool tem_posicao = false;
  bool de_io = false;  // a failed read of the source: never given a position

  // mensagem, plus " at line L column C" when there is a position.
  std::string texto() const;
  // The I/O error of the kind "invalid data" carrying texto().
  ErroIo como_erro_io() const;
};

template <class T>
using Resultado = std::expected<T, ErroJson>;

// The keys a tree read from text repeated; defined with the value reader
// (cofre/json_valor.h).
struct Repeticoes;

// ---------------------------------------------------------------- sources

// Where a Leitor takes its bytes from. ler() fills up to n bytes and returns
// how many it gave; 0 means the end.
class Fonte {
 public:
  virtual ~Fonte() = default;
  virtual std::expected<std::size_t, ErroIo> ler(char* destino, std::size_t n) = 0;
};

// Bytes in memory (not copied: the text must outlive the source).
class FonteMemoria final : public Fonte {
 public:
  explicit FonteMemoria(std::string_view texto) : texto_(texto) {}
  std::expected<std::size_t, ErroIo> ler(char* destino, std::size_t n) override;

 private:
  std::string_view texto_;
};

// ---------------------------------------------------------------- values found

// How a value found is named in "invalid type" and "invalid value" texts.
// Builders for the forms: "boolean `true`", "integer `-1`", "floating point
// `30.0`", "string \"x\"", "null", "sequence", "map".
namespace inesperado {
std::string booleano(bool v);
std::string inteiro(std::int64_t v);
std::string inteiro(std::uint64_t v);
std::string flutuante(double v);  // shortest form, whole values with ".0"
std::string texto(std::string_view v);
}  // namespace inesperado

// The fault texts, without position.
std::string tipo_invalido(std::string_view encontrado, std::string_view esperado);
std::string valor_invalido(std::string_view encontrado, std::string_view esperado);
std::string tamanho_invalido(std::size_t n, std::string_view esperado);
std::string campo_ausente(std::string_view nome);
std::string campo_duplicado(std::string_view nome);
// "unknown variant `x`, expected one of `a`, `b`, `c`" (or "`a` or `b`", "`a`").
std::string variante_desconhecida(std::string_view nome,
                                  std::initializer_list<std::string_view> variantes);

// ---------------------------------------------------------------- records

// Whether an absent field is refused or keeps the target's current value.
enum class Ausente { Obrigatorio, Padrao };
inline constexpr Ausente OBRIGATORIO = Ausente::Obrigatorio;
inline constexpr Ausente PADRAO = Ausente::Padrao;

// One field of a record, in declared order. `ler` reads the value the reader
// stands at into the caller's target.
template <class L>
struct CampoDe {
  std::string_view nome;
  Ausente ausente;
  std::function<Resultado<void>(L&)> ler;
};

// ---------------------------------------------------------------- file reader

class Leitor {
 public:
  using Campo = CampoDe<Leitor>;

  // The reader pulls 8192 bytes at a time from `fonte`, which must outlive it.
  explicit Leitor(Fonte& fonte);
  Leitor(const Leitor&) = delete;
  Leitor& operator=(const Leitor&) = delete;
  ~Leitor();

  // Scalars. Each reads one value; a value of another JSON type fails with
  // the invalid-type text naming `esperado` (defaults shown).
  Resultado<void> ler_texto(std::string& destino, std::string_view esperado = "a string");
  Resultado<void> ler_caminho(std::string& destino) { return ler_texto(destino, "path string"); }
  Resultado<void> ler_booleano(bool& destino);
  Resultado<void> ler_u8(std::uint8_t& destino);
  Resultado<void> ler_u16(std::uint16_t& destino);
  Resultado<void> ler_u32(std::uint32_t& destino);
  Resultado<void> ler_u64(std::uint64_t& destino);
  Resultado<void> ler_i32(std::int32_t& destino);
  Resultado<void> ler_i64(std::int64_t& destino);
  // 128-bit integers: digits only (no fraction or exponent); out of range
  // gives "number out of range".
  Resultado<void> ler_i128(__int128& destino);
  Resultado<void> ler_u128(unsigned __int128& destino);

  // A record in object form (fields by key, unknown keys skipped with their
  // value, a repeated key refused, absent fields settled in declared order
  // once the object has ended) or array form (fields by position; too few
  // gives "invalid length i, expected <nome> with N elements"; too many gives
  // "trailing characters", or "trailing comma" before "]").
  // `nome` is the expected part of the invalid-type text (e.g. "struct
  // Plano"); `esperado_tipo`, when given, replaces it there only.
  Resultado<void> ler_registro(std::string_view nome, const std::vector<Campo>& campos,
                               std::string_view esperado_tipo = {});

  // A JSON array; `elemento` is called at each element and must read it.
  Resultado<void> ler_lista(const std::function<Resultado<void>(Leitor&)>& elemento,
                            std::string_view esperado = "a sequence");

  // A JSON object read as a map; `membro` gets each key (in text order,
  // repeated keys included: a later one should win) and must read the value.
  Resultado<void> ler_mapa(
      const std::function<Resultado<void>(std::string chave, Leitor&)>& membro,
      std::string_view esperado = "a map");

  // As ler_mapa, with a shortcut for large maps whose members share one
  // plain form: before each member, `rapido` gets the bytes the reader holds
  // from there on (starting with the "," before the member unless
  // `primeiro`) and returns how many of them it took as one whole member, or
  // 0 to leave that member to `membro`. What it takes must be valid JSON read
  // exactly as `membro` would read it (its line feeds count in positions).
  using MembroRapido = std::function<std::size_t(std::string_view texto, bool primeiro)>;
  Resultado<void> ler_mapa_rapido(
      const std::function<Resultado<void>(std::string chave, Leitor&)>& membro,
      const MembroRapido& rapido, std::string_view esperado = "a map");

  // true when the value is null (then consumed); false and nothing read
  // otherwise.
  Resultado<bool> ler_nulo();
  // Skips one value of any kind (checking its syntax).
  Resultado<void> pular_valor();
  // Reads one value of any kind into a tree (numbers as unsigned, signed or
  // floating, like the text says); used where members must be gathered
  // before they can be read. Of a key repeated in an object the later value
  // stays; with `repeticoes`, the repeated keys are noted there.
  Resultado<nlohmann::json> ler_valor(Repeticoes* repeticoes = nullptr);

  // Only white space may follow; else "trailing characters".
  Resultado<void> fim();

  // ---- lower level, for readers of unusual shapes (enumerations) ----

  // Skips white space; the next byte without taking it, or none at the end.
  Resultado<std::optional<unsigned char>> espiar();
  // Takes the byte that espiar() showed.
  void consumir();
  // An error at the current position ("peek" position).
  ErroJson erro(std::string mensagem) const;
  // Gives `e` the current position unless it has one.
  ErroJson posicionar(ErroJson e) const;
  // Reads a JSON string after its opening quote was consumed.
  Resultado<std::string> ler_corpo_texto();
  // Enters a container: counts nesting depth (128 levels fail with
  // "recursion limit exceeded").
  Resultado<void> entrar();
  void sair();
  // Object members: next key (none at "}"), and the ":" after it.
  Resultado<std::optional<std::string>> proxima_chave(bool& primeiro);
  Resultado<void> dois_pontos();
  // Array elements: whether an element follows (positioned at it).
  Resultado<bool> proximo_elemento(bool& primeiro);
  // After an object's or an array's last member: the closing bracket.
  Resultado<void> fechar_objeto();
  Resultado<void> fechar_lista();
  // The invalid-type error for the value that stands next (consumed).
  ErroJson tipo_invalido_aqui(std::string_view esperado);

  struct Estado;  // internal

 private:
  std::unique_ptr<Estado> e_;
};

// ---------------------------------------------------------------- writer

// Where an Escritor puts its text.
class Saida {
 public:
  virtual ~Saida() = default;
  virtual std::expected<void, ErroIo> escrever(std::string_view bytes) = 0;
};

// Collects the text in memory.
class SaidaTexto final : public Saida {
 public:
  std::expected<void, ErroIo> escrever(std::string_view bytes) override {
    texto.append(bytes);
    return {};
  }
  std::string texto;
};

enum class Forma { Compacta, Bonita };

// Writes one JSON value. Failures are sticky: after the first failed write
// (or an invalid path) nothing more is written and erro() holds it.
class Escritor {
 public:
  Escritor(Saida& saida, Forma forma);

  void inicio_objeto();
  void fim_objeto();
  void inicio_lista();
  void fim_lista();
  // An object member's key; the value follows with one of the calls below.
  void chave(std::string_view nome);

  void texto(std::string_view v);  // bytes written as they are, escaped
  void numero(std::uint64_t v);
  void numero(std::int64_t v);
  void numero(unsigned __int128 v);
  void numero(__int128 v);
  void numero(std::uint32_t v) { numero(static_cast<std::uint64_t>(v)); }
  void numero(std::uint8_t v) { numero(static_cast<std::uint64_t>(v)); }
  void booleano(bool v);
  void nulo();
  // A path as a string; text that is not valid UTF-8 fails with "path
  // contains invalid UTF-8 characters" and stops the writer.
  std::expected<void, ErroIo> caminho(std::string_view v);

  // Shorthands: key then value.
  void campo_texto(std::string_view nome, std::string_view v) { chave(nome); texto(v); }
  void campo_booleano(std::string_view nome, bool v) { chave(nome); booleano(v); }
  template <class N>
  void campo_numero(std::string_view nome, N v) { chave(nome); numero(v); }

  const std::optional<ErroIo>& erro() const { return erro_; }
  std::expected<void, ErroIo> resultado() const {
    if (erro_) return std::unexpected(*erro_);
    return {};
  }

 private:
  void bruto(std::string_view s);
  void texto_bruto(std::string_view v);
  void antes_de_valor();
  void nova_linha();

  Saida& saida_;
  Forma forma_;
  std::vector<bool> tem_membro_;  // one per open container
  bool depois_de_chave_ = false;
  std::optional<ErroIo> erro_;
};

// The escaped JSON string of `v` with its quotes (the written form).
std::string texto_json(std::string_view v);

}  // namespace cofre::json
