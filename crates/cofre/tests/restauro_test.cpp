#include "cofre/restauro.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <chrono>
#include <thread>
#include <map>
#include <mutex>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "backup_util.h"
#include "erro_util.h"
#include "cofre/backup.h"
#include "util/chave.h"
#include "cofre/config.h"
#include "cofre/chaves.h"
#include "cofre/cripto.h"
#include "formatos/container.h"
#include "cofre/historico.h"
#include "formatos/indice.h"
#include "cofre/situacao.h"
#include "cofre/plano_json.h"
#include "cofre/navegacao.h"
#include "repositorio/trava.h"
#include "repositorio/versoes.h"
#include "backup/copia.h"
#include "nucleo/idioma.h"
#include "restauro/restauro_interno.h"
#include "teste_util.h"

namespace cofre {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;
using teste::ler_arquivo;
using teste::sha_hex;


__int128 mtime_ns(const fs::path& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return -1;
  return nanossegundos(st.st_mtim);
}

void definir_mtime(const fs::path& p, std::int64_t segundos, long nanos) {
  struct timespec t[2] = {{0, UTIME_OMIT}, {segundos, nanos}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), t, 0), 0);
}

// Names left in a folder tree (relative), to prove nothing was left behind.
std::set<std::string> conteudo_de(const fs::path& pasta) {
  std::set<std::string> r;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec))
    r.insert(fs::relative(it->path(), pasta).string());
  return r;
}

const Instante T1 = std::chrono::sys_days(std::chrono::year{2026} / 3 / 10) + std::chrono::hours(9);
const Instante T2 = T1 + std::chrono::hours(2);

// A plan with one source folder and one destination, its configuration
// folder (histories) and its own temporary folder for restore tests.
class Restauro : public ::testing::Test {
 protected:
  teste::PastaTemporaria base;
  fs::path origem = *base / "origem";
  fs::path destino = *base / "destino";
  fs::path tmp = *base / "tmp";
  teste::SistemaComFalhas sis;  // the engine's system; faults armed per test
  Config config;
  Plano plano;
  Diario diario;
  std::atomic<bool> cancelar{false};

  void SetUp() override {
    sis.config = (*base / "config").string();
    sis.temporaria = tmp.string();
    nucleo::usar_idioma("pt-BR");
    fs::create_directories(origem);
    fs::create_directories(destino);
    fs::create_directories(tmp);
    config.computador = "pc";
    plano.id = "p1";
    plano.nome = "Plano";
    plano.origens = {origem.string()};
    plano.destinos = {Destino{TipoDestino::Disco, destino.string(), ""}};
    plano.retencao_dias = 30;
  }

  fs::path repo_dir() const { return caminho_repo(destino.string(), "pc", "p1"); }

  Repo abrir() {
    auto r = abrir_repo(repo_dir(), Acesso{Acesso::Nenhum{}}, sis.ctx());
    EXPECT_TRUE(r.has_value());
    return std::move(*r);
  }

  void backup(Instante quando) {
    sis.hora = quando;
    OuvinteProgresso ouvinte;
    auto r = executar_plano(config, plano, diario, ouvinte, cancelar, sis.ctx());
    sis.hora.reset();
    ASSERT_EQ(r.size(), 1u);
    ASSERT_TRUE(r[0].ok) << r[0].mensagem;
  }

  std::string chave(const fs::path& p) const { return chave_relativa(p); }

  Pedido pedido(std::string carimbo) const {
    Pedido p;
    p.id = "p1";
    p.carimbo = std::move(carimbo);
    return p;
  }

  std::expected<ResultadoRestauro, ErroCofre> restaurar(const Pedido& p,
                                                         std::vector<ProgressoRestauro>* eventos = nullptr) {
    Repo repo = abrir();
    OuvinteRestauro ouvinte;
    if (eventos) ouvinte = [eventos](const ProgressoRestauro& e) { eventos->push_back(e); };
    return restaurar_selecao(repo, p, diario, ouvinte, cancelar);
  }

  std::vector<Execucao> historico() { return ler_historico("p1", sis.ctx()); }

  // Another system of this test's gets the folders of `sis`.
  void mesmas_pastas(teste::SistemaComPastas& outro) const {
    outro.config = sis.config;
    outro.temporaria = sis.temporaria;
  }
};

// The first date: four files with known times. Then a.txt changes, sub/b.txt
// goes, d.txt appears, and a second date is stored.
class DuasDatas : public Restauro {
 protected:
  std::string primeira;
  void SetUp() override {
    Restauro::SetUp();
    escrever_arquivo(origem / "a.txt", "primeiro a");
    escrever_arquivo(origem / "sub" / "b.txt", "b da primeira data");
    escrever_arquivo(origem / "c.txt", "c nunca muda");
    escrever_arquivo(origem / "vazio", "");
    definir_mtime(origem / "a.txt", 1700000000, 123456789);
    definir_mtime(origem / "sub" / "b.txt", 1600000000, 5);
    definir_mtime(origem / "c.txt", 1650000000, 0);
    definir_mtime(origem / "vazio", 1500000000, 900000000);
    backup(T1);

    escrever_arquivo(origem / "a.txt", "a mudou depois");
    definir_mtime(origem / "a.txt", 1710000000, 0);
    fs::remove(origem / "sub" / "b.txt");
    escrever_arquivo(origem / "d.txt", "novo");
    backup(T2);

    auto datas = listar_indices(repo_dir(), ctx_real());
    ASSERT_EQ(datas.size(), 2u);
    primeira = datas[0];
  }
};

TEST_F(DuasDatas, PrimeiraDataNoutraPastaDevolveBytesEHoras) {
  Pedido p = pedido(primeira);
  p.para = (*base / "volta").string();
  auto r = restaurar(p);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->restaurados, 4u);
  EXPECT_EQ(r->bytes, 10u + 18u + 12u + 0u);
  EXPECT_EQ(r->iguais, 0u);
  EXPECT_TRUE(r->falhas.empty());
  EXPECT_TRUE(r->renomeados.empty());
  EXPECT_FALSE(r->cancelado);

  const fs::path volta = juntar_relativo(*base / "volta", chave(origem));
  EXPECT_EQ(ler_arquivo(volta / "a.txt"), "primeiro a");
  EXPECT_EQ(ler_arquivo(volta / "sub" / "b.txt"), "b da primeira data");
  EXPECT_EQ(ler_arquivo(volta / "c.txt"), "c nunca muda");
  EXPECT_TRUE(fs::is_regular_file(volta / "vazio"));
  EXPECT_EQ(fs::file_size(volta / "vazio"), 0u);
  EXPECT_EQ(mtime_ns(volta / "a.txt"), static_cast<__int128>(1700000000) * 1000000000 + 123456789);
  EXPECT_EQ(mtime_ns(volta / "sub" / "b.txt"), static_cast<__int128>(1600000000) * 1000000000 + 5);
  EXPECT_EQ(mtime_ns(volta / "vazio"), static_cast<__int128>(1500000000) * 1000000000 + 900000000);
  EXPECT_FALSE(fs::exists(volta / "d.txt"));
  // Nothing but the restored files: no temporary siblings.
  EXPECT_EQ(conteudo_de(volta), (std::set<std::string>{"a.txt", "c.txt", "sub", "sub/b.txt", "vazio"}));

  // Journal: opening and closing lines; history: one restore entry.
  ASSERT_GE(diario.linhas.size(), 2u);
  const auto& fim = diario.linhas.back();
  EXPECT_EQ(fim.etapa, "restaurar");
  EXPECT_EQ(fim.nivel, NivelDiario::Ok);
  EXPECT_EQ(fim.mensagem, nucleo::frase("diario-restaurados", {{"n", 4.0}, {"iguais", 0.0}}));
  const auto& abre = diario.linhas[diario.linhas.size() - 2];
  EXPECT_EQ(abre.mensagem, nucleo::frase("diario-restaurando", {{"n", 4.0}, {"data", primeira}}));
  auto h = historico();
  ASSERT_FALSE(h.empty());
  EXPECT_EQ(h.back().tipo, TipoExecucao::Restauro);
  EXPECT_EQ(h.back().destino, repo_dir().string());
  EXPECT_TRUE(h.back().ok);
  EXPECT_EQ(h.back().arquivos, 4u);
  EXPECT_EQ(h.back().copiados, 4u);
  EXPECT_EQ(h.back().bytes, 40u);
  EXPECT_EQ(h.back().problemas, 0u);
}

// With no worker thread to be had, the writes and renames run on the
// restore's own thread.
TEST_F(DuasDatas, SemThreadsRestauraNoProprioFio) {
  Pedido p = pedido(primeira);
  p.para = (*base / "volta").string();
  sis.sem_threads = true;
  auto r = restaurar(p);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->restaurados, 4u);
  EXPECT_TRUE(r->falhas.empty());
  const fs::path volta = juntar_relativo(*base / "volta", chave(origem));
  EXPECT_EQ(ler_arquivo(volta / "a.txt"), "primeiro a");
  EXPECT_EQ(ler_arquivo(volta / "sub" / "b.txt"), "b da primeira data");
  EXPECT_EQ(conteudo_de(volta), (std::set<std::string>{"a.txt", "c.txt", "sub", "sub/b.txt", "vazio"}));
}

TEST_F(DuasDatas, LugarOriginalIguaisFicamDiferentesVaoAoLado) {
  auto r = restaurar(pedido(primeira));
  ASSERT_TRUE(r.has_value()) << r.error();
  // c.txt and vazio are as stored; b.txt was gone; a.txt differs.
  EXPECT_EQ(r->iguais, 2u);
  EXPECT_EQ(r->restaurados, 2u);
  EXPECT_EQ(r->bytes, 10u + 18u);
  const fs::path lado = origem / "a (restaurado).txt";
  EXPECT_EQ(r->renomeados, std::vector<std::string>{lado.string()});
  EXPECT_EQ(ler_arquivo(origem / "a.txt"), "a mudou depois");
  EXPECT_EQ(mtime_ns(origem / "a.txt"), static_cast<__int128>(1710000000) * 1000000000);
  EXPECT_EQ(ler_arquivo(lado), "primeiro a");
  EXPECT_EQ(ler_arquivo(origem / "sub" / "b.txt"), "b da primeira data");
  EXPECT_EQ(mtime_ns(origem / "sub" / "b.txt"), static_cast<__int128>(1600000000) * 1000000000 + 5);
  // An identical file is not even touched.
  EXPECT_EQ(mtime_ns(origem / "c.txt"), static_cast<__int128>(1650000000) * 1000000000);

  // Again: the first new name is taken now.
  auto r2 = restaurar(pedido(primeira));
  ASSERT_TRUE(r2.has_value()) << r2.error();
  EXPECT_EQ(r2->renomeados, std::vector<std::string>{(origem / "a (restaurado 2).txt").string()});
  EXPECT_EQ(r2->iguais, 3u);  // b.txt is back now
  EXPECT_EQ(ler_arquivo(origem / "a (restaurado 2).txt"), "primeiro a");

  // Replacing: the differing file itself gets the first date's content.
  Pedido p = pedido(primeira);
  p.substituir = true;
  auto r3 = restaurar(p);
  ASSERT_TRUE(r3.has_value()) << r3.error();
  EXPECT_EQ(r3->restaurados, 1u);
  EXPECT_TRUE(r3->renomeados.empty());
  EXPECT_EQ(ler_arquivo(origem / "a.txt"), "primeiro a");
  EXPECT_EQ(mtime_ns(origem / "a.txt"), static_cast<__int128>(1700000000) * 1000000000 + 123456789);
}

TEST_F(DuasDatas, ArquivoPrivadoContinuaPrivado) {
  // Nothing of the file's access is stored, so a replaced file keeps the
  // permissions it had, and a version written beside it takes them too:
  // restoring must not open a private file to other users.
  ::chmod((origem / "a.txt").c_str(), 0600);
  ::chmod((origem / "c.txt").c_str(), 0640);
  const auto modo = [](const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };
  auto r = restaurar(pedido(primeira));
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(modo(origem / "a (restaurado).txt"), 0600u);

  escrever_arquivo(origem / "c.txt", "mudou");
  Pedido p = pedido(primeira);
  p.substituir = true;
  r = restaurar(p);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(ler_arquivo(origem / "a.txt"), "primeiro a");
  EXPECT_EQ(modo(origem / "a.txt"), 0600u);
  EXPECT_EQ(ler_arquivo(origem / "c.txt"), "c nunca muda");
  EXPECT_EQ(modo(origem / "c.txt"), 0640u);
}

// At each write of restored content, creates the next file of `gravar`:
// another program saving there while the restore runs.
void outro_programa_grava(teste::SistemaComFalhas& sis,
                          std::vector<std::pair<fs::path, std::string>> gravar) {
  // Files are written on several threads: each write takes the next file.
  auto feitos = std::make_shared<std::atomic<std::size_t>>(0);
  sis.armar({teste::Chamada::Escrever, "*.tbk-tmp", 0, 0, -1, false, false,
             [gravar, feitos](const std::string&) {
               const std::size_t i = feitos->fetch_add(1);
               if (i < gravar.size()) escrever_arquivo(gravar[i].first, gravar[i].second);
             }});
}

TEST_F(DuasDatas, NomeOcupadoDuranteARestauracaoNaoESobrescrito) {
  // sub/b.txt is not there when the restore looks, a.txt differs and its
  // new name is free; both names are taken while the content is written.
  Pedido p = pedido(primeira);
  p.itens = {chave(origem / "a.txt"), chave(origem / "sub" / "b.txt")};
  outro_programa_grava(sis, {{origem / "a (restaurado).txt", "tambem salvo agora"},
                             {origem / "sub" / "b.txt", "salvo agora"}});
  auto r = restaurar(p);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(ler_arquivo(origem / "sub" / "b.txt"), "salvo agora");
  EXPECT_EQ(ler_arquivo(origem / "a (restaurado).txt"), "tambem salvo agora");
  EXPECT_EQ(r->restaurados, 0u);
  ASSERT_EQ(r->falhas.size(), 2u);
  EXPECT_EQ(r->falhas[0].first, chave(origem / "a.txt"));
  EXPECT_EQ(r->falhas[1].first, chave(origem / "sub" / "b.txt"));
  EXPECT_EQ(conteudo_de(origem).count("sub/.b.txt.tbk-tmp"), 0u);
  EXPECT_EQ(conteudo_de(origem).count(".a (restaurado).txt.tbk-tmp"), 0u);
}

TEST_F(DuasDatas, SufixoNaLinguaAtualESemExtensao) {
  nucleo::usar_idioma("en");
  escrever_arquivo(origem / "vazio", "agora tem algo");
  // A dangling link takes a name too: it is neither followed nor replaced.
  ASSERT_EQ(::symlink((*base / "nada").c_str(), (origem / "a (restored).txt").c_str()), 0);
  auto r = restaurar(pedido(primeira));
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->renomeados, (std::vector<std::string>{(origem / "a (restored 2).txt").string(),
                                                     (origem / "vazio (restored)").string()}));
  EXPECT_EQ(fs::file_size(origem / "vazio (restored)"), 0u);
  EXPECT_TRUE(fs::is_symlink(origem / "a (restored).txt"));
  EXPECT_FALSE(fs::exists(*base / "nada"));
}

TEST_F(DuasDatas, SelecaoDeUmaPastaELinhaDoTempo) {
  Pedido p = pedido(primeira);
  p.itens = {chave(origem / "sub") + "/"};
  p.para = (*base / "volta").string();
  auto r = restaurar(p);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->restaurados, 1u);
  EXPECT_EQ(conteudo_de(*base / "volta").count(chave(origem / "sub" / "b.txt")), 1u);

  // The newest date restores the newest content.
  auto datas = listar_indices(repo_dir(), ctx_real());
  Pedido q = pedido(datas[1]);
  q.itens = {chave(origem / "a.txt")};
  q.para = (*base / "volta2").string();
  auto r2 = restaurar(q);
  ASSERT_TRUE(r2.has_value()) << r2.error();
  EXPECT_EQ(ler_arquivo(juntar_relativo(*base / "volta2", chave(origem / "a.txt"))), "a mudou depois");
}

TEST_F(DuasDatas, NadaSelecionadoEDataInexistente) {
  const std::size_t antes = historico().size();
  Pedido p = pedido(primeira);
  p.itens = {chave(origem) + "/nao-existe", chave(origem / "a.tx")};
  p.para = (*base / "volta").string();
  auto r = restaurar(p);
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().e<ErroCofre::NadaRestaurar>()) << r.error();
  EXPECT_FALSE(fs::exists(*base / "volta"));
  EXPECT_EQ(historico().size(), antes);

  auto r2 = restaurar(pedido("2020-01-01T00-00-00"));
  ASSERT_FALSE(r2.has_value());
  ASSERT_TRUE(r2.error().e<ErroCofre::DataSumiu>()) << r2.error();
  EXPECT_EQ(r2.error().se<ErroCofre::DataSumiu>()->data, "2020-01-01T00-00-00");
  EXPECT_EQ(historico().size(), antes);
}

