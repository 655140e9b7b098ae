// The pieces of bench/compare.sh that a shell does badly or that only the
// engine can do:
//   compara_auxiliar gerar PASTA PERFIL SEMENTE [ESCALA]
//       writes a seeded tree: "misto" (100,000 files of 0.5-16 KiB, 300 of
//       0.25-8 MiB, 4 of 256 MiB), "minusculo" (100,000 files of 1-1024 B)
//       or "milhao" (1,000,000 files of 0.5-16 KiB); ESCALA (default 1)
//       multiplies every count and the size of the largest files.
//   compara_auxiliar mudar PASTA SEMENTE
//       rewrites the start of 1% of the files, adds 0.5% as many new files
//       and deletes 0.5%; prints "changed added deleted".
//   compara_auxiliar chave PLANO SENHA
//       remembers an encrypted plan's key (configuration folder of
//       TAVORI_BACKUP_CONFIG), as the window does when a plan is created.
//   compara_auxiliar restaurar PLANO PARA
//       restores the newest date of the plan's first destination, whole, to
//       the folder PARA, as the restore screen does; prints what it wrote.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cofre/erro.h"
#include "cofre/chaves.h"
#include "cofre/cripto.h"
#include "cofre/diario.h"
#include "cofre/navegacao.h"
#include "cofre/config.h"
#include "cofre/repo.h"
#include "cofre/restauro.h"

namespace fs = std::filesystem;

namespace {

// xoshiro256**: fast, and the same bytes for the same seed everywhere.
struct Gerador {
  std::uint64_t s[4];
  explicit Gerador(std::uint64_t semente) {
    for (auto& x : s) {  // splitmix64 spreads the seed
      semente += 0x9e3779b97f4a7c15ULL;
      std::uint64_t z = semente;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
      x = z ^ (z >> 31);
    }
  }
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t operator()() {
    const std::uint64_t r = rotl(s[1] * 5, 7) * 9, t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return r;
  }
  std::uint64_t entre(std::uint64_t min, std::uint64_t max) { return min + (*this)() % (max - min + 1); }
  void encher(std::vector<std::uint64_t>& buf, std::size_t bytes) {
    buf.resize((bytes + 7) / 8);
    for (auto& w : buf) w = (*this)();
  }
};

bool escrever(const fs::path& p, Gerador& g, std::uint64_t tamanho, std::vector<std::uint64_t>& buf) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  constexpr std::uint64_t BLOCO = 1 << 20;
  bool ok = true;
  for (std::uint64_t feito = 0; ok && feito < tamanho;) {
    const std::uint64_t n = std::min(BLOCO, tamanho - feito);
    g.encher(buf, n);
    ok = ::write(fd, buf.data(), n) == static_cast<ssize_t>(n);
    feito += n;
  }
  return ::close(fd) == 0 && ok;
}

// Small file i: a/<i / 10000>/<(i / 100) % 100>/f<i>.dat (100 per folder).
fs::path caminho_pequeno(const fs::path& raiz, std::uint64_t i) {
  char nome[64];
  std::snprintf(nome, sizeof nome, "a%03llu/b%02llu/f%07llu.dat",
                static_cast<unsigned long long>(i / 10000),
                static_cast<unsigned long long>((i / 100) % 100), static_cast<unsigned long long>(i));
  return raiz / nome;
}

int gerar(const fs::path& raiz, const std::string& perfil, std::uint64_t semente, double escala) {
  std::uint64_t pequenos = 0, min_p = 512, max_p = 16384, medios = 0, grandes = 0;
  if (perfil == "misto") {
    pequenos = 100000, medios = 300, grandes = 4;
  } else if (perfil == "minusculo") {
    pequenos = 100000, min_p = 1, max_p = 1024;
  } else if (perfil == "milhao") {
    pequenos = 1000000;
  } else {
    std::fprintf(stderr, "unknown tree %s\n", perfil.c_str());
    return 2;
  }
  const auto escalar = [&](std::uint64_t n) {
    return n == 0 ? 0 : std::max<std::uint64_t>(1, static_cast<std::uint64_t>(n * escala + 0.5));
  };
  pequenos = escalar(pequenos), medios = escalar(medios), grandes = escalar(grandes);
  const std::uint64_t tamanho_grande =
      std::max<std::uint64_t>(1 << 20, static_cast<std::uint64_t>((256ULL << 20) * std::min(1.0, escala)));

  Gerador g(semente);
  std::vector<std::uint64_t> buf;
  std::uint64_t bytes = 0, arquivos = 0;
  const auto um = [&](const fs::path& p, std::uint64_t tamanho) {
    if (!escrever(p, g, tamanho, buf)) {
      std::perror(p.c_str());
      std::exit(1);
    }
    bytes += tamanho, ++arquivos;
  };
  for (std::uint64_t i = 0; i < pequenos; ++i) {
    const fs::path p = caminho_pequeno(raiz, i);
    if (i % 100 == 0) fs::create_directories(p.parent_path());
    um(p, g.entre(min_p, max_p));
  }
  if (medios) fs::create_directories(raiz / "medios");
  for (std::uint64_t i = 0; i < medios; ++i)
    um(raiz / ("medios/m" + std::to_string(i) + ".bin"), g.entre(256 << 10, 8 << 20));
  if (grandes) fs::create_directories(raiz / "grandes");
  for (std::uint64_t i = 0; i < grandes; ++i)
    um(raiz / ("grandes/g" + std::to_string(i) + ".bin"), tamanho_grande);
  std::printf("%llu %llu\n", static_cast<unsigned long long>(arquivos),
              static_cast<unsigned long long>(bytes));
  return 0;
}

