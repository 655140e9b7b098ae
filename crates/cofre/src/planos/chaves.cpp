/*
 * Remembers a plan's key in a JSON file of its own, under "chaves" in the configuration folder.
 * salvar_chave protects the key, writes it as hex and stores it beside the encryption info;
 * carregar_chave_guardada goes the same way back and checks the key against that info before
 * handing it out. dpapi serves both directions with the same ENTROPIA, without which stored keys
 * could not be matched up again.
 */
#include "cofre/chaves.h"

#include <fcntl.h>
#include <openssl/crypto.h>

#include <cerrno>
#include <string>

#include "cofre/arquivo.h"
#include "formatos/cripto_json.h"
#include "cofre/json.h"
#include "cofre/nome_seguro.h"
#include "plataforma/protecao.h"

namespace cofre {

namespace {

// Mixed into every protection of a remembered key; never changes once key
// files exist. 22 printable ASCII bytes.
constexpr std::string_view ENTROPIA = "Tavori Backup chaves 1";
// Stops the build if an edit changes the length of the text.
static_assert(ENTROPIA.size() == 22);

// A view, not a copy: the text behind s must outlive the span.
std::span<const std::uint8_t> bytes_de(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

struct Guardado {
  InfoCripto info;
  std::string chave;
};

// Accepts a complete record with nothing after it; a parse error, a null "info" or trailing text
// gives nullopt.
std::optional<Guardado> ler_guardado(std::string_view texto) {
  json::FonteMemoria fonte(texto);
  json::Leitor leitor(fonte);
  Guardado g;
  bool info_nula = false;
  auto r = leitor.ler_registro(
      "struct Guardado",
      {
          {"info", json::OBRIGATORIO,
           [&](json::Leitor& l) -> json::Resultado<void> {
             auto info = ler_info_cripto(l);
             if (!info) return std::unexpected(info.error());
             // A null "info" is valid JSON for ler_info_cripto, so it is noted here and refused
             // after the record has been read.
             if (!*info) info_nula = true;
             else g.info = std::move(**info);
             return {};
           }},
          {"chave", json::OBRIGATORIO, [&](json::Leitor& l) { return l.ler_texto(g.chave); }},
      });
  if (!r || info_nula || !leitor.fim()) return std::nullopt;
  return g;
}

}  // namespace

// Saving, loading and forgetting all get the path here, so they agree on the file for a given id.
std::filesystem::path caminho_chave(std::string_view id_plano, const Contexto& ctx) {
  return std::filesystem::path(juntar_caminho(juntar_caminho(ctx.sis().pasta_config(), "chaves"),
                                              nome_seguro(id_plano) + ".json"));
}

std::expected<std::vector<std::uint8_t>, ErroIo> dpapi(std::span<const std::uint8_t> dados, bool proteger,
                                                       const Contexto& ctx) {
  return proteger ? plataforma::proteger(dados, bytes_de(ENTROPIA), ctx.sis())
                  : plataforma::desproteger(dados, bytes_de(ENTROPIA), ctx.sis());
}

std::expected<void, ErroIo> salvar_chave(std::string_view id_plano, const InfoCripto& info,
                                         const Chave& chave, const Contexto& ctx) {
  const auto caminho = caminho_chave(id_plano, ctx);
  auto blob = dpapi(chave, true, ctx);
  if (!blob) return std::unexpected(blob.error());
  // The protected blob is binary and JSON holds text; hex takes two characters a byte.
  const std::string hex = para_hex(*blob);
  OpcoesSubstituir opcoes;
  opcoes.modo_pastas = 0700;
  opcoes.modo_arquivo = 0600;
  // Two saves of one plan share the temporary name: take turns.
  opcoes.travar_pasta = true;
  return substituir_arquivo_json(
      caminho.string(), json::Forma::Bonita,
      [&](json::Escritor& w) {
        w.inicio_objeto();
        w.chave("info");
        escrever_info_cripto(w, info);
        w.campo_texto("chave", hex);
        w.fim_objeto();
      },
      opcoes, ctx.sis());
}

std::optional<ChaveGuardada> carregar_chave_guardada(std::string_view id_plano,
                                                     const Contexto& ctx) {
  // A pipe in the file's place must not block the caller: only a regular
  // file is read.
  auto texto = ler_arquivo_inteiro(caminho_chave(id_plano, ctx).string(), ctx.sis());
  // From here on every failure ends in nullopt, so the caller can't tell a missing file from a
  // damaged one or from a key that won't open.
  if (!texto) return std::nullopt;
  auto guardado = ler_guardado(*texto);
  if (!guardado) return std::nullopt;
  auto blob = de_hex(guardado->chave);
  if (!blob) return std::nullopt;
  auto aberto = dpapi(*blob, false, ctx);
  if (!aberto) return std::nullopt;
  // The size must match before the copy below, which would otherwise overrun the fixed array or
  // leave part of it unset.
  if (aberto->size() != std::tuple_size_v<Chave>) {
    OPENSSL_cleanse(aberto->data(), aberto->size());
    return std::nullopt;
  }
  ChaveGuardada r;
  std::copy(aberto->begin(), aberto->end(), r.chave.begin());
  // Wipes the heap copy of the plain key. Unlike a memset just before the memory is freed, this
  // call isn't optimised away.
  OPENSSL_cleanse(aberto->data(), aberto->size());
  // Data that opens correctly may still hold a key that doesn't belong to this info, so the
  // verifier has the last word.
  if (!verificar_chave(guardado->info.verificador, r.chave)) return std::nullopt;
  r.info = std::move(guardado->info);
  return r;
}

// The result of the deletion is ignored, so forgetting a key that was never saved does no harm.
void esquecer_chave(std::string_view id_plano, const Contexto& ctx) {
  ctx.sis().apagar(caminho_chave(id_plano, ctx).c_str());
}

}  // namespace cofre