TEST_F(DuasDatas, ParaDentroDoRepositorioRecusado) {
  ASSERT_EQ(::symlink(repo_dir().c_str(), (*base / "atalho").c_str()), 0);
  fs::create_directories(*base / "fora");
  const std::size_t antes = historico().size();
  const std::string casos[] = {
      repo_dir().string(),
      repo_dir().string() + "/",
      (repo_dir() / "atual" / "novo").string(),
      (*base / "fora" / ".." / "destino" / "Tavori Backup" / "pc" / "p1" / "x").string(),
      (*base / "nao" / "existe" / ".." / ".." / "destino" / "Tavori Backup" / "pc" / "p1").string(),
      (*base / "atalho").string(),
      (*base / "atalho" / "sub" / "mais").string(),
      // A folder still to be made, undone by "..", then the link.
      (*base / "falta" / ".." / "atalho" / "sub").string(),
  };
  for (const auto& para : casos) {
    Pedido p = pedido(primeira);
    p.para = para;
    auto r = restaurar(p);
    ASSERT_FALSE(r.has_value()) << para;
    EXPECT_TRUE(r.error().e<ErroCofre::RestaurarDentro>()) << para << ": " << r.error();
  }
  EXPECT_FALSE(fs::exists(repo_dir() / "atual" / "novo"));
  EXPECT_FALSE(fs::exists(*base / "nao"));
  EXPECT_FALSE(fs::exists(*base / "falta"));
  EXPECT_FALSE(fs::exists(repo_dir() / "sub"));
  EXPECT_EQ(historico().size(), antes);

  // A relative folder means nothing to the page's user.
  Pedido rel = pedido(primeira);
  rel.para = "relativa/pasta";
  auto r = restaurar(rel);
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().e<ErroCofre::PastaInexistente>()) << r.error();

  // The destination's own root and a sibling named like the repository are fine.
  for (const fs::path& ok : {destino, fs::path(repo_dir().string() + "-irmao")}) {
    Pedido p = pedido(primeira);
    p.para = ok.string();
    auto r2 = restaurar(p);
    ASSERT_TRUE(r2.has_value()) << ok << ": " << r2.error();
    EXPECT_EQ(r2->restaurados, 4u);
  }
}

