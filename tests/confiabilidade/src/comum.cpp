/*
 * Groundwork for reliability runs of a backup program: it builds a scenario of folders, runs
 * backups, restores and restore tests, and compares the outcome with hashes of the source.
 * backup_registrado hashes the source, runs the backup in a forked child and files the hashes
 * under the date stamp the child left on disk; conferir later restores each stored date and
 * compares. A child shares no memory with its parent, so results come back as exit codes and as
 * small files in the scenario's root. em_namespace runs a body where it can mount file systems of
 * its own.
 */
#include "comum.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "cofre/backup.h"
#include "cofre/chaves.h"
#include "formatos/container.h"
#include "cofre/cripto.h"
#include "cofre/erro.h"
#include "formatos/indice.h"
#include "cofre/restauro.h"

namespace confiabilidade {

void Placar::falhou(std::string texto) {
  // Only the first 20 texts are kept, so the size of falhas is not the number of failures.
  if (falhas.size() < 20) falhas.push_back(std::move(texto));
}

// Turns a path into the key form used in manifests: normalised parts joined by slashes, with no
// leading or trailing one. "/r/origem/./a.txt" becomes "r/origem/a.txt". conferir compares these
// keys with those in the stored index, so the two forms must stay the same.
std::string chave_de(const fs::path& caminho) {
  std::string r;
  for (const auto& parte : caminho.lexically_normal()) {
    std::string s = parte.string();
    if (s.empty() || s == "/" || s == ".") continue;
    if (!r.empty()) r += '/';
    r += s;
  }
  return r;
}

Conteudo conteudo_de(const fs::path& arquivo) {
  auto r = cofre::sha256_guardado(std::optional<cofre::Chave>{}, arquivo, cofre::sistema_real());
  // An unreadable file stays in the manifest with the error in place of its hash, so it shows up
  // as a difference and does not vanish from the comparison.
  if (!r) return {"(unreadable: " + r.error().texto() + ")", 0};
  return {r->first, r->second};
}

Manifesto manifesto(const fs::path& pasta) {
  Manifesto m;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
    // is_regular_file follows links, so the second test is needed to leave out links that point at
    // files.
    if (it->is_regular_file(ec) && !it->is_symlink(ec)) m[chave_de(it->path())] = conteudo_de(it->path());
  }
  return m;
}

// Each 64-bit draw gives up to eight bytes, lowest first, so the result does not depend on the
// machine's byte order. For n = 13 there are two draws, and the second gives five bytes.
std::string Aleatorio::bytes(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; i += 8) {
    std::uint64_t v = gerador_();
    for (std::size_t j = 0; j < 8 && i + j < n; ++j) s[i + j] = static_cast<char>(v >> (8 * j));
  }
  return s;
}

