/*
 * Stores and finds the indexes of a repository: one compressed JSON file per backup, named by its
 * local time stamp. Saving streams the JSON writer through the gzip compressor into a file
 * replacement, and loading runs the same chain backwards. Stamps are parsed and checked here,
 * turned into instants with the system's zone offsets, and used to choose the latest index not in
 * the future. When there is no index at all, carregar_indice builds one from the saved state and
 * its log.
 */
#include "formatos/indice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "cofre/arquivo.h"
#include "cofre/json.h"
#include "formatos/entrada_json.h"
#include "formatos/gzip.h"
#include "plataforma/pasta.h"
#include "repositorio/registro.h"
#include "nucleo/utf8.h"

namespace cofre {

namespace ch = std::chrono;

namespace {

// Does no bounds check: the caller must make sure that pos + n lies within `s`. Signs and spaces
// are refused.
bool digitos(std::string_view s, std::size_t pos, std::size_t n, int& valor) {
  valor = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    valor = valor * 10 + (s[i] - '0');
  }
  return true;
}

// `mes` must be 1 to 12, as it indexes the table. February has 29 days in 2000 but 28 in 1900.
int dias_do_mes(int ano, int mes) {
  static constexpr int DIAS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
  return mes == 2 && bissexto ? 29 : DIAS[mes - 1];
}

constexpr std::string_view SUFIXO_INDICE = ".json.gz";

void escrever_indice(json::Escritor& e, const Indice& indice) {
  e.inicio_objeto();
  e.campo_texto("carimbo", indice.carimbo);
  e.campo_texto("computador", indice.computador);
  e.campo_texto("plano", indice.plano);
  e.chave("origens");
  e.inicio_lista();
  for (const auto& origem : indice.origens) e.texto(origem);
  e.fim_lista();
  // escrever_arquivos
  e.chave("arquivos");
  escrever_mapa_estado(e, indice.arquivos);
  e.fim_objeto();
}

json::Resultado<void> ler_indice_json(json::Leitor& l, Indice& x) {
  return l.ler_registro(
      "struct Indice",
      {
          {"carimbo", json::OBRIGATORIO, [&](json::Leitor& l) { return l.ler_texto(x.carimbo); }},
          {"computador", json::OBRIGATORIO,
           [&](json::Leitor& l) { return l.ler_texto(x.computador); }},
          {"plano", json::OBRIGATORIO, [&](json::Leitor& l) { return l.ler_texto(x.plano); }},
          {"origens", json::OBRIGATORIO,
           [&](json::Leitor& l) {
             // Cleared first, so that the result holds just what this list gives even if `x` had
             // content.
             x.origens.clear();
             return l.ler_lista([&](json::Leitor& l) -> json::Resultado<void> {
               std::string origem;
               if (auto r = l.ler_texto(origem); !r) return r;
               x.origens.push_back(std::move(origem));
               return {};
             });
           }},
          // ler_arquivos
          {"arquivos", json::OBRIGATORIO,
           [&](json::Leitor& l) {
             x.arquivos.clear();
             return ler_mapa_estado(l, x.arquivos);
           }},
      });
}

// The JSON writer's text goes straight into the compressor.
class SaidaGzip final : public json::Saida {
 public:
  // Keeps a reference, so the compressor must outlive this object.
  explicit SaidaGzip(CompressorGzip& c) : c_(c) {}
  std::expected<void, ErroIo> escrever(std::string_view bytes) override {
    return c_.escrever(bytes);
  }

 private:
  CompressorGzip& c_;
};

// The decompressed text as the JSON reader's source.
class FonteGzip final : public json::Fonte {
 public:
  explicit FonteGzip(DescompressorGzip& d) : d_(d) {}
  std::expected<std::size_t, ErroIo> ler(char* destino, std::size_t n) override {
    return d_.ler(destino, n);
  }

 private:
  DescompressorGzip& d_;
};

}  // namespace