// Whether this process may make a mount namespace of its own (root, or
// unprivileged user namespaces); asked in a child that does nothing else.
bool pode_montar() {
  const pid_t pid = ::fork();
  if (pid == 0) _exit(::unshare(CLONE_NEWNS) == 0 ? 0 : 1);
  int st = 0;
  return pid > 0 && ::waitpid(pid, &st, 0) == pid && WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// Runs `corpo` in a child of its own, inside a private mount namespace in
// which `de` is bind-mounted on `em` (made first), and returns what it
// returns, or 8 when the namespace or the mount was refused, plus 16 when
// the mount could not be undone. Nothing mounted is seen outside the child.
int com_ponte(const fs::path& de, const fs::path& em, const std::function<int()>& corpo) {
  fs::create_directories(em);
  const int rc = teste::em_montagem_propria([&]() -> int {
    if (::mount(de.c_str(), em.c_str(), nullptr, MS_BIND, nullptr) != 0) return 8;
    const int r = corpo();
    return ::umount2(em.c_str(), MNT_DETACH) == 0 ? r : r | 16;
  });
  return rc == teste::SEM_NAMESPACE ? 8 : rc;
}

TEST_F(DuasDatas, RepositorioPorOutraMontagemRecusado) {
  // The same folder under a second path (a bind mount here; a disk that
  // ignores letter case does the same with "tavori backup"): no link to
  // follow, the text differs, yet it is the repository.
  if (!pode_montar()) GTEST_SKIP() << "no mount namespace here";
  const fs::path ponte = *base / "ponte";
  // 8: no mount; 1: not refused; 2: written into the repository
  const int rc = com_ponte(destino, ponte, [&] {
    int rc = 0;
    const fs::path outro = caminho_repo(ponte.string(), "pc", "p1");
    for (const fs::path& para : {outro, outro / "atual" / "novo"}) {
      Pedido p = pedido(primeira);
      p.para = para.string();
      auto r = restaurar(p);
      if (r || !r.error().e<ErroCofre::RestaurarDentro>()) rc |= 1;
    }
    if (fs::exists(repo_dir() / "atual" / "novo")) rc |= 2;
    return rc;
  });
  EXPECT_EQ(rc, 0);
}

TEST_F(DuasDatas, MontagemDeUmaPastaDoRepositorioRecusada) {
  // A bind mount of atual: none of the repository's own folders is on the
  // way, yet restoring there would write over the current stored copies.
  if (!pode_montar()) GTEST_SKIP() << "no mount namespace here (unshare(CLONE_NEWNS) refused)";
  const std::string guardado = ler_arquivo(caminho_atual(Repo{repo_dir(), {}, std::nullopt, ctx_real()},
                                                         chave(origem / "a.txt")));
  const fs::path ponte = *base / "ponte";
  // 8: no mount; 1: not refused; 2: a stored copy changed
  const int rc = com_ponte(repo_dir() / "atual", ponte, [&] {
    int rc = 0;
    for (const fs::path& para : {ponte, ponte / "sub", ponte / ".." / "ponte" / "x"}) {
      Pedido p = pedido(primeira);
      p.para = para.string();
      auto r = restaurar(p);
      if (r || !r.error().e<ErroCofre::RestaurarDentro>()) rc |= 1;
    }
    const fs::path copia =
        caminho_atual(Repo{repo_dir(), {}, std::nullopt, ctx_real()}, chave(origem / "a.txt"));
    if (ler_arquivo(copia) != guardado) rc |= 2;
    return rc;
  });
  EXPECT_EQ(rc, 0);
}

TEST_F(DuasDatas, LinkNoCaminhoParaORepositorioFalhaOArquivo) {
  // para itself is outside, but a folder on the way to one target is a link
  // into the repository: that file fails, nothing lands in the repository.
  const fs::path para = *base / "volta";
  const fs::path pasta_sub = juntar_relativo(para, chave(origem / "sub"));
  fs::create_directories(pasta_sub.parent_path());
  ASSERT_EQ(::symlink((repo_dir() / "atual").c_str(), pasta_sub.c_str()), 0);
  Pedido p = pedido(primeira);
  p.para = para.string();
  auto r = restaurar(p);
  ASSERT_TRUE(r.has_value()) << r.error();
  ASSERT_EQ(r->falhas.size(), 1u);
  EXPECT_EQ(r->falhas[0].first, chave(origem / "sub" / "b.txt"));
  EXPECT_EQ(r->falhas[0].second, nucleo::frase("erro-restaurar-dentro"));
  EXPECT_FALSE(fs::exists(repo_dir() / "atual" / "b.txt"));
  EXPECT_EQ(r->restaurados, 3u);
}

TEST_F(DuasDatas, FifoNoAlvoFalhaSemTravar) {
  const fs::path para = *base / "volta";
  const fs::path alvo_a = juntar_relativo(para, chave(origem / "a.txt"));
  fs::create_directories(alvo_a.parent_path());
  ASSERT_EQ(::mkfifo(alvo_a.c_str(), 0600), 0);
  for (bool substituir : {false, true}) {
    Pedido p = pedido(primeira);
    p.para = para.string();
    p.substituir = substituir;
    auto r = restaurar(p);
    ASSERT_TRUE(r.has_value()) << r.error();
    ASSERT_EQ(r->falhas.size(), 1u);
    EXPECT_EQ(r->falhas[0].first, chave(origem / "a.txt"));
    EXPECT_TRUE(r->renomeados.empty());
  }
  struct stat st;
  ASSERT_EQ(::lstat(alvo_a.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(diario.linhas.back().nivel, NivelDiario::Aviso);
  EXPECT_EQ(diario.linhas.back().mensagem,
            nucleo::frase("diario-restaurados-falhas", {{"n", 0.0}, {"falhas", 1.0}}));
  EXPECT_FALSE(historico().back().ok);
  EXPECT_EQ(historico().back().problemas, 1u);
}

// A link where a file is restored differs from it: the file goes beside the
// link, or replaces the link itself; what the link points to stays as it
// is. A link into the repository, even a dangling one, is refused.
TEST_F(DuasDatas, LinkNoAlvoEUmArquivoDiferente) {
  const fs::path para = *base / "volta";
  const fs::path alvo_c = juntar_relativo(para, chave(origem / "c.txt"));
  const fs::path alvo_a = juntar_relativo(para, chave(origem / "a.txt"));
  fs::create_directories(alvo_c.parent_path());
  escrever_arquivo(*base / "alheio.txt", "de outro");
  ASSERT_EQ(::symlink((*base / "alheio.txt").c_str(), alvo_c.c_str()), 0);
  ASSERT_EQ(::symlink((repo_dir() / "atual" / "nao-existe").c_str(), alvo_a.c_str()), 0);

  Pedido p = pedido(primeira);
  p.para = para.string();
  auto r = restaurar(p);
  ASSERT_TRUE(r.has_value()) << r.error();
  ASSERT_EQ(r->falhas.size(), 1u);
  EXPECT_EQ(r->falhas[0], (Problema{chave(origem / "a.txt"), nucleo::frase("erro-restaurar-dentro")}));
  const fs::path ao_lado = alvo_c.parent_path() / ("c (" + nucleo::frase("restaurado-sufixo") + ").txt");
  EXPECT_EQ(r->renomeados, std::vector<std::string>{ao_lado.string()});
  EXPECT_EQ(ler_arquivo(ao_lado), "c nunca muda");
  struct stat st;
  ASSERT_EQ(::lstat(alvo_c.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  p.substituir = true;
  auto r2 = restaurar(p);
  ASSERT_TRUE(r2.has_value()) << r2.error();
  ASSERT_EQ(r2->falhas.size(), 1u);
  ASSERT_EQ(::lstat(alvo_c.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ler_arquivo(alvo_c), "c nunca muda");
  EXPECT_EQ(ler_arquivo(*base / "alheio.txt"), "de outro");
  EXPECT_FALSE(fs::exists(repo_dir() / "atual" / "nao-existe"));
}

// Files of everything below `pasta` with their content, to prove nothing
// there changed.
std::map<std::string, std::string> arquivos_de(const fs::path& pasta) {
  std::map<std::string, std::string> r;
  for (const auto& nome : conteudo_de(pasta))
    if (fs::is_regular_file(fs::symlink_status(pasta / nome))) r[nome] = ler_arquivo(pasta / nome);
  return r;
}

// A link below the chosen folder where a folder of the keys goes (say
// home -> /home) is never followed. Under keep it is the user's and stays:
// the folder goes beside it under the first new name that is free or a real
// folder, as a file would, and its files are listed as renamed; with
// replace the link alone gives way to a real folder. What it points to
// never changes, a stale temporary file there included. The same request
// again finds everything identical where the first put it.
TEST_F(DuasDatas, LinkNaPastaEscolhidaNaoESeguido) {
  const std::string chave_a = chave(origem / "a.txt");
  const std::map<std::string, std::string> conteudos = {
      {chave_a, "primeiro a"},
      {chave(origem / "sub" / "b.txt"), "b da primeira data"},
      {chave(origem / "c.txt"), "c nunca muda"},
      {chave(origem / "vazio"), ""}};
  const std::string sufixo = nucleo::frase("restaurado-sufixo");
  struct Caso {
    const char* nome;
    bool substituir;
    bool funda;    // the link is the source's "sub" folder, not the keys' first one
    bool barra;    // the chosen folder given with a trailing "/"
    int ocupados;  // names beside the link already taken: a file, then a link
  };
  const Caso casos[] = {
      {"keep", false, false, true, 0},
      {"keep, names beside taken", false, false, false, 2},
      {"keep, deeper link", false, true, false, 0},
      {"replace", true, false, true, 0},
      {"replace, deeper link", true, true, false, 0},
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const fs::path volta = *base / ("volta" + std::to_string(++n));
    const fs::path fora = *base / ("fora" + std::to_string(n));
    fs::create_directories(volta);
    const std::string prefixo = c.funda ? chave(origem / "sub") : chave_a.substr(0, chave_a.find('/'));
    const fs::path ligacao = juntar_relativo(volta, prefixo);
    auto em = [&](const fs::path& raiz, const std::string& k) {
      return juntar_relativo(raiz, std::string_view(k).substr(prefixo.size() + 1));
    };
    // What the link points to holds the user's own files at the same
    // places, and a temporary file a killed restore would have left.
    for (const auto& [k, conteudo] : conteudos)
      if (k.starts_with(prefixo + "/")) escrever_arquivo(em(fora, k), "do usuario");
    const fs::path b_fora = em(fora, chave(origem / "sub" / "b.txt"));
    escrever_arquivo(b_fora.parent_path() / ".b.txt.tbk-tmp", "sobra");
    const auto antes = arquivos_de(fora);
    fs::create_directories(ligacao.parent_path());
    ASSERT_EQ(::symlink(fora.c_str(), ligacao.c_str()), 0);
    auto ao_lado = [&](int j) {
      fs::path p = ligacao;
      p += " (" + sufixo + (j > 1 ? " " + std::to_string(j) : "") + ")";
      return p;
    };
    if (c.ocupados >= 1) escrever_arquivo(ao_lado(1), "um arquivo");
    if (c.ocupados >= 2) {
      ASSERT_EQ(::symlink(fora.c_str(), ao_lado(2).c_str()), 0);
    }

    const fs::path pasta = c.substituir ? ligacao : ao_lado(c.ocupados + 1);
    std::vector<std::string> renomeados;
    if (!c.substituir)
      for (const auto& [k, conteudo] : conteudos)
        if (k.starts_with(prefixo + "/")) renomeados.push_back(em(pasta, k).string());
    Pedido p = pedido(primeira);
    p.para = volta.string() + (c.barra ? "/" : "");
    p.substituir = c.substituir;
    for (int vez = 0; vez < 2; ++vez) {
      SCOPED_TRACE(vez == 0 ? "first" : "again");
      auto r = restaurar(p);
      ASSERT_TRUE(r.has_value()) << r.error();
      EXPECT_TRUE(r->falhas.empty()) << r->falhas[0].first << ": " << r->falhas[0].second;
      EXPECT_EQ(r->restaurados, vez == 0 ? 4u : 0u);
      EXPECT_EQ(r->iguais, vez == 0 ? 0u : 4u);
      std::ranges::sort(r->renomeados);
      EXPECT_EQ(r->renomeados, vez == 0 ? renomeados : std::vector<std::string>{});
    }
    EXPECT_EQ(arquivos_de(fora), antes);
    struct stat st;
    ASSERT_EQ(::lstat(ligacao.c_str(), &st), 0);
    if (c.substituir) {
      EXPECT_TRUE(S_ISDIR(st.st_mode));
    } else {
      EXPECT_TRUE(S_ISLNK(st.st_mode));
      std::error_code ec;
      EXPECT_EQ(fs::read_symlink(ligacao, ec), fora);
      EXPECT_FALSE(fs::exists(fs::symlink_status(ao_lado(c.ocupados + 2))));
    }
    for (const auto& [k, conteudo] : conteudos)
      EXPECT_EQ(ler_arquivo(k.starts_with(prefixo + "/") ? em(pasta, k) : juntar_relativo(volta, k)),
                conteudo)
          << k;
    if (c.ocupados >= 2) {
      EXPECT_EQ(ler_arquivo(ao_lado(1)), "um arquivo");
      EXPECT_EQ(fs::read_symlink(ao_lado(2)), fora);
    }
  }
}

// The folder beside the user's link that keep would use is another path
// into the repository (a bind mount of a folder of atual): the files are
// refused, and nothing there is written over or added.
TEST_F(DuasDatas, PastaAoLadoDoLinkQueEORepositorioRecusada) {
  if (!pode_montar()) GTEST_SKIP() << "no mount namespace here (unshare(CLONE_NEWNS) refused)";
  const std::string chave_a = chave(origem / "a.txt");
  const std::string primeira_pasta = chave_a.substr(0, chave_a.find('/'));
  const fs::path atual = repo_dir() / "atual";
  const auto guardados = arquivos_de(atual);
  ASSERT_FALSE(guardados.empty());
  const fs::path volta = *base / "volta";
  const fs::path ligacao = volta / primeira_pasta;
  fs::path ponte = ligacao;
  ponte += " (" + nucleo::frase("restaurado-sufixo") + ")";
  fs::create_directories(*base / "fora");
  fs::create_directories(volta);
  ASSERT_EQ(::symlink((*base / "fora").c_str(), ligacao.c_str()), 0);
  // 8: no mount; 1: not refused (the stored copies taken for the user's
  // files, say); 2: the stored copies changed
  const int rc = com_ponte(atual / primeira_pasta, ponte, [&] {
    int rc = 0;
    Pedido p = pedido(primeira);
    p.para = volta.string();
    auto r = restaurar(p);
    if (!r || r->restaurados != 0 || r->iguais != 0 || r->falhas.size() != 4) rc |= 1;
    for (const auto& f : r ? r->falhas : std::vector<Problema>{})
      if (f.second != nucleo::frase("erro-restaurar-dentro")) rc |= 1;
    if (arquivos_de(atual) != guardados) rc |= 2;
    return rc;
  });
  EXPECT_EQ(rc, 0);
}

// At a file's original place a link on the way is the user's own way to
// it: it is followed, as it always has been.
TEST_F(DuasDatas, LinkNoLugarOriginalESeguido) {
  const fs::path fora = *base / "outra-sub";
  fs::create_directories(fora);
  fs::remove_all(origem / "sub");
  ASSERT_EQ(::symlink(fora.c_str(), (origem / "sub").c_str()), 0);
  Pedido q = pedido(primeira);
  q.itens = {chave(origem / "sub")};
  auto r = restaurar(q);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->restaurados, 1u);
  EXPECT_EQ(ler_arquivo(fora / "b.txt"), "b da primeira data");
}

TEST_F(DuasDatas, PastaQueELinkQuebradoParaORepositorioRecusada) {
  ASSERT_EQ(::symlink((repo_dir() / "atual" / "ainda-nao").c_str(), (*base / "quebrado").c_str()), 0);
  Pedido p = pedido(primeira);
  p.para = (*base / "quebrado").string();
  auto r = restaurar(p);
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().e<ErroCofre::RestaurarDentro>()) << r.error();
  EXPECT_FALSE(fs::exists(repo_dir() / "atual" / "ainda-nao"));
}

TEST_F(DuasDatas, VersaoForaDoBackup) {
  // Retention (or a person) removed the version folder that held b.txt.
  for (const auto& v : listar_versoes(repo_dir(), ctx_real())) fs::remove_all(repo_dir() / "versoes" / v);
  Pedido p = pedido(primeira);
  p.para = (*base / "volta").string();
  auto r = restaurar(p);
  ASSERT_TRUE(r.has_value()) << r.error();
  // a.txt's first content and b.txt lived only in the version folder.
  ASSERT_EQ(r->falhas.size(), 2u);
  for (const auto& f : r->falhas) EXPECT_EQ(f.second, nucleo::frase("prob-versao-fora"));
  EXPECT_EQ(r->restaurados, 2u);
  EXPECT_FALSE(historico().back().ok);
  EXPECT_EQ(historico().back().problemas, 2u);
}

// The current copy is opened without being looked for first: when it is not
// there, the date's content is looked for in the version folders after all.
TEST_F(DuasDatas, CopiaAtualSumidaProcuradaNasVersoes) {
  const std::string c = chave(origem / "c.txt");
  const fs::path atual = caminho_atual(abrir(), c);
  ASSERT_TRUE(fs::remove(atual));
  Pedido p = pedido(primeira);
  p.itens = {c};
  p.para = (*base / "volta1").string();
  auto r = restaurar(p);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->falhas, (std::vector<Problema>{{c, nucleo::frase("prob-versao-fora")}}));
  EXPECT_EQ(r->restaurados, 0u);
  EXPECT_FALSE(fs::exists(juntar_relativo(*base / "volta1", c)));

  const std::string carimbo = "2099-01-01T00-00-00";
  const fs::path versao = caminho_versao(abrir(), carimbo, c);
  escrever_arquivo(versao, "c nunca muda");
  ASSERT_TRUE(salvar_conteudo_versao(repo_dir(), carimbo, MapaConteudo{{c, sha_hex("c nunca muda")}}, ctx_real()));
  p.para = (*base / "volta2").string();
  r = restaurar(p);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_TRUE(r->falhas.empty());
  EXPECT_EQ(r->restaurados, 1u);
  EXPECT_EQ(ler_arquivo(juntar_relativo(*base / "volta2", c)), "c nunca muda");
}

// A current copy that is a folder or a FIFO is no copy: the date's content
// comes from the version folders, and the FIFO is never opened to wait on.
TEST_F(DuasDatas, CopiaAtualQueNaoEArquivoProcuradaNasVersoes) {
  const std::string c = chave(origem / "c.txt");
  const std::string carimbo = "2099-01-01T00-00-00";
  escrever_arquivo(caminho_versao(abrir(), carimbo, c), "c nunca muda");
  ASSERT_TRUE(salvar_conteudo_versao(repo_dir(), carimbo, MapaConteudo{{c, sha_hex("c nunca muda")}}, ctx_real()));
  const fs::path atual = caminho_atual(abrir(), c);
  for (const std::string tipo : {"pasta", "fifo"}) {
    SCOPED_TRACE(tipo);
    fs::remove_all(atual);
    if (tipo == "pasta")
      fs::create_directory(atual);
    else
      ASSERT_EQ(::mkfifo(atual.c_str(), 0600), 0);
    Pedido p = pedido(primeira);
    p.itens = {c};
    p.para = (*base / ("volta-" + tipo)).string();
    auto r = restaurar(p);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_TRUE(r->falhas.empty());
    EXPECT_EQ(r->restaurados, 1u);
    EXPECT_EQ(ler_arquivo(juntar_relativo(*base / ("volta-" + tipo), c)), "c nunca muda");
  }
}

TEST_F(DuasDatas, CancelarAntesDoPrimeiroArquivo) {
  diario.ouvinte = [this](const LinhaDiario& l) {
    if (l.etapa == "restaurar") cancelar = true;
  };
  Pedido p = pedido(primeira);
  p.para = (*base / "volta").string();
  std::vector<ProgressoRestauro> eventos;
  auto r = restaurar(p, &eventos);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_TRUE(r->cancelado);
  EXPECT_EQ(r->restaurados, 0u);
  ASSERT_FALSE(eventos.empty());
  EXPECT_EQ(eventos.back(), (ProgressoRestauro{4, 4, ""}));
  EXPECT_EQ(diario.linhas.back().mensagem,
            nucleo::frase("diario-restaurados", {{"n", 0.0}, {"iguais", 0.0}}));
  EXPECT_TRUE(historico().back().ok);
  EXPECT_FALSE(fs::exists(juntar_relativo(*base / "volta", chave(origem / "a.txt"))));
}

TEST_F(DuasDatas, CancelarNoMeioParaEntreArquivos) {
  // The flag is set while the second file is written: the files started by
  // then are finished (several are written at once), none starts after it.

  Pedido p = pedido(primeira);
  p.para = (*base / "volta").string();
  std::vector<ProgressoRestauro> eventos;
  sis.armar({teste::Chamada::Escrever, "*.tbk-tmp", 0, 1, 1, false, false,
             [this](const std::string&) { cancelar = true; }});
  auto r = restaurar(p, &eventos);
  ASSERT_TRUE(r.has_value()) << r.error();
  // The stop is seen unless every file had started by then.
  EXPECT_EQ(r->cancelado, r->restaurados < 4);
  EXPECT_GE(r->restaurados, 2u);
  const fs::path volta = juntar_relativo(*base / "volta", chave(origem));
  const std::map<std::string, std::string> inteiros{{"a.txt", "primeiro a"},
                                                    {"c.txt", "c nunca muda"},
                                                    {"sub/b.txt", "b da primeira data"},
                                                    {"vazio", ""}};
  std::uint64_t presentes = 0;
  for (const auto& nome : conteudo_de(volta)) {
    if (nome == "sub") continue;
    ASSERT_TRUE(inteiros.contains(nome)) << nome;  // never a temporary file
    EXPECT_EQ(ler_arquivo(volta / nome), inteiros.at(nome)) << nome;
    ++presentes;
  }
  EXPECT_EQ(presentes, r->restaurados);
  ASSERT_FALSE(eventos.empty());
  EXPECT_EQ(eventos.back(), (ProgressoRestauro{4, 4, ""}));
  EXPECT_EQ(diario.linhas.back().mensagem,
            nucleo::frase("diario-restaurados", {{"n", static_cast<double>(r->restaurados)},
                                                 {"iguais", 0.0}}));
  EXPECT_TRUE(historico().back().ok);
  EXPECT_EQ(historico().back().arquivos, r->restaurados);
}

// The engine reports every file as it starts and the end; throttling is
// the listener's.
TEST_F(DuasDatas, ProgressoDeCadaArquivoEFinal) {
  Pedido p = pedido(primeira);
  p.para = (*base / "volta").string();
  std::vector<ProgressoRestauro> eventos;
  auto r = restaurar(p, &eventos);
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(eventos.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_LE(eventos[i].feitos, i);  // counted as groups land
    EXPECT_EQ(eventos[i].total, 4u);
    if (i > 0) {
      EXPECT_LT(eventos[i - 1].atual, eventos[i].atual);
    }
  }
  EXPECT_EQ(eventos.back(), (ProgressoRestauro{4, 4, ""}));
}

TEST_F(DuasDatas, CopiaGuardadaDanificadaNaoChegaAoAlvo) {
  // Flip one byte of the current copy of c.txt (unchanged since the first date).
  const fs::path copia = caminho_atual(abrir(), chave(origem / "c.txt"));
  std::string bytes = ler_arquivo(copia);
  bytes[3] = static_cast<char>(bytes[3] ^ 0x20);
  escrever_arquivo(copia, bytes);

  escrever_arquivo(origem / "c.txt", "o usuario mudou");
  definir_mtime(origem / "c.txt", 1720000000, 7);
  Pedido p = pedido(primeira);
  p.itens = {chave(origem / "c.txt")};
  p.substituir = true;
  auto r = restaurar(p);
  ASSERT_TRUE(r.has_value()) << r.error();
  ASSERT_EQ(r->falhas.size(), 1u);
  EXPECT_EQ(r->falhas[0].second, nucleo::frase("erro-guardado-nao-confere"));
  EXPECT_EQ(r->restaurados, 0u);
  EXPECT_EQ(ler_arquivo(origem / "c.txt"), "o usuario mudou");
  EXPECT_EQ(mtime_ns(origem / "c.txt"), static_cast<__int128>(1720000000) * 1000000000 + 7);
  EXPECT_FALSE(fs::exists(origem / ".c.txt.tbk-tmp"));

  // The restore test always takes the largest file and the latest date that
  // is not in the future; make c.txt the only one of a later date.
  Indice so_c{"2026-03-12T00-00-00", "pc", "p1", {}, {}};
  auto indice = carregar_indice(abrir(), std::nullopt);
  ASSERT_TRUE(indice.has_value());
  so_c.arquivos[chave(origem / "c.txt")] = indice->arquivos.at(chave(origem / "c.txt"));
  ASSERT_TRUE(salvar_indice(repo_dir(), so_c, ctx_real()).has_value());
  auto t = executar_teste(config, plano, diario, sis.ctx());
  ASSERT_EQ(t.size(), 1u);
  ASSERT_TRUE(t[0].desfecho.has_value()) << t[0].desfecho.error();
  EXPECT_FALSE(t[0].desfecho->ok);
  EXPECT_EQ(t[0].desfecho->conferidos, 0u);
  ASSERT_EQ(t[0].desfecho->problemas.size(), 1u);
  EXPECT_EQ(t[0].desfecho->problemas[0],
            (Problema{chave(origem / "c.txt"), nucleo::frase("erro-guardado-nao-confere")}));
  EXPECT_EQ(diario.linhas.back().nivel, NivelDiario::Erro);
  EXPECT_EQ(diario.linhas.back().mensagem, nucleo::frase("diario-teste-falhou", {{"n", 1.0}}));
  auto h = historico();
  EXPECT_EQ(h.back().tipo, TipoExecucao::Teste);
  EXPECT_FALSE(h.back().ok);
  EXPECT_EQ(h.back().destino, destino.string());
  EXPECT_EQ(h.back().mensagem,
            chave(origem / "c.txt") + ": " + nucleo::frase("erro-guardado-nao-confere"));
  EXPECT_TRUE(conteudo_de(tmp).empty());
}

// A current copy that is not the date's content (a backup beside the
// restore replaced it: its marker is there, its lock held, and the copy is
// newer than its start) is looked for again in the version folders, also in
// one whose content list does not name it yet (that backup's): only a copy
// read whole to the date's hash is taken, so with no such copy anywhere the
// file is still called damaged, by a restore and by the restore test.
TEST_F(DuasDatas, CopiaAtualDiferenteProcuradaNasVersoesSemLista) {
  const std::string c = chave(origem / "c.txt");
  const fs::path copia = caminho_atual(abrir(), c);
  escrever_arquivo(repo_dir() / ".inacabada", "2026-03-12T01-00-00\n");
  auto rodada = travar_repo(repo_dir(), ctx_real());
  ASSERT_TRUE(rodada.has_value());
  escrever_arquivo(copia, "c de uma rodada ao lado");
  // The restore test takes the newest date: c.txt alone, of a later date.
  auto indice = carregar_indice(abrir(), std::nullopt);
  ASSERT_TRUE(indice.has_value());
  Indice so_c{"2026-03-12T00-00-00", "pc", "p1", {}, {}};
  so_c.arquivos[c] = indice->arquivos.at(c);
  ASSERT_TRUE(salvar_indice(repo_dir(), so_c, ctx_real()).has_value());

  struct Caso {
    const char* nome;
    std::string na_versao;  // content of the unlisted copy in a version folder
    bool achado;
  };
  const Caso casos[] = {
      {"copia certa", "c nunca muda", true},
      {"copia de outro conteudo", "c nunca mudo", false},
  };
  int vez = 0;
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::string carimbo = "2026-03-12T01-00-0" + std::to_string(vez);
    escrever_arquivo(caminho_versao(abrir(), carimbo, c), caso.na_versao);
    ASSERT_FALSE(fs::exists(repo_dir() / "versoes" / carimbo / ".conteudo.json"));

    Pedido p = pedido(primeira);
    p.itens = {c};
    p.para = (*base / ("volta" + std::to_string(vez))).string();
    auto r = restaurar(p);
    ASSERT_TRUE(r.has_value()) << r.error();
    const fs::path alvo = juntar_relativo(fs::path(*p.para), c);
    auto t = executar_teste(config, plano, diario, sis.ctx());
    ASSERT_EQ(t.size(), 1u);
    ASSERT_TRUE(t[0].desfecho.has_value()) << t[0].desfecho.error();
    if (caso.achado) {
      EXPECT_EQ(r->falhas, std::vector<Problema>{});
      EXPECT_EQ(r->restaurados, 1u);
      EXPECT_EQ(ler_arquivo(alvo), "c nunca muda");
      EXPECT_EQ(t[0].desfecho->problemas, std::vector<Problema>{});
      EXPECT_EQ(t[0].desfecho->conferidos, 1u);
    } else {
      const Problema danificado{c, nucleo::frase("erro-guardado-nao-confere")};
      EXPECT_EQ(r->falhas, std::vector<Problema>{danificado});
      EXPECT_EQ(r->restaurados, 0u);
      EXPECT_FALSE(fs::exists(alvo));
      EXPECT_EQ(t[0].desfecho->problemas, std::vector<Problema>{danificado});
      EXPECT_FALSE(t[0].desfecho->ok);
    }
    EXPECT_TRUE(conteudo_de(tmp).empty());
    fs::remove_all(repo_dir() / "versoes" / carimbo);
    ++vez;
  }
}

// a.txt holds A, then B, then A again, over five runs (A B A B A): the
// current copy is A, and so are the copies the second and fourth runs moved
// into their version folders; the third's and fifth's hold B. Plain, or
// encrypted with a remembered key.
class RodadasAlternadas : public Restauro, public ::testing::WithParamInterface<bool> {
 protected:
  static constexpr const char* A = "o conteudo A, o de agora";
  static constexpr const char* B = "o conteudo B";
  std::vector<std::string> datas;  // the runs' stamps, ascending
  teste::PastaTemporaria dados;
  Chave k{};

  void SetUp() override {
    Restauro::SetUp();
    if (GetParam()) {
      // criar_cripto("senha certa"), made once: no derivation here.
      InfoCripto info{"AES-256-GCM-STREAM", "argon2id", "c89609bab27897210a858313d4c1d720", 65536, 3, 1,
                      "1f989c8d14abb1f2f0539038f412b4e4c472ea947fffed65ec5e2a7e61014c3c8dbddb1cbc2e095fb9"};
      auto bytes = de_hex("7705847c29d2742f8dd408921e673d14ce0f15649b3b4989d6dc1f9ab1238752").value();
      std::copy(bytes.begin(), bytes.end(), k.begin());
      sis.dados = dados->string();
      sis.maquina = "maquina-de-teste";
      ASSERT_TRUE(salvar_chave("p1", info, k, sis.ctx()).has_value());
      plano.criptografado = true;
    }
    for (int i = 0; i < 5; ++i) {
      escrever_arquivo(origem / "a.txt", i % 2 ? B : A);
      definir_mtime(origem / "a.txt", 1700000000 + i, 0);
      ASSERT_NO_FATAL_FAILURE(backup(T1 + std::chrono::hours(i)));
    }
    datas = listar_indices(repo_dir(), ctx_real());
    ASSERT_EQ(datas.size(), 5u);
  }

  Repo aberto() {
    auto r = abrir_repo(repo_dir(), GetParam() ? Acesso{Acesso::Chave{k}} : Acesso{Acesso::Nenhum{}},
                        sis.ctx());
    EXPECT_TRUE(r.has_value());
    return std::move(*r);
  }
  std::string a() const { return chave(origem / "a.txt"); }
  // What reading a copy of a.txt with one byte flipped reports.
  std::string dano() const {
    return nucleo::frase(GetParam() ? "erro-cifrado-danificado" : "erro-guardado-nao-confere");
  }
};

INSTANTIATE_TEST_SUITE_P(, RodadasAlternadas, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "Cifrado" : "Simples"; });

// Damaged copies of a.txt (one byte flipped in place, or the current copy
// gone): a restore of the last date takes the first intact copy with its
// content, trying every one there is before it calls the file damaged. The
// restore test does the same, except that a current copy the state still
// lists with the date's hash and that does not hold it is reported: it is
// damage, whatever copy elsewhere could stand in for it today.
TEST_P(RodadasAlternadas, CopiasDanificadasOutrasTentadasEAtualDanificadaRelatada) {
  Repo repo = aberto();
  const fs::path atual = caminho_atual(repo, a());
  const fs::path quarta = caminho_versao(repo, datas[3], a());  // the first A searched
  const fs::path segunda = caminho_versao(repo, datas[1], a());
  ASSERT_EQ(sha256_guardado(repo, segunda).value().first, sha_hex(A));
  ASSERT_EQ(sha256_guardado(repo, quarta).value().first, sha_hex(A));
  struct Caso {
    const char* nome;
    bool atual_sumida;
    std::vector<fs::path> danificadas;
    bool restaura;         // the restore finds an intact copy
    bool teste_acusa;      // the restore test reports the damage
  };
  const Caso casos[] = {
      {"atual danificada", false, {atual}, true, true},
      {"atual e a primeira versao danificadas", false, {atual, quarta}, true, true},
      {"atual sumida, a primeira versao danificada", true, {quarta}, true, false},
      {"todas danificadas", false, {atual, quarta, segunda}, false, true},
  };
  int vez = 0;
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    std::map<fs::path, std::string> originais;
    for (const fs::path& p : {atual, quarta, segunda}) originais[p] = ler_arquivo(p);
    for (const fs::path& p : caso.danificadas) {
      std::string bytes = originais[p];
      bytes.back() = static_cast<char>(bytes.back() ^ 0x01);
      escrever_arquivo(p, bytes);
    }
    if (caso.atual_sumida) {
      ASSERT_TRUE(fs::remove(atual));
    }

    Pedido p = pedido(datas.back());
    p.para = (*base / ("volta" + std::to_string(vez++))).string();
    auto r = restaurar_selecao(aberto(), p, diario, {}, cancelar);
    ASSERT_TRUE(r.has_value()) << r.error();
    const fs::path alvo = juntar_relativo(fs::path(*p.para), a());
    if (caso.restaura) {
      EXPECT_EQ(r->falhas, std::vector<Problema>{});
      EXPECT_EQ(ler_arquivo(alvo), A);
    } else {
      EXPECT_EQ(r->falhas, (std::vector<Problema>{{a(), dano()}}));
      EXPECT_FALSE(fs::exists(alvo));
    }

    auto t = executar_teste(config, plano, diario, sis.ctx());
    ASSERT_EQ(t.size(), 1u);
    ASSERT_TRUE(t[0].desfecho.has_value()) << t[0].desfecho.error();
    if (caso.teste_acusa) {
      EXPECT_EQ(t[0].desfecho->problemas, (std::vector<Problema>{{a(), dano()}}));
      EXPECT_FALSE(t[0].desfecho->ok);
    } else {
      EXPECT_EQ(t[0].desfecho->problemas, std::vector<Problema>{});
      EXPECT_EQ(t[0].desfecho->conferidos, 1u);
    }
    EXPECT_TRUE(conteudo_de(tmp).empty());
    for (const auto& [caminho, bytes] : originais) escrever_arquivo(caminho, bytes);
  }
}

