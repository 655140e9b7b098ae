// Runs the real program (TAVORI_EXE) in a private world: a temporary folder
// with the configuration folder, a home, sources and destinations, a
// recording stand-in for the schtasks tool, and optionally a private session
// bus whose notification service records every notification.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cofre/config.h"
#include "cofre/plano.h"
#include "nucleo/idioma.h"
#include "teste_util.h"

namespace app::teste {

namespace fs = std::filesystem;

inline std::string ler_arquivo(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void escrever_arquivo(const fs::path& p, std::string_view conteudo) {
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
}

struct Saida {
  int status = -1;         // exit status; 128 + signal when killed
  bool estourou = false;   // killed because it ran past the limit
  std::string saida;       // standard output
  std::string erro;        // standard error
};

// Runs argv[0] (a path) with exactly `ambiente`, in its own process group,
// collecting both outputs. A run still going after `limite` is killed with
// its whole group: a hang fails the test instead of stalling the suite.
inline Saida executar(const std::vector<std::string>& argv,
                      const std::map<std::string, std::string>& ambiente,
                      std::chrono::seconds limite = std::chrono::seconds(60)) {
  Saida s;
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return s;
  std::vector<std::string> env_texto;
  for (const auto& [k, v] : ambiente) env_texto.push_back(k + "=" + v);
  std::vector<char*> args, env;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env_texto) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    int nulo = ::open("/dev/null", O_RDONLY);
    ::dup2(nulo, 0);
    ::execve(args[0], args.data(), env.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  const auto fim = std::chrono::steady_clock::now() + limite;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int abertos = 2;
  while (abertos > 0) {
    const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(
        fim - std::chrono::steady_clock::now());
    if (falta.count() <= 0) {
      s.estourou = true;
      ::kill(-pid, SIGKILL);
      break;
    }
    if (::poll(fds, 2, static_cast<int>(falta.count())) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? s.saida : s.erro).append(buf, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --abertos;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int st = 0;
  ::waitpid(pid, &st, 0);
  // Helpers left behind in the group (a bus daemon) go too.
  ::kill(-pid, SIGKILL);
  s.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return s;
}

// The text of a message in a given language, as the program renders it.
inline std::string frase_em(std::string_view idioma, std::string_view id,
                            const nucleo::ArgumentosFrase& args = {}) {
  const std::string antes(nucleo::idioma_atual());
  nucleo::usar_idioma(idioma);
  std::string texto = nucleo::frase(id, args);
  nucleo::usar_idioma(antes);
  return texto;
}

// How the program's run reaches a notification service.
enum class Barramento {
  Ouvinte,             // a private bus with the recording service
  OuvinteMarcacao,     // the same, advertising body markup
  OuvinteSemResposta,  // a private bus whose service never answers
  OuvinteNoSoquete,    // the recording service on a bus found only as $XDG_RUNTIME_DIR/bus
  SemServico,          // a private bus where nobody serves notifications
  Nenhum,              // no bus address and no bus socket
  Morto,               // an address whose socket does not exist
};

struct Rodada {
  Saida saida;
  std::vector<nlohmann::json> notificacoes;  // as the service received them
  std::vector<std::string> corpos() const {
    std::vector<std::string> c;
    for (const auto& n : notificacoes) c.push_back(n.value("corpo", ""));
    return c;
  }
};

// One temporary world per test; the test process itself also uses its
// configuration folder (to write config.json and read histories), through the
// context it hands the engine, while the program gets it in its environment.
class Mundo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modelo = (fs::temp_directory_path() / "tavori-app-XXXXXX").string();
    ASSERT_NE(::mkdtemp(modelo.data()), nullptr);
    raiz = modelo;
    config = raiz / "config";
    home = raiz / "home";
    runtime = raiz / "run";
    fs::create_directories(home);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    sistema.config = config.string();
    ferramenta = raiz / "schtasks";
    registro_ferramenta = raiz / "schtasks.log";
    // Records each call's arguments, one line per call; fails (as a tool
    // would that refuses) while the file `falhas` still has lines.
    escrever_arquivo(ferramenta, "#!/bin/sh\n"
                                 "printf '%s\\n' \"$*\" >> '" + registro_ferramenta.string() + "'\n"
                                 "f='" + (raiz / "falhas").string() + "'\n"
                                 "if [ -s \"$f\" ]; then sed -i 1d \"$f\"; "
                                 "echo 'ERRO: recusado' >&2; exit 1; fi\n"
                                 "exit 0\n");
    fs::permissions(ferramenta, fs::perms::owner_all);
  }

  void TearDown() override {
    std::error_code ec;
    fs::remove_all(raiz, ec);
  }

  // The next `n` calls of the schtasks stand-in fail.
  void falhar_ferramenta(int n) {
    std::string linhas;
    for (int i = 0; i < n; ++i) linhas += "x\n";
    escrever_arquivo(raiz / "falhas", linhas);
  }

  std::vector<std::string> chamadas_ferramenta() const {
    std::vector<std::string> linhas;
    std::ifstream f(registro_ferramenta);
    for (std::string l; std::getline(f, l);) linhas.push_back(l);
    return linhas;
  }

  fs::path pasta(const std::string& nome) {
    fs::create_directories(raiz / nome);
    return raiz / nome;
  }

  cofre::Plano plano(const std::string& id, const std::string& nome,
                     std::vector<std::string> origens, std::vector<std::string> destinos,
                     bool teste_automatico = false) {
    cofre::Plano p;
    p.id = id;
    p.nome = nome;
    p.origens = std::move(origens);
    for (auto& d : destinos) p.destinos.push_back({cofre::TipoDestino::Disco, d, ""});
    p.retencao_dias = 30;
    p.teste_automatico = teste_automatico;
    return p;
  }

  void salvar(std::vector<cofre::Plano> planos) {
    cofre::Config c;
    c.computador = COMPUTADOR;
    c.planos = std::move(planos);
    ASSERT_TRUE(cofre::salvar_config(c, ctx()));
  }

  std::map<std::string, std::string> ambiente() const {
    std::map<std::string, std::string> env = {
        {"PATH", std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"},
        {"HOME", home.string()},
        {"XDG_RUNTIME_DIR", runtime.string()},
        {"XDG_DATA_HOME", (home / ".local/share").string()},
        {"XDG_CONFIG_HOME", (home / ".config").string()},
        {"TAVORI_BACKUP_CONFIG", config.string()},
        {"TAVORI_SCHTASKS", ferramenta.string()},
        {"TAVORI_BACKUP_IDIOMA", "pt-BR"},
        {"COMPUTERNAME", COMPUTADOR},
    };
    for (const char* v : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TMPDIR"})
      if (const char* x = std::getenv(v)) env[v] = x;
    return env;
  }

  // Runs the program with `args` (after its path) through `barramento`.
  Rodada rodar(std::vector<std::string> args, Barramento barramento = Barramento::Ouvinte,
               std::map<std::string, std::string> env_extra = {}) {
    auto env = ambiente();
    for (auto& [k, v] : env_extra) env[k] = v;
    std::vector<std::string> argv;
    const fs::path registro = raiz / "notificacoes.jsonl";
    fs::remove(registro);
    switch (barramento) {
      case Barramento::Ouvinte:
      case Barramento::OuvinteMarcacao:
      case Barramento::OuvinteSemResposta:
        argv = {DBUS_RUN_SESSION, "--", OUVINTE_EXE, registro.string()};
        if (barramento == Barramento::OuvinteMarcacao) argv.push_back("--marcacao");
        if (barramento == Barramento::OuvinteSemResposta) argv.push_back("--sem-resposta");
        argv.push_back("--");
        break;
      case Barramento::OuvinteNoSoquete:
        escrever_arquivo(raiz / "sessao.conf",
                         "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig><type>session</type>\n"
                         "<listen>unix:path=" + (runtime / "bus").string() + "</listen>\n"
                         "<auth>EXTERNAL</auth>\n"
                         "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                         "<allow eavesdrop=\"true\"/>"
                         "<allow own=\"*\"/></policy></busconfig>\n");
        argv = {DBUS_RUN_SESSION, "--config-file=" + (raiz / "sessao.conf").string(), "--",
                OUVINTE_EXE, registro.string(), "--sem-endereco", "--"};
        break;
      case Barramento::SemServico:
        argv = {DBUS_RUN_SESSION, "--"};
        break;
      case Barramento::Nenhum:
        break;
      case Barramento::Morto:
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (raiz / "morto").string();
        break;
    }
    argv.push_back(TAVORI_EXE);
    for (auto& a : args) argv.push_back(a);
    Rodada r;
    r.saida = executar(argv, env);
    std::ifstream f(registro);
    for (std::string l; std::getline(f, l);) r.notificacoes.push_back(nlohmann::json::parse(l));
    return r;
  }

  static constexpr const char* COMPUTADOR = "pc-teste";
  static constexpr const char* DBUS_RUN_SESSION = "/usr/bin/dbus-run-session";
  fs::path raiz, config, home, runtime, ferramenta, registro_ferramenta;
  // The test process's own calls into the engine see the same configuration
  // folder as the program, handed in through their context.
  cofre::teste::SistemaComPastas sistema;
  cofre::Contexto ctx() { return sistema.ctx(); }
};

}  // namespace app::teste
