// The workflows a user starts, called as the commands and the scheduled run
// call them: on the context they are handed.
#include <algorithm>
#include <atomic>
#include <cerrno>

#include "aplicacao/fluxos.h"
#include "cofre/chaves.h"
#include "cofre/cripto.h"
#include "cofre/historico.h"
#include "comandos_util.h"

namespace app::teste {
namespace {

class Fluxos : public Comandos {
 protected:
  std::expected<PlanoGravado, std::string> gravar(const cofre::Plano& p,
                                                  std::optional<std::string> senha = std::nullopt) {
    return app::salvar_plano(p, senha, raiz / "tavori-backup", ctx);
  }

  // One run through the workflow; the journal's steps are kept.
  app::Rodada rodar(const std::string& id) {
    auto achado = carregar_plano(id, ctx);
    EXPECT_TRUE(achado) << (achado ? "" : achado.error());
    if (!achado) return {};
    diario = {};
    cofre::OuvinteProgresso progresso = [](std::uint64_t, const cofre::Andamento&) {};
    const std::atomic<bool> cancelar{false};
    return rodar_plano(achado->config, achado->plano, diario, progresso, cancelar, ctx);
  }

  cofre::Diario diario;
};

TEST_F(Fluxos, SalvarRecusaIdQueDividiriaAsPastasDeOutroPlano) {
  salvar({plano("a/b", "Primeiro", {pasta("o")}, {pasta("d")})});
  auto r = gravar(plano("a:b", "Segundo", {pasta("o")}, {pasta("d")}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), frase("app-id-repetido", {{"plano", "Primeiro"}}));
  ASSERT_EQ(cofre::carregar_config(ctx)->planos.size(), 1u);
  // A new plan's id skips an id whose folders another plan already uses.
  salvar({plano("plano-1.", "Ponto", {pasta("o")}, {pasta("d")})});
  r = gravar(plano("", "Novo", {pasta("o")}, {pasta("d")}));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->plano.id, "plano-2");
  EXPECT_TRUE(r->avisos.empty());
}

TEST_F(Fluxos, IdReutilizadoNaoHerdaChaveAntiga) {
  auto antiga = cofre::criar_cripto("antiga", *sistema);
  ASSERT_TRUE(antiga);
  ASSERT_TRUE(cofre::salvar_chave("plano-1", antiga->info, antiga->chave, ctx));
  auto p = plano("", "Novo", {origem("o", 1)}, {pasta("d")});
  p.criptografado = true;
  // Without the stale key, the new plan asks for its own password.
  auto r = gravar(p);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), frase("app-crie-senha"));
  EXPECT_FALSE(cofre::carregar_chave_guardada("plano-1", ctx));
  ASSERT_TRUE(gravar(p, "nova"));
  const auto guardada = cofre::carregar_chave_guardada("plano-1", ctx);
  ASSERT_TRUE(guardada);
  EXPECT_NE(guardada->chave, antiga->chave);
}

// A plan removed and made again meets its encrypted backup on the
// destination: only that backup's password is taken, and its key reused.
TEST_F(Fluxos, ChaveDoBackupQueJaEstaNoDestinoEReaproveitada) {
  auto p = plano("", "Cofre", {origem("o", 2)}, {raiz / "fora", pasta("d")});
  p.criptografado = true;
  auto r = gravar(p, "certa");
  ASSERT_TRUE(r) << r.error();
  const std::string id = r->plano.id;
  const auto primeira = cofre::carregar_chave_guardada(id, ctx);
  ASSERT_TRUE(primeira);
  ASSERT_TRUE(rodar(id).resultados.at(1).ok);

  ASSERT_TRUE(remover_plano(id, ctx));
  EXPECT_FALSE(cofre::carregar_chave_guardada(id, ctx));
  EXPECT_TRUE(cofre::carregar_config(ctx)->planos.empty());

  r = gravar(p, "errada");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), frase("erro-senha-errada"));
  EXPECT_TRUE(cofre::carregar_config(ctx)->planos.empty());
  r = gravar(p, "certa");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->plano.id, id);
  const auto de_novo = cofre::carregar_chave_guardada(id, ctx);
  ASSERT_TRUE(de_novo);
  EXPECT_EQ(de_novo->chave, primeira->chave);
  EXPECT_EQ(de_novo->info.sal, primeira->info.sal);
}

