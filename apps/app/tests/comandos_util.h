// A dispatcher over a private world for each test: configuration folder,
// home, data folder, sources and destinations in a temporary folder, handed
// to it in its context with the environment it reads; a stand-in schtasks
// tool; events recorded; calls answered synchronously.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cofre/config.h"
#include "cofre/plano.h"
#include "comandos/despacho.h"
#include "nucleo/idioma.h"
#include "cofre/sistema.h"
#include "programa_teste.h"

namespace app::teste {

struct Evento {
  std::string nome;
  std::string payload;
  std::int64_t relogio_ms = 0;  // the test clock when it was sent (see Comandos::marca)
  nlohmann::ordered_json json() const { return nlohmann::ordered_json::parse(payload); }
};

// Records every event; `gancho` (optional) runs first, on the job's thread.
class Gravador final : public SaidaEventos {
 public:
  std::function<void(std::string_view nome, const std::string& payload)> gancho;
  std::function<std::int64_t()> marca;

  void emitir(std::string_view nome, std::string payload) override {
    if (gancho) gancho(nome, payload);
    std::lock_guard t(m_);
    eventos_.push_back({std::string(nome), std::move(payload), marca ? marca() : 0});
  }
  std::vector<Evento> eventos(std::string_view nome = {}) {
    std::lock_guard t(m_);
    std::vector<Evento> r;
    for (const auto& e : eventos_)
      if (nome.empty() || e.nome == nome) r.push_back(e);
    return r;
  }
  void limpar() {
    std::lock_guard t(m_);
    eventos_.clear();
  }

 private:
  std::mutex m_;
  std::vector<Evento> eventos_;
};

// A gate a job's thread waits at until the test opens it.
class Portao {
 public:
  void esperar_aqui() {
    std::unique_lock t(m_);
    chegou_ = true;
    cv_.notify_all();
    cv_.wait(t, [&] { return aberto_; });
  }
  bool chegada(std::chrono::seconds limite = std::chrono::seconds(60)) {
    std::unique_lock t(m_);
    return cv_.wait_for(t, limite, [&] { return chegou_; });
  }
  void abrir() {
    std::lock_guard t(m_);
    aberto_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool chegou_ = false, aberto_ = false;
};

// The test's folders and variables (SistemaComPastas), and a monotonic clock
// a test may set before the first command.
class SistemaTeste final : public cofre::teste::SistemaComPastas {
 public:
  std::chrono::steady_clock::time_point monotonico() override {
    return relogio ? relogio() : SistemaComPastas::monotonico();
  }

  std::function<std::chrono::steady_clock::time_point()> relogio;
};

class Comandos : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modelo = (fs::temp_directory_path() / "tavori-cmd-XXXXXX").string();
    ASSERT_NE(::mkdtemp(modelo.data()), nullptr);
    raiz = modelo;
    home = raiz / "home";
    fs::create_directories(home);
    // Remembered keys are protected under a secret of this test's own.
    sistema = std::make_unique<SistemaTeste>();
    sistema->dados = (raiz / "dados").string();
    ctx.sistema = sistema.get();
    usar_config(raiz / "config");
    definir("HOME", home.string());
    definir("XDG_CONFIG_HOME", (home / ".config").string());
    definir("XDG_DATA_HOME", (home / ".local/share").string());
    definir("USERPROFILE", std::nullopt);
    definir("OneDrive", std::nullopt);
    definir("COMPUTERNAME", "pc-teste");
    ferramenta = raiz / "schtasks";
    escrever_arquivo(ferramenta, "#!/bin/sh\n"
                                 "f='" + (raiz / "falhas").string() + "'\n"
                                 "if [ -s \"$f\" ]; then sed -i 1d \"$f\"; "
                                 "echo 'ERRO: recusado' >&2; exit 1; fi\n"
                                 "exit 0\n");
    fs::permissions(ferramenta, fs::perms::owner_all);
    definir("TAVORI_SCHTASKS", ferramenta.string());
    idioma_antes_ = nucleo::idioma_atual();
    nucleo::usar_idioma("pt-BR");
    gravador.marca = [this] { return marca_.load(); };
    criar();
  }

  void TearDown() override {
    despachante.reset();
    nucleo::usar_idioma(idioma_antes_);
    std::error_code ec;
    fs::remove_all(raiz, ec);
  }

  // An environment variable as the commands see it (none for nullopt).
  void definir(const std::string& nome, const std::optional<std::string>& valor) {
    sistema->variaveis[nome] = valor;
  }

  void usar_config(const fs::path& pasta) {
    config = pasta;
    sistema->config = pasta.string();
  }

