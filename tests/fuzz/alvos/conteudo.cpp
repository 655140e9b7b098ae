// The content list of a version folder, as the lookup of stored copies and
// the repair of an unfinished run read it.
#include "repositorio/versoes.h"
#include "fuzz_util.h"
#include "repositorio/inacabada.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  const auto& repo_dir = fuzz::pasta();
  fuzz::gravar(repo_dir / "versoes" / "2030-01-02T00-00-00" / ".conteudo.json", dados, n);
  cofre::Repo repo{repo_dir, {}, std::nullopt, fuzz::contexto()};
  cofre::Localizador loc{cofre::listar_versoes(repo_dir, repo.ctx), repo, {}, {}};
  (void)cofre::localizar_guardado(loc, "home/a.txt",
                                  "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
                                  "2030-01-01T00-00-00");
  // The repair reads the list of the stamp in the marker.
  fuzz::gravar(repo_dir / ".inacabada", reinterpret_cast<const std::uint8_t*>("2030-01-02T00-00-00\n"), 20);
  (void)cofre::reconciliar(repo);
  return 0;
}