int mudar(const fs::path& raiz, std::uint64_t semente) {
  std::vector<fs::path> arquivos;
  for (const auto& e : fs::recursive_directory_iterator(raiz))
    if (e.is_regular_file()) arquivos.push_back(e.path());
  std::ranges::sort(arquivos);  // the same choice whatever order readdir gives
  Gerador g(semente);
  std::vector<std::uint64_t> buf;
  std::uint64_t mudados = 0, novos = 0, apagados = 0;
  const std::size_t n = arquivos.size();
  const std::size_t passo = 100;
  for (std::size_t i = g.entre(0, passo - 1); i < n; i += passo) {
    // Rewrite the first bytes in place: same size, new content and time.
    const fs::path& p = arquivos[i];
    const int fd = ::open(p.c_str(), O_WRONLY | O_CLOEXEC);
    g.encher(buf, 64);
    const auto tam = static_cast<std::size_t>(std::min<std::uintmax_t>(64, fs::file_size(p)));
    if (fd < 0 || ::pwrite(fd, buf.data(), tam, 0) != static_cast<ssize_t>(tam) || ::close(fd) != 0) {
      std::perror(p.c_str());
      return 1;
    }
    ++mudados;
  }
  for (std::size_t i = g.entre(0, 2 * passo - 1); i < n; i += 2 * passo) {
    const fs::path& p = arquivos[i];
    fs::path novo = p;
    novo.replace_filename("novo" + std::to_string(semente) + "-" + p.filename().string());
    if (!escrever(novo, g, g.entre(512, 16384), buf)) {
      std::perror(novo.c_str());
      return 1;
    }
    ++novos;
  }
  for (std::size_t i = g.entre(1, 2 * passo - 1); i < n; i += 2 * passo) {
    // Big files stay: deleting one would make the step mostly about it.
    if (fs::file_size(arquivos[i]) > (16 << 20)) continue;
    if (!fs::remove(arquivos[i])) continue;  // already gone (changed twice)
    ++apagados;
  }
  std::printf("%llu %llu %llu\n", static_cast<unsigned long long>(mudados),
              static_cast<unsigned long long>(novos), static_cast<unsigned long long>(apagados));
  return 0;
}

int chave(const std::string& plano, const std::string& senha) {
  if (cofre::carregar_chave_guardada(plano, cofre::Contexto{cofre::sistema_real()})) return 0;
  auto c = cofre::criar_cripto(senha, cofre::sistema_real());
  if (!c || !cofre::salvar_chave(plano, c->info, c->chave, cofre::Contexto{cofre::sistema_real()})) {
    std::fprintf(stderr, "cannot set up the key\n");
    return 1;
  }
  return 0;
}

int restaurar(const std::string& plano, const std::string& para) {
  auto config = cofre::ler_config(cofre::Contexto{cofre::sistema_real()});
  if (!config) {
    std::fprintf(stderr, "cannot read the configuration: %s\n",
                 cofre::mostrar_erro(config.error()).c_str());
    return 1;
  }
  auto p = std::ranges::find(config->planos, plano, &cofre::Plano::id);
  if (p == config->planos.end()) {
    std::fprintf(stderr, "no plan %s\n", plano.c_str());
    return 1;
  }
  auto repo = cofre::abrir_repo_existente(config->computador, *p, 0, cofre::Contexto{cofre::sistema_real()});
  if (!repo) {
    std::fprintf(stderr, "cannot open the backup: %s\n", cofre::mostrar_erro(repo.error()).c_str());
    return 1;
  }
  const auto datas = cofre::listar_datas(*repo);
  if (datas.empty()) {
    std::fprintf(stderr, "no stored date\n");
    return 1;
  }
  cofre::Pedido pedido;
  pedido.id = plano;
  pedido.carimbo = datas.front().carimbo;
  pedido.para = para;
  cofre::Diario diario;
  const std::atomic<bool> cancelar{false};
  auto r = cofre::restaurar_selecao(*repo, pedido, diario, [](const cofre::ProgressoRestauro&) {},
                                    cancelar);
  if (!r) {
    std::fprintf(stderr, "restore failed: %s\n", cofre::mostrar_erro(r.error()).c_str());
    return 1;
  }
  std::printf("restored=%llu bytes=%llu same=%llu renamed=%zu failed=%zu of date %s (%llu files)\n",
              static_cast<unsigned long long>(r->restaurados),
              static_cast<unsigned long long>(r->bytes), static_cast<unsigned long long>(r->iguais),
              r->renomeados.size(), r->falhas.size(), pedido.carimbo.c_str(),
              static_cast<unsigned long long>(datas.front().arquivos));
  for (std::size_t i = 0; i < std::min<std::size_t>(5, r->falhas.size()); ++i)
    std::fprintf(stderr, "  %s: %s\n", r->falhas[i].first.c_str(), r->falhas[i].second.c_str());
  return r->falhas.empty() && r->restaurados == datas.front().arquivos ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() >= 3 && a[0] == "gerar")
    return gerar(a[1], a[2], a.size() > 3 ? std::stoull(a[3]) : 1, a.size() > 4 ? std::stod(a[4]) : 1.0);
  if (a.size() == 3 && a[0] == "mudar") return mudar(a[1], std::stoull(a[2]));
  if (a.size() == 3 && a[0] == "chave") return chave(a[1], a[2]);
  if (a.size() == 3 && a[0] == "restaurar") return restaurar(a[1], a[2]);
  std::fprintf(stderr,
               "usage: %s gerar FOLDER misto|minusculo|milhao SEED [SCALE]\n"
               "       %s mudar FOLDER SEED\n"
               "       %s chave PLAN PASSWORD\n"
               "       %s restaurar PLAN TARGET\n",
               argv[0], argv[0], argv[0], argv[0]);
  return 2;
}
