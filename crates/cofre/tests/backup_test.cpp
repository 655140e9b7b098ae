#include "cofre/backup.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <span>

#include <nlohmann/json.hpp>

#include "backup_util.h"
#include "util/chave.h"
#include "cofre/config.h"
#include "cofre/descritor.h"
#include "formatos/container.h"
#include "cofre/estado.h"
#include "cofre/historico.h"
#include "formatos/indice.h"
#include "cofre/restauro.h"
#include "repositorio/trava.h"
#include "repositorio/versoes.h"
#include "backup/copia.h"
#include "fuso_teste.h"
#include "repositorio/inacabada.h"
#include "repositorio/registro.h"
#include "nucleo/idioma.h"
#include "teste_util.h"

namespace cofre {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using teste::escrever_arquivo;
using teste::ler_arquivo;
using teste::sha_hex;

// A day of March 2026 at a UTC time, the zone of Cenario's system.
Instante em(int dia, int hora, int minuto = 0, int segundo = 0) {
  return sys_days{2026y / 3 / dia} + hours(hora) + minutes(minuto) + seconds(segundo);
}

// A plan with one source folder and destinations in a fresh folder, its
// configuration folder (histories, keys) inside it too.
struct Cenario {
  teste::PastaTemporaria pasta{teste::base_em_memoria()};
  teste::SistemaComFalhas sistema;     // faults armed per test
  teste::SistemaComPastas sem_falhas;  // the real system on the same folders
  // The engine's system: `sistema` in a time zone (UTC unless a test moves it).
  std::optional<fuso_teste::FusoFixo> fuso{std::in_place, "UTC", sistema};
  Config config;
  Plano plano;
  Diario diario;
  std::vector<std::pair<std::uint64_t, Andamento>> andamentos;
  OuvinteProgresso progresso = [this](std::uint64_t d, const Andamento& a) {
    andamentos.emplace_back(d, a);
  };
  std::atomic<bool> cancelar{false};

  explicit Cenario(int destinos = 1) {
    sistema.config = sem_falhas.config = (*pasta / "config").string();
    config.computador = "pc";
    plano.id = "p1";
    plano.nome = "Plano";
    plano.origens = {origem().string()};
    sistema.pasta_origens = origem().string();
    fs::create_directories(origem());
    plano.retencao_dias = 30;
    for (int i = 0; i < destinos; ++i) {
      auto d = *pasta / ("destino" + std::to_string(i));
      fs::create_directories(d);
      plano.destinos.push_back(Destino{TipoDestino::Disco, d.string(), ""});
    }
  }
  fs::path origem() const { return *pasta / "origem"; }
  fs::path arquivo(const std::string& rel) const { return origem() / rel; }
  std::string chave(const std::string& rel) const { return chave_relativa(arquivo(rel)); }
  void escrever(const std::string& rel, std::string_view c) { escrever_arquivo(arquivo(rel), c); }
  fs::path repo(std::size_t i = 0) const {
    return caminho_repo(plano.destinos[i].caminho, config.computador, plano.id);
  }
  Repo aberto(std::size_t i = 0) {
    auto r = abrir_repo(repo(i), Acesso{Acesso::Nenhum{}}, sem_falhas.ctx());
    EXPECT_TRUE(r.has_value());
    return *r;
  }
  std::vector<ResultadoDestino> rodar(Instante quando) {
    sistema.hora = quando;
    return executar_plano(config, plano, diario, progresso, cancelar, ctx());
  }
  Contexto ctx() { return fuso->ctx(); }
};

// Every file below a folder, relative path -> content.
std::map<std::string, std::string> arvore(const fs::path& raiz) {
  std::map<std::string, std::string> r;
  if (!fs::exists(raiz)) return r;
  for (auto& e : fs::recursive_directory_iterator(raiz))
    if (e.is_regular_file()) r[e.path().lexically_relative(raiz).string()] = ler_arquivo(e.path());
  return r;
}

// Every stored date's files can be found, and hash to what the index says.
void confere_todas_as_datas(const Repo& repo) {
  auto estado = ler_estado(repo.caminho, ctx_real());
  ASSERT_TRUE(estado.has_value());
  Localizador loc{listar_versoes(repo.caminho, ctx_real()), repo, *estado, {}};
  auto datas = listar_indices(repo.caminho, ctx_real());
  ASSERT_FALSE(datas.empty());
  Ferramentas ferramentas;
  for (const auto& data : datas) {
    auto indice = ler_indice(repo.caminho, data, ctx_real());
    ASSERT_TRUE(indice.has_value()) << data;
    for (const auto& [k, e] : indice->arquivos) {
      auto p = localizar_guardado(loc, k, e.sha256.texto(), data);
      ASSERT_TRUE(p.has_value()) << data << " " << k;
      auto h = sha256_guardado(repo, *p, &ferramentas);
      ASSERT_TRUE(h.has_value()) << *p;
      EXPECT_EQ(h->first, e.sha256) << data << " " << k;
      EXPECT_EQ(h->second, e.tamanho) << data << " " << k;
    }
  }
}

TEST(ExecutarPlano, DoisDestinosGuardamCopiasIguaisComEstadoIndiceEHistorico) {
  Cenario c(2);
  c.escrever("a.txt", "alfa");
  c.escrever("sub/b.txt", "beta beta");
  c.escrever("sub/mais/fundo/c.bin", std::string(200000, 'c'));
  c.escrever("vazio", "");
  std::string grande(3 * 1048576 + 5, 'g');  // copied alone, not in a group
  grande[1048576] = 'h';
  c.escrever("grande.bin", grande);
  auto r = c.rodar(em(14, 10, 22, 5));
  ASSERT_EQ(r.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(r[i].ok) << r[i].mensagem;
    EXPECT_EQ(r[i].destino, c.plano.destinos[i].caminho);
    ASSERT_TRUE(r[i].resultado);
    EXPECT_EQ(r[i].resultado->copiados, 5u);
    EXPECT_EQ(r[i].resultado->arquivos, 5u);
    const auto prefixo = chave_relativa(c.origem());
    // atual mirrors the source, byte for byte.
    EXPECT_EQ(arvore(c.repo(i) / "atual" / prefixo), arvore(c.origem()));
    auto estado = ler_estado(c.repo(i), ctx_real());
    ASSERT_TRUE(estado.has_value());
    ASSERT_EQ(estado->size(), 5u);
    for (const auto& [rel, conteudo] : arvore(c.origem()))
      EXPECT_EQ(estado->at(c.chave(rel)).sha256, sha_hex(conteudo)) << rel;
    auto datas = listar_indices(c.repo(i), ctx_real());
    ASSERT_EQ(datas, std::vector<std::string>{r[i].resultado->carimbo});
    auto indice = ler_indice(c.repo(i), datas[0], ctx_real());
    ASSERT_TRUE(indice.has_value());
    EXPECT_EQ(indice->arquivos, *estado);
    EXPECT_EQ(indice->computador, "pc");
    EXPECT_EQ(indice->origens, c.plano.origens);
  }
  auto historico = ler_historico("p1", c.sistema.ctx());
  ASSERT_EQ(historico.size(), 2u);
  EXPECT_EQ(historico[0].destino, c.plano.destinos[0].caminho);
  EXPECT_EQ(historico[1].destino, c.plano.destinos[1].caminho);
  EXPECT_TRUE(historico[1].ok);
  EXPECT_EQ(historico[1].copiados, 5u);

  // Nothing changed: nothing copied, no new index, the state as it was.
  auto estado_antes = ler_arquivo(c.repo(0) / "estado.json");
  auto r2 = c.rodar(em(14, 11));
  ASSERT_EQ(r2.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(r2[i].resultado);
    EXPECT_TRUE(r2[i].ok);
    EXPECT_EQ(r2[i].resultado->copiados, 0u);
    EXPECT_EQ(listar_indices(c.repo(i), ctx_real()).size(), 1u);
    EXPECT_FALSE(fs::exists(c.repo(i) / "versoes"));
  }
  EXPECT_EQ(ler_arquivo(c.repo(0) / "estado.json"), estado_antes);
  EXPECT_EQ(ler_historico("p1", c.sistema.ctx()).size(), 4u);
  EXPECT_EQ(c.diario.linhas.back().mensagem,
            nucleo::frase("diario-concluido", {{"arquivos", 5.0}, {"copiados", 0.0},
                                               {"tamanho", nucleo::formatar_tamanho(0)}}));
}

TEST(ExecutarPlano, AlteradoEApagadoVaoParaVersoesEADataAnteriorContinuaInteira) {
  Cenario c;
  c.escrever("muda.txt", "primeira versao");
  c.escrever("some.txt", "vai sumir");
  c.escrever("fica.txt", "fica");
  auto r1 = c.rodar(em(14, 10));
  ASSERT_TRUE(r1[0].ok);
  const std::string data1 = r1[0].resultado->carimbo;

  c.escrever("muda.txt", "segunda versao, maior");
  fs::remove(c.arquivo("some.txt"));
  auto r2 = c.rodar(em(15, 10));
  ASSERT_TRUE(r2[0].ok) << r2[0].mensagem;
  const auto& b = *r2[0].resultado;
  EXPECT_EQ(b.copiados, 1u);
  EXPECT_EQ(b.versionados, 1u);
  EXPECT_EQ(b.apagados, 1u);
  EXPECT_EQ(b.arquivos, 2u);

  Repo repo = c.aberto();
  EXPECT_EQ(ler_arquivo(caminho_versao(repo, b.carimbo, c.chave("muda.txt"))), "primeira versao");
  EXPECT_EQ(ler_arquivo(caminho_versao(repo, b.carimbo, c.chave("some.txt"))), "vai sumir");
  EXPECT_EQ(ler_arquivo(caminho_atual(repo, c.chave("muda.txt"))), "segunda versao, maior");
  EXPECT_FALSE(fs::exists(caminho_atual(repo, c.chave("some.txt"))));
  auto lista = nlohmann::json::parse(ler_arquivo(c.repo() / "versoes" / b.carimbo / ".conteudo.json"));
  EXPECT_EQ(lista, (nlohmann::json{{c.chave("muda.txt"), sha_hex("primeira versao")},
                                   {c.chave("some.txt"), sha_hex("vai sumir")}}));
  auto indice1 = ler_indice(c.repo(), data1, ctx_real());
  ASSERT_TRUE(indice1.has_value());
  EXPECT_EQ(indice1->arquivos.at(c.chave("muda.txt")).sha256, sha_hex("primeira versao"));
  EXPECT_EQ(indice1->arquivos.at(c.chave("some.txt")).sha256, sha_hex("vai sumir"));
  EXPECT_EQ(listar_indices(c.repo(), ctx_real()).size(), 2u);
  confere_todas_as_datas(repo);
}

TEST(ExecutarPlano, OrigemQueELinkParaArquivoESeguidaLinksAbaixoNao) {
  Cenario c;
  c.escrever("dentro/real.txt", "real");
  escrever_arquivo(*c.pasta / "fora" / "alvo.txt", "alvo");
  fs::create_symlink(*c.pasta / "fora" / "alvo.txt", c.arquivo("dentro/link.txt"));
  fs::create_symlink(*c.pasta / "fora" / "alvo.txt", *c.pasta / "origem-link.txt");
  c.plano.origens.push_back((*c.pasta / "origem-link.txt").string());
  auto r = c.rodar(em(14, 10));
  ASSERT_TRUE(r[0].ok) << r[0].mensagem;
  auto estado = ler_estado(c.repo(), ctx_real());
  ASSERT_TRUE(estado.has_value());
  EXPECT_EQ(estado->size(), 2u);
  EXPECT_EQ(estado->at(chave_relativa(*c.pasta / "origem-link.txt")).sha256, sha_hex("alvo"));
  EXPECT_FALSE(estado->contains(c.chave("dentro/link.txt")));

  // Unchanged: the linked source is neither copied nor versioned again.
  auto r2 = c.rodar(em(15, 10));
  ASSERT_TRUE(r2[0].ok) << r2[0].mensagem;
  EXPECT_EQ(r2[0].resultado->copiados, 0u);
  EXPECT_EQ(r2[0].resultado->versionados, 0u);
  EXPECT_FALSE(fs::exists(c.repo() / "versoes"));
  EXPECT_EQ(listar_indices(c.repo(), ctx_real()).size(), 1u);
}

// Every entry below a folder, links not followed: relative path -> content,
// "<pasta>" or "<link>".
std::map<std::string, std::string> entradas(const fs::path& raiz) {
  std::map<std::string, std::string> r;
  for (auto& e : fs::recursive_directory_iterator(raiz)) {
    const std::string rel = e.path().lexically_relative(raiz).string();
    r[rel] = e.is_symlink() ? "<link>" : e.is_directory() ? "<pasta>" : ler_arquivo(e.path());
  }
  return r;
}

// A link planted inside the repository in place of one of its folders or
// files, to another folder of the user's: the run follows none of them. The
// link is replaced by what belongs there, the linked folder is left exactly
// as it was, and the run's copies all land in the repository.
TEST(ExecutarPlano, LinkPlantadoNoRepositorioNaoESeguido) {
  enum class Onde { PastaDaOrigem, Atual, Versoes, Arquivo };
  for (const Onde onde : {Onde::PastaDaOrigem, Onde::Atual, Onde::Versoes, Onde::Arquivo}) {
    SCOPED_TRACE(static_cast<int>(onde));
    Cenario c;
    c.escrever("a.txt", "a1");
    c.escrever("b.txt", "b1");
    c.escrever("sub/c.txt", "c1");
    ASSERT_TRUE(c.rodar(em(14, 10))[0].ok);

    // The user's other folder, holding names the repository would use.
    const fs::path outra = *c.pasta / "outra";
    const fs::path copia_da_origem = juntar_relativo(c.repo() / "atual", chave_relativa(c.origem()));
    const fs::path dentro = (copia_da_origem / "x").lexically_relative(c.repo() / "atual");
    escrever_arquivo(outra / "a.txt", "do usuario a");
    escrever_arquivo(outra / "b.txt", "do usuario b");
    escrever_arquivo(outra / "sub" / "c.txt", "do usuario c");
    escrever_arquivo(outra / dentro.parent_path() / "a.txt", "do usuario, fundo");
    const auto antes = entradas(outra);

    fs::path alvo;
    switch (onde) {
      case Onde::PastaDaOrigem: alvo = copia_da_origem; break;
      case Onde::Atual: alvo = c.repo() / "atual"; break;
      case Onde::Versoes: alvo = c.repo() / "versoes"; break;
      case Onde::Arquivo: alvo = copia_da_origem / "b.txt"; break;
    }
    fs::remove_all(alvo);
    if (onde == Onde::Arquivo)
      fs::create_symlink(outra / "b.txt", alvo);
    else
      fs::create_directory_symlink(outra, alvo);

    c.escrever("a.txt", "a2");  // changed: its previous copy moves to versoes
    fs::remove(c.arquivo("sub/c.txt"));  // vanished: its copy is retired
    c.escrever("d.txt", "d1");  // new
    auto r = c.rodar(em(15, 10));
    ASSERT_TRUE(r[0].ok) << r[0].mensagem;

    EXPECT_EQ(entradas(outra), antes);
    EXPECT_FALSE(fs::is_symlink(alvo));
    const auto atual = arvore(c.repo() / "atual");
    EXPECT_EQ(atual.size(), 3u);
    EXPECT_EQ(atual.at(c.chave("a.txt")), "a2");
    EXPECT_EQ(atual.at(c.chave("b.txt")), "b1");
    EXPECT_EQ(atual.at(c.chave("d.txt")), "d1");
    for (const auto& [rel, conteudo] : arvore(c.repo()))
      EXPECT_FALSE(conteudo.starts_with("do usuario")) << rel;
    auto estado = ler_estado(c.repo(), ctx_real());
    ASSERT_TRUE(estado.has_value());
    EXPECT_EQ(estado->size(), 3u);
    EXPECT_FALSE(estado->contains(c.chave("sub/c.txt")));

    // The next run finds the repository whole again.
    auto r3 = c.rodar(em(16, 10));
    ASSERT_TRUE(r3[0].ok) << r3[0].mensagem;
    EXPECT_EQ(r3[0].resultado->copiados, 0u);
  }
}

TEST(CaminhoTemporario, NomeLongoGanhaNomeCurtoQueAindaTerminaEmTbkTmp) {
  const std::string cabe(246, 'a'), nao_cabe(247, 'b');
  EXPECT_EQ(caminho_tmp_copia("/x/" + cabe), "/x/." + cabe + ".tbk-tmp");
  const fs::path curto = caminho_tmp_copia("/x/" + nao_cabe);
  EXPECT_EQ(curto.parent_path(), "/x");
  EXPECT_EQ(curto.filename().string().size(), 1u + 16u + 8u);
  EXPECT_TRUE(curto.filename().string().ends_with(".tbk-tmp"));
  EXPECT_NE(curto, caminho_tmp_copia("/x/" + std::string(247, 'c')));
}

TEST(ExecutarPlano, NomeDe250BytesEGuardadoERestaurado) {
  Cenario c;
  const std::string nome(250, 'n');
  c.escrever(nome, "nome comprido");
  auto r = c.rodar(em(14, 10));
  ASSERT_TRUE(r[0].ok) << r[0].mensagem;
  ASSERT_TRUE(r[0].resultado);
  EXPECT_TRUE(r[0].resultado->problemas.empty());
  EXPECT_EQ(r[0].resultado->copiados, 1u);
  Repo repo = c.aberto();
  auto estado = ler_estado(repo.caminho, ctx_real());
  ASSERT_TRUE(estado.has_value());
  const Entrada e = estado->at(c.chave(nome));
  EXPECT_EQ(e.sha256, sha_hex("nome comprido"));
  const fs::path para = *c.pasta / "restaurado" / nome;
  fs::create_directories(para.parent_path());
  auto feito = restaurar_arquivo(repo, caminho_atual(repo, c.chave(nome)), e, para);
  ASSERT_TRUE(feito.has_value()) << feito.error().texto();
  EXPECT_EQ(ler_arquivo(para), "nome comprido");
  EXPECT_EQ(std::distance(fs::directory_iterator(para.parent_path()), fs::directory_iterator()), 1);
}

// Encrypted copies end in ".tbk": a name of 252 to 255 bytes cannot get it.
// Such a file is reported in the user's language, the others are stored.
// A run's length comes from the context's monotonic clock, not the wall
// clock, which may jump.
TEST(ExecutarBackupDestino, DuracaoPeloRelogioMonotonicoDoContexto) {
  Cenario c;
  c.escrever("a.txt", "a");
  c.sistema.passo_monotonico = std::chrono::seconds(45);
  auto r = c.rodar(em(14, 10));
  ASSERT_TRUE(r[0].ok) << r[0].mensagem;
  EXPECT_EQ(r[0].resultado->segundos, 45u);
}

// With no worker thread to be had, the copies run on the run's own thread.
TEST(ExecutarBackupDestino, SemThreadsCopiaNoProprioFio) {
  Cenario c;
  for (int i = 0; i < 40; ++i) c.escrever("p" + std::to_string(i) + ".txt", std::string(i, 'x'));
  c.escrever("grande.bin", std::string(LIMITE_LOTE + 1, 'g'));
  c.sistema.sem_threads = true;
  auto r = c.rodar(em(14, 10));
  ASSERT_TRUE(r[0].ok) << r[0].mensagem;
  EXPECT_EQ(r[0].resultado->copiados, 41u);
  EXPECT_TRUE(r[0].resultado->problemas.empty());
}

TEST(ExecutarBackupDestino, NomeLongoDemaisParaCifrarTemMensagemPropria) {
  Cenario c;
  for (std::size_t n : {251u, 252u, 255u}) c.escrever(std::string(n, 'n'), "comprido");
  auto preparado = preparar_repo(c.config.computador, c.plano, 0, c.ctx());
  ASSERT_TRUE(preparado.has_value());
  Repo repo = *preparado;
  Chave k{};
  k.fill(0x5a);
  repo.chave = k;
  c.sistema.hora = em(14, 10);
  ParametrosBackup p{c.plano.origens, {}, 30};
  auto r = executar_backup_destino(repo, p, c.diario, ProgressoDestino{&c.progresso, 0},
                                   c.cancelar);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->copiados, 1u);
  EXPECT_EQ(r->problemas,
            (std::vector<Problema>{
                {c.chave(std::string(252, 'n')), nucleo::frase("prob-nome-longo-cifrado")},
                {c.chave(std::string(255, 'n')), nucleo::frase("prob-nome-longo-cifrado")}}));
  EXPECT_TRUE(fs::exists(caminho_atual(repo, c.chave(std::string(251, 'n')))));
}