Pasta::Pasta(const std::string& prefixo) {
  // mkdtemp writes the final name over the X's, so it needs a string it can change. The base
  // folder follows TMPDIR, which Cenario::ativar points at the scenario's own tmp.
  std::string modelo = (fs::temp_directory_path() / (prefixo + "-XXXXXX")).string();
  if (::mkdtemp(modelo.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  caminho_ = modelo;
}

Pasta::~Pasta() {
  // The overload with an error code keeps the destructor from throwing when something cannot be
  // removed.
  std::error_code ec;
  fs::remove_all(caminho_, ec);
}

void escrever(const fs::path& arquivo, const std::string& dados) {
  fs::create_directories(arquivo.parent_path());
  std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
  f.write(dados.data(), static_cast<std::streamsize>(dados.size()));
}

// Runs f in a forked child and reports how it ended. With matar_apos the child gets SIGKILL once
// that time has passed, unless it ended earlier. What f changes in memory is lost to the parent,
// so it has to answer through its return value or through files.
Saida em_filho(const std::function<int()>& f, std::optional<std::chrono::microseconds> matar_apos) {
  // Text still buffered at the fork would exist in both processes and could be printed twice.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("fork");
    std::exit(2);
  }
  if (pid == 0) {
    ::tzset();  // the parent may have changed TZ
    int r = f();
    // _exit flushes no streams and runs no exit handlers inherited from the parent, so buffered
    // output has to be written out here.
    std::fflush(nullptr);
    ::_exit(r);
  }
  int status = 0;
  if (matar_apos) {
    // Poll so that a child that ends first is never killed by a late signal
    // aimed at a reused id.
    auto fim = std::chrono::steady_clock::now() + *matar_apos;
    for (;;) {
      // With WNOHANG the call returns 0 while the child is still running, and status is filled in
      // only when the child's id comes back.
      pid_t w = ::waitpid(pid, &status, WNOHANG);
      if (w == pid) break;
      // If the child ends between the poll and the signal, the blocking wait still collects its
      // own exit status, and the result does not count as killed.
      if (std::chrono::steady_clock::now() >= fim) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  } else {
    ::waitpid(pid, &status, 0);
  }
  Saida s;
  // Only SIGKILL counts as morto. Another signal, such as a crash, is printed, and codigo is set
  // only for a child that exited by itself.
  if (WIFSIGNALED(status)) s.morto = WTERMSIG(status) == SIGKILL;
  if (WIFSIGNALED(status) && !s.morto) {
    std::fprintf(stderr, "child ended by signal %d\n", WTERMSIG(status));
  }
  if (WIFEXITED(status)) s.codigo = WEXITSTATUS(status);
  return s;
}

Cenario::Cenario(const fs::path& r, const std::string& id, bool cifrado, std::uint32_t prazo_dias)
    : raiz(r), origem(r / "origem"), destino(r / "destino"), config(r / "config"), tmp(r / "tmp") {
  fs::create_directories(origem);
  fs::create_directories(destino);
  fs::create_directories(config);
  fs::create_directories(tmp);
  cfg.computador = "confiabilidade";
  plano.id = id;
  plano.nome = id;
  plano.origens = {origem.string()};
  plano.destinos = {cofre::Destino{cofre::TipoDestino::Disco, destino.string(), ""}};
  plano.retencao_dias = prazo_dias;
  plano.criptografado = cifrado;
  // cfg receives a copy, so a later change to plano reaches cfg.planos only if it is made there as
  // well; rodar_backup passes both on.
  cfg.planos = {plano};
  // 2030-03-01 00:00:00 UTC, then forward.
  hora = cofre::Instante(std::chrono::seconds(1898553600));
  // Has to come before the key is looked up, so that the calls below run with this scenario's
  // folders in the environment.
  ativar();
  // A key is made only when none is stored for this id. A scenario built again over the same root
  // thus keeps its key, and a repository written earlier can still be opened.
  if (cifrado && !cofre::carregar_chave_guardada(id, cofre::Contexto{cofre::sistema_real()})) {
    auto k = cofre::criar_cripto("senha de teste", cofre::sistema_real());
    if (!k || !cofre::salvar_chave(id, k->info, k->chave, cofre::Contexto{cofre::sistema_real()})) {
      std::fprintf(stderr, "cannot set up the key\n");
      std::exit(2);
    }
  }
}

// The environment belongs to the whole process and is inherited by later children. With more than
// one scenario the last call wins, so call this again before going back to another one.
void Cenario::ativar() const {
  ::setenv("TAVORI_BACKUP_CONFIG", config.c_str(), 1);
  ::setenv("TMPDIR", tmp.c_str(), 1);
}

fs::path Cenario::caminho_repo() const {
  return cofre::caminho_repo(destino.string(), cfg.computador, plano.id);
}

// For an encrypted plan only the stored key is tried; without one this returns an error text and
// does not touch the repository.
std::expected<cofre::Repo, std::string> Cenario::abrir(const cofre::Contexto& ctx) const {
  cofre::Acesso acesso{cofre::Acesso::Nenhum{}};
  if (plano.criptografado) {
    auto g = cofre::carregar_chave_guardada(plano.id, ctx);
    if (!g) return std::unexpected("no remembered key");
    acesso = cofre::Acesso{cofre::Acesso::Guardada{*g}};
  }
  auto r = cofre::abrir_repo(caminho_repo(), acesso, ctx);
  if (!r) return std::unexpected(cofre::mostrar_erro(r.error()));
  return *r;
}

// The text is in local time, so the same instant gives a different stamp under another TZ. In UTC
// the scenario's first hour gives 2030-03-01T00-00-00.
std::string carimbo_de(cofre::Instante agora) {
  std::time_t t = std::chrono::system_clock::to_time_t(agora);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%Y-%m-%dT%H-%M-%S", &tm);
  return b;
}

// Runs the plan once with the clock at agora and returns 0 or 1, fit for use as a child's exit
// code. It also leaves the files mensagens, carimbo and problemas in the scenario's root for the
// parent to read. A given f is used in place, and its hora is overwritten.
int rodar_backup(const Cenario& c, cofre::Instante agora, Falhas* f) {
  Falhas proprio;
  Falhas& s = f ? *f : proprio;
  s.hora = agora;
  cofre::Diario diario;
  cofre::OuvinteProgresso progresso;
  std::atomic<bool> cancelar{false};
  auto r = cofre::executar_plano(c.cfg, c.plano, diario, progresso, cancelar, s.ctx());
  {
    // Entries end in a NUL because messages and file names may contain line breaks. Without a
    // result the file holds the run's own message, otherwise the text of each problem.
    std::ofstream m(c.raiz / "mensagens", std::ios::trunc | std::ios::binary);
    if (r.size() == 1 && !r[0].resultado) m << r[0].mensagem << '\0';
    if (r.size() == 1 && r[0].resultado)
      for (const auto& [k, t] : r[0].resultado->problemas) m << t << '\0';
  }
  // The stamp is written only when the run produced a result; a missing file tells
  // backup_registrado that there is no date to record.
  if (r.size() == 1 && r[0].resultado) {
    std::ofstream(c.raiz / "carimbo", std::ios::trunc) << r[0].resultado->carimbo;
    std::ofstream f(c.raiz / "problemas", std::ios::trunc | std::ios::binary);
    for (const auto& [k, m] : r[0].resultado->problemas) f << k << '\0';
  }
  // The scenario's plan has one destination, so any number of results other than one counts as a
  // failure.
  if (r.size() == 1 && r[0].ok) return 0;
  std::fprintf(stderr, "backup did not end well: %s\n",
               r.empty() ? "no result" : r[0].mensagem.c_str());
  if (!r.empty() && r[0].resultado) {
    for (const auto& [k, m] : r[0].resultado->problemas)
      std::fprintf(stderr, "  %s: %s\n", k.c_str(), m.c_str());
  }
  return 1;
}

// Restores the date named by data into para. It returns 1 when the repository cannot be opened,
// when the restore as a whole fails and also when it finishes with single files failed.
int rodar_restauro(const Cenario& c, const std::string& data, const fs::path& para,
                   cofre::Instante agora, Falhas* f) {
  Falhas proprio;
  Falhas& s = f ? *f : proprio;
  s.hora = agora;
  auto repo = c.abrir(s.ctx());
  if (!repo) {
    std::fprintf(stderr, "restore: %s\n", repo.error().c_str());
    return 1;
  }
  cofre::Diario diario;
  std::atomic<bool> cancelar{false};
  cofre::Pedido pedido{c.plano.id, 0, data, {}, para.string(), true};
  auto r = cofre::restaurar_selecao(*repo, pedido, diario, {}, cancelar);
  if (!r) {
    std::fprintf(stderr, "restore of %s: %s\n", data.c_str(), cofre::mostrar_erro(r.error()).c_str());
    return 1;
  }
  for (const auto& [k, m] : r->falhas) std::fprintf(stderr, "restore of %s: %s: %s\n", data.c_str(), k.c_str(), m.c_str());
  return r->falhas.empty() ? 0 : 1;
}

int rodar_teste(const Cenario& c, cofre::Instante agora, Falhas* f) {
  Falhas proprio;
  Falhas& s = f ? *f : proprio;
  s.hora = agora;
  cofre::Diario diario;
  auto r = cofre::executar_teste(c.cfg, c.plano, diario, s.ctx());
  // An empty list has to fail here, because the loop below would find nothing to object to.
  int codigo = r.size() == 1 ? 0 : 1;
  for (const auto& t : r) {
    if (!t.desfecho) {
      std::fprintf(stderr, "restore test: %s\n", cofre::mostrar_erro(t.desfecho.error()).c_str());
      codigo = 1;
    } else if (!t.desfecho->ok) {
      for (const auto& [k, m] : t.desfecho->problemas)
        std::fprintf(stderr, "restore test: %s: %s\n", k.c_str(), m.c_str());
      codigo = 1;
    }
  }
  return codigo;
}

// Lists the full paths of temporary files and unfinished markers under pasta. A name in .tbk-tmp
// does not end in .tmp, so it needs its own test.
std::vector<std::string> restos(const fs::path& pasta) {
  std::vector<std::string> r;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(pasta, fs::directory_options::skip_permission_denied, ec), fim;
       !ec && it != fim; it.increment(ec)) {
    std::string nome = it->path().filename().string();
    if (nome.ends_with(".tmp") || nome.ends_with(".tbk-tmp") || nome == ".inacabada")
      r.push_back(it->path().string());
  }
  return r;
}

// Returns one text per difference, and none when the folder matches. With exato, files on disk
// that esperado does not name are differences too.
std::vector<std::string> conferir_restaurado(const Manifesto& esperado, const fs::path& para,
                                             bool exato) {
  std::vector<std::string> falhas;
  Manifesto visto;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(para, ec), fim; !ec && it != fim; it.increment(ec)) {
    // Keys are relative to para here, unlike in chave_de, which keeps the whole path. A source
    // file /r/origem/x restored as para/r/origem/x therefore has the key r/origem/x in both.
    if (it->is_regular_file(ec)) visto[it->path().lexically_relative(para).generic_string()] = conteudo_de(it->path());
  }
  for (const auto& [k, c] : esperado) {
    auto it = visto.find(k);
    if (it == visto.end()) falhas.push_back("not restored: " + k);
    else if (!(it->second == c)) falhas.push_back("restored with other content: " + k);
  }
  if (exato) {
    for (const auto& [k, c] : visto)
      if (!esperado.contains(k)) falhas.push_back("restored but not indexed: " + k);
  }
  return falhas;
}

