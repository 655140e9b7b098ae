// Helpers shared by the repository tests: a temporary folder per test, a
// system with folders and variables of the test's own, an environment
// variable set for one test (for child processes), whole-file reads and
// writes.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <memory>
#include <future>
#include <chrono>
#include <functional>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "cofre/sistema.h"

namespace cofre::teste {

// /dev/shm when it can be written, so that flushes to disk cost nothing;
// else the system's temporary folder.
inline std::filesystem::path base_em_memoria() {
  if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// A new empty folder under `base`, removed with everything in it at the end.
// A folder that cannot be made fails the test.
class PastaTemporaria {
 public:
  explicit PastaTemporaria(
      const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string modelo = (base / "tavori-repo-XXXXXX").string();
    const char* r = ::mkdtemp(modelo.data());
    if (r == nullptr) ADD_FAILURE() << "mkdtemp " << modelo << ": " << std::strerror(errno);
    caminho_ = r ? std::filesystem::path(r) : std::filesystem::path();
  }
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;
  ~PastaTemporaria() {
    if (caminho_.empty()) return;
    std::error_code ec;
    std::filesystem::permissions(caminho_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(caminho_, ec);
  }
  const std::filesystem::path& operator*() const { return caminho_; }
  const std::filesystem::path* operator->() const { return &caminho_; }
  std::filesystem::path operator/(const std::filesystem::path& p) const { return caminho_ / p; }

 private:
  std::filesystem::path caminho_;
};

// Sets an environment variable (removes it for nullopt) for the life of the
// object, then puts back the value it had. For what a child process reads;
// the engine itself is handed its variables through SistemaComPastas.
class Variavel {
 public:
  Variavel(const char* nome, const std::optional<std::string>& valor) : nome_(nome) {
    if (const char* v = std::getenv(nome)) antigo_ = v;
    if (valor) ::setenv(nome, valor->c_str(), 1);
    else ::unsetenv(nome);
  }
  ~Variavel() {
    if (antigo_) ::setenv(nome_, antigo_->c_str(), 1);
    else ::unsetenv(nome_);
  }
  Variavel(const Variavel&) = delete;
  Variavel& operator=(const Variavel&) = delete;

 private:
  const char* nome_;
  std::optional<std::string> antigo_;
};

// The real system with folders and environment variables of a test's own,
// handed to the engine in its Contexto instead of through the process
// environment. Each folder or variable set here answers in place of the
// real system's; the folders do not follow the variables, so a test that wants
// both sets both. Set them before the engine runs.
class SistemaComPastas : public SistemaEnvolvido {
 public:
  SistemaComPastas() : SistemaEnvolvido(sistema_real()) {}

  Contexto ctx() { return Contexto{static_cast<Sistema&>(*this)}; }

  std::optional<std::string> config;      // the configuration folder, when set
  std::optional<std::string> dados;       // the data folder, when set
  std::optional<std::string> temporaria;  // the temporary folder, when set
  // Variables answered here (none for nullopt) instead of the target's.
  std::map<std::string, std::optional<std::string>, std::less<>> variaveis;

  std::string pasta_config() override { return config ? *config : SistemaEnvolvido::pasta_config(); }
  std::optional<std::string> pasta_dados() override {
    return dados ? dados : SistemaEnvolvido::pasta_dados();
  }
  std::string pasta_temporaria() override {
    return temporaria ? *temporaria : SistemaEnvolvido::pasta_temporaria();
  }
  std::optional<std::string> variavel(const char* nome) override {
    if (auto it = variaveis.find(std::string_view(nome)); it != variaveis.end()) return it->second;
    return SistemaEnvolvido::variavel(nome);
  }
};

inline std::string ler_arquivo(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void escrever_arquivo(const std::filesystem::path& p, std::string_view conteudo) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
}

// Exit status of a child that could not make a mount namespace of its own.
inline constexpr int SEM_NAMESPACE = 77;

// Runs `corpo` in a forked child inside a private mount namespace, so that
// what it mounts is seen by nobody else and vanishes with it; returns the
// child's exit status (its return value), SEM_NAMESPACE when the kernel
// refuses the namespace (the reason goes to standard error), or -1 when
// the child died otherwise. The child never returns into the test runner.
inline int em_montagem_propria(const std::function<int()>& corpo) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      const int e = errno;
      std::fprintf(stderr, "private mount namespace refused: %s\n", std::strerror(e));
      std::fflush(stderr);
      ::_exit(SEM_NAMESPACE);
    }
    const int rc = corpo();
    std::fflush(nullptr);
    ::_exit(rc);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

#ifdef COFRE_FIXTURES_DIR
inline std::string fixture(std::string_view nome) {
  return ler_arquivo(std::filesystem::path(COFRE_FIXTURES_DIR) / nome);
}
#endif

// The names in a folder, each without `sufixo` where it ends with it.
inline std::set<std::string> nomes_em(const std::filesystem::path& pasta,
                                      std::string_view sufixo = "") {
  std::set<std::string> r;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(pasta, ec)) {
    std::string n = e.path().filename().string();
    if (!sufixo.empty() && n.ends_with(sufixo)) n.resize(n.size() - sufixo.size());
    r.insert(n);
  }
  return r;
}

// Runs `corpo` on a thread of its own and waits up to a minute for it: false
// when it has not returned by then (it hangs), the thread then being left
// blocked with what it holds, so `corpo` must own everything it uses.
inline bool termina(std::function<void()> corpo) {
  auto pronto = std::make_shared<std::promise<void>>();
  auto fim = pronto->get_future();
  std::thread fio([pronto, corpo = std::move(corpo)] {
    corpo();
    pronto->set_value();
  });
  if (fim.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    fio.detach();
    return false;
  }
  fio.join();
  return true;
}

}  // namespace cofre::teste

// The real system, for the calls of a test that need no injected fault.
inline cofre::Contexto ctx_real() { return cofre::Contexto{cofre::sistema_real()}; }