// Reads the first 19 bytes, as in "2024-03-09T14-05-07", and accepts whatever follows, so a name
// with a suffix such as "-2" still counts. The result carries no zone.
std::optional<std::chrono::local_seconds> ler_carimbo_local(std::string_view nome) {
  if (nome.size() < 19) return std::nullopt;
  if (nome.size() > 19) {
    // A byte from 0x80 to 0xBF continues a UTF-8 character, so the stamp would end in the middle
    // of one.
    auto c = static_cast<unsigned char>(nome[19]);
    if (c >= 0x80 && c <= 0xBF) return std::nullopt;
  }
  int ano, mes, dia, hora, minuto, segundo;
  if (!digitos(nome, 0, 4, ano) || nome[4] != '-' || !digitos(nome, 5, 2, mes) ||
      nome[7] != '-' || !digitos(nome, 8, 2, dia) || nome[10] != 'T' ||
      !digitos(nome, 11, 2, hora) || nome[13] != '-' || !digitos(nome, 14, 2, minuto) ||
      nome[16] != '-' || !digitos(nome, 17, 2, segundo)) {
    return std::nullopt;
  }
  // The month is tested before dias_do_mes is called, which needs it in range.
  if (mes < 1 || mes > 12 || dia < 1 || dia > dias_do_mes(ano, mes)) return std::nullopt;
  if (hora > 23 || minuto > 59 || segundo > 59) return std::nullopt;
  return ch::local_days{ch::year{ano} / mes / dia} + ch::hours{hora} + ch::minutes{minuto} +
         ch::seconds{segundo};
}

// Fixed widths with leading zeros make byte order equal time order for four-digit years, and give
// the form ler_carimbo_local reads.
std::string texto_carimbo(std::chrono::local_seconds hora) {
  const DataHoraLocal c = campos_locais(hora);
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d-%02d-%02d", c.ano, c.mes, c.dia,
                        c.hora, c.minuto, c.segundo);
  return std::string(buf, static_cast<std::size_t>(n));
}

std::optional<Instante> ler_carimbo(std::string_view nome, const Contexto& ctx) {
  Sistema& sis = ctx.sis();
  const auto campos = ler_carimbo_local(nome);
  if (!campos) return std::nullopt;
  const ch::sys_seconds como_utc{campos->time_since_epoch()};

  // The fields as if they were UTC; each offset in force within a day and a
  // half of that gives a candidate, which counts when that same offset is in
  // force at the candidate instant. Two: it occurred twice, the earlier wins.
  // None: the local time was skipped here (a stamp written under another
  // zone, or before the rules changed); it is read with the offset in force
  // before the skip, as the clocks then still showed it.
  std::optional<ch::sys_seconds> melhor;
  for (ch::hours passo : {ch::hours{-36}, ch::hours{0}, ch::hours{36}}) {
    // Say the offset falls from +2 h to +1 h at 01:00 UTC and the stamp says 02:30. The probes
    // yield 00:30 and 01:30 UTC, both hold, and 00:30 is kept.
    const ch::seconds deslocamento = sis.deslocamento_utc(como_utc + passo);
    const ch::sys_seconds candidato = como_utc - deslocamento;
    if (sis.deslocamento_utc(candidato) != deslocamento) continue;
    if (!melhor || candidato < *melhor) melhor = candidato;
  }
  // If the offset instead rises from +1 h to +2 h at 01:00 UTC, 02:30 never occurs: 01:30 and
  // 00:30 UTC both fail the test. The earlier offset, +1 h, then gives 01:30 UTC.
  if (!melhor) melhor = como_utc - sis.deslocamento_utc(como_utc - ch::hours{36});
  return Instante{*melhor};
}

bool carimbo_valido(std::string_view nome) { return ler_carimbo_local(nome).has_value(); }

// Gives stems in ascending byte order, which indice_mais_recente relies on. A folder that cannot
// be listed gives an empty list, the same as one without indexes.
std::vector<std::string> listar_indices(const std::filesystem::path& repo, const Contexto& ctx) {
  std::vector<std::string> r;
  auto nomes = listar_nomes(repo / "indices", ctx.sis());
  if (!nomes) return r;
  for (auto& nome : *nomes) {
    if (!nucleo::utf8_valido(nome)) continue;
    if (nome.size() < SUFIXO_INDICE.size() || !nome.ends_with(SUFIXO_INDICE)) continue;
    std::string tronco = nome.substr(0, nome.size() - SUFIXO_INDICE.size());
    if (!carimbo_valido(tronco)) continue;
    r.push_back(std::move(tronco));
  }
  std::sort(r.begin(), r.end());
  return r;
}

// `datas` must be ascending. Stamps later than `agora`, as left by a clock that ran ahead, are
// passed over.
std::optional<std::string> indice_mais_recente(const std::vector<std::string>& datas,
                                               Instante agora, const Contexto& ctx) {
  if (datas.empty()) return std::nullopt;
  // Points into `datas`, which does not change during the loop.
  const std::string* melhor = nullptr;
  Instante melhor_instante{};
  for (const auto& nome : datas) {
    const auto instante = ler_carimbo(nome, ctx);
    if (!instante || *instante > agora) continue;
    // Ascending names: at an equal instant the later name wins.
    if (!melhor || *instante >= melhor_instante) {
      melhor = &nome;
      melhor_instante = *instante;
    }
  }
  // With every stamp in the future, the last name is still better than none. Only an empty list
  // gives no result.
  return melhor ? *melhor : datas.back();
}