// A backup of another process ends while the restore test runs: just as
// the test opens the current copy of a.txt, that copy has gone to the run's
// version folder, B is the current copy, and the saved state says so. The
// test read the state before; it reads it again on the mismatch, so B is no
// damage, and the date's A is found in a version folder.
TEST_P(RodadasAlternadas, AtualTrocadaPorUmBackupQueTerminouNaoEDano) {
  Repo repo = aberto();
  const fs::path atual = caminho_atual(repo, a());
  const std::string nova = "2026-03-10T20-00-00";
  const fs::path movida = caminho_versao(repo, nova, a());
  const std::string com_b = ler_arquivo(caminho_versao(repo, datas[2], a()));
  bool trocada = false;
  sis.armar({teste::Chamada::Abrir, "*/atual/*", 0, 0, 1, false, false, [&](const std::string&) {
               fs::create_directories(movida.parent_path());
               fs::rename(atual, movida);
               ASSERT_TRUE(salvar_conteudo_versao(repo_dir(), nova, {{a(), sha_hex(A)}}, ctx_real()));
               escrever_arquivo(atual, com_b);
               auto estado = ler_estado(repo_dir(), ctx_real());
               ASSERT_TRUE(estado.has_value());
               estado->insert_or_assign(a(), Entrada{std::string_view(B).size(), 1, sha_hex(B)});
               ASSERT_TRUE(salvar_estado(repo_dir(), *estado, ctx_real()));
               trocada = true;
             }});
  auto t = executar_teste(config, plano, diario, sis.ctx());
  sis.desarmar();
  ASSERT_TRUE(trocada);
  ASSERT_EQ(t.size(), 1u);
  ASSERT_TRUE(t[0].desfecho.has_value()) << t[0].desfecho.error();
  EXPECT_EQ(t[0].desfecho->problemas, std::vector<Problema>{});
  EXPECT_EQ(t[0].desfecho->conferidos, 1u);
}

// The current copy of a.txt cannot be read where it lies (a bad sector, or
// a file system that finds its own records of it corrupt): a restore takes
// the version folders' copy of A, and the restore test reports the current
// copy, which the state still lists. Plain, or encrypted.
TEST_P(RodadasAlternadas, AtualIlegivelOutraCopiaTentadaEAtualRelatada) {
  for (const int erro : {EIO, EUCLEAN, EBADMSG}) {
    SCOPED_TRACE(erro);
    sis.armar({teste::Chamada::Ler, "*/atual/*", erro});
    Pedido p = pedido(datas.back());
    p.para = (*base / ("volta" + std::to_string(erro))).string();
    auto r = restaurar_selecao(aberto(), p, diario, {}, cancelar);
    auto t = executar_teste(config, plano, diario, sis.ctx());
    const int disparos = sis.disparos();
    sis.desarmar();
    ASSERT_GT(disparos, 0);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->falhas, std::vector<Problema>{});
    EXPECT_EQ(ler_arquivo(juntar_relativo(fs::path(*p.para), a())), A);
    ASSERT_EQ(t.size(), 1u);
    ASSERT_TRUE(t[0].desfecho.has_value()) << t[0].desfecho.error();
    ASSERT_EQ(t[0].desfecho->problemas.size(), 1u);
    EXPECT_EQ(t[0].desfecho->problemas[0].first, a());
    // An encrypted copy whose header cannot be read is told as cut short.
    if (!GetParam()) {
      EXPECT_EQ(t[0].desfecho->problemas[0].second, ErroIo::do_sistema(erro).texto());
    }
    EXPECT_TRUE(conteudo_de(tmp).empty());
  }
}

// A backup of another process is at work (its marker there, its lock held)
// while the restore test runs, and the current copy of a.txt, damaged an
// hour before that run began, is older than anything the run may have
// written: the run is no excuse, the damage is reported.
TEST_P(RodadasAlternadas, AtualDanificadaAntesDeUmBackupAoLadoERelatada) {
  const fs::path atual = caminho_atual(aberto(), a());
  std::string bytes = ler_arquivo(atual);
  bytes.back() = static_cast<char>(bytes.back() ^ 0x01);
  escrever_arquivo(atual, bytes);
  definir_mtime(atual, static_cast<std::int64_t>(::time(nullptr)) - 3600, 0);
  escrever_arquivo(repo_dir() / ".inacabada", "2026-03-12T01-00-00\n");
  auto rodada = travar_repo(repo_dir(), ctx_real());
  ASSERT_TRUE(rodada.has_value());

  auto t = executar_teste(config, plano, diario, sis.ctx());
  ASSERT_EQ(t.size(), 1u);
  ASSERT_TRUE(t[0].desfecho.has_value()) << t[0].desfecho.error();
  EXPECT_EQ(t[0].desfecho->problemas, (std::vector<Problema>{{a(), dano()}}));
  EXPECT_FALSE(t[0].desfecho->ok);
}

// A disk that is full while a group of files is written (another program
// took the room), then has room for `espaco` bytes in the files below
// `pasta` once `cheias` writes of temporary files have failed: a write there
// that would take more fails with ENOSPC, one write counted at a time.
class DiscoPequeno : public teste::SistemaComFalhas {
 public:
  DiscoPequeno(fs::path pasta, std::uint64_t espaco, int cheias)
      : pasta_(std::move(pasta)), espaco_(espaco), cheias_(cheias) {}

  int abrir(const char* c, int f, mode_t m = 0) override {
    const int fd = SistemaComFalhas::abrir(c, f, m);
    if (fd >= 0 && std::string_view(c).ends_with(".tbk-tmp")) {
      std::lock_guard t(m_);
      temporarios_.insert(fd);
    }
    return fd;
  }
  int fechar(int fd) override {
    {
      std::lock_guard t(m_);
      temporarios_.erase(fd);
    }
    return SistemaComFalhas::fechar(fd);
  }
  ssize_t escrever(int fd, const void* b, std::size_t n) override {
    std::lock_guard t(m_);
    if (temporarios_.contains(fd) && (falhas_ < cheias_ || ocupado() + n > espaco_)) {
      ++falhas_;
      errno = ENOSPC;
      return -1;
    }
    return SistemaComFalhas::escrever(fd, b, n);
  }

 private:
  std::uint64_t ocupado() const {
    std::uint64_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(pasta_, ec), fim; !ec && it != fim; it.increment(ec)) {
      struct stat st;
      if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
        total += static_cast<std::uint64_t>(st.st_size);
    }
    return total;
  }

  fs::path pasta_;
  std::uint64_t espaco_;
  int cheias_;
  std::mutex m_;
  std::set<int> temporarios_;
  int falhas_ = 0;
};

// Four files restored over the user's on a disk that is full while they are
// written together and then has room for two and a half of them. Tried
// again one at a time in key order, the two that fit replace the user's
// files; the other two are reported and their user's files stay as they were.
TEST_F(Restauro, DiscoCheioNoGrupoRestauraOsQueCabem) {
  const std::size_t tamanho = 1536 * 1024;
  std::vector<std::string> chaves, guardados, do_usuario;
  for (int i = 0; i < 4; ++i) {
    const fs::path p = origem / "g" / (std::to_string(i) + ".bin");
    chaves.push_back(chave(p));
    guardados.push_back(std::string(tamanho, static_cast<char>('a' + i)));
    escrever_arquivo(p, guardados.back());
  }
  backup(T1);
  std::uint64_t usuario = 0;
  for (const auto& k : chaves) {
    do_usuario.push_back("do usuario " + k);
    escrever_arquivo(fs::path("/") / k, do_usuario.back());
    usuario += do_usuario.back().size();
  }

  DiscoPequeno disco(origem / "g", usuario + 8 * tamanho / 3, 4);
  mesmas_pastas(disco);
  auto aberto = abrir_repo(repo_dir(), Acesso{Acesso::Nenhum{}}, disco.ctx());
  ASSERT_TRUE(aberto.has_value());
  Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
  p.substituir = true;
  auto r = restaurar_selecao(*aberto, p, diario, {}, cancelar);
  ASSERT_TRUE(r.has_value()) << r.error();

  EXPECT_EQ(r->restaurados, 2u);
  const std::string sem_espaco = ErroIo::do_sistema(ENOSPC).texto();
  EXPECT_EQ(r->falhas, (std::vector<Problema>{{chaves[2], sem_espaco}, {chaves[3], sem_espaco}}));
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(ler_arquivo(fs::path("/") / chaves[i]), i < 2 ? guardados[i] : do_usuario[i]) << i;
  EXPECT_EQ(conteudo_de(origem / "g"), (std::set<std::string>{"0.bin", "1.bin", "2.bin", "3.bin"}));
}

// ---- a target that ignores letter case

// A disk that ignores letter case below `pasta`, as FAT and exFAT do: every
// path there reaches the real folder lower-cased, so FOTO.jpg, Foto.JPG and
// foto.jpg are one file (and so are their temporary names).
class SemCaixa : public teste::SistemaComFalhas {
 public:
  explicit SemCaixa(const fs::path& pasta) : pasta_(pasta.string() + "/") {}

  int abrir(const char* c, int f, mode_t m = 0) override {
    return SistemaComFalhas::abrir(d(c).c_str(), f, m);
  }
  int estado(const char* c, struct stat* st) override { return SistemaComFalhas::estado(d(c).c_str(), st); }
  int estado_link(const char* c, struct stat* st) override {
    return SistemaComFalhas::estado_link(d(c).c_str(), st);
  }
  int acessar(const char* c, int m) override { return SistemaComFalhas::acessar(d(c).c_str(), m); }
  int renomear(const char* a, const char* b) override {
    return SistemaComFalhas::renomear(d(a).c_str(), d(b).c_str());
  }
  int renomear_sem_substituir(const char* a, const char* b) override {
    return SistemaComFalhas::renomear_sem_substituir(d(a).c_str(), d(b).c_str());
  }
  int ligar(const char* a, const char* b) override {
    return SistemaComFalhas::ligar(d(a).c_str(), d(b).c_str());
  }
  int apagar(const char* c) override { return SistemaComFalhas::apagar(d(c).c_str()); }
  int criar_pasta(const char* c, mode_t m) override { return SistemaComFalhas::criar_pasta(d(c).c_str(), m); }
  int remover_pasta(const char* c) override { return SistemaComFalhas::remover_pasta(d(c).c_str()); }
  int listar(const char* c, std::vector<EntradaPasta>& e) override {
    return SistemaComFalhas::listar(d(c).c_str(), e);
  }
  std::optional<std::string> caminho_real(const char* c) override {
    return SistemaComFalhas::caminho_real(d(c).c_str());
  }
  std::optional<std::string> ler_link(const char* c) override {
    return SistemaComFalhas::ler_link(d(c).c_str());
  }

  // Where a path below the folder really is.
  std::string d(std::string_view c) const {
    std::string s(c);
    if (s.starts_with(pasta_))
      for (std::size_t i = pasta_.size(); i < s.size(); ++i)
        s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    return s;
  }

 private:
  std::string pasta_;
};

// Three files whose names differ only in letter case, and two files in
// folders whose names differ only in case, restored together onto a disk
// that ignores case: in key order the first takes the name, the next go
// beside it as "(restaurado)", "(restaurado 2)". With replace too: replace
// is about the user's files that were there before, never about one this
// request wrote. Never one file's bytes under another's name, never a
// failure, no temporary file left.
class TresCaixas : public Restauro {
 protected:
  std::vector<std::pair<std::string, std::string>> fotos = {
      {"FOTO.jpg", "primeira: tudo maiusculo"},
      {"Foto.JPG", "segunda: so a inicial"},
      {"foto.jpg", "terceira: tudo minusculo"},
      {"Dir/a.txt", "a da pasta maiuscula"},
      {"dir/a.txt", "a da pasta minuscula"}};
  void SetUp() override {
    Restauro::SetUp();
    for (const auto& [nome, conteudo] : fotos) escrever_arquivo(origem / "fotos" / nome, conteudo);
    escrever_arquivo(origem / "fotos" / "outra.jpg", "nada a ver");
    backup(T1);
  }
  fs::path pasta_de(const fs::path& para) const {
    return juntar_relativo(para, chave(origem / "fotos"));
  }
  // The new names in restore (key) order.
  std::vector<std::string> renomeados(const fs::path& pasta) const {
    return {(pasta / "Foto (restaurado).JPG").string(), (pasta / "dir" / "a (restaurado).txt").string(),
            (pasta / "foto (restaurado 2).jpg").string()};
  }
};

TEST_F(TresCaixas, PeloSistemaSemCaixaOSegundoVaiAoLado) {
  const fs::path para = *base / "pendrive";
  SemCaixa disco(para);
  mesmas_pastas(disco);
  auto aberto = abrir_repo(repo_dir(), Acesso{Acesso::Nenhum{}}, disco.ctx());
  ASSERT_TRUE(aberto.has_value());
  const fs::path pasta = pasta_de(para);
  const fs::path real = disco.d(pasta.string());
  for (bool substituir : {false, true}) {
    SCOPED_TRACE(substituir ? "replace" : "beside");
    std::error_code ec;
    fs::remove_all(para, ec);
    Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
    p.para = para.string();
    p.substituir = substituir;
    auto r = restaurar_selecao(*aberto, p, diario, {}, cancelar);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_TRUE(r->falhas.empty()) << r->falhas[0].first << ": " << r->falhas[0].second;
    EXPECT_EQ(r->restaurados, 6u);
    EXPECT_EQ(r->iguais, 0u);
    EXPECT_EQ(r->renomeados, renomeados(pasta));
    EXPECT_EQ(ler_arquivo(real / "outra.jpg"), "nada a ver");
    EXPECT_EQ(ler_arquivo(real / "foto.jpg"), fotos[0].second);
    EXPECT_EQ(ler_arquivo(real / "foto (restaurado).jpg"), fotos[1].second);
    EXPECT_EQ(ler_arquivo(real / "foto (restaurado 2).jpg"), fotos[2].second);
    EXPECT_EQ(ler_arquivo(real / "dir" / "a.txt"), fotos[3].second);
    EXPECT_EQ(ler_arquivo(real / "dir" / "a (restaurado).txt"), fotos[4].second);
    EXPECT_EQ(conteudo_de(real),
              (std::set<std::string>{"foto.jpg", "foto (restaurado).jpg", "foto (restaurado 2).jpg",
                                     "outra.jpg", "dir", "dir/a.txt", "dir/a (restaurado).txt"}));
  }
  // A file of the user's that was there before is still replaced.
  fs::remove(real / "foto (restaurado).jpg");
  fs::remove(real / "foto (restaurado 2).jpg");
  escrever_arquivo(real / "foto.jpg", "do usuario");
  Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
  p.itens = {chave(origem / "fotos" / "FOTO.jpg")};
  p.para = para.string();
  p.substituir = true;
  auto r = restaurar_selecao(*aberto, p, diario, {}, cancelar);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->restaurados, 1u);
  EXPECT_TRUE(r->renomeados.empty());
  EXPECT_EQ(ler_arquivo(real / "foto.jpg"), fotos[0].second);
}

// On a disk that ignores letter case, a later name that meets a file this
// request wrote under a new name is that file: it goes beside it too, with
// replace.
TEST_F(Restauro, NomeQueEncontraUmRenomeadoDoPedidoVaiAoLado) {
  escrever_arquivo(origem / "X.TXT", "um");
  escrever_arquivo(origem / "X.txt", "dois");
  escrever_arquivo(origem / "x (restaurado).txt", "tres");
  backup(T1);
  const fs::path para = *base / "pendrive";
  SemCaixa disco(para);
  mesmas_pastas(disco);
  auto aberto = abrir_repo(repo_dir(), Acesso{Acesso::Nenhum{}}, disco.ctx());
  ASSERT_TRUE(aberto.has_value());
  Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
  p.para = para.string();
  p.substituir = true;
  auto r = restaurar_selecao(*aberto, p, diario, {}, cancelar);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_TRUE(r->falhas.empty());
  EXPECT_EQ(r->restaurados, 3u);
  const fs::path pasta = juntar_relativo(para, chave(origem));
  EXPECT_EQ(r->renomeados,
            (std::vector<std::string>{(pasta / "X (restaurado).txt").string(),
                                      (pasta / "x (restaurado) (restaurado).txt").string()}));
  const fs::path real = disco.d(pasta.string());
  EXPECT_EQ(ler_arquivo(real / "x.txt"), "um");
  EXPECT_EQ(ler_arquivo(real / "x (restaurado).txt"), "dois");
  EXPECT_EQ(ler_arquivo(real / "x (restaurado) (restaurado).txt"), "tres");
}

