#include "backup/varredura.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "cofre/arquivo.h"
#include "util/chave.h"
#include "cofre/erro_io.h"
#include "nucleo/idioma.h"
#include "nucleo/utf8.h"
#include "backup/varredura_interno.h"
#include "cofre/descritor.h"
#include "util/hora_arquivo.h"

namespace cofre {

bool casa_padrao(std::string_view padrao, std::string_view nome) {
  std::size_t i = 0, j = 0;
  bool estrela = false;
  std::size_t s = 0, t = 0;
  while (j < nome.size()) {
    if (i < padrao.size() && (padrao[i] == '?' || padrao[i] == nome[j])) {
      ++i;
      ++j;
    } else if (i < padrao.size() && padrao[i] == '*') {
      estrela = true;
      s = i;
      t = j;
      ++i;
    } else if (estrela) {
      i = s + 1;
      j = t + 1;
      ++t;
    } else {
      return false;
    }
  }
  while (i < padrao.size() && padrao[i] == '*') ++i;
  return i == padrao.size();
}

std::vector<std::string> padroes_exclusao(const std::vector<std::string>& excluir) {
  std::vector<std::string> lista;
  lista.reserve(PADROES_EXCLUSAO.size() + excluir.size());
  for (std::string_view p : PADROES_EXCLUSAO) lista.push_back(minusculas(p));
  for (const std::string& p : excluir) {
    // White space as Unicode defines it, as the plan's text may hold any.
    std::string texto = nucleo::utf8_substituir(p);
    std::size_t ini = 0, fim = texto.size();
    auto espaco_em = [&](std::size_t pos, std::size_t* tam) {
      UChar32 c;
      int32_t k = static_cast<int32_t>(pos);
      U8_NEXT(texto.data(), k, static_cast<int32_t>(texto.size()), c);
      *tam = static_cast<std::size_t>(k) - pos;
      return c >= 0 && u_isUWhiteSpace(c);
    };
    while (ini < fim) {
      std::size_t tam;
      if (!espaco_em(ini, &tam)) break;
      ini += tam;
    }
    while (fim > ini) {
      std::size_t inicio = fim - 1;
      while (inicio > ini && (static_cast<unsigned char>(texto[inicio]) & 0xC0) == 0x80) --inicio;
      std::size_t tam;
      if (!espaco_em(inicio, &tam)) break;
      fim = inicio;
    }
    if (ini == fim) continue;
    lista.push_back(minusculas(std::string_view(texto).substr(ini, fim - ini)));
  }
  return lista;
}

namespace {

// Three-way byte comparison of the joined pieces a1 a2 and b1 b2.
int comparar_juntos(std::string_view a1, std::string_view a2, std::string_view b1,
                    std::string_view b2) {
  for (;;) {
    if (a1.empty()) {
      if (a2.empty()) return b1.empty() && b2.empty() ? 0 : -1;
      a1 = std::exchange(a2, {});
      continue;
    }
    if (b1.empty()) {
      if (b2.empty()) return 1;
      b1 = std::exchange(b2, {});
      continue;
    }
    const std::size_t n = std::min(a1.size(), b1.size());
    if (const int c = a1.substr(0, n).compare(b1.substr(0, n)); c != 0) return c;
    a1.remove_prefix(n);
    b1.remove_prefix(n);
  }
}

}  // namespace

std::uint32_t Varredura::acrescentar_origem(std::string caminho, std::string chave) {
  std::string prefixo = chave.empty() ? std::string() : chave + "/";
  origens_.push_back(Origem{std::move(caminho), std::move(chave), std::move(prefixo)});
  return static_cast<std::uint32_t>(origens_.size() - 1);
}

void Varredura::acrescentar(std::uint32_t origem, std::string_view chave, std::uint64_t tamanho,
                            __int128 modificado) {
  const Origem& o = origens_[origem];
  const std::string_view proprio =
      chave.size() == o.chave.size() ? std::string_view() : chave.substr(o.prefixo.size());
  Registro r;
  r.inicio = chaves_.size();
  r.comprimento = static_cast<std::uint32_t>(proprio.size());
  r.origem = origem;
  r.tamanho = tamanho;
  if (modificado >= 0 && modificado <= std::numeric_limits<std::int64_t>::max()) {
    r.modificado = static_cast<std::int64_t>(modificado);
  } else {
    r.modificado = -1 - static_cast<std::int64_t>(largos_.size());
    largos_.push_back(modificado);
  }
  chaves_.append(proprio);
  registros_.push_back(r);
}

std::pair<std::string_view, std::string_view> Varredura::partes(const Registro& r) const {
  const Origem& o = origens_[r.origem];
  if (r.comprimento == 0) return {o.chave, {}};
  return {o.prefixo, std::string_view(chaves_).substr(r.inicio, r.comprimento)};
}

int Varredura::comparar(const Registro& a, const Registro& b) const {
  const auto [a1, a2] = partes(a);
  const auto [b1, b2] = partes(b);
  // Mostly two files of one source: only their own parts differ.
  if (a.origem == b.origem && a.comprimento != 0 && b.comprimento != 0) return a2.compare(b2);
  return comparar_juntos(a1, a2, b1, b2);
}

void Varredura::chave(std::size_t i, std::string& destino) const {
  const auto [a, b] = partes(registros_[i]);
  destino.assign(a);
  destino.append(b);
}

std::string Varredura::chave(std::size_t i) const {
  std::string k;
  chave(i, k);
  return k;
}

int Varredura::comparar_chave(std::size_t i, std::string_view k) const {
  const auto [a, b] = partes(registros_[i]);
  return comparar_juntos(a, b, k, {});
}

__int128 Varredura::modificado(std::size_t i) const {
  const std::int64_t m = registros_[i].modificado;
  return m >= 0 ? m : largos_[static_cast<std::size_t>(-1 - m)];
}

ArquivoVisto Varredura::arquivo(std::size_t i) const {
  const Registro& r = registros_[i];
  const Origem& o = origens_[r.origem];
  ArquivoVisto a;
  // The part of the key below the source's is valid UTF-8, so the same
  // bytes as the names in the path.
  if (r.comprimento == 0)
    a.caminho = o.caminho;
  else
    a.caminho = juntar_caminho(o.caminho, partes(r).second);
  a.modificado = modificado(i);
  a.tamanho = tamanho(i);
  return a;
}

std::size_t Varredura::posicao(std::string_view k, std::size_t ate) const {
  ate = std::min(ate, registros_.size());
  std::size_t lo = 0, hi = ate;
  while (lo < hi) {
    const std::size_t meio = lo + (hi - lo) / 2;
    if (comparar_chave(meio, k) < 0)
      lo = meio + 1;
    else
      hi = meio;
  }
  return lo < ate && comparar_chave(lo, k) == 0 ? lo : ate;
}

void Varredura::ordenar_desde(std::size_t inicio) {
  auto menor = [this](const Registro& a, const Registro& b) { return comparar(a, b) < 0; };
  auto meio = registros_.begin() + static_cast<std::ptrdiff_t>(inicio);
  std::sort(meio, registros_.end(), menor);
  if (inicio == 0) return;
  std::inplace_merge(registros_.begin(), meio, registros_.end(), menor);
  // The merge is stable: of two equal keys the earlier source's comes
  // first, and the later one takes its place. The bytes of the key left
  // behind stay unused in the buffer.
  std::size_t w = 0;
  for (std::size_t r = 0; r < registros_.size(); ++r) {
    if (w > 0 && !menor(registros_[w - 1], registros_[r]))
      registros_[w - 1] = registros_[r];
    else
      registros_[w++] = registros_[r];
  }
  registros_.resize(w);
}

void Varredura::compactar() {
  chaves_.shrink_to_fit();
  registros_.shrink_to_fit();
  largos_.shrink_to_fit();
}

std::optional<ArquivoVisto> procurar_visto(const Varredura& varredura, std::string_view chave) {
  const std::size_t i = varredura.posicao(chave);
  if (i == varredura.size()) return std::nullopt;
  return varredura.arquivo(i);
}

std::filesystem::path raiz_ignorada(const std::filesystem::path& pasta_repo, Sistema& sistema) {
  std::filesystem::path repo = pasta_repo;
  if (repo.has_relative_path() && !repo.has_filename()) repo = repo.parent_path();
  std::filesystem::path a1 = repo.parent_path();
  std::filesystem::path a2 = a1.parent_path();
  std::filesystem::path raiz = (a1 == repo || a1.empty() || a2 == a1) ? repo : a2;
  if (auto real = sistema.caminho_real(raiz.c_str())) return std::filesystem::path(*real);
  return raiz;
}

namespace {

// True when `caminho` is `base` or lies below it, component by component.
bool abaixo_de(std::string_view caminho, std::string_view base) {
  if (caminho.size() < base.size() || caminho.substr(0, base.size()) != base) return false;
  if (caminho.size() == base.size()) return true;
  return base.ends_with('/') || caminho[base.size()] == '/';
}

std::string juntar_chave(std::string_view chave, std::string_view nome) {
  std::string s;
  s.reserve(chave.size() + 1 + nome.size());
  s.append(chave);
  if (!s.empty()) s.push_back('/');
  s.append(nome);
  return s;
}

// The last component of a source path as written, or the whole path when it
// has none (the root, or a path ending in "..").
std::string_view nome_da_origem(std::string_view caminho) {
  std::string_view ultimo;
  std::size_t i = 0;
  while (i < caminho.size()) {
    std::size_t fim = caminho.find('/', i);
    if (fim == std::string_view::npos) fim = caminho.size();
    std::string_view comp = caminho.substr(i, fim - i);
    if (!comp.empty() && comp != ".") ultimo = comp;
    i = fim + 1;
  }
  if (ultimo.empty() || ultimo == "..") return caminho;
  return ultimo;
}

// One listed entry with the little of its status the walk needs (a folder
// of a million files is held whole while it is walked).
struct Listado {
  std::string nome;
  unsigned char tipo = DT_UNKNOWN;
  int erro = 0;  // errno of the status query
  mode_t modo = 0;
  dev_t dispositivo = 0;
  ino_t inode = 0;
  std::uint64_t tamanho = 0;
  __int128 modificado = 0;
};

class Varredor {
 public:
  Varredor(const std::vector<std::string>& padroes, std::string raiz,
           const OuvinteProgresso& progresso, std::uint64_t destino,
           const std::atomic<bool>& cancelar, ProblemasVarredura& problemas,
           const detalhe::GanchoVarredura* gancho, Sistema& sistema)
      : sistema_(sistema),
        padroes_(padroes),
        raiz_(std::move(raiz)),
        progresso_(progresso),
        destino_(destino),
        cancelar_(cancelar),
        problemas_(problemas),
        gancho_(gancho) {
    struct stat st;
    if (sistema_.estado(raiz_.c_str(), &st) == 0) id_raiz_ = std::pair(st.st_dev, st.st_ino);
  }

