// Reading command arguments: the argument text is read once by `Leitor`
// into a tree (ler_texto_valor), noting the keys each object repeated;
// `LeitorValor` then applies the same record rules over that tree (sorted
// keys, the later of repeated members kept), its texts without position.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "cofre/json.h"

namespace cofre::json {

// The keys that occurred more than once in objects of a tree read from text,
// by the address of each such object's members (its object_t: stable while
// the tree lives, also when the tree is moved), in the order of their second
// occurrence.
struct Repeticoes : std::map<const void*, std::vector<std::string>> {};

// ---------------------------------------------------------------- value reader

// The same record rules over an already parsed value, without positions.
// Objects are met in ascending byte order of their keys, each key once (of a
// key the text repeated, the later value).
class LeitorValor {
 public:
  using Campo = CampoDe<LeitorValor>;

  explicit LeitorValor(const nlohmann::json& valor) : v_(valor) {}
  // Over a tree read from text: a record field whose key the object
  // repeated is refused ("duplicate field `x`"), also in nested values.
  LeitorValor(const nlohmann::json& valor, const Repeticoes& repeticoes)
      : v_(valor), repeticoes_(&repeticoes) {}
  const nlohmann::json& valor() const { return v_; }

  Resultado<void> ler_texto(std::string& destino, std::string_view esperado = "a string");
  Resultado<void> ler_caminho(std::string& destino) { return ler_texto(destino, "path string"); }
  Resultado<void> ler_booleano(bool& destino);
  Resultado<void> ler_u8(std::uint8_t& destino);
  Resultado<void> ler_u16(std::uint16_t& destino);
  Resultado<void> ler_u32(std::uint32_t& destino);
  Resultado<void> ler_u64(std::uint64_t& destino);
  Resultado<void> ler_i32(std::int32_t& destino);
  Resultado<void> ler_i64(std::int64_t& destino);

  // As Leitor::ler_registro; an array longer than the record gives
  // "invalid length N, expected fewer elements in array".
  Resultado<void> ler_registro(std::string_view nome, const std::vector<Campo>& campos,
                               std::string_view esperado_tipo = {});
  Resultado<void> ler_lista(const std::function<Resultado<void>(LeitorValor&)>& elemento,
                            std::string_view esperado = "a sequence");
  Resultado<void> ler_mapa(
      const std::function<Resultado<void>(std::string chave, LeitorValor&)>& membro,
      std::string_view esperado = "a map");
  bool e_nulo() const;

  // The invalid-type text for this value.
  ErroJson tipo_invalido_aqui(std::string_view esperado) const;
  // How this value is named in invalid-type texts.
  std::string descricao() const;

 private:
  LeitorValor sub(const nlohmann::json& valor) const;

  const nlohmann::json& v_;
  const Repeticoes* repeticoes_ = nullptr;
};

// A whole text holding one JSON value, white space around it allowed, read
// into a tree; the keys its objects repeated go to `repeticoes`. Faults carry
// the reader's text and position.
Resultado<nlohmann::json> ler_texto_valor(std::string_view texto, Repeticoes& repeticoes);

}  // namespace cofre::json
