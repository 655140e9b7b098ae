// The state file `estado.json` of a repository: for every file whose current
// copy lies under atual, its size, last-write time and SHA-256.
// Synchronous; nothing is kept between calls; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <map>
#include <vector>
#include <string>
#include <string_view>
#include <variant>

#include "cofre/erro.h"
#include "cofre/sistema.h"
#include "cofre/erro_io.h"

namespace cofre {

// A content hash as the lists write it: 64 lowercase hex digits. Held as its
// 32 bytes (a million of them are held at once); a text that is no such
// hash (a hand-edited or damaged list) is kept as it was read, so whatever
// is read is written back unchanged.
class Sha256 {
 public:
  Sha256() = default;  // the empty text
  Sha256(std::string_view texto);
  Sha256(const char* texto) : Sha256(std::string_view(texto)) {}
  Sha256(const std::string& texto) : Sha256(std::string_view(texto)) {}
  explicit Sha256(const std::array<std::uint8_t, 32>& bytes) : valor_(bytes) {}

  // The 32 bytes, or null for a text kept as read.
  const std::array<std::uint8_t, 32>* bytes() const { return std::get_if<1>(&valor_); }

  // The text: the hex digits, or the text kept as read.
  std::string texto() const;
  operator std::string() const { return texto(); }
  bool operator==(const Sha256&) const = default;
  friend bool operator==(const Sha256& a, std::string_view texto) { return a == Sha256(texto); }
  friend bool operator==(const Sha256& a, const std::string& texto) {
    return a == std::string_view(texto);
  }
  friend bool operator==(const Sha256& a, const char* texto) {
    return a == std::string_view(texto);
  }

 private:
  std::variant<std::string, std::array<std::uint8_t, 32>> valor_;
};

// One file's state; also the file record of an index.
struct Entrada {
  std::uint64_t tamanho = 0;  // content size in bytes (plaintext)
  __int128 modificado = 0;    // last write, nanoseconds since 1970-01-01 UTC
  Sha256 sha256;              // of the content
  bool operator==(const Entrada&) const = default;
};

// Relative path key -> state, in ascending byte order of the keys; used like
// a std::map of std::string to Entrada. A million entries are held flat:
// records of fixed size in key order, each key stored as the bytes it does
// not share with the key before it (every 16th key whole, where lookups
// start). Keys that come out of order wait in a small map beside the records
// until it grows, then both are merged. An entry is handed out as a copy
// (key, Entrada) that the iterator holds: it stays valid while that iterator
// does and does not move. Changes go through insert_or_assign,
// operator[] or erase; any change may invalidate iterators.
class MapaEstado {
 public:
  using key_type = std::string;
  using mapped_type = Entrada;
  using value_type = std::pair<std::string, Entrada>;
  class const_iterator;
  using iterator = const_iterator;

  // What operator[] gives: assigning to it sets the entry.
  class Referencia {
   public:
    Referencia& operator=(const Entrada& e) {
      m_.insert_or_assign(chave_, e);
      return *this;
    }
    operator Entrada() const { return m_.at(chave_); }
    friend bool operator==(const Referencia& r, const Entrada& e) { return Entrada(r) == e; }

   private:
    friend class MapaEstado;
    Referencia(MapaEstado& m, std::string_view chave) : m_(m), chave_(chave) {}
    MapaEstado& m_;
    std::string chave_;
  };

  MapaEstado() = default;
  MapaEstado(std::initializer_list<std::pair<std::string, Entrada>> itens);

  std::size_t size() const { return registros_ - apagados_ + extra_.size(); }
  bool empty() const { return size() == 0; }
  void clear();

  const_iterator begin() const;
  const_iterator end() const;
  const_iterator find(std::string_view chave) const;
  bool contains(std::string_view chave) const;
  std::size_t count(std::string_view chave) const { return contains(chave) ? 1 : 0; }
  // The entry of a key present; std::out_of_range otherwise, as std::map.
  Entrada at(std::string_view chave) const;

  void insert_or_assign(std::string_view chave, const Entrada& entrada);
  // Adds a default entry when the key is absent, as std::map does.
  Referencia operator[](std::string_view chave);
  std::size_t erase(std::string_view chave);
  void erase(const const_iterator& it);

  bool operator==(const MapaEstado& outro) const;

