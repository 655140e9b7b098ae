/*
 * Keeps the map from key to size, time and hash in compact, sorted form, and reads and writes it
 * as JSON. Records store only the part of a key that differs from the key before, so a lookup
 * bisects over the records with whole keys and then walks forward. Keys past the last one are
 * appended; others wait in a small side map, and erased records are only marked, until a merge
 * rebuilds everything. Iteration joins both sources in ascending order, and writing, comparing and
 * merging all rely on that.
 */
#include "cofre/estado.h"


#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>

#include "cofre/arquivo.h"
#include "formatos/container.h"
#include "cofre/cripto.h"
#include "formatos/entrada_json.h"
#include "nucleo/utf8.h"

namespace cofre {

namespace {

int valor_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // upper case too: that text would not come back the same
}

}  // namespace

// Exactly 64 lower-case hex digits are packed into 32 bytes, "0a" becoming 0 * 16 + 10 = 10. Any
// other text is kept as it is, so that texto() gives back what came in.
Sha256::Sha256(std::string_view texto) {
  std::array<std::uint8_t, 32> bytes;
  bool hex = texto.size() == 64;
  for (std::size_t i = 0; hex && i < 32; ++i) {
    const int alto = valor_hex(texto[2 * i]), baixo = valor_hex(texto[2 * i + 1]);
    hex = alto >= 0 && baixo >= 0;
    bytes[i] = static_cast<std::uint8_t>(alto * 16 + baixo);
  }
  if (hex)
    valor_.emplace<1>(bytes);
  else
    valor_.emplace<0>(texto);
}

std::string Sha256::texto() const {
  if (const auto* t = std::get_if<0>(&valor_)) return *t;
  return para_hex(std::get<1>(valor_));
}

// Takes the items in any order; a later duplicate replaces the earlier one.
MapaEstado::MapaEstado(std::initializer_list<std::pair<std::string, Entrada>> itens) {
  for (const auto& [chave, e] : itens) insert_or_assign(chave, e);
}

void MapaEstado::clear() { *this = MapaEstado(); }

Entrada MapaEstado::entrada(std::size_t i) const {
  const Registro& r = registro(i);
  Entrada e;
  e.tamanho = r.tamanho;
  // With FORA set, `modificado` is not a time but an index into fora_.
  e.modificado = r.proprio & FORA ? fora_[static_cast<std::size_t>(r.modificado)] : r.modificado;
  if (r.proprio & TEXTO) {
    // With TEXTO set, the first eight bytes of the hash field hold an index into textos_. It is
    // copied out by memcpy because a byte array need not be aligned for a 64-bit read.
    std::uint64_t n;
    std::memcpy(&n, r.sha256.data(), sizeof n);
    e.sha256 = Sha256(textos_[n]);
  } else {
    e.sha256 = Sha256(r.sha256);
  }
  return e;
}

// The flags share `proprio` with the length of the key's own part, so only single bits are set or
// cleared here. Rewriting a record takes a new slot in fora_ or textos_ when it needs one; the old
// slot stays unused until fundir.
void MapaEstado::gravar(Registro& r, const Entrada& e) {
  r.tamanho = e.tamanho;
  // Nanoseconds since 1970 fit 64 bits until 2262; a time beyond (a
  // hand-edited list) is kept aside.
  if (e.modificado >= INT64_MIN && e.modificado <= INT64_MAX) {
    r.modificado = static_cast<std::int64_t>(e.modificado);
    r.proprio &= ~FORA;
  } else {
    r.modificado = static_cast<std::int64_t>(fora_.size());
    fora_.push_back(e.modificado);
    r.proprio |= FORA;
  }
  if (const auto* bytes = e.sha256.bytes()) {
    r.sha256 = *bytes;
    r.proprio &= ~TEXTO;
  } else {
    const std::uint64_t n = textos_.size();
    textos_.push_back(e.sha256.texto());
    std::memcpy(r.sha256.data(), &n, sizeof n);
    r.proprio |= TEXTO;
  }
}