// The same text that salvar_indice compresses, since both use escrever_indice in compact form.
std::string texto_indice(const Indice& indice) {
  json::SaidaTexto saida;
  json::Escritor e(saida, json::Forma::Compacta);
  escrever_indice(e, indice);
  return saida.texto;
}

std::expected<void, ErroIo> salvar_indice(const std::filesystem::path& repo,
                                          const Indice& indice, const Contexto& ctx) {
  const auto pasta = repo / "indices";
  OpcoesSubstituir opcoes;
  // The ".tmp" ending does not match SUFIXO_INDICE, so a temporary left behind is not listed as an
  // index.
  opcoes.temporario = (pasta / (indice.carimbo + ".tmp")).string();
  return substituir_arquivo(
      (pasta / (indice.carimbo + std::string(SUFIXO_INDICE))).string(),
      [&](json::Saida& arquivo) -> std::expected<void, ErroIo> {
        CompressorGzip compressor([&](const char* p, std::size_t n) {
          return arquivo.escrever(std::string_view(p, n));
        });
        SaidaGzip saida(compressor);
        json::Escritor e(saida, json::Forma::Compacta);
        escrever_indice(e, indice);
        // The writing calls above report nothing, so a failure on the way shows up only here. The
        // compressor is finished after that, since the JSON must be complete before the trailer is
        // written.
        if (auto r = e.resultado(); !r) return r;
        return compressor.terminar();
      },
      opcoes, ctx.sis());
}

std::expected<Indice, ErroCofre> ler_indice(const std::filesystem::path& repo,
                                            std::string_view data, const Contexto& ctx) {
  auto sumiu = [&] {
    return std::unexpected(ErroCofre::DataSumiu{std::string(data)});
  };
  // A bare stem only: anything that could name another file names none.
  if (data.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) return sumiu();
  // With separators, colon and NUL refused above, the name stays directly inside the folder.
  const auto caminho = repo / "indices" / (std::string(data) + std::string(SUFIXO_INDICE));
  FonteArquivo arquivo(caminho.string(), ctx.sis());
  // On Unix a folder can be opened like a file, so it needs its own test.
  if (!arquivo.aberto() || e_pasta(caminho, ctx.sis())) return sumiu();

  // Each stage refers to the one before it: file, decompressor, source, reader. They must be
  // declared in this order so that none is destroyed while another still uses it.
  DescompressorGzip descompressor(
      [&](char* p, std::size_t n) { return arquivo.ler(p, n); });
  FonteGzip fonte(descompressor);
  json::Leitor leitor(fonte);
  Indice indice;
  auto r = ler_indice_json(leitor, indice);
  // Reading on to the end also makes the decompressor check the trailer.
  if (r) r = leitor.fim();
  if (!r) {
    // Read errors, bad gzip data and bad JSON all end up here, with the original text kept.
    return std::unexpected(ErroCofre::ListaDataDanificada{std::string(data), r.error().texto()});
  }
  return indice;
}

std::expected<Indice, ErroCofre> carregar_indice(const Repo& repo,
                                                 std::optional<std::string_view> data) {
  if (data) return ler_indice(repo.caminho, *data, repo.ctx);
  const auto datas = listar_indices(repo.caminho, repo.ctx);
  // Gives none only when no index is listed. If the chosen index is damaged, its error is returned
  // and the state is not tried instead.
  if (auto ultima = indice_mais_recente(datas, repo.ctx.sis().agora(), repo.ctx))
    return ler_indice(repo.caminho, *ultima, repo.ctx);
  BaseEstado base;
  auto estado = ler_estado(repo.caminho, base, repo.ctx);
  if (!estado) return std::unexpected(estado.error());
  // A run that died after a checkpoint left the state it reached in the
  // log, not yet in estado.json (a log of another base is not applied).
  if (auto r = aplicar_registro(repo.caminho, *estado, base, repo.ctx.sis()); !r)
    return std::unexpected(ErroCofre(r.error()));
  // "0000" is too short to pass carimbo_valido, so it cannot coincide with a listed index. The
  // state has no record of origins here, so that list stays empty.
  return Indice{"0000", repo.info.computador, repo.info.plano, {}, std::move(*estado)};
}

}  // namespace cofre