  // False when the cancel flag was seen.
  bool varrer(const std::string& origem, const std::string& chave_origem,
              const struct stat& st_origem, bool sobreposta) {
    sobreposta_ = sobreposta;
    inicio_ = itens_.size();
    origem_ = itens_.acrescentar_origem(origem, chave_origem);
    if (excluido(nome_da_origem(origem))) return true;
    std::string canonico;
    bool tem_canonico = false;
    if (auto real = sistema_.caminho_real(origem.c_str())) {
      canonico = std::move(*real);
      tem_canonico = true;
      if (abaixo_de(canonico, raiz_)) return true;
    }
    if (e_raiz(st_origem.st_dev, st_origem.st_ino)) return true;
    if (parar()) return false;
    if (S_ISREG(st_origem.st_mode)) {
      registrar(chave_origem, static_cast<std::uint64_t>(st_origem.st_size),
                nanossegundos(st_origem.st_mtim));
    } else if (S_ISDIR(st_origem.st_mode)) {
      Pasta pasta{origem, chave_origem, canonico,
                  tem_canonico && raiz_dentro(canonico), st_origem.st_dev};
      if (!varrer_pasta(pasta, /*origem=*/true)) return false;
    }
    juntar_segmento();
    return true;
  }

  std::uint64_t distintas() const { return distintas_; }
  Varredura tomar() {
    itens_.compactar();
    return std::move(itens_);
  }