// On a disk that tells letter case apart each of those names is its own
// file: the user's foto.jpg and dir/a.txt that differ are replaced as asked,
// though a name of this request that meets each of them ignoring case was
// written just before; without replace they stay and the restored files go
// beside.
TEST_F(TresCaixas, NumDiscoComCaixaOArquivoDoUsuarioESubstituido) {
  for (bool substituir : {true, false}) {
    SCOPED_TRACE(substituir ? "replace" : "beside");
    const fs::path para = *base / (substituir ? "substituir" : "ao-lado");
    const fs::path pasta = pasta_de(para);
    escrever_arquivo(pasta / "foto.jpg", "do usuario");
    escrever_arquivo(pasta / "dir" / "a.txt", "do usuario tambem");
    Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
    p.para = para.string();
    p.substituir = substituir;
    auto r = restaurar(p);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_TRUE(r->falhas.empty()) << r->falhas[0].first << ": " << r->falhas[0].second;
    EXPECT_EQ(r->restaurados, 6u);
    EXPECT_EQ(r->iguais, 0u);
    std::set<std::string> nomes = {"FOTO.jpg", "Foto.JPG", "foto.jpg", "outra.jpg",
                                   "Dir",      "Dir/a.txt", "dir",     "dir/a.txt"};
    if (substituir) {
      EXPECT_EQ(r->renomeados, std::vector<std::string>{});
      for (const auto& [nome, conteudo] : fotos) EXPECT_EQ(ler_arquivo(pasta / nome), conteudo) << nome;
    } else {
      EXPECT_EQ(r->renomeados, (std::vector<std::string>{(pasta / "dir" / "a (restaurado).txt").string(),
                                                         (pasta / "foto (restaurado).jpg").string()}));
      EXPECT_EQ(ler_arquivo(pasta / "foto.jpg"), "do usuario");
      EXPECT_EQ(ler_arquivo(pasta / "dir" / "a.txt"), "do usuario tambem");
      EXPECT_EQ(ler_arquivo(pasta / "foto (restaurado).jpg"), fotos[2].second);
      EXPECT_EQ(ler_arquivo(pasta / "dir" / "a (restaurado).txt"), fotos[4].second);
      nomes.insert({"foto (restaurado).jpg", "dir/a (restaurado).txt"});
    }
    EXPECT_EQ(conteudo_de(pasta), nomes);
  }
}

// Exit status of a child that found no way to mount a disk that ignores
// letter case (the reason goes to standard error).
constexpr int SEM_FAT = 78;

bool tem_comando(const char* nome) {
  return std::system((std::string("command -v ") + nome + " >/dev/null 2>&1").c_str()) == 0;
}

bool kernel_tem(std::string_view sistema) {
  const std::string lista = ler_arquivo("/proc/filesystems");
  return lista.find("\t" + std::string(sistema) + "\n") != std::string::npos;
}

// A disk that ignores letter case this machine can mount: the kernel's vfat
// or exfat over a loop device, else exFAT through FUSE; none when it has
// neither.
std::optional<std::string> disco_sem_caixa() {
  if (::access("/dev/loop-control", F_OK) != 0) return std::nullopt;
  if (kernel_tem("vfat") && tem_comando("mkfs.vfat")) return "vfat";
  if (kernel_tem("exfat") && tem_comando("mkfs.exfat")) return "exfat";
  if (::access("/dev/fuse", R_OK | W_OK) == 0 && tem_comando("mkfs.exfat") &&
      tem_comando("mount.exfat-fuse"))
    return "exfat-fuse";
  return std::nullopt;
}

// In a child's private mount namespace: an image of `tipo` made and mounted
// at `ponto`. False, with the reason on standard error, when it cannot be.
bool montar_sem_caixa(const std::string& tipo, const fs::path& imagem, const fs::path& ponto) {
  auto rodar = [](const std::string& cmd) { return std::system((cmd + " >/dev/null").c_str()) == 0; };
  fs::create_directories(ponto);
  if (!rodar("truncate -s 64M '" + imagem.string() + "'")) return false;
  const std::string mkfs = tipo == "vfat" ? "mkfs.vfat" : "mkfs.exfat";
  if (!rodar(mkfs + " '" + imagem.string() + "'")) return false;
  if (tipo != "exfat-fuse")
    return rodar("mount -o loop -t " + tipo + " '" + imagem.string() + "' '" + ponto.string() + "'");
  // FUSE's exFAT wants a block device: a loop device that goes away by
  // itself once the file system lets go of it.
  FILE* f = ::popen(("losetup -f --show '" + imagem.string() + "'").c_str(), "r");
  if (f == nullptr) return false;
  char linha[256] = {};
  const bool lido = std::fgets(linha, sizeof linha, f) != nullptr;
  if (::pclose(f) != 0 || !lido) return false;
  std::string dispositivo(linha);
  while (!dispositivo.empty() && std::isspace(static_cast<unsigned char>(dispositivo.back())))
    dispositivo.pop_back();
  const bool ok = rodar("mount.exfat-fuse '" + dispositivo + "' '" + ponto.string() + "'");
  rodar("losetup -d '" + dispositivo + "'");
  return ok;
}

TEST_F(TresCaixas, NumDiscoFatDeVerdade) {
  const auto tipo = disco_sem_caixa();
  if (!tipo)
    GTEST_SKIP() << "no file system that ignores letter case can be mounted here (needs loop "
                    "devices and the kernel's vfat or exfat with mkfs.vfat/mkfs.exfat, or "
                    "/dev/fuse with mkfs.exfat and mount.exfat-fuse)";
  const fs::path ponto = *base / "pendrive";
  const int rc = teste::em_montagem_propria([&]() -> int {
    if (!montar_sem_caixa(*tipo, *base / "fat.img", ponto)) return SEM_FAT;
    int falhou = 0;
    // The disk really ignores case here, or the test proves nothing.
    escrever_arquivo(ponto / "Sonda", "x");
    if (!fs::exists(ponto / "sONDA")) falhou |= 1;
    fs::remove(ponto / "Sonda");
    // Into an empty folder, beside and with replace alike.
    for (bool substituir : {false, true}) {
      const fs::path para = ponto / (substituir ? "substituir" : "ao-lado");
      Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
      p.para = para.string();
      p.substituir = substituir;
      auto r = restaurar(p);
      const fs::path pasta = pasta_de(para);
      if (!r || !r->falhas.empty() || r->restaurados != 6 || r->iguais != 0) falhou |= 2;
      if (r && r->renomeados != renomeados(pasta)) falhou |= 4;
      if (ler_arquivo(pasta / "FOTO.jpg") != fotos[0].second ||
          ler_arquivo(pasta / "Foto (restaurado).JPG") != fotos[1].second ||
          ler_arquivo(pasta / "foto (restaurado 2).jpg") != fotos[2].second ||
          ler_arquivo(pasta / "Dir" / "a.txt") != fotos[3].second ||
          ler_arquivo(pasta / "Dir" / "a (restaurado).txt") != fotos[4].second)
        falhou |= 8;
      // Names keep the case they were written with; no temporary file stays.
      if (conteudo_de(pasta) != std::set<std::string>{"FOTO.jpg", "Foto (restaurado).JPG",
                                                      "foto (restaurado 2).jpg", "outra.jpg", "Dir",
                                                      "Dir/a.txt", "Dir/a (restaurado).txt"})
        falhou |= 16;
    }
    if (::umount2(ponto.c_str(), 0) != 0) ::umount2(ponto.c_str(), MNT_DETACH);
    return falhou;
  });
  if (rc == teste::SEM_NAMESPACE) GTEST_SKIP() << "no private mount namespace here";
  if (rc == SEM_FAT) GTEST_SKIP() << "a " << *tipo << " image could not be made or mounted here";
  EXPECT_EQ(rc, 0) << "1: the disk does not ignore case; 2: failures or wrong counts; "
                      "4: wrong new names; 8: wrong content; 16: wrong names left";
}

// The repository on a disk that ignores letter case, with its coarse time
// stamps (FAT's, exFAT's): damaged copies are passed over alike, and a
// version folder made after the reader listed versoes/ is still found.
TEST_P(RodadasAlternadas, RepositorioNumDiscoSemCaixa) {
  const auto tipo = disco_sem_caixa();
  if (!tipo)
    GTEST_SKIP() << "no file system that ignores letter case can be mounted here (needs loop "
                    "devices and the kernel's vfat or exfat with mkfs.vfat/mkfs.exfat, or "
                    "/dev/fuse with mkfs.exfat and mount.exfat-fuse)";
  const fs::path ponto = *base / "pendrive";
  const int rc = teste::em_montagem_propria([&]() -> int {
    if (!montar_sem_caixa(*tipo, *base / "fat.img", ponto)) return SEM_FAT;
    int falhou = 0;
    // The repository copied there, file by file (no rights or times).
    const fs::path outro = ponto / "destino";
    for (auto& e : fs::recursive_directory_iterator(destino)) {
      const fs::path para = outro / e.path().lexically_relative(destino);
      if (e.is_directory()) fs::create_directories(para);
      else if (e.is_regular_file()) escrever_arquivo(para, ler_arquivo(e.path()));
    }
    const fs::path pasta = caminho_repo(outro.string(), "pc", "p1");
    auto repo = abrir_repo(pasta, GetParam() ? Acesso{Acesso::Chave{k}} : Acesso{Acesso::Nenhum{}},
                           sis.ctx());
    if (!repo) return 1;
    const fs::path atual = caminho_atual(*repo, a());
    const fs::path quarta = caminho_versao(*repo, datas[3], a());
    const fs::path segunda = caminho_versao(*repo, datas[1], a());
    for (const fs::path& p : {atual, quarta}) {
      std::string bytes = ler_arquivo(p);
      bytes.back() = static_cast<char>(bytes.back() ^ 0x01);
      escrever_arquivo(p, bytes);
    }
    Pedido p = pedido(datas.back());
    p.para = (*base / "volta").string();
    auto r = restaurar_selecao(*repo, p, diario, {}, cancelar);
    if (!r || !r->falhas.empty() ||
        ler_arquivo(juntar_relativo(fs::path(*p.para), a())) != A)
      falhou |= 2;

    Localizador loc{listar_versoes(pasta, ctx_real()), *repo, {}, {}};
    const std::set<fs::path> recusadas{atual, quarta, segunda};
    if (procurar_copia(loc, a(), sha_hex(A), datas.back(), recusadas)) falhou |= 4;
    const fs::path nova = caminho_versao(*repo, "2026-03-11T00-00-00", a());
    fs::create_directories(nova.parent_path());
    escrever_arquivo(nova, ler_arquivo(segunda));
    if (procurar_copia(loc, a(), sha_hex(A), datas.back(), recusadas) != nova) falhou |= 8;
    // Once a look at versoes/ has lasted past the coarsest tick it is
    // trusted, and only a change of its own time stamps (this disk's driver
    // must make one) shows a folder made after that.
    std::set<fs::path> sem_nova = recusadas;
    sem_nova.insert(nova);
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    if (procurar_copia(loc, a(), sha_hex(A), datas.back(), sem_nova)) falhou |= 4;
    const fs::path outra = caminho_versao(*repo, "2026-03-11T00-00-01", a());
    fs::create_directories(outra.parent_path());
    escrever_arquivo(outra, ler_arquivo(segunda));
    if (procurar_copia(loc, a(), sha_hex(A), datas.back(), sem_nova) != outra) falhou |= 16;
    if (::umount2(ponto.c_str(), 0) != 0) ::umount2(ponto.c_str(), MNT_DETACH);
    return falhou;
  });
  if (rc == teste::SEM_NAMESPACE) GTEST_SKIP() << "no private mount namespace here";
  if (rc == SEM_FAT) GTEST_SKIP() << "a " << *tipo << " image could not be made or mounted here";
  EXPECT_EQ(rc, 0) << "1: not opened; 2: the restore failed; 4: a refused copy given; "
                      "8: the new version folder not found; 16: a folder made once versoes/ "
                      "was trusted not found";
}

// ---- temporary files a killed restore left

// Names in a folder (not below it) that end like a temporary file.
std::set<std::string> temporarios_em(const fs::path& pasta) {
  std::set<std::string> r;
  std::error_code ec;
  for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec))
    if (it->path().filename().string().ends_with(".tbk-tmp")) r.insert(it->path().filename().string());
  return r;
}

// A restore killed (SIGKILL, from outside) once every file of its group is
// written and none renamed leaves its temporary files in the user's folders.
// The next restore into some of those folders removes them there, and only
// them: not the names of other patterns, not a link, not a folder, not the
// temporary file another restore is writing at that moment, and nothing in
// a folder it does not restore into.
TEST_F(Restauro, RestauroMortoDeixaTemporariosQueOProximoRemove) {
  for (const char* nome : {"um/a.txt", "um/b.txt", "um/c.txt", "um/sub/d.txt", "um/sub/e.txt",
                           "dois/f.txt"})
    escrever_arquivo(origem / nome, std::string("conteudo de ") + nome);
  backup(T1);
  const std::string carimbo = listar_indices(repo_dir(), ctx_real()).back();
  const fs::path para = *base / "volta";
  const fs::path um = juntar_relativo(para, chave(origem / "um"));
  const fs::path sub = um / "sub";
  const fs::path dois = juntar_relativo(para, chave(origem / "dois"));

  int sinal[2], fim[2];
  ASSERT_EQ(::pipe(sinal), 0);
  ASSERT_EQ(::pipe(fim), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(sinal[0]);
    ::close(fim[1]);
    // At the first rename every file of the group is written: say so, then
    // wait for the kill (or for the test to end).
    std::atomic<bool> avisado{false};
    sis.armar({.chamada = teste::Chamada::Renomear,
               .antes = [&](const std::string&) {
                 if (!avisado.exchange(true)) (void)!::write(sinal[1], "x", 1);
                 char c;
                 (void)!::read(fim[0], &c, 1);
                 std::_Exit(3);
               }});
    Pedido p = pedido(carimbo);
    p.para = para.string();
    (void)restaurar(p);
    std::_Exit(2);
  }
  ::close(sinal[1]);
  ::close(fim[0]);
  char c = 0;
  ASSERT_EQ(::read(sinal[0], &c, 1), 1) << "the restore ended before its first rename";
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(sinal[0]);
  ::close(fim[1]);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  ASSERT_EQ(temporarios_em(um), (std::set<std::string>{".a.txt.tbk-tmp", ".b.txt.tbk-tmp",
                                                       ".c.txt.tbk-tmp"}));
  ASSERT_EQ(temporarios_em(sub), (std::set<std::string>{".d.txt.tbk-tmp", ".e.txt.tbk-tmp"}));
  ASSERT_EQ(temporarios_em(dois), std::set<std::string>{".f.txt.tbk-tmp"});

  // What is not a killed restore's temporary file.
  escrever_arquivo(um / "x.tbk-tmp", "sem ponto no inicio");
  escrever_arquivo(um / "..tbk-tmp", "sem nome no meio");
  escrever_arquivo(um / ".notas.tbk-tmp.bak", "outro fim");
  escrever_arquivo(*base / "alheio", "de outro");
  ASSERT_EQ(::symlink((*base / "alheio").c_str(), (um / ".link.tbk-tmp").c_str()), 0);
  fs::create_directories(um / ".pasta.tbk-tmp");
  // Another restore writing into the same folder right now.
  Repo repo = abrir();
  const std::string conteudo_vivo = "conteudo de um/a.txt";
  RestauroPendente vivo(repo, caminho_atual(repo, chave(origem / "um" / "a.txt")),
                        Entrada{conteudo_vivo.size(), 0, sha_hex(conteudo_vivo)}, um / "vivo.txt",
                        um / "vivo.txt", SeExistir::Manter);
  ASSERT_TRUE(vivo.escrever(CriarPasta::Nao).has_value());

  // The next restore, into um and um/sub only.
  Pedido p = pedido(carimbo);
  p.para = para.string();
  p.itens = {chave(origem / "um" / "a.txt"), chave(origem / "um" / "sub" / "d.txt")};
  auto r = restaurar(p);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->restaurados, 2u);
  EXPECT_TRUE(r->falhas.empty());
  EXPECT_EQ(temporarios_em(um), (std::set<std::string>{"x.tbk-tmp", "..tbk-tmp", ".link.tbk-tmp",
                                                       ".pasta.tbk-tmp", ".vivo.txt.tbk-tmp"}));
  EXPECT_TRUE(temporarios_em(sub).empty());
  EXPECT_EQ(temporarios_em(dois), std::set<std::string>{".f.txt.tbk-tmp"});
  EXPECT_TRUE(fs::is_symlink(um / ".link.tbk-tmp"));
  EXPECT_EQ(ler_arquivo(*base / "alheio"), "de outro");
  EXPECT_TRUE(fs::exists(um / ".notas.tbk-tmp.bak"));
  EXPECT_EQ(ler_arquivo(um / "a.txt"), "conteudo de um/a.txt");
  EXPECT_EQ(ler_arquivo(sub / "d.txt"), "conteudo de um/sub/d.txt");

  // The other restore's file was left to it, and lands.
  ASSERT_TRUE(vivo.colocar({.sincronizar_pasta = true}).has_value());
  EXPECT_EQ(ler_arquivo(um / "vivo.txt"), conteudo_vivo);
  EXPECT_FALSE(fs::exists(um / ".vivo.txt.tbk-tmp"));
}

// ---- the request's own files

// Contents of the files below `pasta`, as the disk shows them.
std::multiset<std::string> conteudos_de(const fs::path& pasta) {
  std::multiset<std::string> r;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec))
    if (it->is_regular_file()) r.insert(ler_arquivo(it->path()));
  return r;
}

// What is wrong after a restore of `n` files whose contents are `data` into
// `pasta` (as the disk shows it): "" when nothing. Every file is counted
// once, none failed, and every content of the date is on the disk.
std::string errado(const std::expected<ResultadoRestauro, ErroCofre>& r,
                   const std::vector<std::string>& data, const fs::path& pasta) {
  if (!r) return "the restore failed";
  if (!r->falhas.empty()) return "failure: " + r->falhas[0].first + ": " + r->falhas[0].second;
  if (r->restaurados + r->iguais != data.size())
    return "counted " + std::to_string(r->restaurados) + " restored and " +
           std::to_string(r->iguais) + " identical of " + std::to_string(data.size());
  if (r->renomeados.size() > r->restaurados) return "more new names than files written";
  const auto no_disco = conteudos_de(pasta);
  for (const std::string& c : data)
    if (!no_disco.contains(c)) return "\"" + c + "\" is nowhere on the disk";
  return "";
}