  // A new dispatcher with these options (the clocks default to the test's).
  void criar() { criar(OpcoesDespacho{ctx}); }
  void criar(OpcoesDespacho opcoes) {
    despachante.reset();
    opcoes.executavel = raiz / "tavori-backup";
    opcoes.contexto = ctx;
    opcoes.limite_consulta = std::chrono::milliseconds(2000);
    despachante = criar_despachante(gravador, std::move(opcoes));
  }

  // Dispatches and waits for the one answer.
  Resposta chamar(std::string_view nome, const nlohmann::json& args = nlohmann::json::object()) {
    return chamar_texto(nome, args.dump());
  }

  // The same with the argument text as the page would send it.
  Resposta chamar_texto(std::string_view nome, std::string_view args) {
    auto f = iniciar_texto(nome, args);
    if (f.wait_for(std::chrono::seconds(120)) != std::future_status::ready)
      return {false, "<no answer>"};
    return f.get();
  }

  std::future<Resposta> iniciar(std::string_view nome,
                                const nlohmann::json& args = nlohmann::json::object()) {
    return iniciar_texto(nome, args.dump());
  }

  std::future<Resposta> iniciar_texto(std::string_view nome, std::string_view args) {
    auto promessa = std::make_shared<std::promise<Resposta>>();
    auto futuro = promessa->get_future();
    const bool tratado = despachante->despachar_comando(
        nome, args, [promessa](Resposta r) { promessa->set_value(std::move(r)); });
    if (!tratado) promessa->set_value({false, "<unknown command>"});
    return futuro;
  }

  // The answer's JSON, failing the test when the call failed.
  nlohmann::ordered_json ok(std::string_view nome, const nlohmann::json& args = nlohmann::json::object()) {
    auto r = chamar(nome, args);
    EXPECT_TRUE(r.ok) << nome << ": " << r.texto;
    if (!r.ok) return nullptr;
    return nlohmann::ordered_json::parse(r.texto);
  }

  std::string erro(std::string_view nome, const nlohmann::json& args = nlohmann::json::object()) {
    auto r = chamar(nome, args);
    EXPECT_FALSE(r.ok) << nome << " answered " << r.texto;
    return r.texto;
  }

  fs::path pasta(const std::string& nome) {
    fs::create_directories(raiz / nome);
    return raiz / nome;
  }

  // `n` small files under raiz/<nome>.
  fs::path origem(const std::string& nome, int n) {
    const fs::path p = pasta(nome);
    for (int i = 0; i < n; ++i)
      escrever_arquivo(p / ("d" + std::to_string(i % 10)) / ("f" + std::to_string(i) + ".txt"),
                       "conteudo " + std::to_string(i));
    return p;
  }

  static cofre::Plano plano(const std::string& id, const std::string& nome,
                            const std::vector<fs::path>& origens,
                            const std::vector<fs::path>& destinos) {
    cofre::Plano p;
    p.id = id;
    p.nome = nome;
    for (const auto& o : origens) p.origens.push_back(o.string());
    for (const auto& d : destinos) p.destinos.push_back({cofre::TipoDestino::Disco, d.string(), ""});
    p.retencao_dias = 30;
    return p;
  }

  void salvar(std::vector<cofre::Plano> planos) {
    cofre::Config c;
    c.computador = "pc-teste";
    c.planos = std::move(planos);
    ASSERT_TRUE(cofre::salvar_config(c, ctx));
  }

  // The argument form of a plan, as the page sends it.
  static nlohmann::json arg_plano(const cofre::Plano& p) {
    nlohmann::json d = nlohmann::json::array();
    for (const auto& x : p.destinos)
      d.push_back({{"tipo", "disco"}, {"caminho", x.caminho}, {"rotulo", x.rotulo}});
    return {{"id", p.id},
            {"nome", p.nome},
            {"origens", p.origens},
            {"excluir", p.excluir},
            {"destinos", d},
            {"agenda", {{"tipo", "manual"}}},
            {"retencao_dias", p.retencao_dias},
            {"criptografado", p.criptografado},
            {"teste_automatico", p.teste_automatico},
            {"criado", p.criado}};
  }

  static std::vector<std::string> chaves(const nlohmann::ordered_json& objeto) {
    std::vector<std::string> r;
    for (auto it = objeto.begin(); it != objeto.end(); ++it) r.push_back(it.key());
    return r;
  }

  static std::string frase(std::string_view id, const nucleo::ArgumentosFrase& args = {}) {
    return nucleo::frase(id, args);
  }

  fs::path raiz, home, config, ferramenta;
  // The commands' system: the folders and variables above, the test's own.
  std::unique_ptr<SistemaTeste> sistema;
  cofre::Contexto ctx{cofre::sistema_real()};  // over `sistema` once SetUp made it
  Gravador gravador;
  std::unique_ptr<Despachante> despachante;
  std::atomic<std::int64_t> marca_{0};

 private:
  std::string idioma_antes_;
};

}  // namespace app::teste