// Requires `chave` to be above ultima_, or the map to have no records: nothing here checks the
// order, and a key out of place would break the search. After "docs/a.txt", the key "docs/b.txt"
// gets `comum` 5 and stores just "b.txt".
void MapaEstado::acrescentar(std::string_view chave, const Entrada& e) {
  Registro r;
  // Every SALTO-th record shares nothing and stores its key whole, which lets limite read it
  // without the records before it.
  if (registros_ % SALTO != 0) {
    const std::size_t max = std::min(chave.size(), ultima_.size());
    while (r.comum < max && chave[r.comum] == ultima_[r.comum]) ++r.comum;
  }
  r.inicio = chaves_.size();
  // Must come before gravar, which adds its flags to this same field; assigned later, it would
  // erase them.
  r.proprio = static_cast<std::uint32_t>(chave.size() - r.comum);
  chaves_.append(chave.substr(r.comum));
  gravar(r, e);
  // The full capacity is reserved at once, so a block does not reallocate while it fills.
  if (registros_ % BLOCO == 0) blocos_.emplace_back().reserve(BLOCO);
  blocos_.back().push_back(r);
  ++registros_;
  ultima_.assign(chave);
}

// Returns the first record whose key is not below `chave`, erased ones included, and puts its key
// in `achada`. When all keys are below, it returns the record count and an empty `achada`.
std::size_t MapaEstado::limite(std::string_view chave, std::string& achada) const {
  const std::size_t n = registros_;
  // The last block whose first key is not above `chave`.
  std::size_t lo = 0, hi = (n + SALTO - 1) / SALTO;
  while (lo < hi) {
    const std::size_t meio = lo + (hi - lo) / 2;
    if (proprio(meio * SALTO) <= chave)
      lo = meio + 1;
    else
      hi = meio;
  }
  achada.clear();
  // `chave` lies before the first record, or there are no records.
  if (lo == 0) {
    if (n > 0) achada.assign(proprio(0));
    return 0;
  }
  std::size_t i = (lo - 1) * SALTO;
  achada.assign(proprio(i));
  // Each key is rebuilt from the one before it, so the walk cannot skip records. It may end on the
  // next whole key when `chave` falls between two groups.
  while (achada < chave) {
    if (++i == n) {
      achada.clear();
      return n;
    }
    seguinte(i, achada);
  }
  return i;
}

MapaEstado::const_iterator MapaEstado::begin() const {
  std::string chave;
  // Record 0 gives its key even when erased, because the iterator needs it to rebuild the keys
  // that follow.
  if (registros_ != 0) chave.assign(proprio(0));
  return const_iterator(this, 0, std::move(chave), extra_.begin());
}

MapaEstado::const_iterator MapaEstado::end() const {
  return const_iterator(this, registros_, {}, extra_.end());
}

MapaEstado::const_iterator MapaEstado::find(std::string_view chave) const {
  std::string achada;
  const std::size_t i = limite(chave, achada);
  if (i < registros_ && achada == chave) {
    // An erased key cannot also be in extra_, since inserting it again revives its record; there
    // is no need to look further.
    if (apagado(i)) return end();
    // lower_bound sets the side map to its first key after this one, so that stepping on from here
    // stays in order.
    return const_iterator(this, i, std::move(achada), extra_.lower_bound(chave));
  }
  auto o = extra_.find(chave);
  if (o == extra_.end()) return end();
  // `i` and `achada` already stand at the first record above `chave`, which is where the iteration
  // goes on after this side entry.
  return const_iterator(this, i, std::move(achada), o);
}

bool MapaEstado::contains(std::string_view chave) const { return find(chave) != end(); }

Entrada MapaEstado::at(std::string_view chave) const {
  auto it = find(chave);
  if (it == end()) throw std::out_of_range("MapaEstado::at");
  return it->second;
}