// Restores of one date into one folder, one after another. The request's
// own files are those it found identical as much as those it wrote: a later
// twin goes beside them, even with replace.
struct Sequencia {
  const char* nome;
  bool do_usuario;  // the user's foto.jpg and dir/a.txt hold the first twins' bytes
  std::vector<bool> substituir;
  int editado = -1;  // after this restore the user changes foto.jpg and dir/a.txt
};
const std::vector<Sequencia> SEQUENCIAS = {
    {"replace, replace", false, {true, true}},
    {"keep, replace", false, {false, true}},
    {"replace, keep, replace", false, {true, false, true}},
    {"user's files equal to the first twins, replace", true, {true}},
    {"keep, keep, replace, keep", true, {false, false, true, false}},
    {"replace, user edits, replace, keep, replace", false, {true, true, false, true}, 0},
    {"keep, user edits, keep, replace", true, {false, false, true}, 0},
};

// The user's change to foto.jpg and dir/a.txt, under whatever spelling the
// disk keeps them.
void editar(const fs::path& pasta) {
  escrever_arquivo(pasta / "foto.jpg", "mudado pelo usuario");
  escrever_arquivo(pasta / "dir" / "a.txt", "mudado pelo usuario tambem");
}

std::vector<std::string> conteudos_da_data(const std::vector<std::pair<std::string, std::string>>& fotos) {
  std::vector<std::string> r{"nada a ver"};
  for (const auto& [nome, conteudo] : fotos) r.push_back(conteudo);
  return r;
}

TEST_F(TresCaixas, RestaurosSeguidosPeloSistemaSemCaixaGuardamTodaAData) {
  const fs::path para = *base / "pendrive";
  SemCaixa disco(para);
  mesmas_pastas(disco);
  auto aberto = abrir_repo(repo_dir(), Acesso{Acesso::Nenhum{}}, disco.ctx());
  ASSERT_TRUE(aberto.has_value());
  const fs::path real = disco.d(pasta_de(para).string());
  for (const Sequencia& seq : SEQUENCIAS) {
    SCOPED_TRACE(seq.nome);
    std::error_code ec;
    fs::remove_all(para, ec);
    if (seq.do_usuario) {
      escrever_arquivo(real / "foto.jpg", fotos[0].second);
      escrever_arquivo(real / "dir" / "a.txt", fotos[3].second);
    }
    int vez = 0;
    for (bool substituir : seq.substituir) {
      SCOPED_TRACE(++vez);
      Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
      p.para = para.string();
      p.substituir = substituir;
      EXPECT_EQ(errado(restaurar_selecao(*aberto, p, diario, {}, cancelar), conteudos_da_data(fotos),
                       real),
                "");
      if (vez - 1 == seq.editado) editar(real);
    }
  }
}

// On a disk that tells case apart the user's foto.jpg and dir/a.txt are
// replaced as asked, though their bytes are those of another twin of the
// date that the request wrote just before.
TEST_F(TresCaixas, NumDiscoComCaixaOGemeoDoUsuarioIgualAOutroESubstituido) {
  const fs::path para = *base / "volta";
  const fs::path pasta = pasta_de(para);
  escrever_arquivo(pasta / "foto.jpg", fotos[1].second);
  escrever_arquivo(pasta / "dir" / "a.txt", fotos[3].second);
  Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
  p.para = para.string();
  p.substituir = true;
  auto r = restaurar(p);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_TRUE(r->falhas.empty()) << r->falhas[0].first << ": " << r->falhas[0].second;
  EXPECT_EQ(r->restaurados, 6u);
  EXPECT_EQ(r->renomeados, std::vector<std::string>{});
  for (const auto& [nome, conteudo] : fotos) EXPECT_EQ(ler_arquivo(pasta / nome), conteudo) << nome;
}

// In a child's private mount namespace, `corpo` runs with a disk that
// ignores letter case mounted at `ponto`, unmounted afterwards. The reason
// to skip the test when there is none, else "" and the child's status in
// `rc`.
std::string com_disco_sem_caixa(const fs::path& base, const fs::path& ponto,
                                const std::function<int()>& corpo, int& rc) {
  const auto tipo = disco_sem_caixa();
  if (!tipo)
    return "no file system that ignores letter case can be mounted here (needs loop devices and "
           "the kernel's vfat or exfat with mkfs.vfat/mkfs.exfat, or /dev/fuse with mkfs.exfat "
           "and mount.exfat-fuse)";
  rc = teste::em_montagem_propria([&]() -> int {
    if (!montar_sem_caixa(*tipo, base / "fat.img", ponto)) return SEM_FAT;
    // The disk really ignores case here, or the test proves nothing.
    escrever_arquivo(ponto / "Sonda", "x");
    const int r = fs::exists(ponto / "sONDA") ? corpo() : 1;
    if (::umount2(ponto.c_str(), 0) != 0) ::umount2(ponto.c_str(), MNT_DETACH);
    return r;
  });
  if (rc == teste::SEM_NAMESPACE) return "no private mount namespace here";
  if (rc == SEM_FAT) return "a " + *tipo + " image could not be made or mounted here";
  return "";
}

// The same sequences on a real disk that ignores case (exFAT through FUSE
// gives each spelling its own inode).
TEST_F(TresCaixas, RestaurosSeguidosNumDiscoFatGuardamTodaAData) {
  const fs::path ponto = *base / "pendrive";
  int rc = 0;
  const std::string pular = com_disco_sem_caixa(*base, ponto, [&]() -> int {
    int falhou = 0;
    for (std::size_t i = 0; i < SEQUENCIAS.size(); ++i) {
      const Sequencia& seq = SEQUENCIAS[i];
      const fs::path para = ponto / std::to_string(i);
      const fs::path pasta = pasta_de(para);
      if (seq.do_usuario) {
        escrever_arquivo(pasta / "foto.jpg", fotos[0].second);
        escrever_arquivo(pasta / "dir" / "a.txt", fotos[3].second);
      }
      int vez = 0;
      for (bool substituir : seq.substituir) {
        Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
        p.para = para.string();
        p.substituir = substituir;
        const std::string e = errado(restaurar(p), conteudos_da_data(fotos), pasta);
        if (!e.empty()) {
          std::fprintf(stderr, "%s, restore %d: %s\n", seq.nome, vez + 1, e.c_str());
          falhou |= 2;
        }
        if (vez++ == seq.editado) editar(pasta);
      }
    }
    return falhou;
  }, rc);
  if (!pular.empty()) GTEST_SKIP() << pular;
  EXPECT_EQ(rc, 0) << "1: the disk does not ignore case; 2: a sequence lost a file or "
                      "miscounted (see standard error)";
}

// A file and a folder whose names differ only in case (Caixa, caixa/x.txt),
// and two folders (Dir, dir) with no file name in common.
class PastasSemCaixa : public Restauro {
 protected:
  std::vector<std::pair<std::string, std::string>> arquivos = {
      {"Caixa", "o arquivo caixa"},     {"Dir/a.txt", "a da pasta maiuscula"},
      {"Dir/c.txt", "c da pasta maiuscula"}, {"caixa/x.txt", "x da pasta caixa"},
      {"dir/b.txt", "b da pasta minuscula"}};
  void SetUp() override {
    Restauro::SetUp();
    for (const auto& [nome, conteudo] : arquivos) escrever_arquivo(origem / "p" / nome, conteudo);
    backup(T1);
  }
  fs::path pasta_de(const fs::path& para) const { return juntar_relativo(para, chave(origem / "p")); }
  std::vector<std::string> conteudos() const {
    std::vector<std::string> r;
    for (const auto& [nome, conteudo] : arquivos) r.push_back(conteudo);
    return r;
  }
};

// On a disk that ignores case the file Caixa goes beside the folder caixa
// that a later key needs, instead of taking its name; on one that tells
// case apart each keeps its name.
TEST_F(PastasSemCaixa, ArquivoEPastaDeMesmoNomeSemCaixaOArquivoVaiAoLado) {
  for (bool substituir : {false, true}) {
    SCOPED_TRACE(substituir ? "replace" : "beside");
    const fs::path para = *base / "pendrive";
    std::error_code ec;
    fs::remove_all(para, ec);
    SemCaixa disco(para);
    mesmas_pastas(disco);
    auto aberto = abrir_repo(repo_dir(), Acesso{Acesso::Nenhum{}}, disco.ctx());
    ASSERT_TRUE(aberto.has_value());
    Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
    p.para = para.string();
    p.substituir = substituir;
    auto r = restaurar_selecao(*aberto, p, diario, {}, cancelar);
    const fs::path pasta = pasta_de(para);
    const fs::path real = disco.d(pasta.string());
    EXPECT_EQ(errado(r, conteudos(), real), "");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->restaurados, 5u);
    EXPECT_EQ(r->renomeados, std::vector<std::string>{(pasta / "Caixa (restaurado)").string()});
    EXPECT_EQ(ler_arquivo(real / "caixa (restaurado)"), arquivos[0].second);
    EXPECT_EQ(ler_arquivo(real / "caixa" / "x.txt"), arquivos[3].second);
  }
  const fs::path para = *base / "volta";
  Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
  p.para = para.string();
  auto r = restaurar(p);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_TRUE(r->falhas.empty());
  EXPECT_TRUE(r->renomeados.empty());
  for (const auto& [nome, conteudo] : arquivos) EXPECT_EQ(ler_arquivo(pasta_de(para) / nome), conteudo);
}

// A case-blind disk whose locks another opening of the file does not see,
// as exFAT through FUSE under another spelling: the cleaning of temporary
// files that a killed run left meets the folder Dir again as dir, and must
// leave the temporary file of Dir/a.txt, which a thread of this restore
// holds, alone.
class SemCaixaSemTravas : public SemCaixa {
 public:
  using SemCaixa::SemCaixa;
  int travar(int, int) override { return 0; }
};

TEST_F(PastasSemCaixa, PeloSistemaSemCaixaSemTravasNadaSePerde) {
  const fs::path para = *base / "pendrive";
  SemCaixaSemTravas disco(para);
  mesmas_pastas(disco);
  auto aberto = abrir_repo(repo_dir(), Acesso{Acesso::Nenhum{}}, disco.ctx());
  ASSERT_TRUE(aberto.has_value());
  Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
  p.para = para.string();
  const fs::path real = disco.d(pasta_de(para).string());
  EXPECT_EQ(errado(restaurar_selecao(*aberto, p, diario, {}, cancelar), conteudos(), real), "");
  EXPECT_TRUE(temporarios_em(real / "dir").empty());
}

// On exFAT through FUSE the cleaning of temporary files that a killed run
// left must not take, in dir, the temporary file of Dir/a.txt that a thread
// of this restore holds (each spelling has its own inode there, and the
// lock does not show); and Caixa goes beside caixa/.
TEST_F(PastasSemCaixa, NumDiscoFatDeVerdadeNadaSePerde) {
  const fs::path ponto = *base / "pendrive";
  int rc = 0;
  const std::string pular = com_disco_sem_caixa(*base, ponto, [&]() -> int {
    int falhou = 0;
    for (bool substituir : {false, true}) {
      const fs::path para = ponto / (substituir ? "substituir" : "ao-lado");
      Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
      p.para = para.string();
      p.substituir = substituir;
      auto r = restaurar(p);
      const fs::path pasta = pasta_de(para);
      if (const std::string e = errado(r, conteudos(), pasta); !e.empty()) {
        std::fprintf(stderr, "%s\n", e.c_str());
        falhou |= 2;
      }
      if (!r || r->restaurados != 5 ||
          r->renomeados != std::vector<std::string>{(pasta / "Caixa (restaurado)").string()})
        falhou |= 4;
      if (temporarios_em(pasta / "Dir").size() + temporarios_em(pasta).size() != 0) falhou |= 8;
    }
    return falhou;
  }, rc);
  if (!pular.empty()) GTEST_SKIP() << pular;
  EXPECT_EQ(rc, 0) << "1: the disk does not ignore case; 2: a file lost or failed (see standard "
                      "error); 4: wrong counts or new names; 8: a temporary file stayed";
}

// After the backup the user replaced folder b by a link to folder a; both
// held an x.txt (a's changed since). Restored to their original places with
// replace, b/x.txt leads through the link to the a/x.txt this restore has
// just written: it goes beside it, whether the two fall in one group or in
// two, and nothing of the date is lost.
TEST_F(Restauro, LinkNoLugarOriginalNaoSubstituiOQueORestauroEscreveu) {
  struct Caso {
    const char* nome;
    int outros;  // files beside x.txt in each folder
  };
  const std::vector<Caso> casos = {{"um-grupo", 2}, {"dois-grupos", 300}};
  std::map<std::string, std::vector<std::string>> data;
  for (const Caso& c : casos) {
    auto& d = data[c.nome];
    for (const char* pasta : {"a", "b"}) {
      const std::string x = std::string("x de ") + pasta + " em " + c.nome;
      escrever_arquivo(origem / c.nome / pasta / "x.txt", x);
      d.push_back(x);
      for (int i = 0; i < c.outros; ++i) {
        const std::string nome = std::string(pasta) + std::to_string(1000 + i) + ".txt";
        escrever_arquivo(origem / c.nome / pasta / nome, nome + " em " + c.nome);
        d.push_back(nome + " em " + c.nome);
      }
    }
  }
  backup(T1);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const fs::path a = origem / c.nome / "a", b = origem / c.nome / "b";
    escrever_arquivo(a / "x.txt", "mudado pelo usuario");
    fs::remove_all(b);
    fs::create_directory_symlink(a, b);
    Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
    p.itens = {chave(origem / c.nome)};
    p.substituir = true;
    auto r = restaurar(p);
    EXPECT_EQ(errado(r, data[c.nome], a), "");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->renomeados, std::vector<std::string>{(b / "x (restaurado).txt").string()});
    EXPECT_EQ(ler_arquivo(a / "x.txt"), "x de a em " + std::string(c.nome));
    EXPECT_EQ(ler_arquivo(a / "x (restaurado).txt"), "x de b em " + std::string(c.nome));
  }
}

// Under keep, a link of the user's where the folder p goes, on a disk that
// ignores case, with the file Caixa and the folder caixa/ below it: p goes
// beside the link, and there too Caixa goes beside caixa/ instead of
// taking its name or failing, the first time and the next. What the link
// points to is never written.
TEST_F(PastasSemCaixa, LinkNaPastaEscolhidaComGemeosPeloSistemaSemCaixa) {
  const fs::path para = *base / "pendrive";
  SemCaixa disco(para);
  mesmas_pastas(disco);
  auto aberto = abrir_repo(repo_dir(), Acesso{Acesso::Nenhum{}}, disco.ctx());
  ASSERT_TRUE(aberto.has_value());
  const fs::path pasta = pasta_de(para);
  const fs::path real = disco.d(pasta.string());
  const fs::path fora = *base / "fora";
  fs::create_directories(fora);
  fs::create_directories(real.parent_path());
  ASSERT_EQ(::symlink(fora.c_str(), real.c_str()), 0);
  fs::path ao_lado = real;
  ao_lado += " (restaurado)";
  Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
  p.para = para.string();
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez == 0 ? "first" : "again");
    auto r = restaurar_selecao(*aberto, p, diario, {}, cancelar);
    EXPECT_EQ(errado(r, conteudos(), ao_lado), "");
  }
  EXPECT_TRUE(conteudo_de(fora).empty());
  EXPECT_EQ(ler_arquivo(ao_lado / "caixa" / "x.txt"), arquivos[3].second);
}

// A hard link of the user's: bxx.txt is another name of ant.txt, whose
// bytes are the date's and which the request finds identical first.
// Replace puts the date's bxx.txt in its place (a rename replaces the name,
// never the file ant.txt still names), as on a disk without the link; keep
// puts it beside.
TEST_F(Restauro, LigacaoFisicaDoUsuarioSubstituidaComoPedido) {
  escrever_arquivo(origem / "ant.txt", "ant da data");
  escrever_arquivo(origem / "bxx.txt", "bxx da data");
  escrever_arquivo(origem / "a" / "x.txt", "x de a");
  escrever_arquivo(origem / "b" / "x.txt", "x de b");
  backup(T1);
  for (bool substituir : {true, false}) {
    SCOPED_TRACE(substituir ? "replace" : "keep");
    const fs::path para = *base / (substituir ? "substituir" : "manter");
    const fs::path pasta = juntar_relativo(para, chave(origem));
    escrever_arquivo(pasta / "ant.txt", "ant da data");
    ASSERT_EQ(::link((pasta / "ant.txt").c_str(), (pasta / "bxx.txt").c_str()), 0);
    Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
    p.itens = {chave(origem / "ant.txt"), chave(origem / "bxx.txt")};
    p.para = para.string();
    p.substituir = substituir;
    auto r = restaurar(p);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_TRUE(r->falhas.empty());
    EXPECT_EQ(r->iguais, 1u);
    EXPECT_EQ(r->restaurados, 1u);
    EXPECT_EQ(ler_arquivo(pasta / "ant.txt"), "ant da data");
    if (substituir) {
      EXPECT_TRUE(r->renomeados.empty());
      EXPECT_EQ(ler_arquivo(pasta / "bxx.txt"), "bxx da data");
    } else {
      EXPECT_EQ(r->renomeados, std::vector<std::string>{(pasta / "bxx (restaurado).txt").string()});
      EXPECT_EQ(ler_arquivo(pasta / "bxx.txt"), "ant da data");
    }
  }
  // Another name of the user's does not hide the request's file reached
  // through a link on the way: b is a link to a, whose x.txt is the date's
  // and has another name; b/x.txt goes beside it.
  const fs::path a = origem / "a";
  ASSERT_EQ(::link((a / "x.txt").c_str(), (origem / "outro-nome.txt").c_str()), 0);
  fs::remove_all(origem / "b");
  fs::create_directory_symlink(a, origem / "b");
  Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
  p.itens = {chave(a), chave(origem / "b")};
  p.substituir = true;
  auto r = restaurar(p);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->iguais, 1u);
  EXPECT_EQ(r->renomeados, std::vector<std::string>{(origem / "b" / "x (restaurado).txt").string()});
  EXPECT_EQ(ler_arquivo(a / "x.txt"), "x de a");
  EXPECT_EQ(ler_arquivo(a / "x (restaurado).txt"), "x de b");
}

