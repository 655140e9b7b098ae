// Writes the seeds of the fuzz corpus that no fixture holds as such: stored
// copies sealed with the fuzz targets' key, a run index and history lines.
//   semear_corpus <corpus folder>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "formatos/container.h"
#include "cofre/historico.h"
#include "formatos/indice.h"
#include "cofre/sistema.h"
#include "fuzz_util.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const fs::path corpus = argv[1];
  // A program of its own: its context is built here, over the real system.
  const cofre::Contexto ctx{cofre::sistema_real()};
  cofre::Chave chave{};
  for (std::size_t i = 0; i < chave.size(); ++i) chave[i] = static_cast<std::uint8_t>(i);

  fs::create_directories(corpus / "container");
  for (std::size_t n : {std::size_t{0}, std::size_t{100}, std::size_t{70000}}) {
    const fs::path p = corpus / "container" / ("cifrado-" + std::to_string(n));
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    auto e = cofre::EscritorCifrado::novo(fd, chave, ctx.sis());
    std::vector<std::uint8_t> dados(n);
    for (std::size_t i = 0; i < n; ++i) dados[i] = static_cast<std::uint8_t>(i * 7);
    if (!e || !e->escrever(dados) || !e->terminar()) return 1;
    ::close(fd);
  }

  cofre::Indice ind{"2030-01-01T00-00-00", "pc", "plano", {"/home/a"}, {}};
  ind.arquivos["home/a/x.txt"] = {5, 1893456000000000000, std::string(64, 'a')};
  ind.arquivos["home/a/\xc3\xa1 b\"c"] = {0, -1, std::string(64, 'e')};
  fuzz::Pasta tmp;
  if (!cofre::salvar_indice(*tmp, ind, ctx)) return 1;
  fs::create_directories(corpus / "indice");
  fs::copy_file(*tmp / "indices" / "2030-01-01T00-00-00.json.gz", corpus / "indice" / "indice.json.gz",
                fs::copy_options::overwrite_existing);

  fs::create_directories(corpus / "historico");
  cofre::Execucao ex{cofre::TipoExecucao::Backup, "/mnt/disco", "2030-01-01T00:00:00+00:00",
                     "2030-01-01T00:01:00.5+01:00", true, false, 3, 100, 2, 0, ""};
  auto linha = cofre::escrever_execucao(ex);
  ex.tipo = cofre::TipoExecucao::Restauro;
  ex.mensagem = "falhou";
  auto linha2 = cofre::escrever_execucao(ex);
  if (!linha || !linha2) return 1;
  std::ofstream(corpus / "historico" / "linhas") << *linha << '\n' << *linha2 << '\n';
  return 0;
}