std::vector<std::string> ultimas_mensagens(const Cenario& c) {
  std::vector<std::string> r;
  std::ifstream f(c.raiz / "mensagens", std::ios::binary);
  // The NUL after the last entry does not produce an extra empty one, and a missing file gives an
  // empty list.
  for (std::string m; std::getline(f, m, '\0');) r.push_back(m);
  return r;
}

std::string ultimo_carimbo(const Cenario& c) {
  std::ifstream f(c.raiz / "carimbo");
  std::string s;
  std::getline(f, s);
  return s;
}

// Runs one backup in a child and records in por_data what the new date should hold. armar is
// called inside the child on its own Falhas, so changes it makes to captured variables do not come
// back.
Saida backup_registrado(const Cenario& c, cofre::Instante agora,
                        std::map<std::string, Manifesto>& por_data,
                        std::vector<std::string>* problemas,
                        const std::function<void(Falhas&)>& armar) {
  std::error_code ec;
  // A stamp left by an earlier run would file this manifest under the wrong date if the child died
  // before writing its own.
  fs::remove(c.raiz / "carimbo", ec);
  fs::remove(c.raiz / "problemas", ec);
  fs::remove(c.raiz / "mensagens", ec);
  // Taken before the child starts, so the source has to stay as it is until the backup ends, apart
  // from files that the run reports as problems.
  Manifesto m = manifesto(c.origem);
  Saida s = em_filho([&] {
    Falhas f;
    if (armar) armar(f);
    return rodar_backup(c, agora, &f);
  });
  std::vector<std::string> p;
  std::ifstream f(c.raiz / "problemas", std::ios::binary);
  for (std::string k; std::getline(f, k, '\0');) p.push_back(k);
  // A file with a problem keeps what the repository had for it.
  std::string anterior;
  // Stamps in the form of carimbo_de sort by time when compared as text, so the last key is the
  // latest recorded date.
  if (!por_data.empty()) anterior = por_data.rbegin()->first;
  for (const auto& k : p) {
    // If a.txt had a problem, the new date is expected to hold the a.txt of the latest earlier
    // date, or none if that date lacked it.
    m.erase(k);
    if (!anterior.empty())
      if (auto it = por_data[anterior].find(k); it != por_data[anterior].end()) m[k] = it->second;
  }
  // Without a stamp nothing is recorded, and por_data stays as it was.
  if (std::string k = ultimo_carimbo(c); !k.empty()) por_data[k] = std::move(m);
  if (problemas) *problemas = std::move(p);
  return s;
}