// Twins on both sides of a group's end: 300 names in upper case, then
// their 300 lower-case twins (keys come sorted), with names that the new
// names beside meet ignoring case ("a (restaurado).txt", "A (restaurado).txt"),
// restored again and again onto a disk that ignores case: through the
// case-blind system, then on a real one (exFAT through FUSE gives each
// spelling its own inode). A restore stopped part-way, then done again,
// as well.
class GemeosEntreGrupos : public Restauro {
 protected:
  std::vector<std::string> data;
  void SetUp() override {
    Restauro::SetUp();
    std::vector<std::string> nomes = {"a.txt", "A.txt", "a (restaurado).txt", "A (restaurado).txt"};
    for (int i = 0; i < 300; ++i)
      for (const char* l : {"F", "f"}) nomes.push_back(l + std::to_string(1000 + i) + ".txt");
    for (const std::string& nome : nomes) {
      escrever_arquivo(origem / "g" / nome, "conteudo de " + nome);
      data.push_back("conteudo de " + nome);
    }
    backup(T1);
  }
  fs::path pasta_de(const fs::path& para) const { return juntar_relativo(para, chave(origem / "g")); }
};
const std::vector<bool> REPETIDOS = {true, true, false, true};

TEST_F(GemeosEntreGrupos, PeloSistemaSemCaixa) {
  const fs::path para = *base / "pendrive";
  SemCaixa disco(para);
  mesmas_pastas(disco);
  auto aberto = abrir_repo(repo_dir(), Acesso{Acesso::Nenhum{}}, disco.ctx());
  ASSERT_TRUE(aberto.has_value());
  const fs::path real = disco.d(pasta_de(para).string());
  int vez = 0;
  for (bool substituir : REPETIDOS) {
    SCOPED_TRACE(++vez);
    Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
    p.para = para.string();
    p.substituir = substituir;
    auto r = restaurar_selecao(*aberto, p, diario, {}, cancelar);
    EXPECT_EQ(errado(r, data, real), "");
    if (vez == 1) {
      ASSERT_TRUE(r.has_value());
      EXPECT_EQ(r->renomeados.size(), 302u);
    }
  }
  EXPECT_TRUE(temporarios_em(real).empty());

  // Stopped once a third is done, then asked again with replace.
  fs::remove_all(para);
  Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
  p.para = para.string();
  p.substituir = true;
  OuvinteRestauro parar = [this](const ProgressoRestauro& e) {
    if (e.feitos >= 200) cancelar = true;
  };
  auto r = restaurar_selecao(*aberto, p, diario, parar, cancelar);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->cancelado);
  cancelar = false;
  EXPECT_EQ(errado(restaurar_selecao(*aberto, p, diario, {}, cancelar), data, real), "");
  EXPECT_TRUE(temporarios_em(real).empty());
}

TEST_F(GemeosEntreGrupos, NumDiscoFatDeVerdade) {
  const fs::path ponto = *base / "pendrive";
  int rc = 0;
  const std::string pular = com_disco_sem_caixa(*base, ponto, [&]() -> int {
    int falhou = 0;
    const fs::path para = ponto / "volta";
    int vez = 0;
    for (bool substituir : REPETIDOS) {
      ++vez;
      Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
      p.para = para.string();
      p.substituir = substituir;
      if (const std::string e = errado(restaurar(p), data, pasta_de(para)); !e.empty()) {
        std::fprintf(stderr, "restore %d: %s\n", vez, e.c_str());
        falhou |= 2;
      }
    }
    if (!temporarios_em(pasta_de(para)).empty()) falhou |= 4;
    // Stopped once a third is done, then asked again with replace.
    Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
    p.para = (ponto / "parado").string();
    p.substituir = true;
    Repo repo = abrir();
    auto r = restaurar_selecao(repo, p, diario, [this](const ProgressoRestauro& e) {
      if (e.feitos >= 200) cancelar = true;
    }, cancelar);
    cancelar = false;
    if (!r || !r->cancelado) falhou |= 8;
    if (const std::string e = errado(restaurar(p), data, pasta_de(ponto / "parado")); !e.empty()) {
      std::fprintf(stderr, "after a stop: %s\n", e.c_str());
      falhou |= 2;
    }
    return falhou;
  }, rc);
  if (!pular.empty()) GTEST_SKIP() << pular;
  EXPECT_EQ(rc, 0) << "1: the disk does not ignore case; 2: a restore lost a file or miscounted "
                      "(see standard error); 4: a temporary file stayed; 8: not stopped";
}

// A link at the original place (b -> a) with case twins on both sides, on
// a disk that tells case apart: each of b's names leads to a's file this
// restore wrote and goes beside it, with replace, the first time and the
// next; then keep alike.
TEST_F(Restauro, LinkNoLugarOriginalComGemeos) {
  std::vector<std::string> data;
  for (const char* pasta : {"a", "b"})
    for (const char* nome : {"X.txt", "x.txt"}) {
      const std::string c = std::string(nome) + " de " + pasta;
      escrever_arquivo(origem / "l" / pasta / nome, c);
      data.push_back(c);
    }
  backup(T1);
  const fs::path a = origem / "l" / "a";
  escrever_arquivo(a / "x.txt", "mudado pelo usuario");
  fs::remove_all(origem / "l" / "b");
  fs::create_directory_symlink(a, origem / "l" / "b");
  int vez = 0;
  for (bool substituir : {true, true, false}) {
    SCOPED_TRACE(++vez);
    Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
    p.itens = {chave(origem / "l")};
    p.substituir = substituir;
    auto r = restaurar(p);
    EXPECT_EQ(errado(r, data, a), "");
    EXPECT_EQ(ler_arquivo(a / "X.txt"), "X.txt de a");
    EXPECT_EQ(ler_arquivo(a / "x.txt"), "x.txt de a");
  }
}

// Plain and encrypted alike: twins of the date restored with replace, then
// again, then with keep onto a disk that ignores case; nothing is lost.
TEST_P(RodadasAlternadas, GemeosRestauradosDeNovoPeloSistemaSemCaixa) {
  escrever_arquivo(origem / "A.TXT", "o maiusculo");
  ASSERT_NO_FATAL_FAILURE(backup(T1 + std::chrono::hours(6)));
  const fs::path para = *base / "pendrive";
  SemCaixa disco(para);
  mesmas_pastas(disco);
  auto repo = abrir_repo(repo_dir(), GetParam() ? Acesso{Acesso::Chave{k}} : Acesso{Acesso::Nenhum{}},
                         disco.ctx());
  ASSERT_TRUE(repo.has_value());
  const fs::path real = disco.d(juntar_relativo(para, chave(origem)).string());
  int vez = 0;
  for (bool substituir : {true, true, false}) {
    SCOPED_TRACE(++vez);
    Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
    p.para = para.string();
    p.substituir = substituir;
    EXPECT_EQ(errado(restaurar_selecao(*repo, p, diario, {}, cancelar), {"o maiusculo", A}, real), "");
  }
}

// A link of the user's where the folder of the twins goes, on a disk that
// ignores case: keep puts the folder beside it, and the twins there go
// beside one another; replace puts a real folder in the link's place. Each
// mode twice, and a selection of one twin first.
TEST_F(TresCaixas, LinkNaPastaEscolhidaPeloSistemaSemCaixa) {
  for (bool substituir : {false, true}) {
    SCOPED_TRACE(substituir ? "replace" : "keep");
    const fs::path para = *base / (substituir ? "substituir" : "manter");
    SemCaixa disco(para);
    mesmas_pastas(disco);
    auto aberto = abrir_repo(repo_dir(), Acesso{Acesso::Nenhum{}}, disco.ctx());
    ASSERT_TRUE(aberto.has_value());
    const fs::path real = disco.d(pasta_de(para).string());
    const fs::path fora = *base / (substituir ? "fora-s" : "fora-m");
    escrever_arquivo(fora / "foto.jpg", "do usuario");
    fs::create_directories(real.parent_path());
    ASSERT_EQ(::symlink(fora.c_str(), real.c_str()), 0);
    fs::path onde = real;
    if (!substituir) onde += " (restaurado)";
    Pedido p = pedido(listar_indices(repo_dir(), ctx_real()).back());
    p.para = para.string();
    p.substituir = substituir;
    p.itens = {chave(origem / "fotos" / "foto.jpg")};
    auto r = restaurar_selecao(*aberto, p, diario, {}, cancelar);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_TRUE(r->falhas.empty());
    p.itens.clear();
    for (int vez = 0; vez < 2; ++vez) {
      SCOPED_TRACE(vez + 1);
      EXPECT_EQ(errado(restaurar_selecao(*aberto, p, diario, {}, cancelar), conteudos_da_data(fotos),
                       onde),
                "");
    }
    EXPECT_EQ(arquivos_de(fora), (std::map<std::string, std::string>{{"foto.jpg", "do usuario"}}));
  }
}

// ---- restaurar_arquivo on its own

class UmArquivo : public Restauro {
 protected:
  Repo repo{{}, {}, {}, ctx_real()};
  fs::path guardado;
  Entrada entrada;
  void SetUp() override {
    Restauro::SetUp();
    repo.caminho = *base / "repo";
    repo.ctx = sis.ctx();
    guardado = *base / "repo" / "atual" / "x.bin";
    guardar("conteudo guardado");
  }
  void guardar(std::string_view conteudo) {
    escrever_arquivo(guardado, conteudo);
    entrada = Entrada{conteudo.size(), static_cast<__int128>(1234567890) * 1000000000 + 42,
                      sha_hex(conteudo)};
  }
};

TEST_F(UmArquivo, PastasFaltandoSaoCriadasEHoraAplicada) {
  const fs::path alvo = *base / "novo" / "fundo" / "x.bin";
  ASSERT_TRUE(restaurar_arquivo(repo, guardado, entrada, alvo).has_value());
  EXPECT_EQ(ler_arquivo(alvo), "conteudo guardado");
  EXPECT_EQ(mtime_ns(alvo), entrada.modificado);
  EXPECT_EQ(conteudo_de(*base / "novo"), (std::set<std::string>{"fundo", "fundo/x.bin"}));

  // modificado 0 keeps the time of writing.
  entrada.modificado = 0;
  const auto antes = std::chrono::system_clock::now() - std::chrono::seconds(5);
  ASSERT_TRUE(restaurar_arquivo(repo, guardado, entrada, alvo).has_value());
  EXPECT_GT(mtime_ns(alvo), nanossegundos(timespec{std::chrono::system_clock::to_time_t(antes), 0}));
}

TEST_F(UmArquivo, VazioRestauraVazio) {
  guardar("");
  const fs::path alvo = *base / "v" / "vazio";
  ASSERT_TRUE(restaurar_arquivo(repo, guardado, entrada, alvo).has_value());
  EXPECT_TRUE(fs::is_regular_file(alvo));
  EXPECT_EQ(fs::file_size(alvo), 0u);
}

TEST_F(UmArquivo, NaoConfereDeixaOAlvoComoEstava) {
  struct Caso {
    const char* nome;
    Entrada esperado;
  };
  const std::string conteudo = "conteudo guardado";
  std::string maiusculas = sha_hex(conteudo);
  for (auto& c : maiusculas) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const Caso casos[] = {
      {"outro hash", Entrada{conteudo.size(), 0, sha_hex("conteudo guardadO")}},
      {"tamanho diferente", Entrada{conteudo.size() + 1, 0, sha_hex(conteudo)}},
      {"hash em maiusculas", Entrada{conteudo.size(), 0, maiusculas}},
  };
  const fs::path existente = *base / "alvo" / "existente.txt";
  escrever_arquivo(existente, "do usuario");
  definir_mtime(existente, 1000000000, 1);
  for (const auto& c : casos) {
    for (const fs::path& alvo : {existente, *base / "alvo" / "novo.txt"}) {
      auto r = restaurar_arquivo(repo, guardado, c.esperado, alvo);
      ASSERT_FALSE(r.has_value()) << c.nome;
      EXPECT_EQ(r.error().tipo, TipoErroIo::DadosInvalidos) << c.nome;
      EXPECT_EQ(r.error().texto(), nucleo::frase("erro-guardado-nao-confere")) << c.nome;
    }
  }
  EXPECT_EQ(ler_arquivo(existente), "do usuario");
  EXPECT_EQ(mtime_ns(existente), static_cast<__int128>(1000000000) * 1000000000 + 1);
  EXPECT_EQ(conteudo_de(*base / "alvo"), std::set<std::string>{"existente.txt"});
}

TEST_F(UmArquivo, PastaNoAlvoFalhaESemTemporario) {
  const fs::path alvo = *base / "alvo" / "pasta";
  fs::create_directories(alvo / "dentro");
  auto r = restaurar_arquivo(repo, guardado, entrada, alvo);
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(fs::is_directory(alvo / "dentro"));
  EXPECT_EQ(conteudo_de(*base / "alvo"), (std::set<std::string>{"pasta", "pasta/dentro"}));
}

TEST_F(UmArquivo, DiscoCheioNaoTocaOAlvo) {
  const fs::path alvo = *base / "alvo" / "x.txt";
  escrever_arquivo(alvo, "original");
  {
    sis.armar({teste::Chamada::Escrever, "*.tbk-tmp", ENOSPC});
    auto r = restaurar_arquivo(repo, guardado, entrada, alvo);
    sis.desarmar();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, TipoErroIo::SemEspaco);
  }
  EXPECT_EQ(ler_arquivo(alvo), "original");
  EXPECT_EQ(conteudo_de(*base / "alvo"), std::set<std::string>{"x.txt"});
}

TEST_F(UmArquivo, LinkNoLugarDoTemporarioNaoEhSeguido) {
  const fs::path alvo = *base / "alvo" / "x.txt";
  escrever_arquivo(*base / "vitima", "intacta");
  fs::create_directories(alvo.parent_path());
  ASSERT_EQ(::symlink((*base / "vitima").c_str(), caminho_tmp_copia(alvo).c_str()), 0);
  auto r = restaurar_arquivo(repo, guardado, entrada, alvo);
  EXPECT_FALSE(r.has_value());
  EXPECT_EQ(ler_arquivo(*base / "vitima"), "intacta");
  EXPECT_FALSE(fs::exists(alvo));
}

// A temporary file another writer holds (another restore at the same time,
// or a name the disk takes for the same as this one's) is never taken over,
// emptied or deleted: this write fails instead, and the other one lands.
TEST_F(UmArquivo, TemporarioVivoDeOutroNaoETomado) {
  const fs::path alvo = *base / "alvo" / "x.txt";
  RestauroPendente vivo(repo, guardado, entrada, alvo, alvo, SeExistir::Substituir);
  ASSERT_TRUE(vivo.escrever(CriarPasta::Sim).has_value());
  const fs::path outro = *base / "repo" / "atual" / "y.bin";
  escrever_arquivo(outro, "o outro");
  auto r = restaurar_arquivo(repo, outro, Entrada{7, 0, sha_hex("o outro")}, alvo);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().codigo_os, EBUSY);
  ASSERT_TRUE(vivo.colocar({.sincronizar_pasta = true}).has_value());
  EXPECT_EQ(ler_arquivo(alvo), "conteudo guardado");
  EXPECT_EQ(conteudo_de(*base / "alvo"), std::set<std::string>{"x.txt"});
}

TEST_F(UmArquivo, FifoNoLugarDaCopiaGuardadaNaoTrava) {
  const fs::path fifo = *base / "repo" / "atual" / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path alvo = *base / "alvo" / "x.txt";
  auto r = restaurar_arquivo(repo, fifo, entrada, alvo);
  ASSERT_FALSE(r.has_value());
  EXPECT_FALSE(fs::exists(alvo));
  EXPECT_TRUE(conteudo_de(*base / "alvo").empty());
}

TEST_F(UmArquivo, CifradoComChaveCertaEErrada) {
  Chave chave{};
  for (std::size_t i = 0; i < chave.size(); ++i) chave[i] = static_cast<std::uint8_t>(i + 3);
  // Three blocks and a bit, so the copy crosses block and buffer edges.
  std::string conteudo(3 * TAMANHO_BLOCO + 777, '\0');
  for (std::size_t i = 0; i < conteudo.size(); ++i) conteudo[i] = static_cast<char>(i * 131 % 251);
  const fs::path tbk = *base / "repo" / "atual" / "g.bin.tbk";
  {
    fs::create_directories(tbk.parent_path());
    int fd = ::open(tbk.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    auto e = EscritorCifrado::novo(fd, chave, cofre::sistema_real());
    ASSERT_TRUE(e.has_value());
    ASSERT_TRUE(e->escrever(std::span(reinterpret_cast<const std::uint8_t*>(conteudo.data()),
                                      conteudo.size()))
                    .has_value());
    ASSERT_TRUE(e->terminar().has_value());
    ::close(fd);
  }
  Entrada e{conteudo.size(), 0, sha_hex(conteudo)};
  repo.chave = chave;
  const fs::path alvo = *base / "alvo" / "g.bin";
  ASSERT_TRUE(restaurar_arquivo(repo, tbk, e, alvo).has_value());
  EXPECT_EQ(ler_arquivo(alvo) == conteudo, true);

  Chave outra = chave;
  outra[0] ^= 1;
  repo.chave = outra;
  const fs::path alvo2 = *base / "alvo" / "g2.bin";
  auto r = restaurar_arquivo(repo, tbk, e, alvo2);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().texto(), nucleo::frase("erro-cifrado-danificado"));
  EXPECT_FALSE(fs::exists(alvo2));
  EXPECT_EQ(conteudo_de(*base / "alvo"), std::set<std::string>{"g.bin"});
}

// ---- filtro_selecao

