#include "backup/comparacao.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "util/chave.h"
#include "repositorio/versoes.h"
#include "nucleo/idioma.h"
#include "plataforma/pastas_abertas.h"

namespace cofre {

namespace {

// k is the source key o itself or lies below it ("" holds everything).
bool abaixo_da_chave(std::string_view k, std::string_view o) {
  return o.empty() || k == o || (k.size() > o.size() && k.starts_with(o) && k[o.size()] == '/');
}

bool abaixo_de_alguma(std::string_view k, const std::vector<std::string>& chaves) {
  for (const std::string& o : chaves)
    if (abaixo_da_chave(k, o)) return true;
  return false;
}

}  // namespace

ProximoAlterado::ProximoAlterado(const Varredura& varredura, const MapaEstado& estado,
                                 const Repo& repo)
    : varredura_(varredura),
      estado_(estado),
      repo_(repo),
      e_(estado.begin()) {
  // Keys ascend, so neighbouring copies share folders: each is looked up
  // from its open folder. Without atual they fall back to whole paths.
  const std::filesystem::path atual = repo.caminho / "atual";
  fd_atual_ = repo.ctx.sis().abrir(atual.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  atual_e_link_ = fd_atual_ < 0 && (errno == ELOOP || errno == ENOTDIR);
  if (fd_atual_ >= 0) pastas_ = std::make_unique<PastasAbertas>(repo.ctx.sis(), fd_atual_);
}

ProximoAlterado::~ProximoAlterado() {
  pastas_.reset();
  if (fd_atual_ >= 0) repo_.ctx.sis().fechar(fd_atual_);
}

// The current copy exists and is a plain file (a link to one does not count).
bool ProximoAlterado::copia_e_arquivo(std::string_view chave) {
  if (atual_e_link_) return false;
  struct stat st{};
  pecas_relativas(chave, pecas_);  // the copy juntar_relativo names
  int r;
  if (pastas_ && !pecas_.empty()) {
    if (repo_.chave) {
      ultimo_.assign(pecas_.back());
      ultimo_ += ".tbk";
      pecas_.back() = ultimo_;
    }
    r = pastas_->estado(pecas_, &st);
  } else {
    r = repo_.ctx.sis().estado_link(caminho_atual(repo_, chave).c_str(), &st);
  }
  return r == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string_view> ProximoAlterado::proximo_alterado() {
  while (v_ < varredura_.size()) {
    const std::size_t i = v_++;
    varredura_.chave(i, chave_);
    const std::string_view chave = chave_;
    // Both sequences ascend by bytes: a merge, no lookups.
    while (e_ != estado_.end() && e_->first < chave) ++e_;
    if (e_ == estado_.end() || e_->first != chave) return chave;
    const Entrada& entrada = e_->second;
    if (entrada.tamanho != varredura_.tamanho(i) || entrada.modificado != varredura_.modificado(i))
      return chave;
    if (!copia_e_arquivo(chave)) return chave;
  }
  return std::nullopt;
}

ProximoSumido::ProximoSumido(const MapaEstado& estado, const Varredura& varredura,
                             const std::vector<std::string>& origens,
                             const std::vector<std::string>& chaves_ausentes)
    : estado_(estado),
      varredura_(varredura),
      chaves_ausentes_(chaves_ausentes),
      e_(estado.begin()) {
  chaves_origens_.reserve(origens.size());
  for (const std::string& o : origens) chaves_origens_.push_back(chave_relativa(o));
}

std::optional<std::string_view> ProximoSumido::proximo_sumido() {
  for (; e_ != estado_.end(); ++e_) {
    const std::string_view k = e_->first;
    int c = 1;
    while (v_ < varredura_.size() && (c = varredura_.comparar_chave(v_, k)) < 0) ++v_;
    if (c == 0) continue;
    if (!abaixo_de_alguma(k, chaves_origens_)) continue;  // source left the plan
    if (abaixo_de_alguma(k, chaves_ausentes_)) continue;  // source missing this run
    // The iterator holds the key it is at: the one given is kept apart.
    ultima_.assign(k);
    ++e_;
    return ultima_;
  }
  return std::nullopt;
}

Comparacao comparar_estado(const Varredura& varredura, const MapaEstado& estado,
                           const std::vector<std::string>& origens,
                           const std::vector<std::string>& chaves_ausentes, const Repo& repo,
                           Diario& diario) {
  Comparacao c;
  ProximoAlterado alterados(varredura, estado, repo);
  while (alterados.proximo_alterado()) {
    c.bytes_total += varredura.tamanho(alterados.posicao());
    c.novos.push_back(static_cast<std::uint32_t>(alterados.posicao()));
  }
  ProximoSumido sumidos(estado, varredura, origens, chaves_ausentes);
  while (auto k = sumidos.proximo_sumido()) c.sumidos.emplace_back(*k);

  registrar_diario(diario, repo.ctx.sis(), NivelDiario::Info, "comparar",
                   nucleo::frase("diario-comparar",
                                 {{"vistos", static_cast<double>(varredura.size())},
                                  {"novos", static_cast<double>(c.novos.size())},
                                  {"tamanho", nucleo::formatar_tamanho(c.bytes_total)},
                                  {"sumidos", static_cast<double>(c.sumidos.size())}}));
  return c;
}

}  // namespace cofre
