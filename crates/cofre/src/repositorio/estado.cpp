#include "cofre/estado.h"

#include <cstring>

#include "cofre/arquivo.h"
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

void escrever_entrada(json::Escritor& e, const Entrada& entrada) {
  e.inicio_objeto();
  e.campo_numero("tamanho", entrada.tamanho);
  e.campo_numero("modificado", entrada.modificado);
  e.campo_texto("sha256", entrada.sha256.texto());
  e.fim_objeto();
}

void escrever_mapa_estado(json::Escritor& e, const MapaEstado& mapa) {
  e.inicio_objeto();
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
             std::string texto;
             auto r = l.ler_texto(texto);
             if (r) x.sha256 = Sha256(texto);
             return r;
           }},
      });
}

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
    if (b == '"' || b == '\\' || b < 0x20) break;
    ascii = ascii && b < 0x80;
    ++i;
  }
  if (i == t.size()) return 0;
  chave = t.substr(inicio, i - inicio);
  if (!ascii && !nucleo::utf8_valido(chave)) return 0;

  unsigned __int128 v;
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
    if (mapa.empty() || mapa.rbegin()->first < chave)
      mapa.emplace_hint(mapa.end(), chave, std::move(entrada));
    else
      mapa.insert_or_assign(std::string(chave), std::move(entrada));
  };
  auto membro = [&](std::string chave, json::Leitor& l) -> json::Resultado<void> {
    Entrada entrada;
    if (auto r = ler_entrada(l, entrada); !r) return r;
    guardar(chave, std::move(entrada));
    return {};
  };
  // Almost every member of estado.json, and of an index, takes this path.
  auto rapido = [&](std::string_view t, bool primeiro) -> std::size_t {
    std::string_view chave;
    Entrada entrada;
    std::size_t n = membro_simples(t, primeiro, chave, entrada, FORMA_BONITA);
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

std::expected<MapaEstado, ErroCofre> ler_estado(const std::filesystem::path& repo,
                                               const Contexto& ctx) {
  MapaEstado mapa;
  auto r = ler_arquivo_json((repo / "estado.json").string(),
                            [&](json::Leitor& l) { return ler_mapa_estado(l, mapa); }, ctx.sis());
  if (r) return mapa;
  // No state file yet: nothing is stored.
  if (r.error().tipo == TipoErroIo::NaoEncontrado) return MapaEstado{};
  return std::unexpected(ErroCofre::ListaDanificada{r.error()});
}

std::expected<void, ErroIo> salvar_estado(const std::filesystem::path& repo,
                                          const MapaEstado& estado, const Contexto& ctx) {
  return substituir_arquivo_json((repo / "estado.json").string(), json::Forma::Bonita,
                                 [&](json::Escritor& e) { escrever_mapa_estado(e, estado); }, {},
                                 ctx.sis());
}

}  // namespace cofre
