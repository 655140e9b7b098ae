#include "plataforma/montagem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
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
std::vector<fs::path> pontos_fstab(const fs::path& arquivo) {
  std::vector<fs::path> r;
  std::ifstream in(arquivo);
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
std::vector<fs::path> pontos_montados(const fs::path& arquivo) {
  std::vector<fs::path> r;
  std::ifstream in(arquivo);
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

fs::path normal(const fs::path& p) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
  if (ec || r.empty()) r = fs::absolute(p, ec).lexically_normal();
  if (r.has_filename() == false && r != r.root_path()) r = r.parent_path();
  return r;
}

}  // namespace

bool destino_desmontado(const fs::path& destino, const FontesMontagem& fontes) {
  const fs::path d = normal(destino);
  const auto montados = pontos_montados(fontes.mountinfo);
  auto montado = [&](const fs::path& p) {
    for (const auto& m : montados)
      if (m == p) return true;
    return false;
  };

  // The deepest fstab mount point that holds the destination.
  std::optional<fs::path> esperado;
  for (const auto& p : pontos_fstab(fontes.fstab)) {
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

std::vector<Montagem> ler_montagens(const fs::path& mountinfo) {
  std::vector<Montagem> r;
  std::ifstream in(mountinfo);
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

bool pasta_ignora_caixa(const fs::path& pasta) {
  const std::string nome = ".sonda-caixa-Tb";
  const std::string trocado = ".SONDA-CAIXA-tB";
  const fs::path a = pasta / nome;
  int fd = ::open(a.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::close(fd);
  // Only the first name was ever created, so finding the other one means the
  // folder folds case (inode numbers are not compared: some network file
  // systems make them up per name).
  struct stat st {};
  bool ignora = ::lstat((pasta / trocado).c_str(), &st) == 0;
  ::unlink(a.c_str());
  return ignora;
}

}  // namespace cofre::plataforma