void MapaEstado::insert_or_assign(std::string_view chave, const Entrada& e) {
  // Keys wait in extra_ only below ultima_, which never falls: one past
  // it is new.
  if (registros_ == 0 || ultima_ < chave) {
    acrescentar(chave, e);
    return;
  }
  std::string achada;
  const std::size_t i = limite(chave, achada);
  if (i < registros_ && achada == chave) {
    if (apagado(i)) {
      // The key's bytes were never removed, so clearing the mark brings the record back in its old
      // place.
      registro(i).comum &= ~APAGADO;
      --apagados_;
    }
    gravar(registro(i), e);
    return;
  }
  auto o = extra_.find(chave);
  if (o != extra_.end()) {
    o->second = e;
    return;
  }
  // A new key between existing records. Up to 65536 records the limit is 4096 waiting keys; with
  // 160000 it is 10000.
  extra_.emplace(std::string(chave), e);
  // Merged once it holds a sixteenth of the records: a run that adds keys
  // all over the tree pays for a few merges, never one per key.
  if (extra_.size() > std::max<std::size_t>(4096, registros_ / 16)) fundir();
}

MapaEstado::Referencia MapaEstado::operator[](std::string_view chave) {
  // A missing key first gets a default Entrada, as with std::map.
  if (!contains(chave)) insert_or_assign(chave, Entrada{});
  return Referencia(*this, chave);
}

std::size_t MapaEstado::erase(std::string_view chave) {
  std::string achada;
  const std::size_t i = limite(chave, achada);
  if (i < registros_ && achada == chave) {
    if (apagado(i)) return 0;
    // Marked, not removed: the next record's key is coded against this one, so its bytes must stay
    // until fundir. With 100000 records, the merge comes after more than 50000 marks.
    registro(i).comum |= APAGADO;
    ++apagados_;
    if (apagados_ > std::max<std::size_t>(4096, registros_ / 2)) fundir();
    return 1;
  }
  if (auto o = extra_.find(chave); o != extra_.end()) {
    extra_.erase(o);
    return 1;
  }
  return 0;
}

void MapaEstado::erase(const const_iterator& it) { erase(it->first); }

// Rebuilds the map from its own iteration, which yields the live keys in the ascending order
// acrescentar needs. Erased records and unused slots of fora_ and textos_ disappear. Records get
// new numbers and extra_ is emptied, so iterators taken before must not be used after it;
// insert_or_assign and erase can both trigger it.
void MapaEstado::fundir() {
  MapaEstado novo;
  for (const auto& [chave, e] : *this) novo.acrescentar(chave, e);
  novo.chaves_.shrink_to_fit();
  *this = std::move(novo);
}

// Compares the joined view, so two maps with equal content match even if one still has keys
// waiting or records marked. Equal sizes let the loop test only `a` for its end.
bool MapaEstado::operator==(const MapaEstado& outro) const {
  if (size() != outro.size()) return false;
  for (auto a = begin(), b = outro.begin(); a != end(); ++a, ++b)
    if (a->first != b->first || a->second != b->second) return false;
  return true;
}

MapaEstado::const_iterator::const_iterator(const MapaEstado* m, std::size_t i, std::string chave,
                                           Extra::const_iterator o)
    : m_(m), i_(i), chave_(std::move(chave)), o_(o) {
  // `chave` must be the key of record `i`. Erased records are stepped over one at a time,
  // rebuilding each key, because the next one depends on it.
  while (i_ < m_->registros() && m_->apagado(i_)) {
    if (++i_ < m_->registros()) m_->seguinte(i_, chave_);
  }
  escolher();
}

// Takes the smaller of the two current keys and copies that item into atual_. A key lives in only
// one source, so ties do not arise. With both sources at their end, atual_ keeps its last value.
void MapaEstado::const_iterator::escolher() {
  const bool ha_registro = i_ < m_->registros();
  const bool ha_extra = o_ != m_->extra_.end();
  do_registro_ = ha_registro && (!ha_extra || chave_ < o_->first);
  if (do_registro_) {
    atual_.first = chave_;
    atual_.second = m_->entrada(i_);
  } else if (ha_extra) {
    atual_.first = o_->first;
    atual_.second = o_->second;
  }
}

MapaEstado::const_iterator& MapaEstado::const_iterator::operator++() {
  // Only the source that gave the current item moves on. Records "a" and "c" with "b" waiting in
  // extra_ come out as a, b, c.
  if (do_registro_) {
    do {
      if (++i_ < m_->registros()) m_->seguinte(i_, chave_);
    } while (i_ < m_->registros() && m_->apagado(i_));
  } else {
    ++o_;
  }
  escolher();
  return *this;
}