 private:
  struct Registro {
    std::uint64_t inicio = 0;  // of the key's own bytes in chaves_
    std::uint32_t comum = 0;   // bytes shared with the key before; APAGADO: erased
    std::uint32_t proprio = 0;  // own bytes; TEXTO: the hash is textos_[first 8 bytes]
    std::uint64_t tamanho = 0;
    std::int64_t modificado = 0;  // FORA: one beyond 64 bits, at fora_[modificado]
    std::array<std::uint8_t, 32> sha256{};
  };
  static_assert(sizeof(Registro) == 64);
  static constexpr std::uint32_t APAGADO = 1u << 31, TEXTO = 1u << 31, FORA = 1u << 30;
  static constexpr std::size_t SALTO = 16;  // every 16th key is stored whole
  static constexpr std::size_t BLOCO = 4096;
  using Extra = std::map<std::string, Entrada, std::less<>>;

  const Registro& registro(std::size_t i) const { return blocos_[i / BLOCO][i % BLOCO]; }
  Registro& registro(std::size_t i) { return blocos_[i / BLOCO][i % BLOCO]; }
  std::size_t registros() const { return registros_; }
  std::uint32_t comum(std::size_t i) const { return registro(i).comum & ~APAGADO; }
  bool apagado(std::size_t i) const { return (registro(i).comum & APAGADO) != 0; }
  std::string_view proprio(std::size_t i) const {
    return std::string_view(chaves_).substr(registro(i).inicio, registro(i).proprio & ~(TEXTO | FORA));
  }
  // Turns the key of record i - 1 in `chave` into that of record i.
  void seguinte(std::size_t i, std::string& chave) const {
    chave.resize(comum(i));
    chave.append(proprio(i));
  }
  // The first record whose key is not below `chave`, its key in `achada`.
  std::size_t limite(std::string_view chave, std::string& achada) const;
  Entrada entrada(std::size_t i) const;
  void gravar(Registro& r, const Entrada& e);
  void acrescentar(std::string_view chave, const Entrada& e);
  void fundir();

  // Records in blocks of a fixed count: growing never copies them all,
  // which at a million would hold the old and the new room at once.
  std::vector<std::vector<Registro>> blocos_;
  std::size_t registros_ = 0;
  std::string chaves_;
  std::vector<std::string> textos_;  // hashes that are no 64 hex digits
  std::vector<__int128> fora_;       // write times beyond 64 bits
  std::string ultima_;               // key of the last record
  std::size_t apagados_ = 0;         // records erased
  Extra extra_;                      // keys absent from the records
};

class MapaEstado::const_iterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = MapaEstado::value_type;
  using difference_type = std::ptrdiff_t;
  using pointer = const value_type*;
  using reference = const value_type&;

  const_iterator() = default;
  const value_type& operator*() const { return atual_; }
  const value_type* operator->() const { return &atual_; }
  const_iterator& operator++();
  const_iterator operator++(int) {
    const_iterator antes = *this;
    ++*this;
    return antes;
  }
  friend bool operator==(const const_iterator& a, const const_iterator& b) {
    return a.i_ == b.i_ && a.o_ == b.o_;
  }

 private:
  friend class MapaEstado;
  // At record i (key `chave`) and extra entry o, erased records skipped.
  const_iterator(const MapaEstado* m, std::size_t i, std::string chave, Extra::const_iterator o);
  void escolher();

  const MapaEstado* m_ = nullptr;
  std::size_t i_ = 0;
  std::string chave_;  // of record i_
  Extra::const_iterator o_;
  bool do_registro_ = false;
  value_type atual_;
};

// Reads estado.json in the repository folder. A missing file (or folder)
// gives the empty map; any other failure gives ListaDanificada with the
// reader's error. Takes no lock: the file is only ever
// replaced by a rename.
std::expected<MapaEstado, ErroCofre> ler_estado(const std::filesystem::path& repo,
                                               const Contexto& ctx);

// Which estado.json a run's change log extends: the size and SHA-256 (hex)
// of the file's bytes as they were read (a missing file reads as no bytes).
struct BaseEstado {
  std::uint64_t tamanho = 0;
  std::string sha256;
  bool operator==(const BaseEstado&) const = default;
};

// As ler_estado, also giving the base of the bytes it parsed.
std::expected<MapaEstado, ErroCofre> ler_estado(const std::filesystem::path& repo,
                                               BaseEstado& base,
                                               const Contexto& ctx);

// Replaces estado.json in the repository folder by the map (pretty JSON,
// through estado.json.tmp, forced to disk, renamed). On failure the previous
// file stays and the error of the first failing step is returned.
std::expected<void, ErroIo> salvar_estado(const std::filesystem::path& repo,
                                          const MapaEstado& estado,
                                          const Contexto& ctx);

// The pretty JSON text that salvar_estado writes.
std::string texto_estado(const MapaEstado& estado);

}  // namespace cofre