TEST(ExecutarPlano, SemEstadoACopiaAtualAindaViraVersao) {
  Cenario c;
  c.escrever("a.txt", "primeira");
  auto r1 = c.rodar(em(14, 10));
  ASSERT_TRUE(r1[0].ok) << r1[0].mensagem;
  fs::remove(c.repo() / "estado.json");
  c.escrever("a.txt", "segunda, outra");
  auto r2 = c.rodar(em(15, 10));
  ASSERT_TRUE(r2[0].ok) << r2[0].mensagem;
  EXPECT_EQ(r2[0].resultado->versionados, 1u);
  confere_todas_as_datas(c.aberto());
}

TEST(ExecutarPlano, MesmoSegundoGanhaSufixoB) {
  Cenario c;
  c.escrever("a", "1");
  const auto t = em(14, 10, 22, 5);
  auto r1 = c.rodar(t);
  c.escrever("a", "22");
  auto r2 = c.rodar(t);
  c.escrever("a", "333");
  auto r3 = c.rodar(t);
  EXPECT_EQ(r1[0].resultado->carimbo, "2026-03-14T10-22-05");
  EXPECT_EQ(r2[0].resultado->carimbo, "2026-03-14T10-22-05b");
  EXPECT_EQ(r3[0].resultado->carimbo, "2026-03-14T10-22-05bb");
}

// Runs of a plan whose clock jumps about: each run sets a.txt (b.txt stays)
// and remembers what its date must give back.
struct Jornada {
  Cenario c;
  std::map<std::string, std::string> conteudo_de;  // stamp -> a.txt of that date

  Jornada() { c.escrever("b.txt", "fica"); }

  // The stamp of the run, or "" when it failed.
  std::string rodar(Instante quando, const std::string& a, std::uint32_t dias = 3650) {
    c.escrever("a.txt", a);
    c.plano.retencao_dias = dias;
    auto r = c.rodar(quando);
    EXPECT_TRUE(r[0].ok) << r[0].mensagem;
    if (!r[0].ok) return "";
    conteudo_de[r[0].resultado->carimbo] = a;
    return r[0].resultado->carimbo;
  }

  // Every stored date is restored, through the lookup, into a fresh folder
  // and gives the bytes it had.
  void confere_restauros() {
    const Repo repo = c.aberto();
    auto estado = ler_estado(repo.caminho, ctx_real());
    ASSERT_TRUE(estado.has_value());
    Localizador loc{listar_versoes(repo.caminho, ctx_real()), repo, *estado, {}};
    teste::PastaTemporaria volta;
    for (const auto& data : listar_indices(repo.caminho, ctx_real())) {
      SCOPED_TRACE(data);
      ASSERT_TRUE(conteudo_de.contains(data));
      auto indice = ler_indice(repo.caminho, data, repo.ctx);
      ASSERT_TRUE(indice.has_value());
      const std::map<std::string, std::string> esperado{{c.chave("a.txt"), conteudo_de[data]},
                                                        {c.chave("b.txt"), "fica"}};
      ASSERT_EQ(indice->arquivos.size(), esperado.size());
      for (const auto& [k, conteudo] : esperado) {
        const Entrada e = indice->arquivos.at(k);
        auto guardado = localizar_guardado(loc, k, e.sha256.texto(), data);
        ASSERT_TRUE(guardado.has_value()) << k;
        const fs::path alvo = *volta / data / fs::path(k).filename();
        auto r = restaurar_arquivo(repo, *guardado, e, alvo);
        ASSERT_TRUE(r.has_value()) << k << ": " << r.error().texto();
        EXPECT_EQ(ler_arquivo(alvo), conteudo) << k;
      }
    }
  }
};

