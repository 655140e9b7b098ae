// Message lookup: one bundle per language, built once on first use from the
// embedded catalogues, and rendered with fallback current -> pt-BR -> id.
#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "frases.h"
#include "nucleo/idioma.h"

namespace nucleo {
namespace {

// CLDR cardinal rules of one language, created on first use.
class RegrasIcu final : public ftl::Plurais {
 public:
  explicit RegrasIcu(icu::Locale locale) : locale_(std::move(locale)) {}

  // The range tests run before the cast because converting a negative, huge or NaN double to
  // unsigned is undefined. 7.0 is remembered; 2.5 casts to 2, differs, and is computed on each
  // call, as is 1024.
  ftl::Categoria categoria(double n) const override {
    // Counts are mostly small whole numbers: their categories are remembered.
    // Two threads may compute the same entry at once; both store the same value.
    const bool pequeno = n >= 0 && n < static_cast<double>(std::size(memoria_)) &&
                         n == static_cast<double>(static_cast<unsigned>(n));
    if (pequeno) {
      // Relaxed order is enough: the byte is the whole result, and no other data is published
      // through it.
      const std::uint8_t c = memoria_[static_cast<unsigned>(n)].load(std::memory_order_relaxed);
      if (c != 0) return static_cast<ftl::Categoria>(c - 1);
    }
    const ftl::Categoria c = calcular(n);
    if (pequeno)
      memoria_[static_cast<unsigned>(n)].store(static_cast<std::uint8_t>(static_cast<int>(c) + 1),
                                               std::memory_order_relaxed);
    return c;
  }

 private:
  ftl::Categoria calcular(double n) const {
    // Threads that arrive together wait for a single creation of the rules. If ICU fails, the
    // pointer stays null, creation is not tried again, and each number gets Other.
    std::call_once(criadas_, [this] {
      UErrorCode st = U_ZERO_ERROR;
      regras_.reset(icu::PluralRules::forLocale(locale_, st));
      if (U_FAILURE(st)) regras_.reset();
    });
    if (!regras_) return ftl::Categoria::Other;
    const icu::UnicodeString k = regras_->select(n);
    // The order must match the numeric values of ftl::Categoria, since the index is cast straight
    // to it.
    static const icu::UnicodeString nomes[] = {u"zero", u"one", u"two", u"few", u"many"};
    for (int i = 0; i < 5; ++i)
      if (k == nomes[i]) return static_cast<ftl::Categoria>(i);
    return ftl::Categoria::Other;
  }