 private:
  Sistema& sistema_;
  struct Pasta {
    std::string caminho;
    std::string chave;
    std::string canonico;  // valid only when raiz_dentro
    bool raiz_dentro;      // the skipped tree lies strictly below this folder
    dev_t dispositivo;
  };

  bool parar() const { return cancelar_.load(std::memory_order_relaxed); }

  // The skipped tree by identity: a bind mount of the destination inside a
  // source reaches it under a path that names none of its folders.
  bool e_raiz(dev_t dispositivo, ino_t inode) const {
    return id_raiz_ && id_raiz_->first == dispositivo && id_raiz_->second == inode;
  }

  bool raiz_dentro(const std::string& canonico) const {
    return canonico != raiz_ && abaixo_de(raiz_, canonico);
  }

  bool excluido(std::string_view nome) const {
    std::string baixo = minusculas(nome);
    for (const std::string& p : padroes_)
      if (casa_padrao(p, baixo)) return true;
    return false;
  }

  void problema(const std::string& chave, const std::string& caminho, int erro) {
    problema(chave, caminho, ErroIo::do_sistema(erro).texto());
  }
  void problema(const std::string& chave, const std::string& caminho, std::string_view motivo) {
    std::string texto = "IO error for operation on " + nucleo::utf8_substituir(caminho) + ": ";
    texto += motivo;
    problemas_.emplace_back(chave, nucleo::frase("prob-nao-leu", {{"erro", texto}}));
  }