// Checks every stored date against what backup_registrado recorded and returns one text per fault,
// so an empty list means that all of it held. A date whose index cannot be read is reported and
// skipped; one with a wrong index is still restored.
std::vector<std::string> conferir(const Cenario& c, const std::map<std::string, Manifesto>& por_data) {
  std::vector<std::string> falhas;
  auto repo = c.abrir(cofre::Contexto{cofre::sistema_real()});
  if (!repo) return {"cannot open the repository: " + repo.error()};
  auto datas = cofre::listar_indices(repo->caminho, cofre::Contexto{cofre::sistema_real()});
  if (datas.empty()) falhas.push_back("no stored date");
  for (const auto& data : datas) {
    auto ind = cofre::ler_indice(repo->caminho, data, cofre::Contexto{cofre::sistema_real()});
    if (!ind) {
      falhas.push_back(data + ": " + cofre::mostrar_erro(ind.error()));
      continue;
    }
    Manifesto esperado;
    for (const auto& [k, e] : ind->arquivos) esperado[k] = {e.sha256, e.tamanho};
    if (auto it = por_data.find(data); it == por_data.end()) {
      falhas.push_back(data + ": an index no run of the harness wrote");
    } else if (!(it->second == esperado)) {
      // Lists the keys that differ: a bare key is missing from the index or has other content
      // there, and one with + is in the index but was not in the source.
      std::string d;
      for (const auto& [k, v] : it->second)
        if (!esperado.contains(k) || !(esperado.at(k) == v)) d += " " + k;
      for (const auto& [k, v] : esperado)
        if (!it->second.contains(k)) d += " +" + k;
      falhas.push_back(data + ": the index does not name what the source held:" + d);
    }
    // A new folder for each date, removed at the end of the round, so files restored from one date
    // cannot stand in for those missing from the next.
    Pasta para("restauro");
    int r = em_filho([&] { return rodar_restauro(c, data, *para, c.hora); }).codigo;
    if (r != 0) falhas.push_back(data + ": the restore did not end well");
    Manifesto por_chave;
    for (const auto& [k, v] : esperado) por_chave[k] = v;
    for (auto& f : conferir_restaurado(por_chave, *para, true)) falhas.push_back(data + ": " + f);
  }
  for (auto& r : restos(c.caminho_repo())) falhas.push_back("left behind: " + r);
  return falhas;
}

}  // namespace confiabilidade

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace confiabilidade {

// Prints the tally and returns 0 only when no failure text was kept and every attempt passed. The
// second condition catches attempts that did not pass but left no text.
int relatar(const char* nome, const Placar& p) {
  std::printf("%s: %llu tried, %llu passed\n", nome, static_cast<unsigned long long>(p.tentados),
              static_cast<unsigned long long>(p.passados));
  for (const auto& f : p.falhas) std::printf("  FAILED %s\n", f.c_str());
  std::fflush(stdout);
  return p.falhas.empty() && p.tentados == p.passados ? 0 : 1;
}

namespace {

bool escrever_proc(const char* arquivo, const std::string& texto) {
  std::ofstream f(arquivo);
  f << texto;
  // The kernel may refuse the text only when it is really written, so it must leave the buffer
  // before the stream's state is read.
  f.flush();
  return static_cast<bool>(f);
}

// Moves the calling process into a mount namespace of its own and returns an empty text, or the
// reason why it could not. Root needs only that; another user also needs a new user namespace,
// which grants the right to mount inside it.
std::string entrar_namespace() {
  // Both ids are read before unshare, because in a new user namespace they have no mapping until
  // the files below are written.
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (uid == 0) {
    if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
  } else {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
      return std::string("unshare(CLONE_NEWUSER|CLONE_NEWNS): ") + std::strerror(errno);
    // An unprivileged process may write gid_map only after setgroups has been denied, so this has
    // to come first.
    escrever_proc("/proc/self/setgroups", "deny");
    // Each line reads inside, outside, count: "0 1000 1" makes user 1000 appear as root and maps
    // no one else.
    if (!escrever_proc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
        !escrever_proc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
      return "cannot map the user into the new namespace";
  }
  // Where mounts are shared, those made here would otherwise spread to the rest of the system;
  // MS_REC covers the mounts below / as well.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("making the mounts private: ") + std::strerror(errno);
  return "";
}

}  // namespace

// The size option caps the file system, so that writes to it run out of space near a chosen number
// of bytes. erro is set only on failure.
bool montar_tmpfs(const fs::path& onde, std::uint64_t bytes, std::string& erro) {
  fs::create_directories(onde);
  std::string opcoes = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", onde.c_str(), "tmpfs", 0, opcoes.c_str()) != 0) {
    erro = std::string("mount tmpfs: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// MNT_DETACH takes the mount out of the tree at once, even while something in it is still open.
void desmontar(const fs::path& onde) { ::umount2(onde.c_str(), MNT_DETACH); }

// Runs corpo in a child with its own mounts and returns the exit code of its report. The child is
// needed because the namespace change cannot be taken back in the caller, and because a new user
// namespace requires a process with a single thread, which a fresh fork has.
int em_namespace(const char* nome, const std::function<Placar()>& corpo) {
  Saida s = em_filho([&] {
    if (std::string motivo = entrar_namespace(); !motivo.empty()) {
      std::printf("%s: skipped: %s\n", nome, motivo.c_str());
      return 77;
    }
    // Mounting must work too, or the part cannot run.
    Pasta prova("tavori-montagem");
    std::string erro;
    if (!montar_tmpfs(*prova, 1 << 20, erro)) {
      std::printf("%s: skipped: %s\n", nome, erro.c_str());
      return 77;
    }
    // Unmounted before prova goes out of scope, since a folder cannot be removed while something
    // is mounted on it.
    desmontar(*prova);
    return relatar(nome, corpo());
  });
  // 77 marks a skipped part and is turned into success here. It cannot be mistaken for a result,
  // as relatar returns only 0 or 1.
  if (s.codigo == 77) return 0;
  return s.codigo;
}

}  // namespace confiabilidade
