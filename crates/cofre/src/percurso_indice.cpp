/*
 * Streams an index from disk through the decompressor into the JSON reader and calls the visitor
 * as soon as each file's entry is parsed. percorrer_indice tries this single pass first. If a key
 * breaks the order, it loads the whole index with ler_indice and visits everything again from that
 * map, after telling the visitor to start over.
 */
#include "cofre/percurso_indice.h"

#include <string>

#include "cofre/arquivo.h"
#include "cofre/indice.h"
#include "cofre/json.h"
#include "entrada_json.h"
#include "gzip.h"
#include "nucleo/idioma.h"
#include "pasta.h"

namespace cofre {

namespace {

// Lets the JSON reader pull from a decompressor. It holds a reference, so the decompressor must
// outlive it.
class FonteDescomprimida final : public json::Fonte {
 public:
  explicit FonteDescomprimida(DescompressorGzip& d) : d_(d) {}
  std::expected<std::size_t, ErroIo> ler(char* destino, std::size_t n) override {
    return d_.ler(destino, n);
  }

 private:
  DescompressorGzip& d_;
};

enum class Passo { Pronto, ForaDeOrdem };

// The index record as ler_indice reads it, with "arquivos" handed to
// `visitar` instead of gathered. Stops with ForaDeOrdem at the first key
// that is not above the one before.
std::expected<Passo, ErroCofre> percorrer_em_fluxo(const std::filesystem::path& caminho,
                                                   std::string_view data,
                                                   const VisitaArquivo& visitar) {
  FonteArquivo arquivo(caminho.string());
  // Opening a folder for reading can succeed on POSIX systems, hence the second test. Both cases
  // are reported as a missing date.
  if (!arquivo.aberto() || e_pasta(caminho))
    return std::unexpected(ErroCofre::Mensagem{
        nucleo::frase("erro-data-sumiu", {{"data", std::string(data)}})});

  // Each stage refers to the one declared before it, so this order of declaration also keeps them
  // alive long enough: file, decompressor, source, reader.
  DescompressorGzip descompressor([&](char* p, std::size_t n) { return arquivo.ler(p, n); });
  FonteDescomprimida fonte(descompressor);
  json::Leitor leitor(fonte);

  std::string texto;  // the record's other members are checked, not kept
  std::string anterior;
  bool primeiro = true;
  bool fora_de_ordem = false;
  Entrada entrada;
  auto arquivos = [&](json::Leitor& l) {
    return l.ler_mapa([&](std::string chave, json::Leitor& l) -> json::Resultado<void> {
      // The comparison also stops at a repeated key: with "a", "b", "b" two files are visited
      // before the stop. primeiro lets an empty first key through, which would otherwise equal the
      // empty anterior.
      if (!primeiro && chave <= anterior) {
        fora_de_ordem = true;
        return std::unexpected(json::ErroJson{"keys out of order"});
      }
      if (auto r = ler_entrada(l, entrada); !r) return r;
      visitar(chave, entrada);
      // Moved only after the visit, which still needs chave.
      anterior = std::move(chave);
      primeiro = false;
      return {};
    });
  };
  auto r = leitor.ler_registro(
      "struct Indice",
      {
          {"carimbo", json::OBRIGATORIO, [&](json::Leitor& l) { return l.ler_texto(texto); }},
          {"computador", json::OBRIGATORIO, [&](json::Leitor& l) { return l.ler_texto(texto); }},
          {"plano", json::OBRIGATORIO, [&](json::Leitor& l) { return l.ler_texto(texto); }},
          {"origens", json::OBRIGATORIO,
           [&](json::Leitor& l) {
             return l.ler_lista([&](json::Leitor& l) { return l.ler_texto(texto); });
           }},
          {"arquivos", json::OBRIGATORIO, arquivos},
      });
  // Tested before r, because the deliberate stop also left an error in r that would be reported as
  // a damaged index.
  if (fora_de_ordem) return Passo::ForaDeOrdem;
  // Reading on to the end also makes the decompressor check the trailer.
  if (r) r = leitor.fim();
  if (!r)
    return std::unexpected(ErroCofre::Mensagem{nucleo::frase(
        "erro-lista-data-danificada", {{"data", std::string(data)}, {"erro", r.error().texto()}})});
  return Passo::Pronto;
}

}  // namespace

std::expected<void, ErroCofre> percorrer_indice(const std::filesystem::path& repo,
                                                std::string_view data,
                                                const VisitaArquivo& visitar,
                                                const std::function<void()>& recomecar) {
  // The same bare-stem rule as ler_indice.
  if (data.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos)
    return std::unexpected(ErroCofre::Mensagem{
        nucleo::frase("erro-data-sumiu", {{"data", std::string(data)}})});
  // With separators, colons and NUL ruled out above, the name stays a single component inside
  // "indices".
  const auto caminho = repo / "indices" / (std::string(data) + ".json.gz");
  auto passo = percorrer_em_fluxo(caminho, data, visitar);
  if (!passo) return std::unexpected(passo.error());
  if (*passo == Passo::Pronto) return {};

  // Not in key order: only the whole map can give that order.
  auto indice = ler_indice(repo, data);
  if (!indice) return std::unexpected(indice.error());
  // Called only once the second read has succeeded. For keys stored as "b", "a" the visitor sees
  // "b", then this call, then "a" and "b".
  recomecar();
  for (const auto& [chave, e] : indice->arquivos) visitar(chave, e);
  return {};
}

}  // namespace cofre
