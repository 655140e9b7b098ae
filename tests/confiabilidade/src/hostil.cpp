#include "hostil.h"

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "formatos/indice.h"
#include "cofre/restauro.h"

namespace confiabilidade {

namespace {

using std::chrono::seconds;

struct Caso {
  std::string nome;
  bool cifrado = false;
  // Prepares the tree; may move the destination. Returns what failed.
  std::function<std::vector<std::string>(Cenario&, Aleatorio&)> preparar;
  // Keys that may be reported as problems (any other problem fails).
  std::function<bool(const std::string&)> problema_aceito;
  // Key prefixes the index must never hold.
  std::vector<std::string> proibidos;
  // Checks after the runs.
  std::function<std::vector<std::string>(Cenario&, std::map<std::string, Manifesto>&)> depois;
};

std::string chave(const fs::path& p) { return chave_de(p); }

void mover_destino(Cenario& c, const fs::path& novo) {
  c.destino = novo;
  fs::create_directories(novo);
  c.plano.destinos[0].caminho = novo.string();
  c.cfg.planos = {c.plano};
}

std::vector<std::string> montar_bind(const fs::path& de, const fs::path& em) {
  fs::create_directories(em);
  if (::mount(de.c_str(), em.c_str(), nullptr, MS_BIND, nullptr) != 0)
    return {std::string("bind mount: ") + std::strerror(errno)};
  return {};
}

// Restores `data` with `para` (none: the original places) and gives the
// child's exit status.
int restaurar(const Cenario& c, const std::string& data, std::optional<fs::path> para) {
  return em_filho([&] {
    Falhas f;
    f.hora = c.hora;
    auto repo = c.abrir(f.ctx());
    if (!repo) return 2;
    cofre::Diario diario;
    std::atomic<bool> cancelar{false};
    cofre::Pedido pedido{c.plano.id, 0, data, {}, std::nullopt, true};
    if (para) pedido.para = para->string();
    auto r = cofre::restaurar_selecao(*repo, pedido, diario, {}, cancelar);
    if (!r) return 3;
    return r->falhas.empty() && r->restaurados > 0 ? 0 : 1;
  }, seconds(120)).codigo;
}

std::vector<Caso> casos() {
  std::vector<Caso> r;
  r.push_back({"links out of the source and into the destination", false,
               [](Cenario& c, Aleatorio& al) -> std::vector<std::string> {
                 fs::create_directories(c.raiz / "segredo");
                 escrever(c.raiz / "segredo" / "segredo.txt", al.bytes(100));
                 fs::create_directory_symlink(c.raiz / "segredo", c.origem / "fora");
                 fs::create_symlink(c.raiz / "segredo" / "segredo.txt", c.origem / "link.txt");
                 fs::create_directory_symlink(c.destino, c.origem / "destino");
                 return {};
               },
               {}, {}, {}});
  r.back().proibidos = {"fora", "link.txt", "destino"};
  r.push_back({"destination inside the source", true,
               [](Cenario& c, Aleatorio&) -> std::vector<std::string> {
                 mover_destino(c, c.origem / "cópias");
                 return {};
               },
               {}, {"cópias"}, {}});
  r.push_back({"destination inside the source through a bind mount", false,
               [](Cenario& c, Aleatorio&) { return montar_bind(c.destino, c.origem / "espelho"); },
               {}, {"espelho"}, {}});
  r.push_back({"FIFOs, sockets and devices", false,
               [](Cenario& c, Aleatorio&) -> std::vector<std::string> {
                 std::vector<std::string> f;
                 if (::mkfifo((c.origem / "fila").c_str(), 0644) != 0) f.push_back("mkfifo failed");
                 int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
                 sockaddr_un a{};
                 a.sun_family = AF_UNIX;
                 std::string p = (c.origem / "tomada").string();
                 std::strncpy(a.sun_path, p.c_str(), sizeof a.sun_path - 1);
                 if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) f.push_back("socket bind failed");
                 ::close(s);
                 // A device node needs CAP_MKNOD; without it the case runs without one.
                 if (::mknod((c.origem / "nulo").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                   std::printf("  (no device node: %s)\n", std::strerror(errno));
                 return f;
               },
               [](const std::string& k) {
                 return k.ends_with("/fila") || k.ends_with("/tomada") || k.ends_with("/nulo");
               },
               {}, {}});
  for (bool cifrado : {false, true}) {
    r.push_back({"names of 255 bytes", cifrado,
                 [](Cenario& c, Aleatorio& al) -> std::vector<std::string> {
                   escrever(c.origem / std::string(255, 'a'), al.bytes(300));
                   std::string nome;
                   for (int i = 0; i < 127; ++i) nome += "é";
                   escrever(c.origem / (nome + "x"), al.bytes(300));
                   return {};
                 },
                 {}, {}, {}});
    // An encrypted copy adds ".tbk" to the name, which then passes
    // NAME_MAX: such a file must be reported, never lost silently.
    r.back().problema_aceito = [cifrado](const std::string& k) {
      return cifrado && k.size() - k.rfind('/') - 1 > 251;
    };
  }
  r.push_back({"names that are not UTF-8 and names with a newline", false,
               [](Cenario& c, Aleatorio& al) -> std::vector<std::string> {
                 escrever(c.origem / "caf\xe9.txt", al.bytes(50));
                 escrever(c.origem / "\xff\xfe", al.bytes(50));
                 escrever(c.origem / "linha\nnova.txt", al.bytes(50));
                 escrever(c.origem / "pasta\n" / "dentro.txt", al.bytes(50));
                 return {};
               },
               // A key is text: a name that is not UTF-8 cannot be stored
               // and must be reported (with U+FFFD in the key).
               [](const std::string& k) { return k.find("\xef\xbf\xbd") != std::string::npos; },
               {"caf\xe9.txt", "\xff\xfe"}, {}});
  r.push_back({"1,000 levels of folders", true,
               [](Cenario& c, Aleatorio& al) -> std::vector<std::string> {
                 fs::path p = c.origem;
                 for (int i = 0; i < 1000; ++i) p /= "d";
                 escrever(p / "fundo.txt", al.bytes(100));
                 return {};
               },
               {}, {}, {}});
  r.push_back({"restore targets holding links or mounts into the repository", false,
               [](Cenario&, Aleatorio&) -> std::vector<std::string> { return {}; }, {}, {},
               [](Cenario& c, std::map<std::string, Manifesto>& por_data) -> std::vector<std::string> {
                 std::vector<std::string> f;
                 const std::string data = ultimo_carimbo(c);
                 const fs::path repo = c.caminho_repo();
                 const Manifesto antes = manifesto(repo);
                 // The target itself a link to the repository.
                 fs::create_directory_symlink(repo, c.raiz / "alvo-link");
                 if (restaurar(c, data, c.raiz / "alvo-link") == 0) f.push_back("restored through a link to the repository");
                 // A folder of the target a link into the repository's atual.
                 fs::create_directories(c.raiz / "alvo");
                 fs::create_directory_symlink(repo / "atual" / chave(c.raiz).substr(0, chave(c.raiz).find('/')),
                                              c.raiz / "alvo" / chave(c.raiz).substr(0, chave(c.raiz).find('/')));
                 if (restaurar(c, data, c.raiz / "alvo") == 0) f.push_back("restored through a link inside the target");
                 // The target a second mount of the destination.
                 for (auto& e : montar_bind(c.destino, c.raiz / "alvo-montado")) f.push_back(e);
                 if (restaurar(c, data, c.raiz / "alvo-montado" / repo.lexically_relative(c.destino) / "atual") == 0)
                   f.push_back("restored through a second mount of the destination");
                 // The original places, with the source folder replaced by a
                 // link into the repository.
                 fs::rename(c.origem, c.raiz / "origem-antiga");
                 fs::create_directory_symlink(repo / "atual" / chave(c.origem), c.origem);
                 if (restaurar(c, data, std::nullopt) == 0) f.push_back("restored over the repository's own copies");
                 fs::remove(c.origem);
                 fs::rename(c.raiz / "origem-antiga", c.origem);
                 if (!(manifesto(repo) == antes)) f.push_back("the repository changed");
                 for (auto& e : conferir(c, por_data)) f.push_back(e);
                 return f;
               }});
  return r;
}

}  // namespace

Placar casos_hostis(std::uint64_t semente) {
  Placar p;
  Aleatorio al(semente);
  Pasta base("tavori-hostil");
  int n = 0;
  for (auto& caso : casos()) {
    ++p.tentados;
    std::string id = "hostil-" + std::to_string(n++);
    Cenario c(*base / id, id, caso.cifrado, 30);
    for (int i = 0; i < 5; ++i) escrever(c.origem / ("comum " + std::to_string(i)), al.bytes(1000 + al.ate(5000)));
    std::vector<std::string> falhas = caso.preparar(c, al);
    std::map<std::string, Manifesto> por_data;
    for (int run = 0; run < 2 && falhas.empty(); ++run) {
      if (run == 1) escrever(c.origem / "comum 1", al.bytes(777));
      std::vector<std::string> problemas;
      Saida s = backup_registrado(c, c.proxima_hora(), por_data, &problemas);
      if (s.morto || (s.codigo != 0 && s.codigo != 1)) falhas.push_back("the backup did not end");
      for (const auto& k : problemas)
        if (!caso.problema_aceito || !caso.problema_aceito(k)) falhas.push_back("problem for " + k);
      if (s.codigo == 1 && problemas.empty()) falhas.push_back("the backup failed");
      // What the index must not hold is no part of what it should hold.
      for (auto& [d, m] : por_data)
        for (auto it = m.begin(); it != m.end();) {
          bool fora = false;
          for (const auto& pr : caso.proibidos) fora |= it->first.starts_with(chave(c.origem / pr));
          it = fora ? m.erase(it) : std::next(it);
        }
      for (auto& f : conferir(c, por_data)) falhas.push_back(f);
    }
    if (falhas.empty() && caso.depois) falhas = caso.depois(c, por_data);
    // The bind mounts go before the scratch folder, or it cannot be removed.
    desmontar(c.origem / "espelho");
    desmontar(c.raiz / "alvo-montado");
    if (falhas.empty()) ++p.passados;
    for (auto& f : falhas) p.falhou(caso.nome + (caso.cifrado ? " (encrypted)" : "") + ": " + f);
  }

  // A file growing while it is read.
  ++p.tentados;
  {
    Cenario c(*base / "crescente", "crescente", false, 30);
    escrever(c.origem / "log.txt", al.bytes(200000));
    escrever(c.origem / "outro.txt", al.bytes(2000));
    std::map<std::string, Manifesto> por_data;
    std::vector<std::string> falhas;
    auto agora = c.proxima_hora();
    const std::string alvo = (c.origem / "log.txt").string();
    Saida s = em_filho([&] {
      // A log another program writes to as fast as it is read.
      Falhas f;
      f.cresce_ao_ler.insert(alvo);
      return rodar_backup(c, agora, &f);
    }, seconds(120));
    if (s.morto || (s.codigo != 0 && s.codigo != 1))
      falhas.push_back("the backup did not end (" + (s.morto ? std::string("killed") : "status " + std::to_string(s.codigo)) + ")");
    // What the copy holds is whatever the engine saw; it must restore as
    // indexed.
    auto repo = c.abrir(cofre::Contexto{cofre::sistema_real()});
    Manifesto m = manifesto(c.origem);
    if (repo) {
      if (auto ind = cofre::carregar_indice(*repo, std::nullopt); ind) {
        for (const auto& [k, e] : ind->arquivos) m[k] = {e.sha256, e.tamanho};
        por_data[ind->carimbo] = m;
      }
    }
    for (auto& f : conferir(c, por_data)) falhas.push_back(f);
    if (falhas.empty()) ++p.passados;
    for (auto& f : falhas) p.falhou("a file growing while read: " + f);
  }
  return p;
}

}  // namespace confiabilidade