using teste::nomes_em;

// One run under a clock 400 days ahead: the runs after it get their true
// local dates again, every date restores, and retention removes what no
// kept date needs, while the far date keeps the older stamp's folder that
// holds its copy. Runs come 13 hours apart, so that each one's newest
// earlier date is within the period of one day.
TEST(ExecutarPlano, RelogioAdiantadoUmaVezNaoPrendeAsDatasSeguintes) {
  Jornada j;
  j.c.fuso.emplace("America/Sao_Paulo", j.c.sistema);
  const Instante t = j.c.fuso->local("2026-03-10T10-00-00");
  const std::string d1 = j.rodar(t, "um");
  const std::string d2 = j.rodar(t + days(400), "dois");
  const std::string d3 = j.rodar(t + days(1), "tres", 1);
  EXPECT_EQ(d1, "2026-03-10T10-00-00");
  EXPECT_EQ(d2, "2027-04-14T10-00-00");
  EXPECT_EQ(d3, "2026-03-11T10-00-00");
  j.confere_restauros();

  const std::string d4 = j.rodar(t + days(1) + hours(13), "quatro", 1);
  EXPECT_EQ(d4, "2026-03-11T23-00-00");
  EXPECT_EQ(nomes_em(j.c.repo() / "indices", ".json.gz"), (std::set<std::string>{d2, d3, d4}));

  // d3 is past the period; its folder holds the copy of a.txt that d2 lists
  // ("dois"), so it stays.
  const std::string d5 = j.rodar(t + days(2) + hours(2), "cinco", 1);
  EXPECT_EQ(d5, "2026-03-12T12-00-00");
  EXPECT_EQ(nomes_em(j.c.repo() / "indices", ".json.gz"), (std::set<std::string>{d2, d4, d5}));
  EXPECT_EQ(nomes_em(j.c.repo() / "versoes"), (std::set<std::string>{d2, d3, d4, d5}));
  j.confere_restauros();

  // d4's folder (what d3 had) is needed by no kept date and goes.
  const std::string d6 = j.rodar(t + days(2) + hours(15), "seis", 1);
  EXPECT_EQ(d6, "2026-03-13T01-00-00");
  EXPECT_EQ(nomes_em(j.c.repo() / "indices", ".json.gz"), (std::set<std::string>{d2, d5, d6}));
  EXPECT_EQ(nomes_em(j.c.repo() / "versoes"), (std::set<std::string>{d2, d3, d5, d6}));
  j.confere_restauros();

  // The restore test takes the latest run's date, not the far one (the
  // system's clock still stands at d6's start).
  auto aberto = abrir_repo(j.c.repo(), Acesso{Acesso::Nenhum{}}, j.c.ctx());
  ASSERT_TRUE(aberto.has_value());
  auto ultimo = carregar_indice(*aberto, std::nullopt);
  ASSERT_TRUE(ultimo.has_value());
  EXPECT_EQ(ultimo->carimbo, d6);
}

// Runs 10 days ago, 5 days ago and now, then one under a clock 400 days
// ahead, with a period of 30 days: that run removes none of the real dates;
// the runs with the true clock again keep them and thin as usual, with the
// far date never their reference.
TEST(ExecutarPlano, RelogioMuitoAdiantadoNaoApagaAsDatasReais) {
  Jornada j;
  j.c.fuso.emplace("America/Sao_Paulo", j.c.sistema);
  const Instante t = j.c.fuso->local("2026-04-20T10-00-00");
  auto indices = [&] { return nomes_em(j.c.repo() / "indices", ".json.gz"); };
  auto versoes = [&] { return nomes_em(j.c.repo() / "versoes"); };
  const std::string d1 = j.rodar(t - days(10), "um", 30);
  const std::string d2 = j.rodar(t - days(5), "dois", 30);
  const std::string d3 = j.rodar(t, "tres", 30);
  const std::string longe = j.rodar(t + days(400) + seconds(1), "quatro", 30);
  EXPECT_EQ(longe, "2027-05-25T10-00-01");
  EXPECT_EQ(indices(), (std::set<std::string>{d1, d2, d3, longe}));
  EXPECT_EQ(versoes(), (std::set<std::string>{d2, d3, longe}));
  j.confere_restauros();

  const std::string d5 = j.rodar(t + days(1), "cinco", 30);
  EXPECT_EQ(indices(), (std::set<std::string>{d1, d2, d3, longe, d5}));
  EXPECT_EQ(versoes(), (std::set<std::string>{d2, d3, longe, d5}));
  j.confere_restauros();

  // 31 days after d1: the period, counted from this run's start, takes d1
  // (which has no folder) and nothing else.
  const std::string d6 = j.rodar(t + days(21), "seis", 30);
  EXPECT_EQ(indices(), (std::set<std::string>{d2, d3, longe, d5, d6}));
  EXPECT_EQ(versoes(), (std::set<std::string>{d2, d3, longe, d5, d6}));
  j.confere_restauros();
}

// Runs 10 days ago, 5 days ago and now, one under a clock 400 days ahead,
// one with the true clock a minute after "now", a second one 400 days ahead
// and a last one with the true clock. By the plan's history the run a
// minute after "now" came after the first far run, so the second far run
// never counts from the first far date: no real date goes, with a period of
// 30 days or of one day, and every date left restores. An entry of another
// destination of the plan, far ahead, written between the two far runs,
// changes nothing.
TEST(ExecutarPlano, SegundaRodadaAdiantadaNaoApagaAsDatasReais) {
  using Passos = std::vector<std::set<int>>;  // per run, the runs whose dates are left
  struct Caso {
    std::uint32_t dias;
    Passos indices, versoes;
  };
  const Caso casos[] = {
      {30,
       {{0}, {0, 1}, {0, 1, 2}, {0, 1, 2, 3}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5},
        {0, 1, 2, 3, 4, 5, 6}},
       {{}, {1}, {1, 2}, {1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}}},
      // Each real run ages the dates from the newest one before it (a day
      // or more back): the oldest go; the first far run takes the date 5
      // days back, as the run of "now" would have; nothing else real goes.
      {1,
       {{0}, {0, 1}, {1, 2}, {2, 3}, {2, 3, 4}, {2, 3, 4, 5}, {2, 3, 4, 5, 6}},
       {{}, {1}, {1, 2}, {2, 3}, {2, 3, 4}, {2, 3, 4, 5}, {2, 3, 4, 5, 6}}},
  };
  for (const auto& caso : casos) {
    for (const bool outro_destino : {false, true}) {
      SCOPED_TRACE(std::to_string(caso.dias) + (outro_destino ? " dias, outro destino" : " dias"));
      Jornada j;
      j.c.fuso.emplace("America/Sao_Paulo", j.c.sistema);
      const Instante t = j.c.fuso->local("2026-04-20T10-00-00");
      const Instante quando[] = {t - days(10), t - days(5), t, t + days(400) + seconds(1),
                                 t + minutes(1), t + days(400) + minutes(2), t + minutes(3)};
      std::vector<std::string> carimbos;
      for (std::size_t i = 0; i < std::size(quando); ++i) {
        SCOPED_TRACE(i);
        if (outro_destino && i == 5) {
          Execucao e;
          e.destino = (*j.c.pasta / "outro").string();
          e.inicio = rfc3339_local(quando[i] - seconds(30), j.c.sistema);
          e.fim = rfc3339_local(quando[i] - seconds(20), j.c.sistema);
          e.ok = true;
          ASSERT_TRUE(anexar_historico(j.c.plano.id, e, j.c.ctx()));
        }
        carimbos.push_back(j.rodar(quando[i], "conteudo " + std::to_string(i), caso.dias));
        ASSERT_EQ(carimbos.back(), j.c.fuso->carimbo(quando[i]));
        auto nomes = [&](const std::set<int>& passos) {
          std::set<std::string> r;
          for (int p : passos) r.insert(carimbos[static_cast<std::size_t>(p)]);
          return r;
        };
        EXPECT_EQ(nomes_em(j.c.repo() / "indices", ".json.gz"), nomes(caso.indices[i]));
        EXPECT_EQ(nomes_em(j.c.repo() / "versoes"), nomes(caso.versoes[i]));
        j.confere_restauros();
      }
    }
  }
}

// The clock goes back (set back, the repeated hour when daylight-saving
// time ends, a zone further west, back onto a second already used): each
// run keeps its true local stamp, and the last run, with a period of one
// day, removes old dates but keeps the folder of the run that went back,
// since a kept date's copy is only there.
TEST(ExecutarPlano, RelogioQueVoltaNaoPerdeVersoes) {
  struct Passo {
    const char* zona;
    Instante quando;
  };
  struct Caso {
    const char* nome;
    std::vector<Passo> passos;  // the last one with a period of one day
  };
  const Instante dia = sys_days{2026y / 3 / 10};
  const Instante outubro = sys_days{2026y / 10 / 25};
  const char* sp = "America/Sao_Paulo";
  const char* lisboa = "Europe/Lisbon";
  const std::vector<Caso> casos = {
      {"atrasado uma hora",
       {{sp, dia + hours(13)}, {sp, dia + hours(12)}, {sp, dia + hours(36) + minutes(30)}}},
      // On 2026-10-25 Lisbon lives 01:00 to 02:00 twice: 01:50 (00:50 UTC),
      // then, twenty minutes later, 01:10 (01:10 UTC), read back as 00:10.
      {"hora repetida",
       {{lisboa, outubro + minutes(50)},
        {lisboa, outubro + hours(1) + minutes(10)},
        {lisboa, outubro + hours(24) + minutes(30)}}},
      {"fuso a oeste",
       {{lisboa, dia + hours(10)}, {sp, dia + hours(10) + minutes(30)},
        {sp, dia + hours(36)}}},
      // The third run lands on the first run's second: its stamp gets a "b".
      {"segundo ja usado",
       {{sp, dia + hours(13)}, {sp, dia + hours(14)}, {sp, dia + hours(13)},
        {sp, dia + hours(37) + minutes(30)}}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Jornada j;
    std::vector<std::string> carimbos;
    std::size_t antes = 0;
    for (std::size_t i = 0; i < caso.passos.size(); ++i) {
      const bool ultimo = i + 1 == caso.passos.size();
      j.c.fuso.emplace(caso.passos[i].zona, j.c.sistema);
      if (ultimo) {
        // A run with the true clock half a day before the last one: the date
        // of the run that went back is aged from a run made after it, never
        // from the later stamp of the run made before it.
        j.rodar(caso.passos[i].quando - hours(12), "antes da ultima");
        antes = listar_indices(j.c.repo(), ctx_real()).size();
      }
      carimbos.push_back(
          j.rodar(caso.passos[i].quando, "conteudo " + std::to_string(i), ultimo ? 1 : 3650));
      EXPECT_EQ(carimbos.back().substr(0, 19), j.c.fuso->carimbo(caso.passos[i].quando));
    }
    const std::size_t voltou = caso.passos.size() - 2;  // the run that went back
    EXPECT_LT(carimbos[voltou], carimbos[voltou - 1]);
    // Retention did remove dates, and the folder of the run that went back
    // is still there.
    EXPECT_LE(listar_indices(j.c.repo(), ctx_real()).size(), antes);
    EXPECT_TRUE(fs::exists(j.c.repo() / "versoes" / carimbos[voltou]));
    j.confere_restauros();
  }
}

TEST(ExecutarPlano, ProblemasPorArquivoNaoParamARodada) {
  Cenario c;
  c.escrever("1-cheio.txt", "nao cabe");
  c.escrever("2-fechado.txt", "sem acesso");
  c.escrever("3-ok.txt", "este passa");
  // The disk fills up while the first file is written, and has room again
  // afterwards (another program freed some). Files are copied several at a
  // time, so the fault names the file it hits.
  c.sistema.armar({teste::Chamada::Escrever, "*1-cheio.txt.tbk-tmp", ENOSPC, 0, 1});
  c.sistema.erro_ao_abrir[c.arquivo("2-fechado.txt").string()] = EACCES;
  auto r = c.rodar(em(14, 10));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0].ok);
  EXPECT_EQ(r[0].mensagem, nucleo::frase("execucao-parcial", {{"n", 2.0}}));
  ASSERT_TRUE(r[0].resultado);
  const auto& p = r[0].resultado->problemas;
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0], (Problema{c.chave("1-cheio.txt"), nucleo::frase("prob-sem-espaco")}));
  EXPECT_EQ(p[1], (Problema{c.chave("2-fechado.txt"), nucleo::frase("prob-sem-permissao")}));
  EXPECT_EQ(r[0].resultado->copiados, 1u);
  for (const auto& [rel, conteudo] : arvore(c.repo()))
    EXPECT_FALSE(rel.ends_with(".tbk-tmp")) << rel;
  auto h = ler_historico("p1", c.sistema.ctx());
  ASSERT_EQ(h.size(), 1u);
  EXPECT_TRUE(h[0].parcial);
  EXPECT_FALSE(h[0].ok);
  EXPECT_EQ(h[0].problemas, 2u);
  EXPECT_EQ(c.diario.linhas.back().mensagem,
            nucleo::frase("diario-concluido-problemas", {{"n", 2.0}}));
}

