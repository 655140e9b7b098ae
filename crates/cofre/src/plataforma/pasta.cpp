/*
 * Wraps the Sistema's folder calls in helpers that report failure as a value: the simple lookups
 * turn an error into false or none, while walking, removing, making and syncing hand back the
 * errno in an ErroIo. The walks decide by lstat-style queries, so a link to a folder is handled as
 * a plain entry and not descended into. Both folder-making functions share one walk, caminhar,
 * which goes down component by component; a caller can pass the folder of one call as the known
 * one of the next to skip repeated checks. No state is kept between calls.
 */
#include "plataforma/pasta.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "cofre/descritor.h"

namespace cofre {

// An empty folder that lists without error gives an empty vector; none is returned only when the
// call failed before meeting an entry.
std::optional<std::vector<std::string>> listar_nomes(const std::filesystem::path& pasta,
                                                     Sistema& sistema) {
  std::vector<EntradaPasta> entradas;
  // A listing that fails part-way keeps what it met.
  if (sistema.listar(pasta.c_str(), entradas) != 0 && entradas.empty()) return std::nullopt;
  std::vector<std::string> nomes;
  nomes.reserve(entradas.size());
  for (auto& e : entradas) nomes.push_back(std::move(e.nome));
  return nomes;
}

bool e_pasta(const std::filesystem::path& caminho, Sistema& sistema) {
  // Left uninitialised on purpose of the order below: && stops at a failed query, so the mode is
  // read only once it was filled in.
  struct stat st;
  return sistema.estado(caminho.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool e_arquivo(const std::filesystem::path& caminho, Sistema& sistema) {
  struct stat st;
  return sistema.estado(caminho.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool e_pasta_sem_link(const std::filesystem::path& caminho, Sistema& sistema) {
  struct stat st;
  return sistema.estado_link(caminho.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Each folder is listed in full before its first visit, so `visita` may remove entries of that
// folder without upsetting the loop. An error from a nested folder passes straight up, and visits
// already made are not undone.
std::expected<void, ErroIo> percorrer_arvore(
    const std::filesystem::path& pasta, Sistema& sistema,
    const std::function<void(const std::filesystem::path&, const struct stat&)>& visita) {
  std::vector<EntradaPasta> entradas;
  if (sistema.listar(pasta.c_str(), entradas) != 0) return std::unexpected(ErroIo::do_sistema(errno));
  for (const auto& e : entradas) {
    const std::filesystem::path p = pasta / e.nome;
    struct stat st;
    if (sistema.estado_link(p.c_str(), &st) != 0) continue;  // gone meanwhile
    if (S_ISDIR(st.st_mode)) {
      if (auto r = percorrer_arvore(p, sistema, visita); !r) return r;
    } else {
      visita(p, st);
    }
  }
  return {};
}

// Works depth first, because a folder can be removed only once it is empty. A folder with two
// files adds 1 + 1 from the recursive calls and returns 3 with itself. On failure the count is
// lost, but what was already removed stays removed.
std::expected<std::uint64_t, ErroIo> remover_arvore(const std::filesystem::path& caminho,
                                                    Sistema& sistema) {
  struct stat st;
  if (sistema.estado_link(caminho.c_str(), &st) != 0) {
    // Checked here rather than in the loop below, so an entry that vanished after its folder was
    // listed adds 0 and does not end the removal.
    if (errno == ENOENT) return 0;
    return std::unexpected(ErroIo::do_sistema(errno));
  }
  std::uint64_t n = 0;
  if (S_ISDIR(st.st_mode)) {
    std::vector<EntradaPasta> entradas;
    if (sistema.listar(caminho.c_str(), entradas) != 0)
      return std::unexpected(ErroIo::do_sistema(errno));
    for (const auto& e : entradas) {
      auto r = remover_arvore(caminho / e.nome, sistema);
      if (!r) return r;
      n += *r;
    }
    if (sistema.remover_pasta(caminho.c_str()) != 0) return std::unexpected(ErroIo::do_sistema(errno));
  } else if (sistema.apagar(caminho.c_str()) != 0) {
    return std::unexpected(ErroIo::do_sistema(errno));
  }
  return n + 1;
}

namespace {

using AoLado = std::function<std::filesystem::path(const std::filesystem::path&, std::uint64_t)>;

// The walk of pastas_sem_links and pastas_ao_lado_de_links: `feito` gets
// the path made, which differs from `pasta` only where `ao_lado` named a
// folder beside a link; `conhecida_feita` is that path for `conhecida`.
std::expected<bool, ErroIo> caminhar(const std::filesystem::path& raiz,
                                     const std::filesystem::path& pasta, bool criar,
                                     Sistema& sistema, const std::filesystem::path& conhecida,
                                     const std::filesystem::path& conhecida_feita,
                                     const AoLado* ao_lado, std::filesystem::path& feito) {
  const auto falha = [](int e) { return std::unexpected(ErroIo::do_sistema(e)); };
  // Components up to `na_raiz` or `comum` are taken without a query. With raiz /d, pasta /d/a/b/c
  // and conhecida /d/a/x, `na_raiz` is 2 ("/", "d") and `comum` is 3 ("/", "d", "a"), so only b
  // and c are looked at.
  std::size_t na_raiz = 0;
  for (auto it = raiz.begin(); it != raiz.end(); ++it) ++na_raiz;
  std::size_t comum = 0;
  for (auto a = pasta.begin(), b = conhecida.begin(); a != pasta.end() && b != conhecida.end() && *a == *b;
       ++a, ++b)
    ++comum;
  std::filesystem::path caminho;
  std::size_t i = 0;
  // True while the last component handled was made by this call. Nothing can be expected inside a
  // new folder, so the lstat is skipped below it, and the final value tells whether `pasta` itself
  // was made.
  bool feita = false;
  auto usada = conhecida_feita.begin();
  for (auto it = pasta.begin(); it != pasta.end(); ++it, ++i) {
    // The components shared with `conhecida` stand for the names it took.
    const bool conhecido = i < comum && usada != conhecida_feita.end();
    // `usada` moves in step with the shared components, so a folder known as /d/a/b but made as
    // /d/a2/b sends /d/a/b/c to /d/a2/b/c.
    caminho /= conhecido ? *usada++ : *it;
    if (i < na_raiz || i < comum) continue;
    if (!feita) {
      struct stat st;
      if (sistema.estado_link(caminho.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) continue;
        if (!S_ISLNK(st.st_mode)) return falha(ENOTDIR);
        if (!criar) return falha(ELOOP);
        if (ao_lado) {
          // The link stays: the first name beside it that is free or
          // already a real folder takes its place.
          const std::filesystem::path ligacao = caminho;
          // Tells the two ways out of the search apart: a real folder is used as it stands, while
          // a free name still has to be made by the criar_pasta below.
          bool existe = false;
          for (std::uint64_t j = 1;; ++j) {
            caminho = (*ao_lado)(ligacao, j);
            if (sistema.estado_link(caminho.c_str(), &st) == 0) {
              if (!S_ISDIR(st.st_mode)) continue;
              existe = true;
            } else if (errno != ENOENT) {
              return falha(errno);
            }
            break;
          }
          // This continues the outer loop, and `caminho` keeps the substitute name, so the
          // remaining components are appended to it and not to the link.
          if (existe) continue;
        } else if (sistema.apagar(caminho.c_str()) != 0 && errno != ENOENT) {
          return falha(errno);
        }
      } else if (errno != ENOENT || !criar) {
        return falha(errno);
      }
    }
    if (sistema.criar_pasta(caminho.c_str(), 0777) == 0) {
      feita = true;  // so is everything below it
      continue;
    }
    // Saved first, since e_pasta_sem_link makes a query of its own that may overwrite errno.
    const int erro = errno;
    // Made meanwhile by another thread of the run.
    if (erro != EEXIST || !e_pasta_sem_link(caminho, sistema)) return falha(erro);
    // Another maker may already have put entries in this folder, so the components below are
    // checked again; if it was the last one, the call reports false.
    feita = false;
  }
  feito = std::move(caminho);
  return feita;
}

}  // namespace

std::expected<bool, ErroIo> pastas_sem_links(const std::filesystem::path& raiz,
                                             const std::filesystem::path& pasta, bool criar,
                                             Sistema& sistema,
                                             const std::filesystem::path& conhecida) {
  std::filesystem::path feito;
  // Passing `conhecida` for both paths keeps the shared names unchanged, and the null `ao_lado`
  // selects removing links over stepping beside them.
  return caminhar(raiz, pasta, criar, sistema, conhecida, conhecida, nullptr, feito);
}

std::expected<std::filesystem::path, ErroIo> pastas_ao_lado_de_links(
    const std::filesystem::path& raiz, const std::filesystem::path& pasta, Sistema& sistema,
    const AoLado& ao_lado, const std::filesystem::path& conhecida,
    const std::filesystem::path& conhecida_feita) {
  std::filesystem::path feito;
  if (auto r = caminhar(raiz, pasta, true, sistema, conhecida, conhecida_feita, &ao_lado, feito); !r)
    return std::unexpected(r.error());
  return feito;
}

std::expected<void, ErroIo> sincronizar_pasta(const std::filesystem::path& pasta,
                                              Sistema& sistema) {
  // The descriptor exists only for the sync and is released by Descritor on every return.
  Descritor fd(sistema, sistema.abrir(pasta.empty() ? "." : pasta.c_str(),
                                      O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.ok()) return std::unexpected(ErroIo::do_sistema(errno));
  if (sistema.sincronizar(fd.get()) != 0 && errno != EINVAL)
    return std::unexpected(ErroIo::do_sistema(errno));
  return {};
}

}  // namespace cofre
