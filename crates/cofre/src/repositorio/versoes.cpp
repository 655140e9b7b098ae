#include "repositorio/versoes.h"

#include <algorithm>

#include "cofre/arquivo.h"
#include "util/chave.h"
#include "cofre/json.h"
#include "formatos/container.h"
#include "formatos/indice.h"
#include "plataforma/pasta.h"
#include "nucleo/utf8.h"

namespace cofre {

namespace {

std::filesystem::path caminho_conteudo(const std::filesystem::path& repo, std::string_view carimbo) {
  return repo / "versoes" / std::filesystem::path(std::string(carimbo)) / ".conteudo.json";
}

void escrever_conteudo(json::Escritor& e, const MapaConteudo& conteudo) {
  e.inicio_objeto();
  for (const auto& [chave, sha256] : conteudo) e.campo_texto(chave, sha256);
  e.fim_objeto();
}

}  // namespace

namespace {

// The content list of versoes/<carimbo>; none when it is missing or damaged.
std::optional<MapaConteudo> ler_lista(const std::filesystem::path& repo, std::string_view carimbo,
                                      Sistema& sistema) {
  MapaConteudo mapa;
  auto r = ler_arquivo_json(caminho_conteudo(repo, carimbo).string(), [&](json::Leitor& l) {
    return l.ler_mapa([&](std::string chave, json::Leitor& l) -> json::Resultado<void> {
      std::string sha256;
      if (auto r = l.ler_texto(sha256); !r) return r;
      mapa.insert_or_assign(std::move(chave), std::move(sha256));
      return {};
    });
  }, sistema);
  if (!r) return std::nullopt;
  return mapa;
}

}  // namespace

// Any failure gives the empty list: its copies can then never be found.
MapaConteudo ler_conteudo_versao(const std::filesystem::path& repo, std::string_view carimbo,
                                 Sistema& sistema) {
  return ler_lista(repo, carimbo, sistema).value_or(MapaConteudo{});
}

namespace {

std::filesystem::path com_sufixo(const Repo& repo, std::filesystem::path caminho) {
  // The suffix goes onto the path text, so onto whatever component is last.
  if (repo.chave) caminho += ".tbk";
  return caminho;
}

}  // namespace

std::filesystem::path caminho_atual(const Repo& repo, std::string_view chave) {
  return com_sufixo(repo, juntar_relativo(repo.caminho / "atual", chave));
}

std::filesystem::path caminho_versao(const Repo& repo, std::string_view carimbo,
                                     std::string_view chave) {
  auto pasta = repo.caminho / "versoes" / std::filesystem::path(std::string(carimbo));
  return com_sufixo(repo, juntar_relativo(pasta, chave));
}

namespace {

// listar_versoes, without looking again at the names in `conhecidas`
// (ascending), already known to be version folders.
std::vector<std::string> listar_versoes_alem(const std::filesystem::path& repo,
                                             const std::vector<std::string>& conhecidas,
                                             Sistema& s) {
  const auto pasta = repo / "versoes";
  auto nomes = listar_nomes(pasta, s);
  std::vector<std::string> r;
  if (!nomes) return r;
  for (auto& nome : *nomes) {
    if (!nucleo::utf8_valido(nome) || !carimbo_valido(nome)) continue;
    if (!std::binary_search(conhecidas.begin(), conhecidas.end(), nome) &&
        !e_pasta(pasta / nome, s))
      continue;
    r.push_back(std::move(nome));
  }
  std::sort(r.begin(), r.end());
  return r;
}

}  // namespace

std::vector<std::string> listar_versoes(const std::filesystem::path& repo, const Contexto& ctx) {
  return listar_versoes_alem(repo, {}, ctx.sis());
}

std::string texto_conteudo(const MapaConteudo& conteudo) {
  json::SaidaTexto saida;
  json::Escritor e(saida, json::Forma::Bonita);
  escrever_conteudo(e, conteudo);
  return saida.texto;
}

std::expected<void, ErroIo> salvar_conteudo_versao(const std::filesystem::path& repo,
                                                   std::string_view carimbo,
                                                   const MapaConteudo& conteudo,
                                                   const Contexto& ctx) {
  if (conteudo.empty()) return {};
  return substituir_arquivo_json(caminho_conteudo(repo, carimbo).string(), json::Forma::Bonita,
                                 [&](json::Escritor& e) { escrever_conteudo(e, conteudo); }, {},
                                 ctx.sis());
}

namespace {

// The content list of a version folder, read on its first use; a folder
// whose list is missing or damaged is one that may hold copies no list
// names.
const MapaConteudo& conteudo_de(Localizador& loc, const std::string& carimbo) {
  auto [it, novo] = loc.cache.try_emplace(carimbo);
  if (novo) {
    auto lida = ler_lista(loc.repo.caminho, carimbo, loc.repo.ctx.sis());
    if (lida) it->second = std::move(*lida);
    else loc.incompletas.insert(carimbo);
  }
  return it->second;
}

// The first answer of `na_pasta` over the version folders in lookup order.
// Folder S holds what run S replaced. While the clock only went forward,
// that is in the first folder after `data`; a clock set back leaves later
// runs with earlier stamps, so every other folder is searched too, nearest
// first.
template <class F>
std::optional<std::filesystem::path> em_ordem(const std::vector<std::string>& versoes,
                                              std::string_view data, F&& na_pasta) {
  const auto depois = std::upper_bound(versoes.begin(), versoes.end(), data,
                                       [](std::string_view d, const std::string& c) {
                                         return d < std::string_view(c);
                                       });
  for (auto it = depois; it != versoes.end(); ++it)
    if (auto c = na_pasta(*it)) return c;
  for (auto it = std::make_reverse_iterator(depois); it != versoes.rend(); ++it)
    if (auto c = na_pasta(*it)) return c;
  return std::nullopt;
}

// The copy of `chave` in the folder when its content list maps the key to
// `sha256` and it exists as a file.
std::optional<std::filesystem::path> listada(Localizador& loc, const std::string& carimbo,
                                             std::string_view chave, std::string_view sha256) {
  const MapaConteudo& conteudo = conteudo_de(loc, carimbo);
  auto achado = conteudo.find(std::string(chave));
  if (achado == conteudo.end() || achado->second != sha256) return std::nullopt;
  auto caminho = caminho_versao(loc.repo, carimbo, chave);
  if (!e_arquivo(caminho, loc.repo.ctx.sis())) return std::nullopt;
  return caminho;
}

}  // namespace

std::optional<std::filesystem::path> localizar_guardado(Localizador& loc, std::string_view chave,
                                                        std::string_view sha256,
                                                        std::string_view data,
                                                        bool conferir_atual) {
  // The current copy wins over every version folder.
  if (auto it = loc.estado.find(chave);
      it != loc.estado.end() && it->second.sha256 == sha256) {
    auto caminho = caminho_atual(loc.repo, chave);
    if (!conferir_atual || e_arquivo(caminho, loc.repo.ctx.sis())) return caminho;
  }
  // A copy found by its hash is the content asked for whichever run moved
  // it there, and a restore verifies it anyway.
  return em_ordem(loc.versoes, data,
                  [&](const std::string& carimbo) { return listada(loc, carimbo, chave, sha256); });
}

namespace {

// procurar_copia over the folders `versoes` (ascending).
std::optional<std::filesystem::path> procurar_em(Localizador& loc,
                                                 const std::vector<std::string>& versoes,
                                                 std::string_view chave, std::string_view sha256,
                                                 std::string_view data,
                                                 const std::set<std::filesystem::path>& recusadas) {
  if (auto c = em_ordem(versoes, data, [&](const std::string& carimbo) {
        auto c = listada(loc, carimbo, chave, sha256);
        return c && !recusadas.contains(*c) ? c : std::nullopt;
      }))
    return c;
  // A run at work moves copies into its version folder a group before its
  // change log names them, and one that died lists nothing there: a copy of
  // the key that no list names is read to learn its hash. Only folders
  // whose list may be partial can hold one.
  return em_ordem(versoes, data, [&](const std::string& carimbo) -> std::optional<std::filesystem::path> {
    if (conteudo_de(loc, carimbo).contains(std::string(chave)) || !loc.incompletas.contains(carimbo))
      return std::nullopt;
    auto caminho = caminho_versao(loc.repo, carimbo, chave);
    if (recusadas.contains(caminho) || !e_arquivo(caminho, loc.repo.ctx.sis())) return std::nullopt;
    auto lido = sha256_guardado(loc.repo, caminho);
    if (!lido || lido->first != sha256) return std::nullopt;
    return caminho;
  });
}

// How long a look at versoes/ must have lasted before a listing taken with
// it is trusted to see every change: longer than one time stamp tick, or a
// folder made in the same tick as the look would leave it as it was. Time
// stamps with digits below the millisecond come from a fine clock (a tick of
// a few milliseconds at most); others may be FAT's two seconds.
std::chrono::steady_clock::duration tique(const VistaVersoes& v) {
  const bool fino = v.modificada.tv_nsec % 1000000 != 0 && v.mudada.tv_nsec % 1000000 != 0;
  return fino ? std::chrono::steady_clock::duration(std::chrono::milliseconds(100))
              : std::chrono::steady_clock::duration(std::chrono::seconds(3));
}

bool mesma_vista(const VistaVersoes& v, bool existe, const struct stat& st) {
  if (!v.tomada || v.existe != existe) return false;
  if (!existe) return true;
  return v.dispositivo == st.st_dev && v.inode == st.st_ino && v.ligacoes == st.st_nlink &&
         v.modificada.tv_sec == st.st_mtim.tv_sec && v.modificada.tv_nsec == st.st_mtim.tv_nsec &&
         v.mudada.tv_sec == st.st_ctim.tv_sec && v.mudada.tv_nsec == st.st_ctim.tv_nsec;
}

// Whether versoes/ must be listed again: it changed since the last listing,
// or that listing came too soon after its look was first seen. Notes the
// look, taken before the listing the caller then makes.
bool listar_de_novo(Localizador& loc) {
  Sistema& s = loc.repo.ctx.sis();
  struct stat st{};
  const bool existe = s.estado((loc.repo.caminho / "versoes").c_str(), &st) == 0;
  const auto agora = s.monotonico();
  VistaVersoes& v = loc.vista;
  if (mesma_vista(v, existe, st)) {
    if (v.listada_em - v.vista_em >= tique(v)) return false;
  } else {
    v = VistaVersoes{true, existe, st.st_dev, st.st_ino, st.st_nlink, st.st_mtim, st.st_ctim,
                     agora, agora};
    if (!existe) v.modificada = v.mudada = {};
  }
  v.listada_em = agora;
  return true;
}

}  // namespace

std::optional<std::filesystem::path> procurar_copia(Localizador& loc, std::string_view chave,
                                                    std::string_view sha256,
                                                    std::string_view data,
                                                    const std::set<std::filesystem::path>& recusadas) {
  if (auto c = procurar_em(loc, loc.versoes, chave, sha256, data, recusadas)) return c;
  // A backup that started after the caller made a version folder its list
  // lacks, and may have moved the copy there: folders that appeared since
  // join the list, and are searched.
  if (!listar_de_novo(loc)) return std::nullopt;
  std::vector<std::string> novas;
  for (auto& carimbo : listar_versoes_alem(loc.repo.caminho, loc.versoes, loc.repo.ctx.sis()))
    if (!std::binary_search(loc.versoes.begin(), loc.versoes.end(), carimbo))
      novas.push_back(std::move(carimbo));
  if (novas.empty()) return std::nullopt;
  const auto n = static_cast<std::ptrdiff_t>(loc.versoes.size());
  loc.versoes.insert(loc.versoes.end(), novas.begin(), novas.end());
  std::inplace_merge(loc.versoes.begin(), loc.versoes.begin() + n, loc.versoes.end());
  return procurar_em(loc, novas, chave, sha256, data, recusadas);
}

}  // namespace cofre