// A run killed while it writes a temporary copy must leave the marker, or
// the next run would not look for that copy: every write of one, in a first
// run and for a new file of a later run, finds the marker already on disk.
TEST(ExecutarPlano, CopiaTemporariaSoComMarcadorNoDisco) {
  Cenario c;
  c.escrever("a.txt", "primeiro");
  c.escrever("sub/b.txt", "segundo");
  std::atomic<int> escritas{0}, sem_marcador{0};
  c.sistema.armar({.chamada = teste::Chamada::Escrever,
                   .padrao = "*.tbk-tmp",
                   .antes = [&](const std::string&) {
                     ++escritas;
                     if (!fs::exists(c.repo() / ".inacabada")) ++sem_marcador;
                   }});
  auto r = c.rodar(em(14, 10));
  ASSERT_TRUE(r[0].ok) << r[0].mensagem;
  c.escrever("novo.txt", "so no segundo");
  r = c.rodar(em(15, 10));
  ASSERT_TRUE(r[0].ok) << r[0].mensagem;
  EXPECT_EQ(r[0].resultado->copiados, 1u);
  EXPECT_GE(escritas.load(), 3);
  EXPECT_EQ(sem_marcador.load(), 0);
  EXPECT_FALSE(fs::exists(c.repo() / ".inacabada"));
}

TEST(ExecutarPlano, ArquivoQueMudaDuranteTodasAsTentativasFicaComModificadoZero) {
  Cenario c;
  c.escrever("vivo.log", "linhas");
  c.escrever("quieto.txt", "parado");
  auto& falhas = c.sistema;
  falhas.muda_ao_ler.insert(c.arquivo("vivo.log").string());
  auto r = c.rodar(em(14, 10));
  ASSERT_TRUE(r[0].ok) << r[0].mensagem;
  EXPECT_EQ(falhas.leituras_que_mudam, 3);
  auto estado = ler_estado(c.repo(), ctx_real());
  ASSERT_TRUE(estado.has_value());
  EXPECT_EQ(estado->at(c.chave("vivo.log")).modificado, 0);
  EXPECT_EQ(estado->at(c.chave("vivo.log")).sha256, sha_hex("linhas"));
  EXPECT_NE(estado->at(c.chave("quieto.txt")).modificado, 0);
  // The next run copies it again.
  falhas.muda_ao_ler.clear();
  auto r2 = c.rodar(em(14, 11));
  EXPECT_EQ(r2[0].resultado->copiados, 1u);
}

TEST(ExecutarPlano, DiscoRealmenteCheio) {
  // A real full disk: a small tmpfs mounted over the destination inside a
  // private mount namespace of a child process, never on the host's.
  Cenario c;
  const fs::path destino = c.plano.destinos[0].caminho;
  c.escrever("a-grande.bin", std::string(2 * 1048576, 'g'));
  c.escrever("b-pequeno.txt", "cabe");
  constexpr int SEM_NAMESPACE = 77;
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", destino.c_str(), "tmpfs", 0, "size=512k") != 0)
      ::_exit(SEM_NAMESPACE);
    auto r = c.rodar(em(14, 10));
    int codigo = 0;
    if (!r[0].resultado) codigo = 1;
    else if (r[0].resultado->problemas.size() != 1) codigo = 2;
    else if (r[0].resultado->problemas[0] !=
             Problema{c.chave("a-grande.bin"), nucleo::frase("prob-sem-espaco")})
      codigo = 3;
    else if (r[0].resultado->copiados != 1) codigo = 4;
    else if (listar_indices(c.repo(), ctx_real()).size() != 1) codigo = 5;
    for (const auto& [rel, conteudo] : arvore(c.repo()))
      if (rel.ends_with(".tbk-tmp")) codigo = 6;
    ::_exit(codigo);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == SEM_NAMESPACE)
    GTEST_SKIP() << "no private mount namespace with tmpfs here (needs CAP_SYS_ADMIN)";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The destination fills up while the run saves its lists: the earlier date
// still restores whole, with no file called damaged, and the next run with
// room again leaves every date restorable.
TEST(ExecutarPlano, DiscoQueEncheAoSalvarNaoEstragaADataAnterior) {
  Cenario c;
  const fs::path destino = c.plano.destinos[0].caminho;
  const int rc = teste::em_montagem_propria([&]() -> int {
    if (::mount("tmpfs", destino.c_str(), "tmpfs", 0, "size=1m") != 0) return 70;
    c.escrever("a.txt", "primeira");
    c.escrever("b.txt", "fica igual");
    auto r1 = c.rodar(em(14, 10));
    if (!r1[0].ok) return 71;
    c.escrever("a.txt", "segunda versao");
    c.escrever("c.txt", "nova");
    // Room for the marker and the two copies, none for the lists after them.
    struct statvfs sv;
    if (::statvfs(destino.c_str(), &sv) != 0) return 72;
    const long livres = static_cast<long>(sv.f_bavail) - 3;
    if (livres > 0) escrever_arquivo(destino / "enche", std::string(livres * sv.f_bsize, 'x'));
    auto r2 = c.rodar(em(15, 10));
    if (r2[0].ok) return 73;
    if (arvore(c.repo() / "atual").at(c.chave("a.txt")) != "segunda versao") return 74;

    const fs::path volta = *c.pasta / "volta";
    Pedido p{"p1", 0, r1[0].resultado->carimbo, {}, volta.string(), false};
    std::atomic<bool> parar{false};
    auto restauro = restaurar_selecao(c.aberto(), p, c.diario, {}, parar);
    if (!restauro) {
      std::fprintf(stderr, "restore: %s\n", mostrar_erro(restauro.error()).c_str());
      return 75;
    }
    for (const auto& [k, m] : restauro->falhas) std::fprintf(stderr, "%s: %s\n", k.c_str(), m.c_str());
    if (!restauro->falhas.empty() || restauro->restaurados != 2) return 76;
    if (ler_arquivo(juntar_relativo(volta, c.chave("a.txt"))) != "primeira") return 78;

    fs::remove(destino / "enche");
    auto r3 = c.rodar(em(16, 10));
    if (!r3[0].ok) return 79;
    confere_todas_as_datas(c.aberto());
    return ::testing::Test::HasFailure() ? 80 : 0;
  });
  if (rc == teste::SEM_NAMESPACE) GTEST_SKIP() << "no private mount namespace here";
  if (rc == 70) GTEST_SKIP() << "tmpfs cannot be mounted in the namespace";
  EXPECT_EQ(rc, 0);
}

// The destination mounted again inside the source (same file system, so
// no device boundary): the scan still leaves the backup out, run after run.
TEST(ExecutarPlano, DestinoMontadoDentroDaOrigemNaoEntraNoBackup) {
  Cenario c;
  c.escrever("a.txt", "um");
  const fs::path ponte = c.arquivo("ponte");
  fs::create_directories(ponte);
  const int rc = teste::em_montagem_propria([&]() -> int {
    if (::mount(c.plano.destinos[0].caminho.c_str(), ponte.c_str(), nullptr, MS_BIND, nullptr) != 0)
      return 70;
    for (int i = 0; i < 2; ++i) {
      auto r = c.rodar(em(14, 10 + i));
      if (!r[0].ok) return 71;
    }
    auto estado = ler_estado(c.repo(), ctx_real());
    if (!estado) return 72;
    for (const auto& [k, e] : *estado) {
      if (k.find("/ponte/") != std::string::npos) {
        std::fprintf(stderr, "stored: %s\n", k.c_str());
        return 73;
      }
    }
    return estado->size() == 1 ? 0 : 74;
  });
  if (rc == teste::SEM_NAMESPACE) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(rc, 0);
}

// Small files share one flush, yet each counts in the progress once its copy
// is written, never before: the counts never go back and never run ahead of
// the files reported before. Once the group is in place a last report
// counts all of it.
TEST(ExecutarPlano, ProgressoAndaDentroDeUmGrupo) {
  Cenario c;
  for (int i = 0; i < 10; ++i) c.escrever("f" + std::to_string(i), std::string(i + 1, 'x'));
  auto r = c.rodar(em(14, 10));
  ASSERT_TRUE(r[0].ok) << r[0].mensagem;
  std::vector<std::uint64_t> feitos, bytes;
  std::vector<std::string> atuais;
  for (const auto& [d, a] : c.andamentos) {
    if (const auto* cp = std::get_if<Andamento::Copiando>(&a.valor)) {
      feitos.push_back(cp->feitos);
      bytes.push_back(cp->bytes_feitos);
      atuais.push_back(cp->atual);
      EXPECT_EQ(cp->total, 10u);
      EXPECT_EQ(cp->bytes_total, 55u);
    }
  }
  ASSERT_EQ(feitos.size(), 11u);
  EXPECT_EQ(feitos.back(), 10u);
  EXPECT_EQ(bytes.back(), 55u);
  EXPECT_EQ(atuais.back(), c.chave("f9"));
  std::uint64_t antes = 0;  // bytes of the files reported before
  for (std::size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(feitos[i], i);
    EXPECT_LE(bytes[i], antes);
    if (i > 0) {
      EXPECT_GE(feitos[i], feitos[i - 1]);
      EXPECT_GE(bytes[i], bytes[i - 1]);
    }
    antes += i + 1;
  }
  // Reported in key order.
  EXPECT_TRUE(std::is_sorted(atuais.begin(), atuais.end()));
}

