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
                              bool com_nome) {
  ids_.emplace_back(dispositivo, inode);
  if (com_nome) nomes_.insert_or_assign(minusculas(nome.native()), nome.native());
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
    return true;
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
