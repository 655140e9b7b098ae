#include "restauro/proprios.h"

#include <algorithm>

#include "util/minusculas.h"

namespace cofre {

namespace fs = std::filesystem;

void ArquivosDoPedido::escrevendo(const fs::path& nome, Pasta pasta) {
  nomes_do_lote_.insert(minusculas(nome.native()));
  if (pasta.conhecida())
    ids_do_lote_.emplace(pasta.dispositivo, pasta.inode, minusculas(nome.filename().native()));
}

bool ArquivosDoPedido::no_grupo(const fs::path& nome, Pasta pasta) const {
  const std::string chave = minusculas(nome.native());
  if (nomes_do_lote_.contains(chave) || nomes_em_voo_.contains(chave)) return true;
  if (!pasta.conhecida() || (ids_do_lote_.empty() && ids_em_voo_.empty())) return false;
  const NomeNaPasta id{pasta.dispositivo, pasta.inode, minusculas(nome.filename().native())};
  return ids_do_lote_.contains(id) || ids_em_voo_.contains(id);
}

void ArquivosDoPedido::decolou() {
  nomes_em_voo_ = std::move(nomes_do_lote_);
  nomes_do_lote_.clear();
  ids_em_voo_ = std::move(ids_do_lote_);
  ids_do_lote_.clear();
}

void ArquivosDoPedido::pousou() {
  nomes_em_voo_.clear();
  ids_em_voo_.clear();
}

void ArquivosDoPedido::anotar(const fs::path& nome, dev_t dispositivo, ino_t inode,
                              bool com_nome, nlink_t ligacoes) {
  ids_.emplace_back(dispositivo, inode);
  if (com_nome) nomes_.insert_or_assign(minusculas(nome.native()), nome.native());
  struct stat pasta;
  if (ligacoes > 1 && s_.estado(nome.parent_path().c_str(), &pasta) == 0)
    ligados_.emplace(Id{dispositivo, inode},
                     NomeNaPasta{pasta.st_dev, pasta.st_ino, minusculas(nome.filename().native())});
}

bool ArquivosDoPedido::mesma_entrada(const fs::path& nome, Id id) const {
  auto [de, ate] = ligados_.equal_range(id);
  if (de == ate) return true;
  // Another name of the file is the request's only in the same folder
  // (a link on the way is followed) under the same name, ignoring case.
  // A folder that cannot be looked at is taken for the same: the file
  // then goes beside, and nothing is lost.
  struct stat pasta;
  if (s_.estado(nome.parent_path().c_str(), &pasta) != 0) return true;
  const NomeNaPasta entrada{pasta.st_dev, pasta.st_ino, minusculas(nome.filename().native())};
  for (auto it = de; it != ate; ++it)
    if (it->second == entrada) return true;
  return false;
}

bool ArquivosDoPedido::do_pedido(const fs::path& nome, const struct stat& st) {
  const Id id{st.st_dev, st.st_ino};
  // A look searches the ascending part and scans the rest, merged in first
  // when it is long. A restore into an empty folder never looks.
  auto meio = ids_.begin() + static_cast<std::ptrdiff_t>(ordenados_);
  if (ids_.end() - meio > 64) {
    std::sort(meio, ids_.end());
    std::inplace_merge(ids_.begin(), meio, ids_.end());
    ordenados_ = ids_.size();
    meio = ids_.end();
  }
  if (std::binary_search(ids_.begin(), meio, id) || std::find(meio, ids_.end(), id) != ids_.end())
    return st.st_nlink <= 1 || mesma_entrada(nome, id);
  if (nomes_.empty()) return false;
  auto it = nomes_.find(minusculas(nome.native()));
  if (it == nomes_.end()) return false;
  // The very name the request wrote, or another spelling of it that the
  // disk takes for the same entry.
  return it->second == nome.native() || uma_so_entrada(fs::path(it->second), nome);
}

bool ArquivosDoPedido::uma_so_entrada(const fs::path& a, const fs::path& b) {
  fs::path pasta;
  auto ia = a.begin(), ib = b.begin();
  for (; ia != a.end() && ib != b.end() && *ia == *ib; ++ia, ++ib) pasta /= *ia;
  if (ia == a.end() || ib == b.end()) return true;
  auto [it, novo] = sem_caixa_.try_emplace(pasta, true);
  if (novo) {
    // Both spellings listed: the folder tells case apart, and they are two
    // files. One of them only: the disk found the other ignoring case. A
    // folder that cannot be listed is taken to ignore case: the file then
    // goes beside, and nothing is lost.
    std::vector<EntradaPasta> entradas;
    if (s_.listar(pasta.c_str(), entradas) == 0) {
      bool tem_a = false, tem_b = false;
      for (const EntradaPasta& e : entradas) {
        tem_a = tem_a || e.nome == ia->native();
        tem_b = tem_b || e.nome == ib->native();
      }
      it->second = !(tem_a && tem_b);
    }
  }
  return it->second;
}

}  // namespace cofre