TEST(ExecutarPlano, CancelarAntesDoTerceiroDeDezGuardaDoisESemIndice) {
  Cenario c(2);
  for (int i = 0; i < 10; ++i) c.escrever("f" + std::to_string(i), "arquivo " + std::to_string(i));
  int copiando = 0;
  c.progresso = [&](std::uint64_t, const Andamento& a) {
    // The second file is being copied: the stop is seen before the third.
    if (std::holds_alternative<Andamento::Copiando>(a.valor) && ++copiando == 2) c.cancelar = true;
  };
  auto r = c.rodar(em(14, 10));
  ASSERT_EQ(r.size(), 1u);  // the second destination is not run
  EXPECT_FALSE(r[0].ok);
  EXPECT_EQ(r[0].mensagem, nucleo::frase("execucao-interrompido"));
  ASSERT_TRUE(r[0].resultado);
  EXPECT_TRUE(r[0].resultado->cancelado);
  EXPECT_EQ(r[0].resultado->copiados, 2u);
  EXPECT_TRUE(listar_indices(c.repo(), ctx_real()).empty());
  auto estado = ler_estado(c.repo(), ctx_real());
  ASSERT_TRUE(estado.has_value());
  EXPECT_EQ(estado->size(), 2u);
  EXPECT_EQ(arvore(c.repo() / "atual").size(), 2u);
  EXPECT_EQ(c.diario.linhas.back().mensagem, nucleo::frase("diario-interrompido", {{"n", 2.0}}));
  EXPECT_FALSE(marcador_existe(c.repo(), ctx_real()));
  EXPECT_FALSE(fs::exists(c.repo(1)));
  EXPECT_EQ(ler_historico("p1", c.sistema.ctx()).size(), 1u);
}

// A stopped run writes no index; the next run writes one even when it has
// nothing to copy, so the copies the stopped run made stay reachable by date
// after they move into a version folder.
TEST(ExecutarPlano, DepoisDeUmaParadaAProximaRodadaEscreveOIndice) {
  Cenario c;
  for (const char* n : {"a", "b", "x"}) c.escrever(n, std::string("primeira ") + n);
  auto r1 = c.rodar(em(14, 10));
  ASSERT_TRUE(r1[0].ok) << r1[0].mensagem;
  struct stat antes;
  ASSERT_EQ(::stat(c.arquivo("x").c_str(), &antes), 0);
  for (const char* n : {"a", "b", "x"}) c.escrever(n, std::string("segunda ") + n);
  int copiando = 0;
  c.progresso = [&](std::uint64_t, const Andamento& a) {
    if (std::holds_alternative<Andamento::Copiando>(a.valor) && ++copiando == 2) c.cancelar = true;
  };
  auto r2 = c.rodar(em(14, 11));
  ASSERT_TRUE(r2[0].resultado && r2[0].resultado->cancelado);
  ASSERT_EQ(r2[0].resultado->copiados, 2u);
  // x goes back to what is stored: nothing is left to copy.
  c.escrever("x", "primeira x");
  const struct timespec t[2] = {antes.st_atim, antes.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, c.arquivo("x").c_str(), t, 0), 0);
  c.cancelar = false;
  c.progresso = [](std::uint64_t, const Andamento&) {};
  auto r3 = c.rodar(em(14, 12));
  ASSERT_TRUE(r3[0].ok) << r3[0].mensagem;
  EXPECT_EQ(r3[0].resultado->copiados, 0u);
  ASSERT_EQ(listar_indices(c.repo(), ctx_real()).size(), 2u);
  auto indice = ler_indice(c.repo(), r3[0].resultado->carimbo, ctx_real());
  ASSERT_TRUE(indice.has_value());
  EXPECT_EQ(indice->arquivos.at(c.chave("a")).sha256, sha_hex("segunda a"));
  // The user deletes a; its copy from the stopped run is still found by date.
  fs::remove(c.arquivo("a"));
  auto r4 = c.rodar(em(14, 13));
  ASSERT_TRUE(r4[0].ok) << r4[0].mensagem;
  confere_todas_as_datas(c.aberto());
  // A run with nothing new after that writes no more indices.
  auto r5 = c.rodar(em(14, 14));
  ASSERT_TRUE(r5[0].ok) << r5[0].mensagem;
  EXPECT_EQ(listar_indices(c.repo(), ctx_real()).size(), 3u);
}

TEST(ExecutarPlano, RodadaSemMudancaNaoReescreveNada) {
  Cenario c;
  for (const char* n : {"a", "d/b", "d/e/c"}) c.escrever(n, n);
  auto r1 = c.rodar(em(15, 10));
  ASSERT_TRUE(r1[0].ok) << r1[0].mensagem;
  struct stat antes;
  ASSERT_EQ(::stat((c.repo() / "estado.json").c_str(), &antes), 0);
  // Nothing to copy or move: no write, flush or rename may be needed.
  for (auto chamada : {teste::Chamada::Escrever, teste::Chamada::SincronizarFs,
                       teste::Chamada::Renomear, teste::Chamada::RemoverPasta})
    c.sistema.armar({chamada, "*/destino0/*", EIO});
  auto r2 = c.rodar(em(15, 11));
  ASSERT_TRUE(r2[0].ok) << r2[0].mensagem;
  EXPECT_EQ(r2[0].resultado->copiados, 0u);
  EXPECT_EQ(r2[0].resultado->arquivos, 3u);
  EXPECT_EQ(c.sistema.disparos(), 0);
  struct stat depois;
  ASSERT_EQ(::stat((c.repo() / "estado.json").c_str(), &depois), 0);
  EXPECT_EQ(depois.st_ino, antes.st_ino);
  EXPECT_EQ(listar_indices(c.repo(), ctx_real()).size(), 1u);
  // A deletion afterwards is saved as before.
  c.sistema.desarmar();
  fs::remove(c.arquivo("d/b"));
  auto r3 = c.rodar(em(15, 12));
  ASSERT_TRUE(r3[0].ok) << r3[0].mensagem;
  auto estado = ler_estado(c.repo(), ctx_real());
  ASSERT_TRUE(estado.has_value());
  EXPECT_EQ(estado->size(), 2u);
  EXPECT_FALSE(estado->contains(c.chave("d/b")));
}

TEST(ExecutarPlano, OutroProcessoComATravaRecebeEmAndamentoENadaEscrito) {
  Cenario c;
  c.escrever("a.txt", "a");
  ASSERT_TRUE(preparar_repo(c.config.computador, c.plano, 0, c.sistema.ctx()).has_value());
  auto antes = arvore(c.repo());

  int pronto[2], fim[2];
  ASSERT_EQ(::pipe(pronto), 0);
  ASSERT_EQ(::pipe(fim), 0);
  pid_t filho = ::fork();
  ASSERT_GE(filho, 0);
  if (filho == 0) {
    auto t = travar_repo(c.repo(), ctx_real());
    char x = t ? 'y' : 'n';
    (void)!::write(pronto[1], &x, 1);
    (void)!::read(fim[0], &x, 1);
    ::_exit(0);
  }
  char x = 0;
  ASSERT_EQ(::read(pronto[0], &x, 1), 1);
  ASSERT_EQ(x, 'y');
  auto r = c.rodar(em(14, 10));
  (void)!::write(fim[1], &x, 1);
  int status = 0;
  ::waitpid(filho, &status, 0);

  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0].ok);
  EXPECT_EQ(r[0].mensagem, mostrar_erro(ErroCofre(ErroCofre::EmAndamento{})));
  EXPECT_FALSE(r[0].resultado);
  ASSERT_EQ(c.diario.linhas.size(), 1u);
  EXPECT_EQ(c.diario.linhas[0].etapa, "destino");
  EXPECT_TRUE(ler_historico("p1", c.sistema.ctx()).empty());
  auto depois = arvore(c.repo());
  depois.erase(".trava");
  antes.erase(".trava");
  EXPECT_EQ(depois, antes);
}

TEST(ExecutarPlano, DestinoAusenteTemLinhaDeErroEHistoricoEOProximoRoda) {
  Cenario c(2);
  c.escrever("a.txt", "a");
  fs::remove(c.plano.destinos[0].caminho);
  c.plano.destinos[0].rotulo = "Disco azul";
  auto r = c.rodar(em(14, 10));
  ASSERT_EQ(r.size(), 2u);
  const std::string texto =
      mostrar_erro(ErroCofre(ErroCofre::DestinoAusente{c.plano.destinos[0].caminho}));
  EXPECT_EQ(r[0].mensagem, texto);
  EXPECT_FALSE(r[0].resultado);
  EXPECT_TRUE(r[1].ok);
  EXPECT_EQ(c.diario.linhas[0].mensagem, nucleo::frase("diario-destino", {{"destino", "Disco azul"}}));
  EXPECT_EQ(c.diario.linhas[1].nivel, NivelDiario::Erro);
  EXPECT_EQ(c.diario.linhas[1].mensagem, texto);
  auto h = ler_historico("p1", c.sistema.ctx());
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].destino, c.plano.destinos[0].caminho);
  EXPECT_FALSE(h[0].ok);
  EXPECT_FALSE(h[0].parcial);
  EXPECT_EQ(h[0].arquivos, 0u);
  EXPECT_EQ(h[0].mensagem, texto);
}

