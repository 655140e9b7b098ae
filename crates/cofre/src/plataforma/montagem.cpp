#include "plataforma/montagem.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace cofre::plataforma {

namespace {

namespace fs = std::filesystem;

// Mount tables write blanks, tabs, newlines and backslashes as octal escapes.
std::string sem_escapes(const std::string& campo) {
  auto octal = [](char c) { return c >= '0' && c <= '7'; };
  std::string r;
  for (std::size_t i = 0; i < campo.size(); ++i) {
    if (campo[i] == '\\' && i + 3 < campo.size() && octal(campo[i + 1]) && octal(campo[i + 2]) &&
        octal(campo[i + 3])) {
      r += static_cast<char>((campo[i + 1] - '0') * 64 + (campo[i + 2] - '0') * 8 +
                             (campo[i + 3] - '0'));
      i += 3;
      continue;
    }
    r += campo[i];
  }
  return r;
}

std::vector<std::string> campos(const std::string& linha) {
  std::istringstream in(linha);
  std::vector<std::string> r;
  std::string c;
  while (in >> c) r.push_back(c);
  return r;
}

// Mount points listed in fstab (field 2), except swap and "none".
std::vector<fs::path> pontos_fstab(const std::optional<std::string>& texto) {
  std::vector<fs::path> r;
  std::istringstream in(texto.value_or(""));
  std::string linha;
  while (std::getline(in, linha)) {
    auto c = campos(linha);
    if (c.size() < 2 || c[0].starts_with('#')) continue;
    std::string ponto = sem_escapes(c[1]);
    if (ponto.empty() || ponto[0] != '/') continue;
    if (c.size() >= 3 && c[2] == "swap") continue;
    r.push_back(fs::path(ponto).lexically_normal());
  }
  return r;
}

// Mount points mounted now (field 5 of mountinfo).
std::vector<fs::path> pontos_montados(const std::optional<std::string>& texto) {
  std::vector<fs::path> r;
  std::istringstream in(texto.value_or(""));
  std::string linha;
  while (std::getline(in, linha)) {
    auto c = campos(linha);
    if (c.size() < 5) continue;
    r.push_back(fs::path(sem_escapes(c[4])).lexically_normal());
  }
  return r;
}

// Component-wise "a is b or lies below b".
bool dentro(const fs::path& a, const fs::path& b) {
  auto ia = a.begin();
  for (auto ib = b.begin(); ib != b.end(); ++ib) {
    if (ib->empty()) continue;  // trailing separator
    if (ia == a.end() || *ia != *ib) return false;
    ++ia;
  }
  return true;
}

std::size_t profundidade(const fs::path& p) {
  std::size_t n = 0;
  for (const auto& c : p)
    if (!c.empty()) ++n;
  return n;
}

// The absolute path with links resolved as far as the path exists (the rest
// taken as written), "." and ".." removed.
fs::path normal(Sistema& s, const fs::path& p) {
  std::error_code ec;
  const fs::path absoluto = fs::absolute(p, ec).lexically_normal();
  fs::path existente = absoluto;
  fs::path resto;
  fs::path r;
  for (;;) {
    if (auto real = s.caminho_real(existente.c_str())) {
      r = (fs::path(*real) / resto).lexically_normal();
      break;
    }
    if (existente == existente.root_path() || existente.empty()) {
      r = absoluto;
      break;
    }
    resto = resto.empty() ? existente.filename() : existente.filename() / resto;
    existente = existente.parent_path();
  }
  if (r.has_filename() == false && r != r.root_path()) r = r.parent_path();
  return r;
}

}  // namespace

bool destino_desmontado(const fs::path& destino, Sistema& sistema) {
  const fs::path d = normal(sistema, destino);
  const auto montados = pontos_montados(sistema.tabela_montagens());
  auto montado = [&](const fs::path& p) {
    for (const auto& m : montados)
      if (m == p) return true;
    return false;
  };

  // The deepest fstab mount point that holds the destination.
  std::optional<fs::path> esperado;
  for (const auto& p : pontos_fstab(sistema.montagens_previstas())) {
    if (p == p.root_path()) continue;
    if (dentro(d, p) && (!esperado || profundidade(p) > profundidade(*esperado))) esperado = p;
  }
  if (esperado) return !montado(*esperado);

  // Below the usual folders of removable disks, the destination must be on a
  // mount at or below that folder, not on the file system that holds it.
  static const std::array<fs::path, 3> bases = {"/media", "/run/media", "/mnt"};
  for (const auto& base : bases) {
    if (!dentro(d, base) || d == base) continue;
    if (montados.empty()) return false;  // no mount table: cannot tell
    std::optional<fs::path> cobre;
    for (const auto& m : montados)
      if (dentro(d, m) && (!cobre || profundidade(m) > profundidade(*cobre))) cobre = m;
    return !cobre || !dentro(*cobre, base);
  }
  return false;
}

std::vector<Montagem> ler_montagens(Sistema& sistema) {
  std::vector<Montagem> r;
  std::istringstream in(sistema.tabela_montagens().value_or(""));
  std::string linha;
  while (std::getline(in, linha)) {
    // id parent major:minor root mount-point ...
    auto c = campos(linha);
    if (c.size() < 5) continue;
    r.push_back(Montagem{c[2], fs::path(sem_escapes(c[3])),
                         fs::path(sem_escapes(c[4])).lexically_normal()});
  }
  return r;
}

std::optional<LugarNoDisco> lugar_no_disco(const fs::path& real,
                                           const std::vector<Montagem>& montagens) {
  const Montagem* melhor = nullptr;
  for (const auto& m : montagens) {
    if (!dentro(real, m.ponto)) continue;
    // The deepest mount point wins; of equal ones the later, mounted on top.
    if (melhor && profundidade(m.ponto) < profundidade(melhor->ponto)) continue;
    melhor = &m;
  }
  if (!melhor) return std::nullopt;
  fs::path caminho = melhor->raiz;
  const fs::path resto = real.lexically_relative(melhor->ponto);
  if (!resto.empty() && resto != ".") caminho /= resto;
  return LugarNoDisco{melhor->dispositivo, caminho.lexically_normal()};
}

bool pasta_ignora_caixa(const fs::path& pasta, Sistema& sistema) {
  const std::string nome = ".sonda-caixa-Tb";
  const std::string trocado = ".SONDA-CAIXA-tB";
  const fs::path a = pasta / nome;
  int fd = sistema.abrir(a.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  sistema.fechar(fd);
  // Only the first name was ever created, so finding the other one means the
  // folder folds case (inode numbers are not compared: some network file
  // systems make them up per name).
  struct stat st {};
  bool ignora = sistema.estado_link((pasta / trocado).c_str(), &st) == 0;
  sistema.apagar(a.c_str());
  return ignora;
}

}  // namespace cofre::plataforma