  icu::Locale locale_;
  mutable std::once_flag criadas_;
  mutable std::unique_ptr<icu::PluralRules> regras_;
  // Category + 1 of each whole number below 1024; 0 while unknown.
  mutable std::array<std::atomic<std::uint8_t>, 1024> memoria_{};
};

// The plural rules hold a once_flag and atomics, which cannot be copied or moved, so the map keeps
// each bundle behind a unique_ptr.
struct Pacote {
  explicit Pacote(icu::Locale locale) : plurais(std::move(locale)) {}
  detalhe::Mensagens mensagens;
  RegrasIcu plurais;
};

// Keyed by the static code texts of IDIOMAS.
using Frases = std::unordered_map<std::string_view, std::unique_ptr<Pacote>>;

// Kept outside the bundle map so that reading the count does not itself trigger a build.
std::atomic<std::size_t> construcoes{0};

[[noreturn]] void fatal(const std::string& texto) {
  std::fputs(texto.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

[[noreturn]] void abortar_ftl_invalido(std::string_view codigo,
                                       const std::vector<std::string>& erros) {
  std::string texto = "erro em locales/";
  texto += codigo;
  texto += ": ";
  for (std::size_t i = 0; i < erros.size(); ++i) {
    if (i > 0) texto += "; ";
    texto += erros[i];
  }
  fatal(texto);
}

icu::Locale locale_do_codigo(std::string_view codigo) {
  UErrorCode st = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(std::string(codigo), st);
  // A tag can convert without an error and still name no language, so the language part is checked
  // as well.
  if (U_FAILURE(st) || locale.isBogus() || locale.getLanguage()[0] == '\0')
    fatal("código de idioma válido esperado no catálogo: \"" + std::string(codigo) + "\"");
  return locale;
}

// The locale is converted before the catalogue is looked up, so a bad code stops the process even
// when no text is embedded for it.
Frases carregar_frases() {
  construcoes.fetch_add(1);
  Frases f;
  f.reserve(std::size(IDIOMAS));
  for (std::string_view codigo : IDIOMAS) {
    auto pacote = std::make_unique<Pacote>(locale_do_codigo(codigo));
    // A language whose catalogue is not embedded has no bundle; its lookups
    // fall back to pt-BR.
    const std::string_view texto = detalhe::texto_catalogo(codigo);
    if (texto.empty()) continue;
    pacote->mensagens = detalhe::ler_catalogo(codigo, texto);
    f.emplace(codigo, std::move(pacote));
  }
  return f;
}

const Frases& frases() {
  // The first caller builds the map while other threads wait. Afterwards the map and its messages
  // are only read, so lookups take no lock.
  static const Frases f = carregar_frases();
  return f;
}

const Pacote* pacote(const Frases& f, std::string_view codigo) {
  const auto it = f.find(codigo);
  return it == f.end() ? nullptr : it->second.get();
}

std::string renderizar(std::string_view id, const ArgumentosFrase* args) {
  // Read once, so a language change on another thread cannot affect a message already being
  // rendered.
  const std::string_view codigo = idioma_atual();
  const Frases& f = frases();
  for (const Pacote* p : {pacote(f, codigo), pacote(f, IDIOMAS[0])}) {
    if (p == nullptr) continue;
    const auto it = p->mensagens.find(id);
    if (it == p->mensagens.end()) continue;
    const ftl::Padrao& valor = it->second;
    // A message that is one plain text needs neither arguments nor plural rules and skips the
    // formatter.
    if (valor.size() == 1 && valor[0].tipo == ftl::Elemento::Tipo::Texto) return valor[0].texto;
    std::string saida;
    saida.reserve(128);
    // The plural rules come from the bundle that held the message: a text that fell back to pt-BR
    // is inflected by pt-BR rules, not by those of the current language.
    ftl::formatar(valor, args, &p->plurais, saida);
    return saida;
  }
  return std::string(id);
}

}  // namespace

std::string frase(std::string_view id) { return renderizar(id, nullptr); }

std::string frase(std::string_view id, const ArgumentosFrase& args) {
  return renderizar(id, &args);
}

namespace detalhe {

Mensagens ler_catalogo(std::string_view codigo, std::string_view texto) {
  // Called only for its check, which aborts on a bad code; the locale it returns is dropped.
  locale_do_codigo(codigo);
  ftl::Recurso r = ftl::analisar(texto);
  if (!r.erros.empty()) abortar_ftl_invalido(codigo, r.erros);
  Mensagens mensagens;
  mensagens.reserve(r.mensagens.size());
  for (ftl::Mensagem& m : r.mensagens) {
    // On a repeated id nothing is inserted and the iterator points at the earlier entry, whose key
    // goes into the message.
    const auto [it, nova] = mensagens.try_emplace(m.id, std::move(m.valor));
    if (!nova) fatal("frases repetidas no .ftl de " + std::string(codigo) + ": " + it->first);
  }
  return mensagens;
}

std::string_view texto_catalogo(std::string_view codigo) {
  for (std::size_t i = 0; i < CATALOGO_EMBUTIDO_tamanho; ++i)
    if (CATALOGO_EMBUTIDO[i].first == codigo) return CATALOGO_EMBUTIDO[i].second;
  return {};
}

std::size_t construcoes_frases() { return construcoes.load(); }

// The code is matched exactly, without normalising: "pt" has no bundle and gives Other. The first
// call may build all the bundles.
ftl::Categoria categoria_plural(std::string_view codigo, double n) {
  const Pacote* p = pacote(frases(), codigo);
  return p == nullptr ? ftl::Categoria::Other : p->plurais.categoria(n);
}

}  // namespace detalhe
}  // namespace nucleo