TEST_F(Fluxos, RemoverPoupaOQueOutroPlanoDeMesmoNomeSeguroUsa) {
  salvar({plano("a/b", "A", {pasta("o")}, {pasta("d")}), plano("a:b", "B", {pasta("o")}, {pasta("d")}),
          plano("c", "C", {pasta("o")}, {pasta("d")})});
  cofre::Execucao e;
  e.inicio = e.fim = "2026-01-01T00:00:00+00:00";
  ASSERT_TRUE(cofre::anexar_historico("a/b", e, ctx));
  ASSERT_TRUE(cofre::anexar_historico("c", e, ctx));
  ASSERT_TRUE(remover_plano("a/b", ctx));
  EXPECT_EQ(cofre::ler_historico("a:b", ctx).size(), 1u);  // the same file, still B's
  ASSERT_TRUE(remover_plano("c", ctx));
  EXPECT_TRUE(cofre::ler_historico("c", ctx).empty());
  const auto c = cofre::carregar_config(ctx);
  ASSERT_EQ(c->planos.size(), 1u);
  EXPECT_EQ(c->planos[0].id, "a:b");
  // An id no plan has: saved again, no error.
  EXPECT_TRUE(remover_plano("nenhum", ctx));
  // An unreadable configuration is the error, and nothing is removed.
  escrever_arquivo(config / "config.json", "{ quebrado");
  auto r = remover_plano("a:b", ctx);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with(frase("app-config-ler", {{"erro", ""}}))) << r.error();
  EXPECT_EQ(cofre::ler_historico("a:b", ctx).size(), 1u);
}

TEST_F(Fluxos, RodarTestaDepoisSoQuandoDevidoEUmDestinoDeuCerto) {
  const fs::path o = origem("o", 3);
  auto p = plano("p1", "P", {o}, {pasta("d")});
  p.teste_automatico = true;
  auto falho = plano("p2", "Q", {o}, {raiz / "ausente"});
  falho.teste_automatico = true;
  auto sem_teste = plano("p3", "R", {o}, {pasta("d3")});
  salvar({p, falho, sem_teste});
  auto etapa = [](const cofre::LinhaDiario& l) { return l.etapa == "teste"; };

  auto r = rodar("p1");
  ASSERT_EQ(r.resultados.size(), 1u);
  ASSERT_TRUE(r.teste);
  ASSERT_EQ(r.teste->size(), 1u);
  EXPECT_TRUE((*r.teste)[0].desfecho && (*r.teste)[0].desfecho->ok);
  // The test's lines follow the backup's in the one journal.
  ASSERT_FALSE(diario.linhas.empty());
  EXPECT_FALSE(etapa(diario.linhas.front()));
  EXPECT_TRUE(etapa(diario.linhas.back()));

  r = rodar("p1");  // done this week already
  ASSERT_TRUE(r.resultados[0].ok);
  EXPECT_FALSE(r.teste);
  EXPECT_EQ(std::ranges::count_if(diario.linhas, etapa), 0);

  r = rodar("p2");  // no destination ended ok
  ASSERT_FALSE(r.resultados[0].ok);
  EXPECT_FALSE(r.teste);

  r = rodar("p3");  // the plan does not ask for it
  ASSERT_TRUE(r.resultados[0].ok);
  EXPECT_FALSE(r.teste);
}

TEST_F(Fluxos, CarregarPlanoSumidoOuConfigIlegivel) {
  salvar({plano("p1", "P", {pasta("o")}, {pasta("d")})});
  auto r = carregar_plano("P1", ctx);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), frase("app-plano-sumiu"));
  escrever_arquivo(config / "config.json", "x");
  r = carregar_plano("p1", ctx);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with(frase("app-config-ler", {{"erro", ""}}))) << r.error();
}