TEST(FiltroSelecao, Tabela) {
  struct Caso {
    std::vector<std::string> itens;
    const char* chave;
    bool esperado;
  };
  const Caso casos[] = {
      {{}, "qualquer/coisa", true},
      {{"C/Dados/Docs/"}, "C/Dados/Docs", true},
      {{"C/Dados/Docs/"}, "C/Dados/Docs/a.txt", true},
      {{"C/Dados/Docs/"}, "C/Dados/Docs/sub/b.txt", true},
      {{"C/Dados/Docs/"}, "C/Dados/Docs2/x", false},
      {{"C/Dados/Docs"}, "C/Dados/Doc", false},
      {{"C/Dados/docs"}, "C/Dados/Docs/a.txt", false},
      {{"///"}, "x/y", true},
      {{""}, "x/y", true},
      {{"a/b.txt"}, "a/b.txt", true},
      {{"a/b.txt"}, "a/b.txt.bak", false},
      {{"z", "a"}, "a/1", true},
      {{"z", "y"}, "a/1", false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(filtro_selecao(c.itens, c.chave), c.esperado) << c.chave;
}

TEST(DentroDe, ComponentesInteiros) {
  EXPECT_TRUE(dentro_de("/a/b", "/a/b"));
  EXPECT_TRUE(dentro_de("/a/b/c", "/a/b/"));
  EXPECT_FALSE(dentro_de("/a/bc", "/a/b"));
  EXPECT_FALSE(dentro_de("/a", "/a/b"));
}

// ---- the restore test

// A repository of `n` stored files made directly (no run), sizes i % 97 + 1
// except the largest at position `maior`.
void repositorio_grande(const Repo& repo, std::size_t n, std::size_t maior) {
  MapaEstado estado;
  for (std::size_t i = 0; i < n; ++i) {
    char nome[32];
    std::snprintf(nome, sizeof nome, "dados/f%04zu.txt", i);
    std::string conteudo(i == maior ? 500 : i % 97 + 1, static_cast<char>('a' + i % 26));
    escrever_arquivo(caminho_atual(repo, nome), conteudo);
    estado[nome] = Entrada{conteudo.size(), 0, sha_hex(conteudo)};
  }
  ASSERT_TRUE(salvar_estado(repo.caminho, estado, ctx_real()).has_value());
}

TEST_F(Restauro, TesteDeMilArquivosRestauraTrintaENadaFica) {
  auto repo = preparar_repo("pc", plano, 0, sis.ctx());
  ASSERT_TRUE(repo.has_value());
  repositorio_grande(*repo, 1000, 537);
  auto t = executar_teste(config, plano, diario, sis.ctx());
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].destino, destino.string());
  ASSERT_TRUE(t[0].desfecho.has_value()) << t[0].desfecho.error();
  EXPECT_TRUE(t[0].desfecho->ok);
  EXPECT_EQ(t[0].desfecho->conferidos, 30u);
  EXPECT_TRUE(t[0].desfecho->problemas.empty());
  EXPECT_GE(t[0].desfecho->bytes, 500u + 29u);
  EXPECT_TRUE(conteudo_de(tmp).empty());
  EXPECT_EQ(diario.linhas.back().nivel, NivelDiario::Ok);
  EXPECT_EQ(diario.linhas.back().etapa, "teste");
  EXPECT_EQ(diario.linhas.back().mensagem,
            nucleo::frase("diario-teste-ok",
                          {{"n", 30.0}, {"tamanho", nucleo::formatar_tamanho(t[0].desfecho->bytes)}}));
  auto h = historico();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].tipo, TipoExecucao::Teste);
  EXPECT_TRUE(h[0].ok);
  EXPECT_EQ(h[0].arquivos, 30u);
  EXPECT_EQ(h[0].bytes, t[0].desfecho->bytes);
  EXPECT_EQ(h[0].mensagem, "");
}

TEST_F(Restauro, TesteVazioEDestinoAusente) {
  plano.destinos = {Destino{TipoDestino::Disco, (*base / "desligado").string(), "USB"},
                    Destino{TipoDestino::Disco, destino.string(), ""}};
  auto t = executar_teste(config, plano, diario, sis.ctx());
  ASSERT_EQ(t.size(), 2u);
  ASSERT_FALSE(t[0].desfecho.has_value());
  EXPECT_EQ(t[0].destino, (*base / "desligado").string());
  const auto* ausente = t[0].desfecho.error().se<ErroCofre::DestinoAusente>();
  ASSERT_NE(ausente, nullptr) << t[0].desfecho.error();
  EXPECT_EQ(ausente->destino, (*base / "desligado").string());
  ASSERT_TRUE(t[1].desfecho.has_value());
  EXPECT_EQ(*t[1].desfecho, DesfechoTeste{});
  ASSERT_EQ(diario.linhas.size(), 1u);
  EXPECT_EQ(diario.linhas[0].nivel, NivelDiario::Aviso);
  EXPECT_EQ(diario.linhas[0].mensagem, nucleo::frase("diario-teste-vazio"));
  // Only the tested destination has an entry; no temporary folder was made.
  auto h = historico();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].destino, destino.string());
  EXPECT_FALSE(h[0].ok);
  EXPECT_EQ(h[0].mensagem, "");
  EXPECT_TRUE(conteudo_de(tmp).empty());
}

TEST_F(Restauro, TesteSoOsOitoPrimeirosDestinos) {
  plano.destinos.clear();
  for (int i = 0; i < 10; ++i)
    plano.destinos.push_back(Destino{TipoDestino::Disco, (*base / ("d" + std::to_string(i))).string(), ""});
  auto t = executar_teste(config, plano, diario, sis.ctx());
  EXPECT_EQ(t.size(), 8u);
}

TEST_F(Restauro, PastaDoTesteEPrivadaENova) {
  auto a = criar_pasta_teste(sis);
  auto b = criar_pasta_teste(sis);
  ASSERT_TRUE(a.has_value());
  ASSERT_TRUE(b.has_value());
  EXPECT_NE(*a, *b);
  EXPECT_EQ(a->parent_path(), tmp);
  EXPECT_TRUE(a->filename().string().starts_with("tavori-backup-teste-" + std::to_string(::getpid()) + "-"));
  struct stat st;
  ASSERT_EQ(::lstat(a->c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// A fixed sequence of random numbers as the system's random source; counts
// the draws.
class Sorteios : public teste::SistemaComFalhas {
 public:
  explicit Sorteios(std::vector<std::uint64_t> valores, bool falha = false)
      : valores_(std::move(valores)), falha_(falha) {
    fonte_aleatoria = [this](std::span<std::uint8_t> s) {
      if (falha_) {
        ++feitos;
        return false;
      }
      std::uint64_t v = valores_.empty() ? 0 : valores_[feitos % valores_.size()];
      ++feitos;
      std::memcpy(s.data(), &v, std::min(s.size(), sizeof v));
      return true;
    };
  }
  std::size_t feitos = 0;

 private:
  std::vector<std::uint64_t> valores_;
  bool falha_;
};

TEST_F(Restauro, TesteRestauraOMaiorEMaisVinteENove) {
  // Draws 0..28 pick the files of 1..29 bytes; the 500-byte file comes on
  // top of them, so the bytes prove which files were restored.
  auto repo = preparar_repo("pc", plano, 0, sis.ctx());
  ASSERT_TRUE(repo.has_value());
  repositorio_grande(*repo, 1000, 537);
  std::vector<std::uint64_t> valores;
  for (std::uint64_t i = 0; i < 29; ++i) valores.push_back(i);
  Sorteios s(valores);
  mesmas_pastas(s);
  auto t = executar_teste(config, plano, diario, s.ctx());
  ASSERT_EQ(t.size(), 1u);
  ASSERT_TRUE(t[0].desfecho.has_value()) << t[0].desfecho.error();
  EXPECT_EQ(t[0].desfecho->conferidos, 30u);
  EXPECT_EQ(t[0].desfecho->bytes, 500u + 29u * 30u / 2u);
  EXPECT_EQ(s.feitos, 29u);
  EXPECT_TRUE(conteudo_de(tmp).empty());
}

TEST(SortearAmostra, Casos) {
  {  // one entry: no draw at all
    Sorteios s({5});
    std::vector<std::uint64_t> t{7};
    EXPECT_EQ(sortear_amostra(t, s), std::vector<std::size_t>{0});
    EXPECT_EQ(s.feitos, 0u);
  }
  {  // equal largest sizes: the last in key order first
    Sorteios s({0, 1, 2, 3});
    std::vector<std::uint64_t> t{9, 1, 9, 3};
    EXPECT_EQ(sortear_amostra(t, s), (std::vector<std::size_t>{2, 0, 1, 3}));
  }
  {  // draws that keep repeating run out after 20 per place
    Sorteios s({0});
    std::vector<std::uint64_t> t{5, 9, 1};
    EXPECT_EQ(sortear_amostra(t, s), (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(s.feitos, 60u);
  }
  {  // a failing source gives the number 0
    Sorteios s({}, true);
    std::vector<std::uint64_t> t{5, 9, 1};
    EXPECT_EQ(sortear_amostra(t, s), (std::vector<std::size_t>{1, 0}));
  }
  {  // 1000 entries, repeats among the draws: 30 distinct, the largest first
    std::vector<std::uint64_t> valores;
    for (std::uint64_t i = 0; i < 100; ++i)
      valores.push_back(i % 7 == 0 ? 537 : i % 3 == 0 ? 13 * (i - 1) + 3 : 13 * i + 3);
    Sorteios s(valores);
    std::vector<std::uint64_t> t(1000, 1);
    t[537] = 99;
    auto a = sortear_amostra(t, s);
    ASSERT_EQ(a.size(), 30u);
    EXPECT_EQ(a[0], 537u);
    EXPECT_EQ(std::set<std::size_t>(a.begin(), a.end()).size(), 30u);
  }
  EXPECT_TRUE(sortear_amostra(std::vector<std::uint64_t>{}, cofre::sistema_real()).empty());
}

// ---- teste_devido

TEST_F(Restauro, TesteDevido) {
  const Instante agora = T2;
  teste::HoraFixa relogio(agora);
  mesmas_pastas(relogio);
  auto teste = [](Instante fim, bool ok) {
    Execucao e;
    e.tipo = TipoExecucao::Teste;
    e.destino = "/d";
    e.inicio = rfc3339_local(fim, sistema_real());
    e.fim = rfc3339_local(fim, sistema_real());
    e.ok = ok;
    return e;
  };
  auto backup_ = [](Instante fim) {
    Execucao e;
    e.destino = "/d";
    e.inicio = e.fim = rfc3339_local(fim, sistema_real());
    e.ok = true;
    return e;
  };
  using std::chrono::days;
  using std::chrono::seconds;
  struct Caso {
    const char* nome;
    std::vector<Execucao> historico;
    bool devido;
  };
  Execucao ilegivel = teste(agora, true);
  ilegivel.fim = "ontem";
  const Caso casos[] = {
      {"sem historico", {}, true},
      {"so backups", {backup_(agora)}, true},
      {"fim ilegivel", {teste(agora - days(1), true), ilegivel}, true},
      {"7 dias e 1 s", {teste(agora - days(7) - seconds(1), true)}, true},
      {"7 dias e uma fracao", {teste(agora - days(7) - std::chrono::milliseconds(1), true)}, true},
      {"exatamente 7 dias", {teste(agora - days(7), true)}, false},
      {"falhou ha 6 dias", {teste(agora - days(6), false)}, false},
      {"o ultimo na ordem do arquivo", {teste(agora - days(1), true), teste(agora - days(9), true)}, true},
      {"backup depois do teste", {teste(agora - days(2), true), backup_(agora)}, false},
  };
  for (const auto& c : casos) {
    remover_historico("p1", sis.ctx());
    for (const auto& e : c.historico) ASSERT_TRUE(anexar_historico("p1", e, sis.ctx()).has_value());
    EXPECT_EQ(teste_devido("p1", relogio), c.devido) << c.nome;
  }
}

// The engine's failures reach the caller as kinds, whatever the language:
// the caller decides from the kind, and the text is made only at the edge.
TEST_F(DuasDatas, FalhasChegamComOSeuTipo) {
  nucleo::usar_idioma("en");
  const fs::path pasta_config = *base / "config";
  fs::create_directories(pasta_config);
  const auto tipo_io = [](TipoErroIo t) {
    return [t](const ErroCofre& e) { return e.e<ErroCofre::Io>() && e.se<ErroCofre::Io>()->erro.tipo == t; };
  };
  const auto config_com = [](TipoErroIo t) {
    return [t](const ErroCofre& e) {
      const auto* c = e.se<ErroCofre::ConfigIlegivel>();
      return c && c->erro.tipo == t;
    };
  };
  const auto falha = [](const auto& r) -> std::optional<ErroCofre> {
    if (r) return std::nullopt;
    return r.error();
  };
  struct Caso {
    const char* nome;
    std::function<std::optional<ErroCofre>()> fazer;
    std::function<bool(const ErroCofre&)> tipo;
  };
  const Caso casos[] = {
      {"selection that matches nothing",
       [&] {
         Pedido p = pedido(primeira);
         p.itens = {"nao/existe"};
         return falha(restaurar(p));
       },
       [](const ErroCofre& e) { return e.e<ErroCofre::NadaRestaurar>(); }},
      {"date that is gone", [&] { return falha(restaurar(pedido("2001-01-01T00-00-00"))); },
       [](const ErroCofre& e) {
         return e.e<ErroCofre::DataSumiu>() && e.se<ErroCofre::DataSumiu>()->data == "2001-01-01T00-00-00";
       }},
      {"relative target folder",
       [&] {
         Pedido p = pedido(primeira);
         p.para = "relativa";
         return falha(restaurar(p));
       },
       [](const ErroCofre& e) { return e.e<ErroCofre::PastaInexistente>(); }},
      {"target inside the repository",
       [&] {
         Pedido p = pedido(primeira);
         p.para = (repo_dir() / "indices").string();
         return falha(restaurar(p));
       },
       [](const ErroCofre& e) { return e.e<ErroCofre::RestaurarDentro>(); }},
      {"target folder that cannot be made",
       [&] {
         sis.armar({teste::Chamada::CriarPasta, (*base / "cheio").string(), ENOSPC});
         Pedido p = pedido(primeira);
         p.para = (*base / "cheio").string();
         auto r = falha(restaurar(p));
         sis.desarmar();
         return r;
       },
       tipo_io(TipoErroIo::SemEspaco)},
      {"damaged index, listed",
       [&] {
         const fs::path gz = repo_dir() / "indices" / (primeira + ".json.gz");
         const std::string antes = ler_arquivo(gz);
         escrever_arquivo(gz, antes.substr(0, antes.size() / 2));
         auto r = falha(listar_pasta(abrir(), primeira, "", std::nullopt));
         escrever_arquivo(gz, antes);
         return r;
       },
       [&](const ErroCofre& e) {
         const auto* d = e.se<ErroCofre::ListaDataDanificada>();
         return d && d->data == primeira && !d->detalhe.empty();
       }},
      {"folder without a backup",
       [&] { return falha(abrir_repo(destino, Acesso{Acesso::Nenhum{}}, sis.ctx())); },
       [](const ErroCofre& e) { return e.e<ErroCofre::SemBackupEm>(); }},
      {"description that cannot be read",
       [&] {
         sis.armar({teste::Chamada::Ler, "*/tavori-backup.json", EIO});
         auto r = falha(abrir_repo(repo_dir(), Acesso{Acesso::Nenhum{}}, sis.ctx()));
         sis.desarmar();
         return r;
       },
       [](const ErroCofre& e) {
         // The JSON reader passes a read failure on as its text.
         const auto* d = e.se<ErroCofre::DescricaoDanificada>();
         return d && d->erro.texto().find(std::strerror(EIO)) != std::string::npos;
       }},
      {"state that cannot be read",
       [&] {
         sis.armar({teste::Chamada::Abrir, "*/estado.json", EACCES});
         auto r = falha(ler_estado(repo_dir(), sis.ctx()));
         sis.desarmar();
         return r;
       },
       [](const ErroCofre& e) {
         const auto* d = e.se<ErroCofre::ListaDanificada>();
         return d && d->erro.tipo == TipoErroIo::SemPermissao;
       }},
      {"destination past the plan's", [&] { return falha(preparar_repo("pc", plano, 3, sis.ctx())); },
       [](const ErroCofre& e) { return e.e<ErroCofre::DestinoInexistente>(); }},
      {"settings that cannot be opened",
       [&] {
         escrever_arquivo(pasta_config / "config.json", "{}");
         sis.armar({teste::Chamada::Abrir, "*/config.json", EACCES});
         auto r = falha(ler_config(sis.ctx()));
         sis.desarmar();
         return r;
       },
       config_com(TipoErroIo::SemPermissao)},
      {"damaged settings, on the dashboard",
       [&] {
         escrever_arquivo(pasta_config / "config.json", "{\"formato\": ");
         auto r = falha(montar_painel(sis.ctx()));
         fs::remove(pasta_config / "config.json");
         return r;
       },
       config_com(TipoErroIo::DadosInvalidos)},
      {"plan argument of the wrong type",
       [&] { return falha(ler_argumento_plano("validar", nlohmann::json{{"plano", 1}})); },
       [](const ErroCofre& e) {
         const auto* a = e.se<ErroCofre::ArgumentoInvalido>();
         return a && a->chave == "plano" && a->comando == "validar" &&
                a->detalhe.starts_with("invalid type: integer `1`");
       }},
      {"restore test of an absent destination",
       [&] {
         Plano ausente = plano;
         ausente.destinos = {Destino{TipoDestino::Disco, (*base / "desligado").string(), ""}};
         auto t = executar_teste(config, ausente, diario, sis.ctx());
         return t.size() == 1 ? falha(t[0].desfecho) : std::nullopt;
       },
       [&](const ErroCofre& e) {
         const auto* a = e.se<ErroCofre::DestinoAusente>();
         return a && a->destino == (*base / "desligado").string();
       }},
  };
  for (const auto& c : casos) {
    const auto erro = c.fazer();
    ASSERT_TRUE(erro.has_value()) << c.nome;
    EXPECT_TRUE(c.tipo(*erro)) << c.nome << ": " << *erro;
  }
  nucleo::usar_idioma("pt-BR");
}

}  // namespace
}  // namespace cofre
