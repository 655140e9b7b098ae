/*
 * Checks a plan and returns a message for each problem found; an empty list means that the plan
 * passed. Sources and destinations are split into components and compared purely as text, so
 * symbolic links and ".." are not resolved and the file system is not consulted.
 */
#include "cofre/validacao.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <string_view>

#include "nucleo/idioma.h"

namespace cofre {

namespace {

constexpr std::size_t MAX_DESTINOS = 8;
constexpr std::uint32_t MAX_DIAS = 3650;

// Walks the UTF-8 text by code point. An empty text is blank; a malformed sequence gives c < 0 and
// counts as not blank.
bool em_branco(std::string_view texto) {
  const auto* s = reinterpret_cast<const uint8_t*>(texto.data());
  const auto n = static_cast<int32_t>(texto.size());
  for (int32_t i = 0; i < n;) {
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) return false;
  }
  return true;
}

// A POSIX path as components: the root "/" when absolute, then the names.
// Repeated and trailing "/" and "." names after the first component add
// nothing; ".." stays a plain name.
struct Componentes {
  bool raiz = false;
  std::vector<std::string_view> nomes;
};

// The names are views into `caminho`, whose text must outlive the result. "/a//b/./" gives the
// root with "a" and "b"; "./a" keeps its leading dot and gives "." and "a".
Componentes componentes(std::string_view caminho) {
  Componentes c;
  c.raiz = caminho.starts_with('/');
  bool primeiro = !c.raiz;
  std::size_t i = 0;
  while (i <= caminho.size()) {
    auto fim = caminho.find('/', i);
    if (fim == std::string_view::npos) fim = caminho.size();
    const auto nome = caminho.substr(i, fim - i);
    if (!nome.empty()) {
      if (nome != "." || (primeiro && i == 0)) c.nomes.push_back(nome);
      primeiro = false;
    }
    i = fim + 1;
  }
  return c;
}

// Compares whole names, so "/casa2" does not lie under "/casa". Equal paths pass too, and a base
// of "/" holds every absolute path.
bool comeca_com(const Componentes& caminho, const Componentes& base) {
  if (caminho.raiz != base.raiz || base.nomes.size() > caminho.nomes.size()) return false;
  for (std::size_t i = 0; i < base.nomes.size(); ++i) {
    if (caminho.nomes[i] != base.nomes[i]) return false;
  }
  return true;
}

bool igual(const Componentes& a, const Componentes& b) {
  return a.raiz == b.raiz && a.nomes == b.nomes;
}

}  // namespace

std::vector<std::string> validar_plano(const Plano& plano) {
  std::vector<std::string> problemas;
  if (em_branco(plano.nome)) problemas.push_back(nucleo::frase("plano-sem-nome"));
  if (plano.origens.empty()) problemas.push_back(nucleo::frase("plano-sem-origem"));
  if (plano.destinos.empty()) {
    problemas.push_back(nucleo::frase("plano-sem-destino"));
  } else if (plano.destinos.size() > MAX_DESTINOS) {
    problemas.push_back(nucleo::frase("plano-destinos-demais"));
  }
  if (plano.retencao_dias == 0) {
    problemas.push_back(nucleo::frase("plano-prazo-minimo"));
  } else if (plano.retencao_dias > MAX_DIAS) {
    problemas.push_back(nucleo::frase("plano-prazo-maximo"));
  }
  if (const auto* d = std::get_if<Agenda::Diaria>(&plano.agenda.valor)) {
    if (d->hora > 23 || d->minuto > 59) problemas.push_back(nucleo::frase("plano-horario"));
  }

  std::vector<Componentes> origens;
  origens.reserve(plano.origens.size());
  for (const auto& o : plano.origens) origens.push_back(componentes(o));
  for (const auto& destino : plano.destinos) {
    const auto d = componentes(destino.caminho);
    bool algum_igual = false;
    for (const auto& o : origens) {
      // A destination equal to a source passes this test as well, so it yields this message and
      // then the one for equality.
      if (comeca_com(d, o)) {
        problemas.push_back(nucleo::frase("plano-destino-dentro", {{"destino", destino.caminho}}));
      }
      // Gathered over all sources, so equality is reported at most once per destination.
      algum_igual = algum_igual || igual(d, o);
    }
    if (algum_igual) problemas.push_back(nucleo::frase("plano-destino-igual"));
  }

  std::vector<std::string> sem_repetidos;
  sem_repetidos.reserve(problemas.size());
  // Drops a message equal to the one just kept, as when a destination lies inside two nested
  // sources.
  for (auto& p : problemas) {
    if (sem_repetidos.empty() || sem_repetidos.back() != p) sem_repetidos.push_back(std::move(p));
  }
  return sem_repetidos;
}

}  // namespace cofre
