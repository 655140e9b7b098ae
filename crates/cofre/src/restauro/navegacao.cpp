#include "cofre/navegacao.h"

#include <algorithm>
#include <map>
#include <ranges>

#include "cofre/erro.h"
#include "formatos/indice.h"
#include "formatos/percurso_indice.h"
#include "util/minusculas.h"
#include "nucleo/utf8.h"

namespace cofre {

namespace {

bool so_ascii(std::string_view s) {
  return std::ranges::all_of(s, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The part of a key after its last "/".
std::string_view nome_do_arquivo(std::string_view chave) {
  const auto p = chave.rfind('/');
  return p == std::string_view::npos ? chave : chave.substr(p + 1);
}

// Gathers the search hits of files handed over in key order.
class Busca {
 public:
  explicit Busca(std::string agulha) : agulha_(std::move(agulha)), agulha_ascii_(so_ascii(agulha_)) {}

  void arquivo(std::string_view chave, const Entrada& e) {
    if (itens_.size() >= MAX_BUSCA) return;
    const std::string_view nome = nome_do_arquivo(chave);
    if (!contem(nome)) return;
    itens_.push_back(ItemLista{std::string(nome), std::string(chave), false, e.tamanho, 1,
                               e.modificado});
  }
  void recomecar() { itens_.clear(); }
  std::vector<ItemLista> resultado() && { return std::move(itens_); }

 private:
  bool contem(std::string_view nome) {
    if (so_ascii(nome)) {
      // The full mapping of ASCII is ASCII: lower it in place, no tables.
      if (!agulha_ascii_) return false;
      baixo_.assign(nome);
      for (char& c : baixo_)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      return baixo_.find(agulha_) != std::string::npos;
    }
    return minusculas(nome).find(agulha_) != std::string::npos;
  }

  std::string agulha_;
  bool agulha_ascii_;
  std::string baixo_;
  std::vector<ItemLista> itens_;
};

// Gathers the rows of one folder level from files handed over in key order.
class Listagem {
 public:
  explicit Listagem(std::string_view pasta) {
    while (!pasta.empty() && pasta.front() == '/') pasta.remove_prefix(1);
    while (!pasta.empty() && pasta.back() == '/') pasta.remove_suffix(1);
    prefixo_ = pasta;
    if (!prefixo_.empty()) inicio_ = prefixo_ + "/";
  }

  void arquivo(std::string_view chave, const Entrada& e) {
    if (!chave.starts_with(inicio_)) return;
    const std::string_view resto = chave.substr(inicio_.size());
    const auto barra = resto.find('/');
    const bool pasta = barra != std::string_view::npos;
    const std::string_view nome = pasta ? resto.substr(0, barra) : resto;

    // Files below one folder come one after another in key order: keep
    // adding to the row of the previous file while the name stays.
    if (!ultima_ || ultima_->pasta != pasta || ultima_->nome != nome) ultima_ = &linha(pasta, nome);
    ItemLista& l = *ultima_;
    l.tamanho += e.tamanho;
    l.arquivos += 1;
    l.modificado = std::max(l.modificado, e.modificado);
  }

  void recomecar() {
    linhas_.clear();
    ultima_ = nullptr;
  }

  std::vector<ItemLista> resultado() && {
    std::vector<ItemLista> r;
    r.reserve(linhas_.size());
    for (auto& [_, l] : linhas_) r.push_back(std::move(l));
    return r;
  }

 private:
  ItemLista& linha(bool pasta, std::string_view nome) {
    // Folders ("0") before files ("1"), then the lower-cased name, then the
    // name itself: names that differ only in case are different entries on
    // this system and stay different rows.
    std::string ordem(pasta ? "0" : "1");
    ordem += minusculas(nome);
    ordem += '\0';
    ordem += nome;
    auto [it, novo] = linhas_.try_emplace(std::move(ordem));
    if (novo) {
      it->second.nome = nome;
      it->second.rel = prefixo_.empty() ? std::string(nome) : inicio_ + std::string(nome);
      it->second.pasta = pasta;
    }
    return it->second;
  }

  std::string prefixo_;
  std::string inicio_;  // prefixo_ + "/", or "" at the top level
  std::map<std::string, ItemLista> linhas_;
  ItemLista* ultima_ = nullptr;  // map nodes stay put
};

}  // namespace

std::vector<DataBackup> listar_datas(const Repo& repo) {
  std::vector<DataBackup> r;
  const auto nomes = listar_indices(repo.caminho, repo.ctx);
  for (const auto& nome : std::views::reverse(nomes)) {
    DataBackup d{nome, 0, 0};
    auto ok = percorrer_indice(
        repo.caminho, nome,
        [&](std::string_view, const Entrada& e) {
          ++d.arquivos;
          d.bytes += e.tamanho;
        },
        [&] { d.arquivos = d.bytes = 0; }, repo.ctx);
    if (ok) r.push_back(std::move(d));
  }
  return r;
}

std::optional<std::string> agulha_busca(std::optional<std::string_view> busca) {
  if (!busca) return std::nullopt;
  const std::string valido = nucleo::utf8_valido(*busca) ? std::string(*busca) : nucleo::utf8_substituir(*busca);
  const std::string_view aparado = nucleo::aparar_espacos(valido);
  if (aparado.size() <= 1) return std::nullopt;
  return minusculas(aparado);
}

std::vector<ItemLista> filtro_busca(std::string_view agulha, const MapaEstado& arquivos) {
  Busca busca{std::string(agulha)};
  for (const auto& [chave, e] : arquivos) busca.arquivo(chave, e);
  return std::move(busca).resultado();
}

std::expected<std::vector<ItemLista>, ErroCofre> listar_pasta(
    const Repo& repo, std::string_view carimbo, std::string_view pasta,
    std::optional<std::string_view> busca) {
  auto percorrer = [&](auto& coletor) {
    return percorrer_indice(
        repo.caminho, carimbo,
        [&](std::string_view chave, const Entrada& e) { coletor.arquivo(chave, e); },
        [&] { coletor.recomecar(); }, repo.ctx);
  };
  if (auto agulha = agulha_busca(busca)) {
    Busca coletor{std::move(*agulha)};
    if (auto ok = percorrer(coletor); !ok) return std::unexpected(std::move(ok.error()));
    return std::move(coletor).resultado();
  }
  Listagem coletor{pasta};
  if (auto ok = percorrer(coletor); !ok) return std::unexpected(std::move(ok.error()));
  return std::move(coletor).resultado();
}

}  // namespace cofre
