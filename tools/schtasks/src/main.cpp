// schtasks stand-in. Takes the two command lines the program uses:
//   schtasks /Create /F /TN <name> /XML <file>
//   schtasks /Delete /F /TN <name>
// and keeps one systemd user service and timer per task under
// $XDG_CONFIG_HOME/systemd/user (default ~/.config/systemd/user), driven by
// `systemctl --user` (or the program named by TAVORI_SYSTEMCTL). Messages
// are the tool's own, in English, one line on standard error on failure.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

#include "plataforma/processo.h"
#include "tarefa.h"

namespace fs = std::filesystem;

namespace {

int falha(const std::string& mensagem) {
  std::cerr << "ERROR: " << mensagem << "\n";
  return 1;
}

fs::path pasta_unidades() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/') return fs::path(x) / "systemd" / "user";
  fs::path casa;
  if (const char* h = std::getenv("HOME"); h && *h) {
    casa = h;
  } else if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) {
    casa = pw->pw_dir;
  }
  return casa / ".config" / "systemd" / "user";
}

std::string primeira_linha(const std::string& s) {
  std::istringstream in(s);
  std::string linha;
  while (std::getline(in, linha)) {
    if (linha.find_first_not_of(" \t\r") != std::string::npos) return linha;
  }
  return "no message";
}

// Runs `systemctl --user <args>`; empty when it worked, else why not.
std::optional<std::string> systemctl(const std::vector<std::string>& args) {
  const char* programa = std::getenv("TAVORI_SYSTEMCTL");
  std::vector<std::string> todos = {"--user"};
  todos.insert(todos.end(), args.begin(), args.end());
  auto r = cofre::plataforma::executar(programa && *programa ? programa : "systemctl", todos);
  if (!r) return "systemctl cannot be started: " + r.error().texto();
  if (r->codigo_saida != 0) return primeira_linha(r->erro);
  return std::nullopt;
}

std::optional<std::string> gravar(const fs::path& caminho, const std::string& conteudo) {
  const fs::path tmp = caminho.string() + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << conteudo;
    f.flush();
    if (!f) return "cannot write " + tmp.string();
  }
  std::error_code ec;
  fs::rename(tmp, caminho, ec);
  if (ec) return "cannot write " + caminho.string() + ": " + ec.message();
  return std::nullopt;
}

bool existe(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

int criar(const std::string& nome, const std::string& xml, bool forcar) {
  auto base = schtasks::nome_unidade(nome);
  if (!base) return falha(base.error());
  std::ifstream f(xml, std::ios::binary);
  if (!f) return falha("cannot read the task XML file " + xml);
  std::stringstream bytes;
  bytes << f.rdbuf();
  auto tarefa = schtasks::ler_definicao(bytes.str());
  if (!tarefa) return falha(tarefa.error());

  const fs::path pasta = pasta_unidades();
  const fs::path servico = pasta / (*base + ".service");
  const fs::path timer = pasta / (*base + ".timer");
  if (!forcar && (existe(servico) || existe(timer))) return falha("the task \"" + nome + "\" already exists");

  std::error_code ec;
  fs::create_directories(pasta, ec);
  if (ec) return falha("cannot create " + pasta.string() + ": " + ec.message());
  std::optional<std::string> config;
  if (const char* c = std::getenv("TAVORI_BACKUP_CONFIG")) config = c;
  if (auto e = gravar(servico, schtasks::texto_servico(*tarefa, config))) return falha(*e);
  if (auto e = gravar(timer, schtasks::texto_timer(*tarefa))) return falha(*e);

  if (auto e = systemctl({"daemon-reload"})) return falha("no user systemd manager answers: " + *e);
  const std::string unidade = *base + ".timer";
  if (auto e = systemctl({"enable", unidade})) return falha("cannot enable " + unidade + ": " + *e);
  // restart, not start: a replaced timer takes its new times at once.
  if (auto e = systemctl({"restart", unidade})) return falha("cannot start " + unidade + ": " + *e);
  std::cout << "SUCCESS: The scheduled task \"" << nome << "\" has successfully been created.\n";
  return 0;
}

int apagar(const std::string& nome) {
  auto base = schtasks::nome_unidade(nome);
  if (!base) return falha(base.error());
  const fs::path pasta = pasta_unidades();
  const std::string unidade = *base + ".timer";
  const fs::path arquivos[] = {pasta / "timers.target.wants" / unidade, pasta / unidade,
                               pasta / (*base + ".service")};
  bool algum = false;
  for (const auto& a : arquivos) algum = algum || existe(a);
  if (!algum) {
    std::cout << "SUCCESS: The scheduled task \"" << nome << "\" does not exist.\n";
    return 0;
  }

  auto parou = systemctl({"disable", "--now", unidade});
  // The files go even when no manager answers, the enabling link included.
  for (const auto& a : arquivos) {
    std::error_code ec;
    fs::remove(a, ec);
    if (ec) return falha("cannot remove " + a.string() + ": " + ec.message());
  }
  auto recarregou = systemctl({"daemon-reload"});
  if (parou || recarregou) {
    return falha("no user systemd manager answers (the task's files were removed): " +
                 (parou ? *parou : *recarregou));
  }
  std::cout << "SUCCESS: The scheduled task \"" << nome << "\" was successfully deleted.\n";
  return 0;
}

bool chave(const char* a, const char* b) { return ::strcasecmp(a, b) == 0; }

int uso() {
  return falha("usage: schtasks /Create /F /TN <name> /XML <file> | schtasks /Delete /F /TN <name>");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return uso();
  const bool criar_tarefa = chave(argv[1], "/Create");
  if (!criar_tarefa && !chave(argv[1], "/Delete")) return uso();
  bool forcar = false;
  std::optional<std::string> nome, xml;
  for (int i = 2; i < argc; ++i) {
    if (chave(argv[i], "/F")) {
      forcar = true;
    } else if (chave(argv[i], "/TN") && i + 1 < argc) {
      nome = argv[++i];
    } else if (criar_tarefa && chave(argv[i], "/XML") && i + 1 < argc) {
      xml = argv[++i];
    } else {
      return uso();
    }
  }
  if (!nome || (criar_tarefa && !xml)) return uso();
  try {
    return criar_tarefa ? criar(*nome, *xml, forcar) : apagar(*nome);
  } catch (const std::exception& e) {
    return falha(e.what());
  }
}