// The repository's folder is no longer the one the run began in when it
// ends (its disk detached and the path now naming another folder): the run
// is not called done, whether the path now names nothing, an empty folder or
// a full copy of the repository.
TEST(ExecutarPlano, PastaTrocadaAoFimDaRodadaNaoTerminaOk) {
  enum class Troca { Nada, Vazia, Copia };
  for (const Troca troca : {Troca::Nada, Troca::Vazia, Troca::Copia}) {
    SCOPED_TRACE(static_cast<int>(troca));
    Cenario c;
    c.escrever("a.txt", "a");
    const fs::path repo = c.repo();
    const fs::path longe = repo.string() + ".longe";
    // The unfinished-run marker goes last, after every write of the run.
    c.sistema.armar(teste::Regra{teste::Chamada::Apagar, "*/.inacabada", 0, 0, 1, false, false,
                                 [&](const std::string&) {
                                   fs::rename(repo, longe);
                                   if (troca == Troca::Vazia) fs::create_directory(repo);
                                   if (troca == Troca::Copia) fs::copy(longe, repo, fs::copy_options::recursive);
                                 }});
    auto r = c.rodar(em(14, 10));
    ASSERT_EQ(c.sistema.disparos(), 1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FALSE(r[0].ok);
    EXPECT_FALSE(r[0].resultado);
    ASSERT_TRUE(r[0].erro);
    EXPECT_EQ(r[0].mensagem,
              mostrar_erro(ErroCofre(ErroCofre::DestinoAusente{c.plano.destinos[0].caminho})));
    auto h = ler_historico("p1", c.sistema.ctx());
    ASSERT_EQ(h.size(), 1u);
    EXPECT_FALSE(h[0].ok);
  }
}

// A real disk lazily unmounted at the end of a run: a tmpfs over the
// destination inside a private mount namespace of a child process.
TEST(ExecutarPlano, DiscoDesmontadoNoFimDaRodadaNaoTerminaOk) {
  Cenario c;
  const fs::path destino = c.plano.destinos[0].caminho;
  for (int i = 0; i < 20; ++i) c.escrever("f" + std::to_string(i) + ".txt", std::string(100, 'a' + i));
  const int rc = teste::em_montagem_propria([&]() -> int {
    if (::mount("tmpfs", destino.c_str(), "tmpfs", 0, "size=4m") != 0) return 70;
    c.sistema.armar(teste::Regra{teste::Chamada::Apagar, "*/.inacabada", 0, 0, 1, false, false,
                                 [&](const std::string&) { ::umount2(destino.c_str(), MNT_DETACH); }});
    auto r = c.rodar(em(14, 10));
    if (c.sistema.disparos() != 1) return 71;
    if (r[0].ok || r[0].resultado) return 72;
    if (r[0].mensagem != mostrar_erro(ErroCofre(ErroCofre::DestinoAusente{destino.string()}))) return 73;
    if (fs::exists(c.repo())) return 74;  // the copies went with the detached disk
    return 0;
  });
  if (rc == teste::SEM_NAMESPACE) GTEST_SKIP() << "no private mount namespace here";
  if (rc == 70) GTEST_SKIP() << "tmpfs cannot be mounted in the namespace";
  EXPECT_EQ(rc, 0);
}

TEST(ExecutarPlano, NoMaximoOitoDestinosComSuasPosicoes) {
  Cenario c(10);
  auto r = c.rodar(em(14, 10));
  ASSERT_EQ(r.size(), 8u);
  std::set<std::uint64_t> posicoes;
  for (const auto& [d, a] : c.andamentos) posicoes.insert(d);
  EXPECT_EQ(posicoes, (std::set<std::uint64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_FALSE(fs::exists(c.repo(8)));
  // The first run on an empty source still writes an (empty) index.
  auto indice = ler_indice(c.repo(), listar_indices(c.repo(), ctx_real()).at(0), ctx_real());
  ASSERT_TRUE(indice.has_value());
  EXPECT_TRUE(indice->arquivos.empty());
}

TEST(ExecutarPlano, PrazoZeroValeUmDia) {
  Cenario c;
  c.escrever("a", "a");
  c.plano.retencao_dias = 0;
  ASSERT_TRUE(c.rodar(em(10, 10))[0].ok);
  c.escrever("a", "bb");
  ASSERT_TRUE(c.rodar(em(12, 10))[0].ok);  // moves the old copy into versoes
  ASSERT_EQ(listar_versoes(c.repo(), ctx_real()).size(), 1u);
  c.escrever("a", "ccc");
  auto r2 = c.rodar(em(12, 20));  // a date within the day before the next run
  ASSERT_TRUE(r2[0].ok);
  c.escrever("a", "dddd");
  auto r = c.rodar(em(13, 12));  // 26 hours later: the first folder is past a day
  ASSERT_TRUE(r[0].ok);
  EXPECT_EQ(listar_versoes(c.repo(), ctx_real()),
            (std::vector<std::string>{r2[0].resultado->carimbo, r[0].resultado->carimbo}));
  bool linha = false;
  for (const auto& l : c.diario.linhas)
    if (l.etapa == "limpar" && l.mensagem.find('1') != std::string::npos) linha = true;
  EXPECT_TRUE(linha);
}

TEST(ExecutarPlano, HistoricoAparadoMesmoQuandoTudoFalha) {
  Cenario c;
  fs::remove(c.plano.destinos[0].caminho);
  for (int i = 0; i < 600; ++i) {
    Execucao e;
    e.destino = "x" + std::to_string(i);
    e.inicio = e.fim = "2026-01-01T00:00:00+00:00";
    ASSERT_TRUE(anexar_historico("p1", e, c.sistema.ctx()));
  }
  c.rodar(em(14, 10));
  auto h = ler_historico("p1", c.sistema.ctx());
  ASSERT_EQ(h.size(), 500u);
  EXPECT_EQ(h[0].destino, "x101");
  EXPECT_EQ(h.back().destino, c.plano.destinos[0].caminho);
  std::ifstream f(caminho_historico("p1", c.sistema.ctx()));
  std::size_t linhas = 0;
  for (std::string l; std::getline(f, l);) ++linhas;
  EXPECT_EQ(linhas, 500u);
}

TEST(ExecutarBackupDestino, EstadoSoDepoisDeAsRenomeacoesIremAoDisco) {
  Cenario c;
  c.escrever("muda.txt", "primeira versao");
  ASSERT_TRUE(c.rodar(em(14, 10))[0].ok);
  const std::string estado_antes = ler_arquivo(c.repo() / "estado.json");

  c.escrever("muda.txt", "segunda versao, maior");
  {
    // The flush of the repository's file system before the state is saved.
    c.sistema.armar({teste::Chamada::SincronizarFs, c.repo().string(), EIO, 0, 1});
    auto r = c.rodar(em(15, 10));
    EXPECT_FALSE(r[0].ok);
    EXPECT_EQ(c.sistema.disparos(), 1);
  }
  // The renames could not be made durable, so the state still names the old copy.
  EXPECT_EQ(ler_arquivo(c.repo() / "estado.json"), estado_antes);

  auto r = c.rodar(em(16, 10));
  ASSERT_TRUE(r[0].ok) << r[0].mensagem;
  Repo repo = c.aberto();
  EXPECT_EQ(ler_arquivo(caminho_atual(repo, c.chave("muda.txt"))), "segunda versao, maior");
  confere_todas_as_datas(repo);
}

TEST(ExecutarBackupDestino, NomesQueSoDiferemNaCaixaNaoSeSobrepoem) {
  Cenario c;
  c.escrever("Foto.jpg", "maiuscula");
  c.escrever("foto.jpg", "minuscula");
  c.escrever("outro.txt", "x");
  c.sistema.caixa = true;
  auto r = c.rodar(em(14, 10));
  ASSERT_TRUE(r[0].resultado);
  ASSERT_EQ(r[0].resultado->problemas.size(), 1u);
  EXPECT_EQ(r[0].resultado->problemas[0],
            (Problema{c.chave("foto.jpg"), nucleo::frase("prob-nome-caixa")}));
  EXPECT_EQ(r[0].resultado->copiados, 2u);
  Repo repo = c.aberto();
  EXPECT_EQ(ler_arquivo(caminho_atual(repo, c.chave("Foto.jpg"))), "maiuscula");

  // Renamed to a name that differs only in case: the stored name keeps its
  // copy for this run (it vanished, so its copy becomes a version); the new
  // name is stored by the next run.
  fs::remove(c.arquivo("foto.jpg"));
  fs::rename(c.arquivo("Foto.jpg"), c.arquivo("foto.jpg"));
  auto r2 = c.rodar(em(14, 11));
  ASSERT_TRUE(r2[0].resultado);
  ASSERT_EQ(r2[0].resultado->problemas.size(), 1u);
  EXPECT_EQ(r2[0].resultado->problemas[0].first, c.chave("foto.jpg"));
  EXPECT_EQ(r2[0].resultado->apagados, 1u);
  EXPECT_EQ(ler_arquivo(caminho_versao(repo, r2[0].resultado->carimbo, c.chave("Foto.jpg"))),
            "maiuscula");
  auto r3 = c.rodar(em(14, 12));
  ASSERT_TRUE(r3[0].ok) << r3[0].mensagem;
  EXPECT_EQ(r3[0].resultado->copiados, 1u);
}

// Each fault a copy can meet, on a plain and on an encrypted repository: the
// file becomes its problem, the run goes on, the repository stays what its
// state and indices say, and the next run without the fault stores the file.
void copia_que_falha(bool cifrado) {
  using teste::Chamada;
  const std::string eio = ErroIo::do_sistema(EIO).texto();
  struct Caso {
    const char* nome;
    std::vector<teste::Regra> regras;
    std::string problema;
  };
  const std::string nao_conferiu = nucleo::frase(
      "prob-nao-conferiu",
      {{"erro", nucleo::frase(cifrado ? "erro-nao-e-tbk" : "erro-copia-nao-confere")}});
  const Caso casos[] = {
      {"disco cheio", {{Chamada::Escrever, "*.tbk-tmp", ENOSPC}}, nucleo::frase("prob-sem-espaco")},
      {"escrita curta e disco cheio",
       {{Chamada::Escrever, "*.tbk-tmp", 0, 0, 1, true}, {Chamada::Escrever, "*.tbk-tmp", ENOSPC}},
       nucleo::frase("prob-sem-espaco")},
      {"rename falha", {{Chamada::Renomear, "*.tbk-tmp", EIO}}, eio},
      {"fsync falha",
       {{Chamada::SincronizarFs, "*.tbk-tmp", EIO}, {Chamada::Sincronizar, "*.tbk-tmp", EIO}},
       eio},
      {"leitura de volta corrompida", {{Chamada::Ler, "*.tbk-tmp", 0, 0, -1, false, true}},
       nao_conferiu},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.nome) + (cifrado ? " (cifrado)" : ""));
    Cenario c;
    c.escrever("a.txt", "a fica igual");
    c.escrever("b.txt", "b primeira");
    auto preparado = preparar_repo(c.config.computador, c.plano, 0, c.ctx());
    ASSERT_TRUE(preparado.has_value());
    Repo repo = *preparado;
    if (cifrado) {
      Chave k{};
      k.fill(0x3c);
      repo.chave = k;
    }
    auto rodar = [&](Instante quando) {
      c.sistema.hora = quando;
      ParametrosBackup p{c.plano.origens, {}, 30};
      return executar_backup_destino(repo, p, c.diario, ProgressoDestino{&c.progresso, 0},
                                     c.cancelar);
    };
    auto r1 = rodar(em(14, 10));
    ASSERT_TRUE(r1.has_value());
    ASSERT_EQ(r1->copiados, 2u);

    c.escrever("b.txt", "b segunda, mais longa");
    c.escrever("c.txt", "c nova");
    for (const auto& regra : caso.regras) c.sistema.armar(regra);
    auto r2 = rodar(em(15, 10));
    c.sistema.desarmar();
    ASSERT_TRUE(r2.has_value()) << mostrar_erro(r2.error());
    EXPECT_EQ(r2->copiados, 0u);
    ASSERT_EQ(r2->problemas.size(), 2u);
    EXPECT_EQ(r2->problemas[0], (Problema{c.chave("b.txt"), caso.problema}));
    EXPECT_EQ(r2->problemas[1], (Problema{c.chave("c.txt"), caso.problema}));
    // The state still names b's first copy, which is back in place; c is
    // not stored; no temporary copy is left.
    auto estado = ler_estado(repo.caminho, ctx_real());
    ASSERT_TRUE(estado.has_value());
    EXPECT_EQ(estado->at(c.chave("b.txt")).sha256, sha_hex("b primeira"));
    EXPECT_FALSE(estado->contains(c.chave("c.txt")));
    for (const auto& [rel, conteudo] : arvore(repo.caminho))
      EXPECT_FALSE(rel.ends_with(".tbk-tmp")) << rel;
    Repo real = repo;
    real.ctx = ctx_real();
    confere_todas_as_datas(real);

    auto r3 = rodar(em(16, 10));
    ASSERT_TRUE(r3.has_value());
    EXPECT_TRUE(r3->problemas.empty());
    EXPECT_EQ(r3->copiados, 2u);
    confere_todas_as_datas(real);
  }
}

TEST(FalhasDoSistema, CopiaSimplesQueFalhaViraProblema) { copia_que_falha(false); }
TEST(FalhasDoSistema, CopiaCifradaQueFalhaViraProblema) { copia_que_falha(true); }

// A fault outside the copies (the state cannot be saved) ends the run with
// its error; the earlier state stays byte for byte.
TEST(FalhasDoSistema, EstadoQueNaoSalvaEncerraARodadaEMantemOAnterior) {
  Cenario c;
  c.escrever("a.txt", "primeira");
  ASSERT_TRUE(c.rodar(em(14, 10))[0].ok);
  const std::string antes = ler_arquivo(c.repo() / "estado.json");
  c.escrever("a.txt", "segunda");
  c.sistema.armar({teste::Chamada::Escrever, "*/estado.json.tmp", ENOSPC});
  auto r = c.rodar(em(15, 10));
  c.sistema.desarmar();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0].ok);
  ASSERT_TRUE(r[0].erro.has_value());
  ASSERT_NE(r[0].erro->se<ErroCofre::Io>(), nullptr);
  EXPECT_EQ(r[0].erro->se<ErroCofre::Io>()->erro.tipo, TipoErroIo::SemEspaco);
  EXPECT_EQ(ler_arquivo(c.repo() / "estado.json"), antes);
  // The next run repairs what the unfinished one left.
  auto r2 = c.rodar(em(16, 10));
  ASSERT_TRUE(r2[0].ok) << r2[0].mensagem;
  confere_todas_as_datas(c.aberto());
}