void escrever_entrada(json::Escritor& e, const Entrada& entrada) {
  e.inicio_objeto();
  e.campo_numero("tamanho", entrada.tamanho);
  e.campo_numero("modificado", entrada.modificado);
  e.campo_texto("sha256", entrada.sha256.texto());
  e.fim_objeto();
}

void escrever_mapa_estado(json::Escritor& e, const MapaEstado& mapa) {
  e.inicio_objeto();
  // Members come out in ascending key order, which lets the reader append each one instead of
  // searching for its place.
  for (const auto& [chave, entrada] : mapa) {
    e.chave(chave);
    escrever_entrada(e, entrada);
  }
  e.fim_objeto();
}

json::Resultado<void> ler_entrada(json::Leitor& l, Entrada& x) {
  return l.ler_registro(
      "struct Entrada",
      {
          {"tamanho", json::OBRIGATORIO, [&](json::Leitor& l) { return l.ler_u64(x.tamanho); }},
          {"modificado", json::OBRIGATORIO,
           [&](json::Leitor& l) { return l.ler_i128(x.modificado); }},
          {"sha256", json::OBRIGATORIO,
           [&](json::Leitor& l) {
             // Any text is accepted; Sha256 keeps one that is not a plain hash unchanged.
             std::string texto;
             auto r = l.ler_texto(texto);
             if (r) x.sha256 = Sha256(texto);
             return r;
           }},
      });
}

// Reads one member written exactly in the layout of `forma` and returns the bytes consumed, or 0
// when the text differs in any way. `chave` points into `t` and lives no longer than it. After a
// 0, `chave` and `e` may be partly filled and must be ignored.
std::size_t membro_simples(std::string_view t, bool primeiro, std::string_view& chave, Entrada& e,
                           const FormaMembro& forma) {
  std::size_t i = 0;
  auto literal = [&](std::string_view s) {
    if (t.size() - i < s.size() || std::memcmp(t.data() + i, s.data(), s.size()) != 0) return false;
    i += s.size();
    return true;
  };
  // Digits without a leading zero, at most `maximo` of them.
  auto natural = [&](unsigned __int128& v, std::size_t maximo) {
    const std::size_t ini = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    const std::size_t n = i - ini;
    // Accepts "0" but refuses "007" and an empty run of digits.
    if (n == 0 || n > maximo || (n > 1 && t[ini] == '0')) return false;
    v = 0;
    for (std::size_t k = ini; k < i; ++k) v = v * 10 + static_cast<unsigned>(t[k] - '0');
    return true;
  };

  if (!primeiro && !literal(",")) return 0;
  if (!literal(forma.antes_chave)) return 0;
  const std::size_t inicio = i;
  bool ascii = true;
  while (i < t.size()) {
    const auto b = static_cast<unsigned char>(t[i]);
    // Stops at the closing quote, and also at an escape or a control byte, which are not decoded
    // here.
    if (b == '"' || b == '\\' || b < 0x20) break;
    ascii = ascii && b < 0x80;
    ++i;
  }
  if (i == t.size()) return 0;
  chave = t.substr(inicio, i - inicio);
  // Checking UTF-8 costs a second pass, so it is done only when a byte of 0x80 or above was seen.
  if (!ascii && !nucleo::utf8_valido(chave)) return 0;

  unsigned __int128 v;
  // Some numbers of 20 digits would fit as well, but they are simply not taken by this path.
  if (!literal(forma.ate_tamanho) || !natural(v, 19)) return 0;  // 19 digits fit in 64 bits
  e.tamanho = static_cast<std::uint64_t>(v);
  if (!literal(forma.ate_modificado)) return 0;
  const bool negativo = literal("-");
  if (!natural(v, 38)) return 0;  // 38 digits fit in 127 bits
  e.modificado = negativo ? -static_cast<__int128>(v) : static_cast<__int128>(v);
  if (!literal(forma.ate_sha256)) return 0;
  const std::size_t hash = i;
  while (i < t.size() && t[i] >= 0x20 && t[i] < 0x7f && t[i] != '"' && t[i] != '\\') ++i;
  const std::size_t fim_hash = i;
  if (!literal(forma.fim)) return 0;
  e.sha256 = Sha256(t.substr(hash, fim_hash - hash));
  return i;
}

