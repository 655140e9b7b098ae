// tavori-backup.json, the repository description, as reading and opening
// take it (opening with a key at hand, so the verifier is read too).
#include "cofre/repo.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  fuzz::gravar(fuzz::pasta() / "tavori-backup.json", dados, n);
  (void)cofre::ler_info_repo(fuzz::pasta() / "tavori-backup.json", fuzz::contexto().sis());
  cofre::Chave chave{};
  (void)cofre::abrir_repo(fuzz::pasta(), cofre::Acesso{cofre::Acesso::Chave{chave}}, fuzz::contexto());
  return 0;
}
