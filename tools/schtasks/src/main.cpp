// schtasks stand-in. Takes the two command lines the program uses:
//   schtasks /Create /F /TN <name> /XML <file>
//   schtasks /Delete /F /TN <name>
// and keeps one systemd user service and timer per task under
// $XDG_CONFIG_HOME/systemd/user (default ~/.config/systemd/user), driven by
// `systemctl --user` (or the program named by TAVORI_SYSTEMCTL). Messages
// are the tool's own, in English, one line on standard error on failure.
// Files are read and written through the engine's system layer.
#include <strings.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cofre/arquivo.h"
#include "cofre/processo.h"
#include "cofre/sistema.h"
#include "tarefa.h"

namespace fs = std::filesystem;

namespace {

int falha(const std::string& mensagem) {
  std::cerr << "ERROR: " << mensagem << "\n";
  return 1;
}

fs::path pasta_unidades(cofre::Sistema& s) {
  if (auto x = s.variavel("XDG_CONFIG_HOME"); x && x->starts_with('/'))
    return fs::path(*x) / "systemd" / "user";
  fs::path casa;
  if (auto h = s.variavel("HOME"); h && !h->empty()) {
    casa = *h;
  } else if (auto p = s.pasta_pessoal()) {
    casa = *p;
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
std::optional<std::string> systemctl(cofre::Sistema& s, const std::vector<std::string>& args) {
  const auto programa = s.variavel("TAVORI_SYSTEMCTL");
  std::vector<std::string> todos = {"--user"};
  todos.insert(todos.end(), args.begin(), args.end());
  auto r = cofre::plataforma::executar(programa && !programa->empty() ? *programa : "systemctl",
                                       todos);
  if (!r) return "systemctl cannot be started: " + r.error().texto();
  if (r->codigo_saida != 0) return primeira_linha(r->erro);
  return std::nullopt;
}

// Replaces `caminho` through "<caminho>.tmp" and a rename.
std::optional<std::string> gravar(cofre::Sistema& s, const fs::path& caminho,
                                  const std::string& conteudo) {
  cofre::OpcoesSubstituir opcoes;
  opcoes.temporario = caminho.string() + ".tmp";
  auto r = cofre::substituir_arquivo(
      caminho.string(), [&](cofre::json::Saida& saida) { return saida.escrever(conteudo); },
      opcoes, s);
  if (!r) return "cannot write " + caminho.string() + ": " + r.error().texto();
  return std::nullopt;
}

// Whether anything (a link included) stands at `p`.
bool existe(cofre::Sistema& s, const fs::path& p) {
  struct stat st {};
  return s.estado_link(p.c_str(), &st) == 0;
}

int criar(cofre::Sistema& s, const std::string& nome, const std::string& xml, bool forcar) {
  auto base = schtasks::nome_unidade(nome);
  if (!base) return falha(base.error());
  auto bytes = cofre::ler_arquivo_inteiro(xml, s);
  if (!bytes) return falha("cannot read the task XML file " + xml);
  auto tarefa = schtasks::ler_definicao(*bytes);
  if (!tarefa) return falha(tarefa.error());

  const fs::path pasta = pasta_unidades(s);
  const fs::path servico = pasta / (*base + ".service");
  const fs::path timer = pasta / (*base + ".timer");
  if (!forcar && (existe(s, servico) || existe(s, timer)))
    return falha("the task \"" + nome + "\" already exists");

  if (auto r = cofre::criar_pastas(pasta.string(), 0777, s); !r)
    return falha("cannot create " + pasta.string() + ": " + r.error().texto());
  const std::optional<std::string> config = s.variavel("TAVORI_BACKUP_CONFIG");
  if (auto e = gravar(s, servico, schtasks::texto_servico(*tarefa, config))) return falha(*e);
  if (auto e = gravar(s, timer, schtasks::texto_timer(*tarefa))) return falha(*e);

  if (auto e = systemctl(s, {"daemon-reload"})) return falha("no user systemd manager answers: " + *e);
  const std::string unidade = *base + ".timer";
  if (auto e = systemctl(s, {"enable", unidade})) return falha("cannot enable " + unidade + ": " + *e);
  // restart, not start: a replaced timer takes its new times at once.
  if (auto e = systemctl(s, {"restart", unidade})) return falha("cannot start " + unidade + ": " + *e);
  std::cout << "SUCCESS: The scheduled task \"" << nome << "\" has successfully been created.\n";
  return 0;
}

int apagar(cofre::Sistema& s, const std::string& nome) {
  auto base = schtasks::nome_unidade(nome);
  if (!base) return falha(base.error());
  const fs::path pasta = pasta_unidades(s);
  const std::string unidade = *base + ".timer";
  const fs::path arquivos[] = {pasta / "timers.target.wants" / unidade, pasta / unidade,
                               pasta / (*base + ".service")};
  bool algum = false;
  for (const auto& a : arquivos) algum = algum || existe(s, a);
  if (!algum) {
    std::cout << "SUCCESS: The scheduled task \"" << nome << "\" does not exist.\n";
    return 0;
  }

  auto parou = systemctl(s, {"disable", "--now", unidade});
  // The files go even when no manager answers, the enabling link included.
  for (const auto& a : arquivos) {
    if (s.apagar(a.c_str()) != 0 && errno != ENOENT)
      return falha("cannot remove " + a.string() + ": " + cofre::ErroIo::do_sistema(errno).texto());
  }
  auto recarregou = systemctl(s, {"daemon-reload"});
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
    cofre::Sistema& s = cofre::sistema_real();
    return criar_tarefa ? criar(s, *nome, *xml, forcar) : apagar(s, *nome);
  } catch (const std::exception& e) {
    return falha(e.what());
  }
}
