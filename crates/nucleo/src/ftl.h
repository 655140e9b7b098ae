// The catalogue's Fluent subset: parsing a catalogue text into messages, and
// formatting one parsed value with named arguments.
//
// Supported: comment lines, blank lines, messages (single-line or indented
// multi-line values), variable placeables `{ $x }`, and select expressions on a
// variable with any number of variants whose keys are identifiers or numbers
// (one default marked "*"). Anything else is a syntax error.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/idioma.h"

namespace nucleo::ftl {

struct Elemento;

// A parsed value: text and placeables in order.
using Padrao = std::vector<Elemento>;

struct Variante {
  bool numerica = false;  // key is a number literal
  double numero = 0;      // the key's value when numerica
  std::string chave;      // the key's identifier otherwise
  Padrao valor;
};

struct Elemento {
  enum class Tipo { Texto, Variavel, Selecao };
  Tipo tipo = Tipo::Texto;
  std::string texto;  // Texto: the text; Variavel and Selecao: the variable's name
  std::vector<Variante> variantes;  // Selecao only
  std::size_t padrao = 0;           // Selecao: index of the default variant
};

struct Mensagem {
  std::string id;
  Padrao valor;
};

struct Recurso {
  std::vector<Mensagem> mensagens;  // in source order
  std::vector<std::string> erros;   // "linha N: ..." for each syntax error
};

// Parses a catalogue text (lines ended by LF or CR LF). Never fails: syntax
// errors are collected and the faulty entry is skipped.
Recurso analisar(std::string_view fonte);

// Plural category of a number, as the select keys name them.
enum class Categoria { Zero, One, Two, Few, Many, Other };
std::string_view nome_categoria(Categoria c);

// Chooses a plural category for a number; called only when a select needs one.
class Plurais {
 public:
  virtual ~Plurais() = default;
  virtual Categoria categoria(double n) const = 0;
};

// Formats a parsed value in one pass over its elements, appending to `saida`.
// An inserted text is never read as Fluent. A missing argument shows as
// "{$name}" and a select on it takes its default variant. `plurais` may be
// null; then a number matches only number keys and the default.
void formatar(const Padrao& padrao, const ArgumentosFrase* args, const Plurais* plurais,
              std::string& saida);

// Writes a number locale-free: shortest round-trip digits, never an exponent.
void escrever_numero(double n, std::string& saida);

}  // namespace nucleo::ftl