// A stale change log put back beside a newer estado.json would file the
// copies under hashes they do not have: the run sets it aside, unused, and
// says so; the state keeps naming the copies as they are.
TEST(ExecutarBackupDestino, RegistroDeOutroEstadoFicaDeLadoEViraProblema) {
  Cenario c;
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) c.escrever(n, std::string("conteudo de ") + n);
  ASSERT_TRUE(c.rodar(em(14, 10))[0].ok);
  auto estado = ler_estado(c.repo(), ctx_real());
  ASSERT_TRUE(estado.has_value());
  {
    // Written over another estado.json: every entry as it is, but another hash.
    RegistroEstado velho(sistema_real(), c.repo(), "2026-03-14T09-00-00",
                         BaseEstado{7, sha_hex("outro estado")});
    for (const auto& [k, e] : *estado) {
      const Entrada errada{e.tamanho, e.modificado, sha_hex("outra coisa")};
      velho.entrada(k, &errada);
    }
    ASSERT_TRUE(velho.gravar());
  }
  const std::string registro = ler_arquivo(c.repo() / NOME_REGISTRO);

  auto r = c.rodar(em(15, 10));
  ASSERT_TRUE(r[0].resultado.has_value());
  EXPECT_EQ(r[0].resultado->copiados, 0u);
  EXPECT_EQ(r[0].resultado->problemas,
            (std::vector<Problema>{{NOME_REGISTRO, nucleo::frase("prob-registro-alheio",
                                                                 {{"arquivo", "estado.log.alheio"}})}}));
  EXPECT_FALSE(fs::exists(c.repo() / NOME_REGISTRO));
  EXPECT_EQ(ler_arquivo(c.repo() / "estado.log.alheio"), registro);
  EXPECT_EQ(ler_estado(c.repo(), ctx_real()).value(), *estado);
  confere_todas_as_datas(c.aberto());

  auto r3 = c.rodar(em(16, 10));
  ASSERT_TRUE(r3[0].ok) << r3[0].mensagem;
  EXPECT_TRUE(r3[0].resultado->problemas.empty());
  EXPECT_EQ(r3[0].resultado->copiados, 0u);
}

// A plan of N files, in one group, backed up at em(14, 10) and then every one
// changed: the next backup moves each copy out of atual.
struct GrupoMudado {
  static constexpr int N = 120;
  static_assert(N <= ARQUIVOS_LOTE);
  static std::string nome(int i) {
    return "d" + std::to_string(i / 100) + "/f" + std::to_string(i);
  }
  Cenario c;
  std::string carimbo;  // the first date's run

  void preparar() {
    for (int i = 0; i < N; ++i) c.escrever(nome(i), "primeira " + std::to_string(i));
    auto r1 = c.rodar(em(14, 10));
    ASSERT_TRUE(r1[0].ok) << r1[0].mensagem;
    carimbo = r1[0].resultado->carimbo;
    for (int i = 0; i < N; ++i) c.escrever(nome(i), "segunda, mais longa " + std::to_string(i));
  }
};

// Another process's backup of the second date, stopped before the call `pausa`
// matches until told to go on. It exits 0 only if it stopped there, ended well
// and copied every file. With `esperar_sinal` it starts only once told to.
// Dropping this object closes its ends of the pipes, which lets that process
// go on, whatever happens here.
class BackupPausado {
 public:
  void iniciar(GrupoMudado& g, teste::Regra pausa, bool esperar_sinal = false) {
    int comeca[2] = {-1, -1}, parou[2], segue[2];
    if (esperar_sinal) {
      ASSERT_EQ(::pipe(comeca), 0);
    }
    ASSERT_EQ(::pipe(parou), 0);
    ASSERT_EQ(::pipe(segue), 0);
    filho_ = ::fork();
    ASSERT_GE(filho_, 0);
    if (filho_ == 0) {
      if (esperar_sinal) ::close(comeca[1]);
      ::close(parou[0]);
      ::close(segue[1]);
      char b = 0;
      if (esperar_sinal && ::read(comeca[0], &b, 1) != 1) ::_exit(4);  // never told to start
      bool esperou = false;
      pausa.antes = [&](const std::string&) {
        esperou = true;
        char b = 1;
        (void)!::write(parou[1], &b, 1);
        (void)!::read(segue[0], &b, 1);
      };
      g.c.sistema.armar(std::move(pausa));
      auto r = g.c.rodar(em(15, 10));
      ::_exit(esperou && r[0].ok && r[0].resultado->copiados == GrupoMudado::N ? 0 : 3);
    }
    if (esperar_sinal) {
      ::close(comeca[0]);
      comeca_ = Descritor(sistema_real(), comeca[1]);
    }
    ::close(parou[1]);
    ::close(segue[0]);
    parou_ = Descritor(sistema_real(), parou[0]);
    segue_ = Descritor(sistema_real(), segue[1]);
  }
  bool comecar() { return escrever(comeca_); }
  // A run never told to start then ends.
  void sem_comecar() { comeca_.fechar(); }
  bool esperar_parada() {
    char b = 0;
    return ::read(parou_.get(), &b, 1) == 1;
  }
  bool seguir() { return escrever(segue_); }
  // Whether it exited 0.
  bool terminar() {
    int status = 0;
    return ::waitpid(filho_, &status, 0) == filho_ && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
  }

 private:
  static bool escrever(const Descritor& fd) {
    char b = 1;
    return ::write(fd.get(), &b, 1) == 1;
  }
  pid_t filho_ = -1;
  Descritor comeca_, parou_, segue_;
};

// A restore and a restore test started while another process backs up the
// same plan go on: that run's lock is held and its marker is there. The
// copies it moved out of atual are named by its change log a group late, or
// not at all before its first group is flushed, and the copies it placed in
// atual are not yet the state's. Every file of the earlier date is found in
// its version folder all the same, never called damaged or gone, and
// nothing is written to the repository. The other run, whose copies make
// one group, is stopped at one point of its copy phase, on its own thread
// and with none of its copies under way, until they are done.
TEST(ExecutarPlano, RestauroETesteAoLadoDeUmBackupDeOutroProcesso) {
  struct Caso {
    const char* nome;
    teste::Regra pausa;  // its `antes` is set by BackupPausado
    bool registro;       // the run's change log is there by then
  };
  const Caso casos[] = {
      // Every copy in place and logged, as it is about to save its lists whole.
      {"copias no lugar e registradas", {teste::Chamada::Abrir, "*/.conteudo.json.tmp", 0, 0, 1},
       true},
      // The group's flush: its previous copies are in the version folder, and
      // no log names them yet.
      {"antes de o registro nomear as copias",
       {teste::Chamada::SincronizarFs, "*.tbk-tmp", 0, 0, 1}, false},
      // Placing the group: the copies before d0/f50 are the new ones in
      // atual, which the log does not say yet.
      {"no meio da colocacao", {teste::Chamada::Renomear, "*/.f50.tbk-tmp", 0, 0, 1}, true},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    GrupoMudado datas;
    ASSERT_NO_FATAL_FAILURE(datas.preparar());
    Cenario& c = datas.c;
    constexpr int N = GrupoMudado::N;

    BackupPausado outro;
    ASSERT_NO_FATAL_FAILURE(outro.iniciar(datas, caso.pausa));
    ASSERT_TRUE(outro.esperar_parada()) << "the backup ended before its stop";
    ASSERT_TRUE(marcador_existe(c.repo(), ctx_real()));
    ASSERT_EQ(fs::exists(c.repo() / NOME_REGISTRO), caso.registro);
    ASSERT_FALSE(travar_repo(c.repo(), ctx_real()).has_value());
    const auto antes = arvore(c.repo());

    Pedido p{"p1", 0, datas.carimbo, {}, (*c.pasta / "volta").string(), false};
    auto restauro = restaurar_selecao(c.aberto(), p, c.diario, {}, c.cancelar);
    ASSERT_TRUE(restauro.has_value()) << mostrar_erro(restauro.error());
    EXPECT_EQ(restauro->falhas, std::vector<Problema>{});
    EXPECT_EQ(restauro->restaurados, static_cast<std::uint64_t>(N));
    for (int i : {0, 10, 50, N - 1})
      EXPECT_EQ(ler_arquivo(juntar_relativo(*c.pasta / "volta", c.chave(GrupoMudado::nome(i)))),
                "primeira " + std::to_string(i));
    // The sample: the largest file, then the first 29 in key order (d0/f0,
    // d0/f1, d0/f10, ..., d0/f34), all placed before d0/f50.
    c.sistema.fonte_aleatoria = [n = std::uint64_t{0}](std::span<std::uint8_t> d) mutable {
      const std::uint64_t v = n++;
      std::memcpy(d.data(), &v, std::min(d.size(), sizeof v));
      return true;
    };
    auto teste = executar_teste(c.config, c.plano, c.diario, c.sistema.ctx());
    ASSERT_EQ(teste.size(), 1u);
    ASSERT_TRUE(teste[0].desfecho.has_value()) << mostrar_erro(teste[0].desfecho.error());
    EXPECT_EQ(teste[0].desfecho->problemas, std::vector<Problema>{});
    EXPECT_EQ(teste[0].desfecho->conferidos, 30u);
    EXPECT_EQ(arvore(c.repo()), antes);

    ASSERT_TRUE(outro.seguir());
    EXPECT_TRUE(outro.terminar());
    EXPECT_FALSE(marcador_existe(c.repo(), ctx_real()));
    confere_todas_as_datas(c.aberto());
  }
}

// A restore or a restore test that starts before another process's backup:
// its list of version folders is taken at its start, and the backup then
// makes a new one, moves the date's copies there and places new ones in
// atual. Here that backup runs, up to one point of its copy phase, while the
// reader is about to open its first stored copy, and waits there until the
// reader is done. The reader lists the version folders again before it calls
// a copy gone or damaged: every file is found and right.
TEST(ExecutarPlano, RestauroETesteQueComecamAntesDeUmBackupDeOutroProcesso) {
  struct Caso {
    const char* nome;
    bool teste;          // the restore test, else a restore
    teste::Regra pausa;  // where the backup stops; its `antes` is set by BackupPausado
  };
  // The group's flush: the date's copies are in the new version folder, atual
  // lacks them, no list names them. Placing the group: the copies before
  // d0/f50 in atual are the new ones.
  const teste::Regra no_flush{teste::Chamada::SincronizarFs, "*.tbk-tmp", 0, 0, 1};
  const teste::Regra na_colocacao{teste::Chamada::Renomear, "*/.f50.tbk-tmp", 0, 0, 1};
  const Caso casos[] = {
      {"restauro, no flush do grupo", false, no_flush},
      {"restauro, no meio da colocacao", false, na_colocacao},
      {"teste, no flush do grupo", true, no_flush},
      {"teste, no meio da colocacao", true, na_colocacao},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    GrupoMudado datas;
    ASSERT_NO_FATAL_FAILURE(datas.preparar());
    Cenario& c = datas.c;
    constexpr int N = GrupoMudado::N;

    BackupPausado outro;
    ASSERT_NO_FATAL_FAILURE(outro.iniciar(datas, caso.pausa, true));

    // The reader's first stored copy: the backup starts, and the copy is
    // opened once it has stopped.
    bool parado = false;
    std::map<std::string, std::string> antes;
    c.sistema.armar({teste::Chamada::Abrir, "*/atual/*", 0, 0, 1, false, false,
                     [&](const std::string&) {
                       if (!outro.comecar() || !outro.esperar_parada()) return;
                       parado = true;
                       antes = arvore(c.repo());
                     }});
    if (caso.teste) {
      // The sample: the largest file (d1/f119), then the first 29 in key order.
      c.sistema.fonte_aleatoria = [n = std::uint64_t{0}](std::span<std::uint8_t> d) mutable {
        const std::uint64_t v = n++;
        std::memcpy(d.data(), &v, std::min(d.size(), sizeof v));
        return true;
      };
      auto teste = executar_teste(c.config, c.plano, c.diario, c.sistema.ctx());
      ASSERT_TRUE(parado) << "the backup ended before its stop";
      ASSERT_EQ(teste.size(), 1u);
      ASSERT_TRUE(teste[0].desfecho.has_value()) << mostrar_erro(teste[0].desfecho.error());
      EXPECT_EQ(teste[0].desfecho->problemas, std::vector<Problema>{});
      EXPECT_EQ(teste[0].desfecho->conferidos, 30u);
    } else {
      auto aberto = abrir_repo(c.repo(), Acesso{Acesso::Nenhum{}}, c.sistema.ctx());
      ASSERT_TRUE(aberto.has_value());
      Pedido p{"p1", 0, datas.carimbo, {}, (*c.pasta / "volta").string(), false};
      auto restauro = restaurar_selecao(*aberto, p, c.diario, {}, c.cancelar);
      ASSERT_TRUE(parado) << "the backup ended before its stop";
      ASSERT_TRUE(restauro.has_value()) << mostrar_erro(restauro.error());
      EXPECT_EQ(restauro->falhas, std::vector<Problema>{});
      EXPECT_EQ(restauro->restaurados, static_cast<std::uint64_t>(N));
      for (int i = 0; i < N; ++i)
        EXPECT_EQ(ler_arquivo(juntar_relativo(*c.pasta / "volta", c.chave(GrupoMudado::nome(i)))),
                  "primeira " + std::to_string(i));
    }
    c.sistema.desarmar();
    // The reader wrote nothing to the repository.
    EXPECT_EQ(arvore(c.repo()), antes);

    outro.sem_comecar();
    ASSERT_TRUE(outro.seguir());
    EXPECT_TRUE(outro.terminar());
    EXPECT_FALSE(marcador_existe(c.repo(), ctx_real()));
    confere_todas_as_datas(c.aberto());
  }
}