// The lock of config.json's changes failing at its open or at its flock;
// every other open and flock, the folder lock of the save among them, goes
// through.
class TravaConfigFalha final : public cofre::SistemaEnvolvido {
 public:
  TravaConfigFalha(cofre::Sistema& alvo, bool na_abertura)
      : SistemaEnvolvido(alvo), na_abertura_(na_abertura) {}
  int abrir(const char* c, int f, mode_t m = 0) override {
    const bool trava = std::string_view(c).ends_with("/.config.trava");
    if (trava && na_abertura_) {
      errno = EIO;
      return -1;
    }
    const int fd = SistemaEnvolvido::abrir(c, f, m);
    if (trava) fd_trava_ = fd;
    return fd;
  }
  int travar(int fd, int op) override {
    if (fd != fd_trava_) return SistemaEnvolvido::travar(fd, op);
    fd_trava_ = -1;  // the number may be reused once it is closed
    errno = ENOLCK;
    return -1;
  }

 private:
  bool na_abertura_;
  int fd_trava_ = -1;
};

// Without the lock a plan saved meanwhile by another command could be lost:
// saving and removing refuse before changing anything.
TEST_F(Fluxos, SemATravaDaConfigNadaMuda) {
  for (const bool na_abertura : {true, false}) {
    SCOPED_TRACE(na_abertura ? "open" : "flock");
    salvar({plano("p1", "P", {pasta("o")}, {pasta("d")})});
    cofre::Execucao e;
    e.inicio = e.fim = "2026-01-01T00:00:00+00:00";
    ASSERT_TRUE(cofre::anexar_historico("p1", e, ctx));
    TravaConfigFalha falho(*sistema, na_abertura);
    const cofre::Contexto sem_trava{falho};
    const std::string erro = cofre::ErroIo::do_sistema(na_abertura ? EIO : ENOLCK).texto();

    auto p = plano("", "Novo", {origem("o", 1)}, {pasta("d")});
    p.criptografado = true;
    auto r = app::salvar_plano(p, "segredo", raiz / "tavori-backup", sem_trava);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), frase("app-config-salvar", {{"erro", erro}}));
    EXPECT_FALSE(cofre::carregar_chave_guardada("plano-1", ctx));  // no key made either

    auto removido = remover_plano("p1", sem_trava);
    ASSERT_FALSE(removido);
    EXPECT_EQ(removido.error(), erro);
    EXPECT_EQ(cofre::ler_historico("p1", ctx).size(), 1u);

    const auto c = cofre::carregar_config(ctx);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->planos.size(), 1u);
    EXPECT_EQ(c->planos[0].id, "p1");
    cofre::remover_historico("p1", ctx);
  }
}

// A system whose configuration folder is not the environment's and whose
// random source gives a fixed byte.
class SistemaProprio final : public cofre::SistemaEnvolvido {
 public:
  SistemaProprio(cofre::Sistema& alvo, fs::path config)
      : SistemaEnvolvido(alvo), config_(std::move(config)) {}
  std::string pasta_config() override { return config_.string(); }
  bool aleatorio(std::span<std::uint8_t> d) override {
    std::ranges::fill(d, std::uint8_t{0x5a});
    return true;
  }

 private:
  fs::path config_;
};

// Everything a workflow reads or writes goes through the context it got:
// config.json, the remembered key and the new key's salt.
TEST_F(Fluxos, TudoPeloContextoRecebido) {
  SistemaProprio proprio(*sistema, raiz / "config-do-contexto");
  const cofre::Contexto outro{proprio};
  auto p = plano("", "Cofre", {origem("o", 1)}, {pasta("d")});
  p.criptografado = true;
  auto r = app::salvar_plano(p, "segredo", raiz / "tavori-backup", outro);
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(fs::exists(raiz / "config-do-contexto" / "config.json"));
  EXPECT_FALSE(fs::exists(config / "config.json"));
  const auto chave = cofre::carregar_chave_guardada(r->plano.id, outro);
  ASSERT_TRUE(chave);
  EXPECT_EQ(chave->info.sal, std::string(32, '5').replace(1, 31, "a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a"));
  ASSERT_TRUE(carregar_plano(r->plano.id, outro));
  EXPECT_FALSE(carregar_plano(r->plano.id, ctx));
  ASSERT_TRUE(remover_plano(r->plano.id, outro));
  EXPECT_FALSE(carregar_plano(r->plano.id, outro));
}

}  // namespace
}  // namespace app::teste