  void registrar(std::string_view chave, std::uint64_t tamanho, __int128 modificado) {
    bool nova = true;
    if (sobreposta_) nova = itens_.posicao(chave, inicio_) == inicio_;
    itens_.acrescentar(origem_, chave, tamanho, modificado);
    if (nova) ++distintas_;
    if (distintas_ % 500 == 0 && progresso_)
      progresso_(destino_, Andamento{Andamento::Lendo{distintas_}});
  }

  // A folder below a source is opened by its name in its open parent
  // (`pai`), else by its whole path; never through a link.
  int abrir(const std::string& caminho, bool origem, int pai, const std::string& nome) {
    if (!origem && gancho_ && gancho_->ao_abrir_pasta) {
      if (int e = gancho_->ao_abrir_pasta(caminho)) return -e;
    }
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (origem ? 0 : O_NOFOLLOW);
    int fd = pai >= 0 ? sistema_.abrir_em(pai, nome.c_str(), flags)
                      : sistema_.abrir(caminho.c_str(), flags);
    return fd < 0 ? -errno : fd;
  }

  // Reads the whole listing with each entry's status, each looked up by its
  // name in the open folder.
  int listar(const std::string& caminho, int fd, std::vector<Listado>& saida) {
    std::vector<EntradaPasta> entradas;
    const int erro = sistema_.listar_fd(fd, entradas) == 0 ? 0 : errno;
    saida.reserve(entradas.size());
    for (EntradaPasta& d : entradas) {
      Listado l;
      l.nome = std::move(d.nome);
      l.tipo = d.tipo;
      const char* n = l.nome.c_str();
      switch (l.tipo) {
        case DT_LNK: case DT_FIFO: case DT_SOCK: case DT_CHR: case DT_BLK:
          break;  // never scanned: no status needed
        default:
          struct stat st;
          if (sistema_.estado_em(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) l.erro = errno;
          if (l.erro == 0 && gancho_ && gancho_->ao_ler_status)
            l.erro = gancho_->ao_ler_status(juntar_caminho(caminho, l.nome), st);
          if (l.erro == 0) {
            l.modo = st.st_mode;
            l.dispositivo = st.st_dev;
            l.inode = st.st_ino;
            l.tamanho = static_cast<std::uint64_t>(st.st_size);
            l.modificado = nanossegundos(st.st_mtim);
          }
      }
      saida.push_back(std::move(l));
    }
    return erro;
  }

  // `pai` is the open parent folder (-1: none), `nome` this folder's name in it.
  bool varrer_pasta(const Pasta& pasta, bool origem, int pai = -1, const std::string& nome = {}) {
    int fd = abrir(pasta.caminho, origem, pai, nome);
    if (fd < 0) {
      if (parar()) return false;
      problema(pasta.chave, pasta.caminho, -fd);
      return true;
    }
    Descritor aberta(sistema_, fd);
    std::vector<Listado> lista;
    int erro_lista = listar(pasta.caminho, fd, lista);
    // The folder stays open for its subfolders to be opened from it, but
    // only near the top: a tree a thousand levels deep must not hold a
    // thousand descriptors; deeper ones open by their whole path.
    const bool guardar = abertas_ < MAXIMO_ABERTAS;
    if (guardar) {
      ++abertas_;
    } else {
      aberta.fechar();
    }
    struct Conta {
      std::size_t& n;
      bool ativa;
      ~Conta() { if (ativa) --n; }
    } conta{abertas_, guardar};
    for (Listado& l : lista) {
      if (excluido(l.nome)) continue;
      std::string canonico;
      if (pasta.raiz_dentro) {
        canonico = juntar_caminho(pasta.canonico, l.nome);
        if (abaixo_de(canonico, raiz_)) continue;
      }
      if (parar()) return false;
      bool link_ou_especial = l.tipo == DT_LNK || l.tipo == DT_FIFO || l.tipo == DT_SOCK ||
                              l.tipo == DT_CHR || l.tipo == DT_BLK;
      if (link_ou_especial) continue;
      std::string caminho = juntar_caminho(pasta.caminho, l.nome);
      bool nome_valido = nucleo::utf8_valido(l.nome);
      std::string nome_texto = nucleo::utf8_substituir(l.nome);
      std::string chave = juntar_chave(pasta.chave, nome_texto);
      if (l.erro != 0) {
        problema(chave, caminho, l.erro);
        continue;
      }
      bool e_pasta = S_ISDIR(l.modo), e_arquivo = S_ISREG(l.modo);
      if (!(e_pasta || e_arquivo)) continue;             // link, FIFO, socket, device
      if (l.dispositivo != pasta.dispositivo) continue;  // another mounted file system
      if (e_pasta && e_raiz(l.dispositivo, l.inode)) continue;
      if (!nome_valido) {
        // Its key would be shared with any name that differs only in the
        // invalid bytes, so the file (or the whole folder) is left out.
        problemas_.emplace_back(chave, nucleo::frase("prob-nome-invalido"));
        continue;
      }
      // No file is only in the cloud here: every listed file has its data.
      if (e_arquivo) {
        registrar(chave, l.tamanho, l.modificado);
      } else {
        bool dentro = pasta.raiz_dentro && raiz_dentro(canonico);
        Pasta filha{std::move(caminho), std::move(chave), dentro ? std::move(canonico) : "",
                    dentro, pasta.dispositivo};
        if (!varrer_pasta(filha, false, aberta.get(), l.nome)) return false;
      }
    }
    if (erro_lista != 0) {
      if (parar()) return false;
      problema(pasta.chave, pasta.caminho, erro_lista);
    }
    return true;
  }

  // Sorts this source's files and merges them into the earlier ones; a key
  // seen again keeps the later entry.
  void juntar_segmento() { itens_.ordenar_desde(inicio_); }

  const std::vector<std::string>& padroes_;
  std::string raiz_;
  const OuvinteProgresso& progresso_;
  std::uint64_t destino_;
  const std::atomic<bool>& cancelar_;
  ProblemasVarredura& problemas_;
  const detalhe::GanchoVarredura* gancho_;
  std::optional<std::pair<dev_t, ino_t>> id_raiz_;

  // Folders the walk keeps open at most, one per level from the source down.
  static constexpr std::size_t MAXIMO_ABERTAS = 32;
  std::size_t abertas_ = 0;

  Varredura itens_;
  std::size_t inicio_ = 0;
  std::uint32_t origem_ = 0;
  bool sobreposta_ = false;
  std::uint64_t distintas_ = 0;
};

// Whether two keys are the same or one lies below the other.
bool sobrepoe(std::string_view a, std::string_view b) {
  auto dentro = [](std::string_view k, std::string_view o) {
    return o.empty() || k == o || (k.size() > o.size() && k.starts_with(o) && k[o.size()] == '/');
  };
  return dentro(a, b) || dentro(b, a);
}

}  // namespace

namespace detalhe {

std::optional<ResultadoVarredura> varrer_origens_com(
    const std::filesystem::path& pasta_repo, const std::vector<std::string>& origens,
    const std::vector<std::string>& excluir, Diario& diario, const OuvinteProgresso& progresso,
    std::uint64_t destino, const std::atomic<bool>& cancelar, ProblemasVarredura& problemas,
    std::vector<std::string>& origens_ausentes, const GanchoVarredura* gancho, Sistema& sistema) {
  std::vector<std::string> padroes = padroes_exclusao(excluir);
  std::string raiz = raiz_ignorada(pasta_repo, sistema).string();
  registrar_diario(diario, sistema, NivelDiario::Info, "ler",
                   nucleo::frase("diario-lendo", {{"n", static_cast<double>(origens.size())}}));

  Varredor varredor(padroes, raiz, progresso, destino, cancelar, problemas, gancho, sistema);
  ResultadoVarredura resultado;
  std::vector<std::string> chaves_varridas;
  for (const std::string& origem : origens) {
    std::string chave = chave_relativa(origem);
    struct stat st{};
    if (sistema.estado(origem.c_str(), &st) != 0) {
      // Texts: a path that is not UTF-8 is shown with U+FFFD in its place.
      registrar_diario(diario, sistema, NivelDiario::Aviso, "ler",
                       nucleo::frase("diario-origem-sumiu", {{"pasta", nucleo::utf8_substituir(origem)}}));
      origens_ausentes.push_back(nucleo::utf8_substituir(origem));
      resultado.chaves_ausentes.push_back(std::move(chave));
      continue;
    }
    bool sobreposta = std::any_of(chaves_varridas.begin(), chaves_varridas.end(),
                                  [&](const std::string& k) { return sobrepoe(k, chave); });
    if (!varredor.varrer(origem, chave, st, sobreposta)) return std::nullopt;
    chaves_varridas.push_back(std::move(chave));
  }
  if (progresso) progresso(destino, Andamento{Andamento::Lendo{varredor.distintas()}});
  resultado.varredura = varredor.tomar();
  return resultado;
}

}  // namespace detalhe

std::optional<ResultadoVarredura> varrer_origens(
    const std::filesystem::path& pasta_repo, const std::vector<std::string>& origens,
    const std::vector<std::string>& excluir, Diario& diario, const OuvinteProgresso& progresso,
    std::uint64_t destino, const std::atomic<bool>& cancelar, ProblemasVarredura& problemas,
    std::vector<std::string>& origens_ausentes, Sistema& sistema) {
  return detalhe::varrer_origens_com(pasta_repo, origens, excluir, diario, progresso, destino,
                                     cancelar, problemas, origens_ausentes, nullptr, sistema);
}

}  // namespace cofre
