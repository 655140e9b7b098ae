// An index of 1,000,000 files (10 years x 100 albums x 1000 photos) in a
// repository of a temporary folder, built once per benchmark program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "formatos/indice.h"
#include "cofre/repo.h"

namespace bench {

namespace fs = std::filesystem;

constexpr int ANOS = 10;
constexpr int ALBUNS = 100;    // per year
constexpr int FOTOS = 1000;    // per album: 10 x 100 x 1000 = 1,000,000 files
const std::string CARIMBO = "2024-03-01T10-00-00";

// The splitmix64 step: a fixed function of x, so the index has the same contents in every run,
// while neighbouring inputs give unrelated values.
inline std::uint64_t misturar(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// A hash-like text, as incompressible as a real SHA-256.
inline std::string sha_falso(std::uint64_t i) {
  // Four blocks of 16 hex digits make 64 characters. File i uses inputs 4i to 4i + 3 (file 2 uses
  // 8 to 11), so no two files share one.
  std::string s;
  char buf[17];
  for (std::uint64_t k = 0; k < 4; ++k) {
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(misturar(i * 4 + k)));
    s += buf;
  }
  return s;
}

struct Base {
  fs::path raiz;
  cofre::Repo repo{{}, {}, {}, cofre::Contexto{cofre::sistema_real()}};

  // A given pasta_repo receives the index instead of raiz/repo and outlives this object, since the
  // destructor removes only raiz.
  explicit Base(const fs::path& pasta_repo = {}) {
    std::string modelo = (fs::temp_directory_path() / "tavori-bench-listar-XXXXXX").string();
    raiz = ::mkdtemp(modelo.data());
    repo.caminho = pasta_repo.empty() ? raiz / "repo" : pasta_repo;
    cofre::Indice indice{CARIMBO, "PC", "p1", {"/home/ana/Fotos"}, {}};
    // Runs on across years and albums: n = a x 100,000 + b x 1,000 + f, so year 1, album 2, photo
    // 3 is file 102,003.
    std::uint64_t n = 0;
    for (int a = 0; a < ANOS; ++a)
      for (int b = 0; b < ALBUNS; ++b)
        for (int f = 0; f < FOTOS; ++f, ++n) {
          char chave[96];
          std::snprintf(chave, sizeof chave, "home/ana/Fotos/%d/album%03d/IMG_%06d.jpg", 2015 + a,
                        b, f);
          // Sizes fall between 2,000,000 and 5,999,999, and each time is 1,000,000,000 above the
          // previous file's.
          indice.arquivos.insert_or_assign(chave, cofre::Entrada{2'000'000 + misturar(n) % 4'000'000,
                                                        static_cast<__int128>(1'600'000'000'000'000'000LL +
                                                                              static_cast<long long>(n) * 1'000'000'000LL),
                                                        sha_falso(n)});
        }
    // Without a stored index there is nothing to measure, so the program stops here.
    if (!cofre::salvar_indice(repo.caminho, indice, cofre::Contexto{cofre::sistema_real()})) std::abort();
  }
  ~Base() {
    // The error_code overload reports a failed removal through ec instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(raiz, ec);
  }
  fs::path arquivo() const { return repo.caminho / "indices" / (CARIMBO + ".json.gz"); }
};

}  // namespace bench
