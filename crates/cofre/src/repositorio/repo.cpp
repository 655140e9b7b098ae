/*
 * Finds, opens and creates backup repositories, each a folder identified by its JSON description.
 * preparar_repo is the way in for a run that may create one: it gets the remembered key, checks
 * the destination, then opens what is there or hands a new description to criar_repo.
 * abrir_repo_existente takes the same path but never creates. Both end in abrir_repo when a
 * description exists, and there the format and the key are checked before a Repo is handed out.
 * procurar_backups only reads descriptions and needs no key.
 */
#include "cofre/repo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>  // getpid

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "cofre/arquivo.h"
#include "cofre/chaves.h"
#include "formatos/cripto_json.h"
#include "cofre/descritor.h"
#include "cofre/hora.h"
#include "cofre/json.h"
#include "cofre/nome_seguro.h"
#include "nucleo/idioma.h"
#include "plataforma/pasta.h"
#include "nucleo/utf8.h"

namespace cofre {

namespace {

// The presence of this file is what makes a folder a repository, for opening, for creating and for
// searching alike. Changing the name would hide the existing ones.
constexpr std::string_view DESCRICAO = "tavori-backup.json";
// The version comes from the build (the project version in CMakeLists.txt).
constexpr std::string_view APP = "Tavori Backup " TAVORI_VERSAO;

// A folder path as message text; bytes that are not UTF-8 become U+FFFD.
std::string como_texto(const std::filesystem::path& p) { return nucleo::utf8_substituir(p.native()); }

// Shared by criar_repo and texto_info_repo, so the text given out has the same members in the same
// order as the file on disk.
void escrever_info_repo(json::Escritor& e, const InfoRepo& info) {
  e.inicio_objeto();
  e.campo_numero("formato", info.formato);
  e.campo_texto("app", info.app);
  e.campo_texto("computador", info.computador);
  e.campo_texto("plano", info.plano);
  e.campo_texto("nome_plano", info.nome_plano);
  e.campo_texto("criado", info.criado);
  // A plain repository has no "cripto" member at all.
  if (info.cripto) {
    e.chave("cripto");
    escrever_info_cripto(e, *info.cripto);
  }
  e.fim_objeto();
}

// The member names must match those of escrever_info_repo. Only "cripto" may be absent, which
// leaves x.cripto empty and marks a plain repository. After an error `x` may be partly filled;
// ler_info_repo then discards it.
json::Resultado<void> ler_info_repo_json(json::Leitor& l, InfoRepo& x) {
  using json::Leitor;
  return l.ler_registro(
      "struct InfoRepo",
      {
          {"formato", json::OBRIGATORIO, [&](Leitor& l) { return l.ler_u32(x.formato); }},
          {"app", json::OBRIGATORIO, [&](Leitor& l) { return l.ler_texto(x.app); }},
          {"computador", json::OBRIGATORIO, [&](Leitor& l) { return l.ler_texto(x.computador); }},
          {"plano", json::OBRIGATORIO, [&](Leitor& l) { return l.ler_texto(x.plano); }},
          {"nome_plano", json::OBRIGATORIO, [&](Leitor& l) { return l.ler_texto(x.nome_plano); }},
          {"criado", json::OBRIGATORIO, [&](Leitor& l) { return l.ler_texto(x.criado); }},
          {"cripto", json::PADRAO,
           [&](Leitor& l) -> json::Resultado<void> {
             auto cripto = ler_info_cripto(l);
             if (!cripto) return std::unexpected(cripto.error());
             x.cripto = std::move(*cripto);
             return {};
           }},
      });
}

// The read-me is written directly, without a temporary file or fsync.
std::expected<void, ErroIo> escrever_leia_me(const std::filesystem::path& pasta, Sistema& s) {
  const std::string nome = nucleo::frase("leia-me-arquivo");
  std::string texto;
  for (char c : nucleo::frase("leia-me")) {
    // Each line end becomes CR LF: "a\nb" is written as "a\r\nb".
    if (c == '\n') texto += '\r';
    texto += c;
  }
  const auto caminho = pasta / nome;
  Descritor fd(s, s.abrir(caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.ok()) return std::unexpected(ErroIo::do_sistema(errno));
  if (auto w = escrever_tudo(s, fd.get(), texto.data(), texto.size()); !w) return w;
  // A failed close can be the first report of a lost write, on a network folder for instance, so
  // it counts as an error. EINTR does not: the data was already handed over.
  if (fd.fechar() != 0 && errno != EINTR) return std::unexpected(ErroIo::do_sistema(errno));
  return {};
}

// Serialises the creation of one repository between processes: an exclusive
// flock on the repository folder itself, held while the description and the
// read-me are written. Without it two creators would write the same
// temporary file and could rename a mixture of both into place.
class TravaCriacao {
 public:
  // Waits as long as another creator holds the lock. The folder must exist already, as it is
  // opened here and not made. Failure is not an error but shows in travada(), and the caller then
  // works without the lock.
  TravaCriacao(const std::filesystem::path& pasta, Sistema& s)
      : fd_(s, s.abrir(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (!fd_.ok()) return;
    int r;
    do {
      r = s.travar(fd_.get(), LOCK_EX);
    } while (r != 0 && errno == EINTR);
    // Closing the descriptor is what makes travada() false, so an open one means a lock held.
    if (r != 0) fd_.fechar();
  }
  bool travada() const { return fd_.ok(); }

 private:
  Descritor fd_;
};

// The order matters: the folders come first because the lock needs one to open, the check for a
// description comes after the lock because only then is its answer final, and the description is
// written while the lock is held.
std::expected<Repo, ErroCofre> criar_repo(const std::filesystem::path& pasta, InfoRepo info,
                                          std::optional<Chave> chave, const Acesso& acesso,
                                          const Contexto& ctx) {
  Sistema& s = ctx.sis();
  // Making "atual" makes the repository folder above it as well. The mode is the widest one, for
  // the process's umask to narrow.
  if (auto r = criar_pastas((pasta / "atual").string(), 0777, s); !r)
    return std::unexpected(r.error());
  const auto descricao = pasta / DESCRICAO;
  TravaCriacao trava(pasta, s);
  // Another process may have created it while we waited.
  if (e_arquivo(descricao, s)) return abrir_repo(pasta, acesso, ctx);

  OpcoesSubstituir opcoes;
  if (!trava.travada()) {
    // No lock on this file system: a temporary name of our own instead.
    opcoes.temporario =
        (pasta / ("tavori-backup.json." + std::to_string(::getpid()) + ".tmp")).string();
  }
  if (auto r = substituir_arquivo_json(descricao.string(), json::Forma::Bonita,
                                       [&](json::Escritor& e) { escrever_info_repo(e, info); },
                                       opcoes, s);
      !r) {
    return std::unexpected(r.error());
  }
  if (auto r = escrever_leia_me(pasta, s); !r) return std::unexpected(r.error());
  return Repo{pasta, std::move(info), chave, ctx};
}

}  // namespace

// With names that nome_seguro leaves as they are, destination "/mnt/disco", computer "pc" and plan
// "p1" give "/mnt/disco/Tavori Backup/pc/p1". destino_do_repo and procurar_backups rely on these
// three levels, so a change of depth must be made in all of them.
std::filesystem::path caminho_repo(std::string_view destino, std::string_view computador,
                                   std::string_view plano_id) {
  return std::filesystem::path(std::string(destino)) / "Tavori Backup" / nome_seguro(computador) /
         nome_seguro(plano_id);
}

// Undoes caminho_repo by dropping three components: "/mnt/disco/Tavori Backup/pc/p1" gives
// "/mnt/disco". The path must not end in a slash, since parent_path would spend one of the three
// steps on it.
std::string destino_do_repo(const std::filesystem::path& repo) {
  return repo.parent_path().parent_path().parent_path().string();
}

std::string texto_info_repo(const InfoRepo& info) {
  json::SaidaTexto saida;
  json::Escritor e(saida, json::Forma::Bonita);
  escrever_info_repo(e, info);
  return saida.texto;
}

// Takes the path of the description itself, not of its folder. It checks neither the format number
// nor a key, so it also serves for repositories that abrir_repo would refuse.
std::expected<InfoRepo, ErroIo> ler_info_repo(const std::filesystem::path& arquivo,
                                              Sistema& sistema) {
  InfoRepo info;
  auto r = ler_arquivo_json(
      arquivo.string(), [&](json::Leitor& l) { return ler_info_repo_json(l, info); }, sistema);
  if (!r) return std::unexpected(r.error());
  return info;
}

// Turns the description and one form of access into a usable Repo. Whatever way the key comes, it
// has to pass the same check against the stored verifier before a Repo is returned.
std::expected<Repo, ErroCofre> abrir_repo(const std::filesystem::path& pasta, const Acesso& acesso,
                                          const Contexto& ctx) {
  auto lida = ler_info_repo(pasta / DESCRICAO, ctx.sis());
  if (!lida) {
    // Only a missing file means that there is no backup here. Any other failure, a read error
    // included, is reported as a damaged description along with its cause.
    if (lida.error().tipo == TipoErroIo::NaoEncontrado) {
      return std::unexpected(ErroCofre::SemBackupEm{como_texto(pasta)});
    }
    return std::unexpected(ErroCofre::DescricaoDanificada{como_texto(pasta), lida.error()});
  }
  InfoRepo info = std::move(*lida);
  // Checked before the key is worked out, so a newer format is reported as such and not as a wrong
  // password.
  if (info.formato > 1) return std::unexpected(ErroCofre::VersaoNova{});
  // A plain repository ignores `acesso` and gives a Repo without a key.
  if (!info.cripto) return Repo{pasta, std::move(info), std::nullopt, ctx};

  const InfoCripto& cripto = *info.cripto;
  Chave chave{};
  // The branches must cover every alternative of the variant: the last one uses std::get, which
  // throws if `valor` holds something else.
  if (std::holds_alternative<Acesso::Nenhum>(acesso.valor)) {
    return std::unexpected(ErroCofre::SenhaNecessaria{});
  } else if (const auto* senha = std::get_if<Acesso::Senha>(&acesso.valor)) {
    auto sal = de_hex(cripto.sal);
    if (!sal) return std::unexpected(ErroCofre(ErroIo::da_frase(TipoErroIo::DadosInvalidos, "erro-sal")));
    // Salt and cost settings come from the description, not from current defaults: the same
    // password gives the same key only with the values used at creation.
    auto derivada =
        derivar_chave(senha->senha, *sal, cripto.memoria_kib, cripto.passadas, cripto.paralelismo);
    if (!derivada) return std::unexpected(ErroCofre(derivada.error()));
    chave = *derivada;
  } else if (const auto* dada = std::get_if<Acesso::Chave>(&acesso.valor)) {
    chave = dada->chave;
  } else {
    // Only the remembered key counts, never the description stored with it.
    chave = std::get<Acesso::Guardada>(acesso.valor).guardada.chave;
  }
  // A remembered or given key that belongs to another repository is refused here too, with the
  // same error as a mistyped password.
  if (!verificar_chave(cripto.verificador, chave)) return std::unexpected(ErroCofre::SenhaErrada{});
  return Repo{pasta, std::move(info), chave, ctx};
}

// Tells only that the file is there, not that it can be read. preparar_repo therefore opens a
// folder with a damaged description, and fails, instead of writing a new one over it.
bool descricao_existe(const std::filesystem::path& pasta, Sistema& sistema) {
  return e_arquivo(pasta / DESCRICAO, sistema);
}

// Never creates anything. The destination is checked before the description, so an unplugged disk
// is reported as an absent destination and not as a missing backup, and the remembered key is
// loaded last.
std::expected<Repo, ErroCofre> abrir_repo_existente(std::string_view computador,
                                                    const Plano& plano, std::size_t destino,
                                                    const Contexto& ctx) {
  // Indices count from 0: a plan with two destinations accepts 0 and 1, and one without
  // destinations accepts none.
  if (destino >= plano.destinos.size()) return std::unexpected(ErroCofre::DestinoInexistente{});
  const std::string& caminho = plano.destinos[destino].caminho;
  if (!e_pasta(caminho, ctx.sis())) return std::unexpected(ErroCofre::DestinoAusente{caminho});
  const auto pasta = caminho_repo(caminho, computador, plano.id);
  if (!descricao_existe(pasta, ctx.sis()))
    return std::unexpected(ErroCofre::SemBackupEm{como_texto(pasta)});
  Acesso acesso{Acesso::Nenhum{}};
  if (plano.criptografado) {
    auto guardada = carregar_chave_guardada(plano.id, ctx);
    if (!guardada) return std::unexpected(ErroCofre::SenhaNecessaria{});
    acesso.valor = Acesso::Guardada{std::move(*guardada)};
  }
  return abrir_repo(pasta, acesso, ctx);
}

// Opens the plan's repository at one destination, or creates it on first use. For an encrypted
// plan the key is fetched before the disk is touched, so without a remembered key no folder is
// made.
std::expected<Repo, ErroCofre> preparar_repo(std::string_view computador, const Plano& plano,
                                             std::size_t destino, const Contexto& ctx) {
  if (destino >= plano.destinos.size()) {
    return std::unexpected(ErroCofre::DestinoInexistente{});
  }
  Acesso acesso{Acesso::Nenhum{}};
  std::optional<ChaveGuardada> guardada;
  if (plano.criptografado) {
    guardada = carregar_chave_guardada(plano.id, ctx);
    if (!guardada) return std::unexpected(ErroCofre::SenhaNecessaria{});
    // Copied, not moved: `guardada` is needed again below if the repository has to be created.
    acesso.valor = Acesso::Guardada{*guardada};
  }
  const std::string& caminho = plano.destinos[destino].caminho;
  // Nothing is ever created at or above the destination folder.
  if (!e_pasta(caminho, ctx.sis())) return std::unexpected(ErroCofre::DestinoAusente{caminho});

  const auto pasta = caminho_repo(caminho, computador, plano.id);
  // An existing repository keeps its own description; the plan's current name is not written into
  // it. Its own "cripto" member decides whether a key is required.
  if (descricao_existe(pasta, ctx.sis())) return abrir_repo(pasta, acesso, ctx);

  InfoRepo info;
  info.formato = 1;
  info.app = std::string(APP);
  info.computador = std::string(computador);
  info.plano = plano.id;
  info.nome_plano = plano.nome;
  info.criado = rfc3339_local(ctx.sis().agora(), ctx.sis());
  std::optional<Chave> chave;
  if (guardada) {
    // A new repository takes over the remembered key together with its salt, settings and
    // verifier. No new salt is drawn, so the same key opens each repository created this way from
    // it.
    info.cripto = guardada->info;
    chave = guardada->chave;
  }
  return criar_repo(pasta, std::move(info), chave, acesso, ctx);
}

// Looks exactly two levels below "Tavori Backup", computer and then plan. A folder that cannot be
// listed, or whose description cannot be read, is skipped without an error, and a root that cannot
// be listed gives an empty result. Encrypted repositories are found as well, because their
// description is plain JSON.
std::vector<std::pair<std::filesystem::path, InfoRepo>> procurar_backups(
    const std::filesystem::path& pasta, const Contexto& ctx) {
  Sistema& s = ctx.sis();
  struct Achado {
    // The names as found on disk, kept only for sorting; the ones inside `info` may differ from
    // them.
    std::string computador, plano;
    std::filesystem::path caminho;
    InfoRepo info;
  };
  std::vector<Achado> achados;
  const auto raiz = pasta / "Tavori Backup";
  auto computadores = listar_nomes(raiz, s);
  if (!computadores) return {};
  for (const auto& computador : *computadores) {
    auto planos = listar_nomes(raiz / computador, s);
    if (!planos) continue;
    for (const auto& plano : *planos) {
      auto caminho = raiz / computador / plano;
      auto info = ler_info_repo(caminho / DESCRICAO, s);
      if (!info) continue;
      achados.push_back({computador, plano, std::move(caminho), std::move(*info)});
    }
  }
  // Component by component, each name by its bytes.
  std::stable_sort(achados.begin(), achados.end(), [](const Achado& a, const Achado& b) {
    // Comparing whole paths would order differently: in "a b/x" the space sorts before the '/' of
    // "a/x", putting computer "a b" ahead of "a". By component, "a" comes first and the plans of
    // one computer stay together.
    return std::tie(a.computador, a.plano) < std::tie(b.computador, b.plano);
  });
  std::vector<std::pair<std::filesystem::path, InfoRepo>> r;
  r.reserve(achados.size());
  for (auto& a : achados) r.emplace_back(std::move(a.caminho), std::move(a.info));
  return r;
}

}  // namespace cofre