json::Resultado<void> ler_mapa_estado(json::Leitor& l, MapaEstado& mapa) {
  // Keys come in ascending order from the writer: each goes in at the end.
  auto guardar = [&mapa](std::string_view chave, Entrada&& entrada) {
    // Works for keys in any order too: one out of place waits in extra_, and a repeated one
    // replaces the earlier entry.
    mapa.insert_or_assign(chave, entrada);
  };
  auto membro = [&](std::string chave, json::Leitor& l) -> json::Resultado<void> {
    Entrada entrada;
    // The entry is stored only once it has been read whole.
    if (auto r = ler_entrada(l, entrada); !r) return r;
    guardar(chave, std::move(entrada));
    return {};
  };
  // Almost every member of estado.json, and of an index, takes this path.
  auto rapido = [&](std::string_view t, bool primeiro) -> std::size_t {
    std::string_view chave;
    Entrada entrada;
    std::size_t n = membro_simples(t, primeiro, chave, entrada, FORMA_BONITA);
    // Starts again from the beginning of `t` and overwrites what the first attempt left. When both
    // return 0, nothing has been stored, so reading the member in full adds it just once.
    if (n == 0) n = membro_simples(t, primeiro, chave, entrada, FORMA_COMPACTA);
    if (n != 0) guardar(chave, std::move(entrada));
    return n;
  };
  return l.ler_mapa_rapido(membro, rapido);
}

std::string texto_estado(const MapaEstado& estado) {
  json::SaidaTexto saida;
  json::Escritor e(saida, json::Forma::Bonita);
  escrever_mapa_estado(e, estado);
  return saida.texto;
}

namespace {

// estado.json read, its bytes shown to `visto` on the way; none yet is an
// empty state, and false in `achado`.
std::expected<MapaEstado, ErroCofre> ler_estado_visto(
    const std::filesystem::path& repo, const Contexto& ctx,
    const std::function<void(const char*, std::size_t)>& visto, bool& achado) {
  MapaEstado mapa;
  auto r = ler_arquivo_json((repo / "estado.json").string(),
                            [&](json::Leitor& l) { return ler_mapa_estado(l, mapa); }, ctx.sis(),
                            visto);
  achado = r.has_value();
  if (r) return mapa;
  // No state file yet: nothing is stored.
  if (r.error().tipo == TipoErroIo::NaoEncontrado) return MapaEstado{};
  // Any other failure must not pass for an empty state, or a damaged list would look like a
  // repository with nothing stored.
  return std::unexpected(ErroCofre::ListaDanificada{r.error()});
}

}  // namespace

std::expected<MapaEstado, ErroCofre> ler_estado(const std::filesystem::path& repo,
                                               const Contexto& ctx) {
  bool achado = false;
  return ler_estado_visto(repo, ctx, {}, achado);
}

// Size and hash are taken from the same bytes the parser receives, in a single pass, so `base`
// describes exactly the state returned. On failure `base` is left as it was.
std::expected<MapaEstado, ErroCofre> ler_estado(const std::filesystem::path& repo,
                                               BaseEstado& base, const Contexto& ctx) {
  Sha256Corrente sha;
  std::uint64_t tamanho = 0;
  bool achado = false;
  auto mapa = ler_estado_visto(
      repo, ctx,
      [&](const char* dados, std::size_t n) {
        sha.juntar(dados, n);
        tamanho += n;
      },
      achado);
  if (!mapa) return mapa;
  if (!achado) {
    // No state file yet: the base is no bytes at all.
    tamanho = 0;
    // Restarts the hash, so that hex() gives the hash of zero bytes, matching the size of 0.
    sha.iniciar();
  }
  base = BaseEstado{tamanho, sha.hex()};
  return mapa;
}

std::expected<void, ErroIo> salvar_estado(const std::filesystem::path& repo,
                                          const MapaEstado& estado, const Contexto& ctx) {
  return substituir_arquivo_json((repo / "estado.json").string(), json::Forma::Bonita,
                                 [&](json::Escritor& e) { escrever_mapa_estado(e, estado); }, {},
                                 ctx.sis());
}

}  // namespace cofre