// Runs a backup that changes 1,200 files in a child process killed at one
// point, then runs again: every file of both dates must still be found with
// its indexed content.
void rodada_morta(std::size_t ponto, bool cifrado) {
  struct Caso {
    const char* nome;
    std::function<void(Cenario&, teste::SistemaComFalhas&)> armar;
  };
  const Caso casos[] = {
      // Between two files, after the checkpoint of the 500th.
      {"entre arquivos",
       [](Cenario& c, teste::SistemaComFalhas&) {
         c.progresso = [](std::uint64_t, const Andamento& a) {
           if (auto* cp = std::get_if<Andamento::Copiando>(&a.valor); cp && cp->feitos >= 700)
             ::raise(SIGKILL);
         };
       }},
      // The previous copy has just gone into versoes; the new one is not made.
      {"copia anterior ja movida",
       [](Cenario& c, teste::SistemaComFalhas& f) { f.matar_ao_abrir = c.arquivo("d07/f0733").string(); }},
      // A temporary copy written but not yet forced to disk: the read of
      // the 751st file (one read each, all its bytes at once).
      {"copia pela metade", [](Cenario&, teste::SistemaComFalhas& f) { f.matar_na_leitura = 751; }},
      // Power lost while the second checkpoint is appended to the change
      // log: half of it is written (a torn last line), the rest never.
      {"registro cortado",
       [](Cenario&, teste::SistemaComFalhas& f) {
         f.armar({teste::Chamada::Escrever, "*/estado.log", 0, 1, 1, /*curta=*/true});
         f.armar({teste::Chamada::Escrever, "*/estado.log", 0, 1, -1, false, false,
                  [](const std::string&) { ::raise(SIGKILL); }});
       }},
  };
  {
    {
      const Caso& caso = casos[ponto];
      SCOPED_TRACE(std::string(caso.nome) + (cifrado ? " (cifrado)" : ""));
      Cenario c;
      for (int i = 0; i < 1200; ++i) {
        char nome[32];
        std::snprintf(nome, sizeof nome, "d%02d/f%04d", i / 100, i);
        c.escrever(nome, "primeira " + std::to_string(i));
      }
      Repo repo{{}, {}, {}, ctx_real()};
      if (cifrado) {
        // An encrypted repository made by hand: the engine only needs its key.
        auto r = preparar_repo(c.config.computador, c.plano, 0, c.sistema.ctx());
        ASSERT_TRUE(r.has_value());
        repo = *r;
        Chave k{};
        k.fill(0x5a);
        repo.chave = k;
      }
      auto rodar = [&](Instante quando) -> std::expected<ResultadoBackup, ErroCofre> {
        if (!cifrado) {
          auto r = c.rodar(quando);
          if (!r[0].resultado) return std::unexpected(*r[0].erro);
          return *r[0].resultado;
        }
        c.sistema.hora = quando;
        repo.ctx = c.ctx();
        ParametrosBackup p{c.plano.origens, {}, 30};
        return executar_backup_destino(repo, p, c.diario, ProgressoDestino{&c.progresso, 0},
                                       c.cancelar);
      };
      auto r1 = rodar(em(14, 10));
      ASSERT_TRUE(r1.has_value());
      ASSERT_EQ(r1->copiados, 1200u);
      for (int i = 0; i < 1200; ++i) {
        char nome[32];
        std::snprintf(nome, sizeof nome, "d%02d/f%04d", i / 100, i);
        c.escrever(nome, "segunda, mais longa " + std::to_string(i));
      }
      pid_t filho = ::fork();
      ASSERT_GE(filho, 0);
      if (filho == 0) {
        caso.armar(c, c.sistema);
        (void)rodar(em(15, 10));
        ::_exit(3);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(filho, &status, 0), filho);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      if (!cifrado) repo = c.aberto();
      EXPECT_TRUE(marcador_existe(repo.caminho, ctx_real()));

      // Before any new run: while another run holds the lock, a restore
      // and the restore test go on, reading what the killed run left (its
      // copies in its version folder, some named by no list) and writing
      // nothing to the repository; then the restore test, which repairs,
      // passes, and the first date restores whole.
      Pedido p{"p1", 0, r1->carimbo, {}, (*c.pasta / "volta").string(), false};
      {
        auto outra = travar_repo(repo.caminho, ctx_real());
        ASSERT_TRUE(outra.has_value());
        const auto antes = arvore(repo.caminho);
        Pedido ao_lado = p;
        ao_lado.para = (*c.pasta / "volta-ao-lado").string();
        auto ocupado = restaurar_selecao(repo, ao_lado, c.diario, {}, c.cancelar);
        ASSERT_TRUE(ocupado.has_value()) << mostrar_erro(ocupado.error());
        EXPECT_EQ(ocupado->falhas, std::vector<Problema>{});
        EXPECT_EQ(ocupado->restaurados, 1200u);
        if (!cifrado) {
          auto teste = executar_teste(c.config, c.plano, c.diario, c.sistema.ctx());
          ASSERT_EQ(teste.size(), 1u);
          ASSERT_TRUE(teste[0].desfecho.has_value()) << mostrar_erro(teste[0].desfecho.error());
          EXPECT_EQ(teste[0].desfecho->problemas, std::vector<Problema>{});
        }
        EXPECT_EQ(arvore(repo.caminho), antes);
      }
      if (!cifrado) {
        auto teste = executar_teste(c.config, c.plano, c.diario, c.sistema.ctx());
        ASSERT_EQ(teste.size(), 1u);
        ASSERT_TRUE(teste[0].desfecho.has_value()) << mostrar_erro(teste[0].desfecho.error());
        EXPECT_EQ(teste[0].desfecho->problemas, std::vector<Problema>{});
        EXPECT_TRUE(teste[0].desfecho->ok);
      }
      auto restauro = restaurar_selecao(repo, p, c.diario, {}, c.cancelar);
      ASSERT_TRUE(restauro.has_value()) << mostrar_erro(restauro.error());
      EXPECT_EQ(restauro->falhas, std::vector<Problema>{});
      EXPECT_EQ(restauro->restaurados, 1200u);
      EXPECT_EQ(ler_arquivo(juntar_relativo(*c.pasta / "volta", c.chave("d07/f0733"))),
                "primeira 733");

      auto r3 = rodar(em(16, 10));
      ASSERT_TRUE(r3.has_value());
      EXPECT_TRUE(r3->problemas.empty());
      EXPECT_FALSE(marcador_existe(repo.caminho, ctx_real()));
      EXPECT_EQ(listar_indices(repo.caminho, ctx_real()).size(), 2u);
      confere_todas_as_datas(repo);
      for (const auto& [rel, conteudo] : arvore(repo.caminho / "atual"))
        EXPECT_FALSE(rel.ends_with(".tbk-tmp")) << rel;
      // The state describes the sources as they are now.
      auto estado = ler_estado(repo.caminho, ctx_real());
      ASSERT_TRUE(estado.has_value());
      for (const auto& [rel, conteudo] : arvore(c.origem()))
        ASSERT_EQ(estado->at(c.chave(rel)).sha256, sha_hex(conteudo)) << rel;
      auto r4 = rodar(em(17, 10));
      ASSERT_TRUE(r4.has_value());
      EXPECT_EQ(r4->copiados, 0u);
    }
  }
}

// A run killed as it places its third group of copies: the two groups it
// placed and verified are in its log, so the next run copies only the rest,
// and keeps as previous versions only copies of the date before.
TEST(RodadaMorta, GrupoColocadoNaoECopiadoDeNovo) {
  Cenario c;
  constexpr int N = 800;
  auto nome = [](int i) {
    char n[32];
    std::snprintf(n, sizeof n, "d%02d/f%04d", i / 100, i);
    return std::string(n);
  };
  for (int i = 0; i < N; ++i) c.escrever(nome(i), "primeira " + std::to_string(i));
  ASSERT_EQ(c.rodar(em(14, 10))[0].resultado->copiados, static_cast<std::uint64_t>(N));
  for (int i = 0; i < N; ++i) c.escrever(nome(i), "segunda, mais longa " + std::to_string(i));

  const fs::path registro = c.repo() / NOME_REGISTRO;
  pid_t filho = ::fork();
  ASSERT_GE(filho, 0);
  if (filho == 0) {
    // Killed at the first copy placed once the log holds two checkpoints.
    c.sistema.armar({teste::Chamada::Renomear, "*.tbk-tmp", 0, 0, -1, false, false,
                     [registro](const std::string&) {
                       std::ifstream log(registro);
                       int n = 0;
                       for (std::string linha; std::getline(log, linha);)
                         n += linha.starts_with("{\"antes\"");
                       if (n >= 2) ::raise(SIGKILL);
                     }});
    (void)c.rodar(em(15, 10));
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(filho, &status, 0), filho);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

  // What the killed run placed, and what it never touched.
  const Repo repo = c.aberto();
  std::uint64_t colocados = 0, intocados = 0;
  for (int i = 0; i < N; ++i) {
    const fs::path cur = caminho_atual(repo, c.chave(nome(i)));
    if (!fs::exists(cur)) continue;
    const std::string conteudo = ler_arquivo(cur);
    colocados += conteudo.starts_with("segunda");
    intocados += conteudo.starts_with("primeira");
  }
  ASSERT_GT(colocados, 0u);
  ASSERT_LT(colocados, static_cast<std::uint64_t>(N));

  auto r = c.rodar(em(16, 10));
  ASSERT_TRUE(r[0].ok) << r[0].mensagem;
  EXPECT_EQ(r[0].resultado->copiados, N - colocados);
  EXPECT_EQ(r[0].resultado->versionados, intocados);
  confere_todas_as_datas(c.aberto());
  auto r2 = c.rodar(em(17, 10));
  ASSERT_TRUE(r2[0].ok) << r2[0].mensagem;
  EXPECT_EQ(r2[0].resultado->copiados, 0u);
}

TEST(RodadaMorta, EntreArquivos) { rodada_morta(0, false); }
TEST(RodadaMorta, CopiaAnteriorJaMovida) { rodada_morta(1, false); }
TEST(RodadaMorta, CopiaPelaMetade) { rodada_morta(2, false); }
TEST(RodadaMorta, RegistroCortado) { rodada_morta(3, false); }
// Encrypted copies take the same paths; one kill point is enough.
TEST(RodadaMorta, CifradoCopiaAnteriorJaMovida) { rodada_morta(1, true); }

}  // namespace
}  // namespace cofre
