#include "disco.h"

#include <sys/statvfs.h>

#include <fstream>

namespace confiabilidade {

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;

std::uint64_t livre(const fs::path& p) {
  struct statvfs s{};
  if (::statvfs(p.c_str(), &s) != 0) return 0;
  return static_cast<std::uint64_t>(s.f_bavail) * s.f_frsize;
}

// Fills the file system of `pasta` until `sobra` bytes stay free.
void encher(const fs::path& pasta, std::uint64_t sobra) {
  std::ofstream f(pasta / "enchimento", std::ios::binary | std::ios::trunc);
  const std::string bloco(64 * 1024, 'x');
  for (std::uint64_t l = livre(pasta); l > sobra; l = livre(pasta)) {
    std::uint64_t n = std::min<std::uint64_t>(bloco.size(), l - sobra);
    f.write(bloco.data(), static_cast<std::streamsize>(n));
    f.flush();
    if (!f) break;
  }
}

void esvaziar(const fs::path& pasta) {
  std::error_code ec;
  fs::remove(pasta / "enchimento", ec);
}

// Files present under `para` must have their indexed content; a missing one
// is allowed only when the restore said it failed.
std::vector<std::string> conferir_presentes(const Manifesto& esperado, const fs::path& para) {
  std::vector<std::string> falhas;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(para, ec), fim; !ec && it != fim; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string k = it->path().lexically_relative(para).generic_string();
    auto e = esperado.find(k);
    if (e == esperado.end()) falhas.push_back("a file no date holds: " + k);
    else if (!(conteudo_de(it->path()) == e->second)) falhas.push_back("a restored file differs: " + k);
  }
  return falhas;
}

}  // namespace

Placar casos_de_disco(const std::vector<std::uint64_t>& livres, std::uint64_t semente) {
  Placar p;
  Aleatorio al(semente);
  Pasta base("tavori-disco");
  int n = 0;
  for (std::uint64_t sobra : livres) {
    const bool cifrado = n % 2 == 1;
    const std::string id = "disco-" + std::to_string(n++);
    const std::string nome = id + (cifrado ? " (encrypted)" : "") + " with " + std::to_string(sobra) + " bytes free";
    const fs::path disco = *base / (id + "-montagem");
    std::string erro;
    if (!montar_tmpfs(disco, 24 * MiB, erro)) {
      p.falhou(nome + ": " + erro);
      continue;
    }
    Cenario c(*base / id, id, cifrado, 30);
    c.destino = disco / "destino";
    fs::create_directories(c.destino);
    c.plano.destinos[0].caminho = c.destino.string();
    c.cfg.planos = {c.plano};
    std::map<std::string, Manifesto> por_data;
    for (int i = 0; i < 10; ++i) escrever(c.origem / ("pequeno " + std::to_string(i)), al.bytes(20000 + al.ate(20000)));

    // Backup: a good date, then a larger tree that does not fit.
    ++p.tentados;
    std::vector<std::string> falhas;
    if (backup_registrado(c, c.proxima_hora(), por_data).codigo != 0) falhas.push_back("the first backup failed");
    for (auto& f : conferir(c, por_data)) falhas.push_back("first date: " + f);
    for (int i = 0; i < 6; ++i) escrever(c.origem / ("grande " + std::to_string(i)), al.bytes(MiB + al.ate(MiB)));
    escrever(c.origem / "pequeno 3", al.bytes(30000));
    encher(disco, sobra);
    auto datas = por_data;
    Saida cheio = backup_registrado(c, c.proxima_hora(), por_data);
    if (cheio.codigo == 0) {
      // It fitted after all: then it must be whole.
      for (auto& f : conferir(c, por_data)) falhas.push_back("full disk, reported well: " + f);
    } else {
      // Earlier dates restore; what the failed run left is allowed until
      // the next run (it owes the repair).
      for (auto& f : conferir(c, por_data))
        if (!f.starts_with("left behind")) falhas.push_back("full disk: " + f);
    }
    esvaziar(disco);
    if (backup_registrado(c, c.proxima_hora(), por_data).codigo != 0)
      falhas.push_back("the run after the disk was freed failed");
    for (auto& f : conferir(c, por_data)) falhas.push_back("after freeing: " + f);
    if (falhas.empty()) ++p.passados;
    for (auto& f : falhas) p.falhou(nome + ", backup: " + f);

    // Restore of the newest date onto the full disk.
    ++p.tentados;
    falhas.clear();
    auto repo = c.abrir(cofre::Contexto{cofre::sistema_real()});
    const fs::path alvo = disco / "alvo";
    if (!repo) {
      falhas.push_back(repo.error());
    } else {
      std::string data = ultimo_carimbo(c);
      Manifesto esperado;
      for (const auto& [k, v] : por_data[data]) esperado[k] = v;
      encher(disco, sobra);
      int r = em_filho([&] { return rodar_restauro(c, data, alvo, c.hora); }).codigo;
      for (auto& f : conferir_presentes(esperado, alvo)) falhas.push_back("full disk: " + f);
      for (auto& f : restos(alvo)) falhas.push_back("full disk: left behind: " + f);
      if (r == 0 && !conferir_restaurado(esperado, alvo, true).empty())
        falhas.push_back("full disk: the restore reported success but is not whole");
      esvaziar(disco);
      if (em_filho([&] { return rodar_restauro(c, data, alvo, c.hora); }).codigo != 0)
        falhas.push_back("the restore after the disk was freed failed");
      for (auto& f : conferir_restaurado(esperado, alvo, true)) falhas.push_back("after freeing: " + f);
      for (auto& f : restos(disco)) falhas.push_back("after freeing: left behind: " + f);
    }
    if (falhas.empty()) ++p.passados;
    for (auto& f : falhas) p.falhou(nome + ", restore: " + f);
    desmontar(disco);
  }
  return p;
}

}  // namespace confiabilidade
