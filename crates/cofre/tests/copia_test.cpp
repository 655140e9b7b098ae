/*
 * Checks how a backup run puts source files into a repository, using real files in a temporary
 * folder while a wrapper around the system calls injects failures. Bancada holds the repository,
 * state map, result and work object of one run; copiar_novo, tratar_sumido and Lote change these
 * through the work object, and the tests then compare them with what is on disk. A trouble with
 * one file yields success plus an entry in problemas, whereas a vanished destination or a refused
 * change marker yields an error that ends the run. The Lote tests call iniciar per file, avancar
 * when the group is full and concluir at the end, and also check the order of system calls and
 * what happens when a task throws.
 */
#include "backup/copia.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "backup_util.h"
#include "cofre/backup.h"
#include "formatos/container.h"
#include "repositorio/versoes.h"
#include "nucleo/idioma.h"
#include "teste_util.h"

namespace cofre {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;
using teste::ler_arquivo;
using teste::sha_hex;

__int128 mtime_ns(const fs::path& p) {
  struct stat st;
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return nanossegundos(st.st_mtim);
}

// One repository, one source folder and the working data of one run.
struct Bancada {
  // Declared first, so it is destroyed last: t and the objects it works on are gone before the
  // folder is.
  teste::PastaTemporaria pasta;
  teste::SistemaComFalhas falhas;
  // Starts with the real context only because the aggregate needs one; the constructor swaps in
  // the context of falhas, so armed failures reach the code under test.
  Repo repo{{}, {}, {}, ctx_real()};
  MapaEstado estado;
  ResultadoBackup resultado;
  std::unique_ptr<TrabalhoCopia> t;
  int mudancas = 0;

  explicit Bancada(bool cifrado = false) {
    repo.caminho = *pasta / "repo";
    repo.ctx = falhas.ctx();
    fs::create_directories(repo.caminho / "atual");
    teste::escrever_arquivo(repo.caminho / "tavori-backup.json", "{}");
    if (cifrado) {
      Chave c{};
      // A fixed key with varying bytes: 1, 8, 15 and so on, reduced modulo 256 by the cast.
      for (std::size_t i = 0; i < c.size(); ++i) c[i] = static_cast<std::uint8_t>(i * 7 + 1);
      repo.chave = c;
    }
    // t works on this repo, estado and resultado rather than on copies: tests read its effects
    // from those members, and one test replaces repo.ctx after this point and still expects it to
    // be used.
    t = std::make_unique<TrabalhoCopia>(repo, "2026-01-02T03-04-05", estado, resultado,
                                        ProgressoDestino{});
    // The default hook allows every change and counts its calls. It captures this, so a Bancada
    // must stay where it was built.
    t->antes_de_mudar = [this]() -> std::expected<void, ErroIo> {
      ++mudancas;
      return {};
    };
  }
  // Sources live beside the repository, not in it, so a test can move the whole repository away
  // and still have its sources.
  std::string origem(const std::string& nome, std::string_view conteudo) {
    auto p = *pasta / "origem" / nome;
    escrever_arquivo(p, conteudo);
    return p.string();
  }
  // A stored current copy with its state entry, as an earlier run left it.
  void guardado(const std::string& chave, std::string_view conteudo) {
    // The content is written as plain bytes, so this suits only a Bancada without a key. The
    // entry's modification time is a fixed 1, not the time of the file just written.
    escrever_arquivo(caminho_atual(repo, chave), conteudo);
    estado[chave] = Entrada{conteudo.size(), 1, sha_hex(conteudo)};
  }
  std::string conteudo_guardado(const fs::path& p) {
    // Reads through the real system, not repo.ctx, so checking a copy neither triggers an armed
    // failure nor adds to the noted events. With a key set, the result is the decrypted content.
    auto l = abrir_guardado(repo.chave, p, cofre::sistema_real());
    EXPECT_TRUE(l.has_value());
    std::vector<std::uint8_t> v;
    EXPECT_TRUE((*l)->ler_ate_o_fim(v).has_value());
    return std::string(v.begin(), v.end());
  }
};

// The temporary name keeps the folder and the whole stored name, .tbk included, so the final
// rename stays within one folder and the dot and suffix tell it from a finished copy.
TEST(CaminhoTemporario, PontoNomeESufixo) {
  EXPECT_EQ(caminho_tmp_copia("/r/atual/a/nota.txt.tbk"), fs::path("/r/atual/a/.nota.txt.tbk.tbk-tmp"));
  EXPECT_EQ(caminho_tmp_copia("/r/atual/x"), fs::path("/r/atual/.x.tbk-tmp"));
}

TEST(ClassificarProblema, TabelaDeErros) {
  struct Caso {
    ErroIo erro;
    std::string esperado;
  };
  // Related codes share one phrase, for example ENOSPC and EDQUOT. An error made with outro shows
  // its own text, and a code without a phrase, here EIO, falls back to texto().
  const Caso casos[] = {
      {ErroIo::do_sistema(EBUSY), nucleo::frase("prob-aberto")},
      {ErroIo::do_sistema(EACCES), nucleo::frase("prob-sem-permissao")},
      {ErroIo::do_sistema(EPERM), nucleo::frase("prob-sem-permissao")},
      {ErroIo::do_sistema(ENOSPC), nucleo::frase("prob-sem-espaco")},
      {ErroIo::do_sistema(EDQUOT), nucleo::frase("prob-sem-espaco")},
      {ErroIo::do_sistema(ENOENT), nucleo::frase("prob-sumiu")},
      {ErroIo::do_sistema(ENOTDIR), nucleo::frase("prob-sumiu")},
      {ErroIo::dados_invalidos("x"), nucleo::frase("prob-nao-conferiu", {{"erro", "x"}})},
      {ErroIo::outro("cifra falhou"), "cifra falhou"},
      {ErroIo::do_sistema(EIO), ErroIo::do_sistema(EIO).texto()},
  };
  for (const auto& c : casos) EXPECT_EQ(classificar_problema(c.erro), c.esperado) << c.erro.texto();
}

TEST(CopiarNovo, ArquivoNovoFicaIgualComEntradaDoEstado) {
  Bancada b;
  auto o = b.origem("a.txt", "conteudo novo");
  ASSERT_TRUE(copiar_novo(*b.t, "home/a.txt", o));
  auto cur = caminho_atual(b.repo, "home/a.txt");
  EXPECT_EQ(ler_arquivo(cur), "conteudo novo");
  // The size is 13 because "conteudo novo" has 13 bytes, and the time is the source's own in
  // nanoseconds.
  EXPECT_EQ(b.estado["home/a.txt"], (Entrada{13, mtime_ns(o), sha_hex("conteudo novo")}));
  EXPECT_EQ(b.resultado.copiados, 1u);
  EXPECT_EQ(b.resultado.bytes_copiados, 13u);
  EXPECT_EQ(b.resultado.versionados, 0u);
  EXPECT_EQ(b.t->feitos, 1u);
  // conteudo lists what went into this run's version folder; with no earlier copy, nothing did.
  EXPECT_TRUE(b.t->conteudo.empty());
  EXPECT_FALSE(fs::exists(caminho_tmp_copia(cur)));
}

// The two hashes must not be mixed up: conteudo gets the hash of the old bytes now under versoes,
// while estado gets that of the new bytes now under atual.
TEST(CopiarNovo, CopiaAnteriorVaiParaVersoesComSeuHash) {
  Bancada b;
  b.guardado("d/f.txt", "velho");
  auto o = b.origem("f.txt", "novo!");
  ASSERT_TRUE(copiar_novo(*b.t, "d/f.txt", o));
  EXPECT_EQ(ler_arquivo(caminho_versao(b.repo, b.t->carimbo, "d/f.txt")), "velho");
  EXPECT_EQ(ler_arquivo(caminho_atual(b.repo, "d/f.txt")), "novo!");
  EXPECT_EQ(b.t->conteudo.at("d/f.txt"), sha_hex("velho"));
  EXPECT_EQ(b.estado.at("d/f.txt").sha256, sha_hex("novo!"));
  EXPECT_EQ(b.resultado.versionados, 1u);
  EXPECT_GE(b.mudancas, 1);
}

TEST(CopiarNovo, CifradoGuardaTbkQueDecifraIgual) {
  Bancada b(true);
  // 3 MiB plus 17 bytes, so the content does not end on a round block size. Every 4093rd byte
  // takes the low byte of its index (0, then 253 at 4093), so swapped or repeated stretches would
  // show up in the comparison.
  std::string grande(3 * 1048576 + 17, 'x');
  for (std::size_t i = 0; i < grande.size(); i += 4093) grande[i] = static_cast<char>(i);
  auto o = b.origem("g.bin", grande);
  ASSERT_TRUE(copiar_novo(*b.t, "g.bin", o));
  auto cur = b.repo.caminho / "atual" / "g.bin.tbk";
  ASSERT_TRUE(fs::exists(cur));
  EXPECT_EQ(caminho_tmp_copia(cur).filename(), ".g.bin.tbk.tbk-tmp");
  // The stored file must not begin with the source's bytes, which shows that it is not simply a
  // plain copy under a .tbk name.
  EXPECT_NE(ler_arquivo(cur).substr(0, 4), grande.substr(0, 4));
  EXPECT_EQ(b.conteudo_guardado(cur), grande);
  // Hash and size in the state describe the plain content, not the encrypted file.
  EXPECT_EQ(b.estado.at("g.bin").sha256, sha_hex(grande));
  EXPECT_EQ(b.estado.at("g.bin").tamanho, grande.size());
}

// A source that changes during each read is tried three times, and the last copy is still kept and
// counted without a problem. Only the modification time differs: it is 0 instead of the source's
// time.
TEST(CopiarNovo, ArquivoQueMudaNasTresTentativasFicaComModificadoZero) {
  Bancada b;
  auto o = b.origem("vivo.txt", "sempre mudando");
  auto& falhas = b.falhas;
  falhas.muda_ao_ler.insert(o);
  ASSERT_TRUE(copiar_novo(*b.t, "vivo.txt", o));
  EXPECT_EQ(falhas.leituras_que_mudam, 3);
  EXPECT_EQ(b.estado.at("vivo.txt").modificado, 0);
  EXPECT_EQ(b.estado.at("vivo.txt").sha256, sha_hex("sempre mudando"));
  EXPECT_EQ(b.resultado.copiados, 1u);
  EXPECT_TRUE(b.resultado.problemas.empty());
}

// The final size cannot be known beforehand because the source grows with the reads. The test
// therefore reads the stored copy back and compares its hash (first) and size (second) with the
// state entry.
TEST(CopiarNovo, ArquivoQueCresceEnquantoELidoTerminaComModificadoZero) {
  Bancada b;
  auto o = b.origem("cresce.log", std::string(100000, 'l'));
  b.falhas.cresce_ao_ler.insert(o);
  ASSERT_TRUE(copiar_novo(*b.t, "cresce.log", o));
  // Three attempts, each stopping one 1 MiB buffer past the size it saw
  // (4 KiB a read here): about 800 reads, not an endless copy.
  EXPECT_LT(b.falhas.crescimentos, 1000);
  const auto& e = b.estado.at("cresce.log");
  EXPECT_EQ(e.modificado, 0);
  EXPECT_TRUE(b.resultado.problemas.empty());
  // The copy holds exactly what its state entry says.
  auto lido = sha256_guardado(b.repo, caminho_atual(b.repo, "cresce.log"));
  ASSERT_TRUE(lido.has_value());
  EXPECT_EQ(lido->first, e.sha256);
  EXPECT_EQ(lido->second, e.tamanho);
}

TEST(CopiarNovo, DestinoQueSomeEncerraACorridaSemCulparOArquivo) {
  Bancada b;
  auto o = b.origem("p/a.txt", "conteudo");
  auto o2 = b.origem("p/b.txt", "outro");
  ASSERT_TRUE(copiar_novo(*b.t, "p/a.txt", o));
  // The disk is unplugged between two files of one folder.
  fs::rename(b.repo.caminho, b.repo.caminho.string() + "-fora");
  // A missing source is a problem of that file, but a missing repository concerns the whole run,
  // so this comes back as an error and problemas stays empty.
  auto r = copiar_novo(*b.t, "p/b.txt", o2);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tipo, TipoErroIo::NaoEncontrado);
  EXPECT_TRUE(b.resultado.problemas.empty());
}

TEST(Lote, DestinoQueSomeDuranteACopiaNaoEReconstruido) {
  // The disk is unplugged while a thread of the group opens the source: the
  // temporary copy's folder is gone with it, and must not be made again at
  // the empty place (a run "done" on the wrong disk).
  Bancada b;
  const std::string o = b.origem("a.txt", "conteudo");
  const fs::path fora = b.repo.caminho.string() + "-fora";
  // The rule fires once, on opening this source, and its antes callback moves the repository away
  // at that moment, after iniciar has been called for the file.
  b.falhas.armar({.chamada = teste::Chamada::Abrir, .padrao = o, .vezes = 1,
                  .antes = [&](const std::string&) { fs::rename(b.repo.caminho, fora); }});
  std::expected<void, ErroIo> fim;
  {
    Lote lote(*b.t);
    // iniciar still succeeds although the disk goes away during its copy; the failure is handed
    // over by concluir. The 8 is the length of "conteudo".
    ASSERT_TRUE(lote.iniciar("p/a.txt", o, 8));
    fim = lote.concluir();
  }
  ASSERT_FALSE(fim.has_value());
  EXPECT_EQ(fim.error().tipo, TipoErroIo::NaoEncontrado);
  // Checked after the group has been destroyed, so its cleanup must not have made the folder again
  // either.
  EXPECT_FALSE(fs::exists(b.repo.caminho));
  EXPECT_TRUE(b.resultado.problemas.empty());
  EXPECT_EQ(b.resultado.copiados, 0u);
}

TEST(CopiarNovo, FalhasViramProblemasEACopiaAnteriorVolta) {
  struct Caso {
    const char* nome;
    // Receives the failure injector and the source's path, and breaks exactly one step of the copy
    // for its case.
    std::function<void(teste::SistemaComFalhas&, const std::string&)> preparar;
    std::string problema;
  };
  const Caso casos[] = {
      {"sem espaco",
       [](auto& f, auto&) { f.armar({teste::Chamada::Escrever, "*.tbk-tmp", ENOSPC}); },
       nucleo::frase("prob-sem-espaco")},
      {"sem permissao", [](auto& f, auto& o) { f.erro_ao_abrir[o] = EACCES; },
       nucleo::frase("prob-sem-permissao")},
      {"em uso", [](auto& f, auto& o) { f.erro_ao_abrir[o] = EBUSY; }, nucleo::frase("prob-aberto")},
      {"sumiu", [](auto&, auto& o) { fs::remove(o); }, nucleo::frase("prob-sumiu")},
      {"escrita curta e depois sem espaco",
       [](auto& f, auto&) {
         // The first rule shortens a write without an error and the second makes a write fail with
         // ENOSPC. A short write must thus be carried on, and the failure of the remainder must be
         // reported.
         f.armar({teste::Chamada::Escrever, "*.tbk-tmp", 0, 0, 1, /*curta=*/true});
         f.armar({teste::Chamada::Escrever, "*.tbk-tmp", ENOSPC});
       },
       nucleo::frase("prob-sem-espaco")},
      {"fsync falha", [](auto& f, auto&) { f.armar({teste::Chamada::Sincronizar, "*.tbk-tmp", EIO}); },
       ErroIo::do_sistema(EIO).texto()},
      {"renomear falha", [](auto& f, auto&) { f.armar({teste::Chamada::Renomear, "*.tbk-tmp", EIO}); },
       ErroIo::do_sistema(EIO).texto()},
      {"nao conferiu",
       [](auto& f, auto&) {
         // Writing succeeds, but reading the temporary copy back gives altered bytes, so only the
         // comparison of the read-back data can notice it. The expected text is one phrase placed
         // inside another.
         f.armar({teste::Chamada::Ler, "*.tbk-tmp", 0, 0, -1, false, /*corromper=*/true});
       },
       nucleo::frase("prob-nao-conferiu", {{"erro", nucleo::frase("erro-copia-nao-confere")}})},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // A new Bancada for each case keeps armed failures and counters from leaking into the next
    // one.
    Bancada b;
    b.guardado("p/x.txt", "anterior");
    // Taken by value: a reference into the map would follow any change and make the later
    // comparison meaningless.
    const Entrada antes = b.estado.at("p/x.txt");
    auto o = b.origem("x.txt", "o conteudo de agora");
    c.preparar(b.falhas, o);
    ASSERT_TRUE(copiar_novo(*b.t, "p/x.txt", o));
    auto cur = caminho_atual(b.repo, "p/x.txt");
    ASSERT_EQ(b.resultado.problemas.size(), 1u);
    EXPECT_EQ(b.resultado.problemas[0], (Problema{"p/x.txt", c.problema}));
    // From here on the checks require a full rollback: the old copy is back in atual, no version
    // or temporary file remains, and conteudo and the state entry are as before.
    EXPECT_EQ(ler_arquivo(cur), "anterior");
    EXPECT_FALSE(fs::exists(caminho_versao(b.repo, b.t->carimbo, "p/x.txt")));
    EXPECT_FALSE(fs::exists(caminho_tmp_copia(cur)));
    EXPECT_TRUE(b.t->conteudo.empty());
    EXPECT_EQ(b.estado.at("p/x.txt"), antes);
    // feitos also counts a file whose copy was tried and failed; copiados counts successes only.
    EXPECT_EQ(b.t->feitos, 1u);
    EXPECT_EQ(b.resultado.copiados, 0u);
  }
}

// Without an earlier copy there is nothing to put back, so a failure must leave neither a file nor
// a state entry for the key.
TEST(CopiarNovo, NovoQueFalhaNaoDeixaNadaEmAtual) {
  Bancada b;
  auto o = b.origem("n.txt", "dados");
  b.falhas.armar({teste::Chamada::Escrever, "*.tbk-tmp", ENOSPC});
  ASSERT_TRUE(copiar_novo(*b.t, "n.txt", o));
  EXPECT_FALSE(fs::exists(caminho_atual(b.repo, "n.txt")));
  EXPECT_FALSE(fs::exists(caminho_tmp_copia(caminho_atual(b.repo, "n.txt"))));
  EXPECT_FALSE(b.estado.contains("n.txt"));
  EXPECT_EQ(b.mudancas, 1);  // marked before the temporary copy was written
}

TEST(CopiarNovo, CopiaQueNaoVoltaMantemSuaEntradaNaLista) {
  Bancada b;
  b.guardado("q/y.txt", "anterior");
  auto o = b.origem("y.txt", "novo");
  b.falhas.armar({teste::Chamada::Escrever, "*.tbk-tmp", ENOSPC});
  // Once the old copy has left, its folder in atual turns into a file, so it
  // cannot be put back.
  auto pasta_cur = caminho_atual(b.repo, "q/y.txt").parent_path();
  b.t->antes_de_mudar = [&]() -> std::expected<void, ErroIo> { return {}; };
  // The rule has error code 0 and is there for its callback, which runs when the source is opened.
  // By then the old copy is under versoes, and the file put in place of its folder blocks the way
  // back.
  b.falhas.armar({teste::Chamada::Abrir, o, 0, 0, 1, false, false, [pasta_cur](const std::string&) {
                    fs::remove_all(pasta_cur);
                    teste::escrever_arquivo(pasta_cur, "bloqueio");
                  }});
  ASSERT_TRUE(copiar_novo(*b.t, "q/y.txt", o));
  auto ver = caminho_versao(b.repo, b.t->carimbo, "q/y.txt");
  EXPECT_EQ(ler_arquivo(ver), "anterior");
  // Because the old copy stays in the version folder, its hash must stay in conteudo too; dropping
  // it would leave a stored version unlisted. The failed copy and failed return still make one
  // problem, not two.
  EXPECT_EQ(b.t->conteudo.at("q/y.txt"), sha_hex("anterior"));
  EXPECT_EQ(b.resultado.problemas.size(), 1u);
}

// Keeping the old copy comes before replacing it: if it cannot be moved to versoes, the new
// content is not copied and feitos stays 0, unlike a copy that was tried and failed.
TEST(CopiarNovo, VersaoAnteriorQueNaoPodeSerGuardadaNaoCopiaNada) {
  Bancada b;
  b.guardado("r/z.txt", "anterior");
  // A file where the version folder's tree should go.
  escrever_arquivo(b.repo.caminho / "versoes" / b.t->carimbo, "");
  auto o = b.origem("z.txt", "novo");
  ASSERT_TRUE(copiar_novo(*b.t, "r/z.txt", o));
  ASSERT_EQ(b.resultado.problemas.size(), 1u);
  // Only the beginning is compared, since the rest of the message carries the system's own error
  // text.
  EXPECT_TRUE(b.resultado.problemas[0].second.starts_with(
      nucleo::frase("prob-versao-anterior", {{"erro", ""}})));
  EXPECT_EQ(ler_arquivo(caminho_atual(b.repo, "r/z.txt")), "anterior");
  EXPECT_EQ(b.t->feitos, 0u);
}

// A symbolic link given as the source becomes a problem; the content of its target must not end up
// under the link's key.
TEST(CopiarNovo, LinkNaOrigemNaoESeguido) {
  Bancada b;
  auto alvo = b.origem("alvo.txt", "segredo");
  auto link = (*b.pasta / "origem" / "link.txt").string();
  fs::create_symlink(alvo, link);
  ASSERT_TRUE(copiar_novo(*b.t, "link.txt", link));
  EXPECT_EQ(b.resultado.problemas.size(), 1u);
  EXPECT_FALSE(fs::exists(caminho_atual(b.repo, "link.txt")));
}

// With a stored copy, the file moves to versoes and its hash is recorded. With only a state entry,
// as for s/sem.txt, the entry is just dropped. Both count as apagados, hence 2, but conteudo holds
// one key.
TEST(TratarSumido, MoveCopiaOuSoTiraDoEstado) {
  Bancada b;
  b.guardado("s/com.txt", "ainda aqui");
  b.estado["s/sem.txt"] = Entrada{3, 1, sha_hex("abc")};
  ASSERT_TRUE(tratar_sumido(*b.t, "s/com.txt"));
  ASSERT_TRUE(tratar_sumido(*b.t, "s/sem.txt"));
  EXPECT_EQ(ler_arquivo(caminho_versao(b.repo, b.t->carimbo, "s/com.txt")), "ainda aqui");
  EXPECT_EQ(b.t->conteudo, (MapaConteudo{{"s/com.txt", sha_hex("ainda aqui")}}));
  EXPECT_TRUE(b.estado.empty());
  EXPECT_EQ(b.resultado.apagados, 2u);
}

// When the copy cannot be moved, it is still in atual, so its state entry must stay and apagados
// must not rise.
TEST(TratarSumido, CopiaQueNaoSaiFicaNoEstadoComProblema) {
  Bancada b;
  b.guardado("t/f.txt", "x");
  escrever_arquivo(b.repo.caminho / "versoes" / b.t->carimbo, "");
  ASSERT_TRUE(tratar_sumido(*b.t, "t/f.txt"));
  ASSERT_EQ(b.resultado.problemas.size(), 1u);
  EXPECT_TRUE(b.estado.contains("t/f.txt"));
  EXPECT_EQ(b.resultado.apagados, 0u);
}

// The hook runs before the old copy is moved, so its refusal leaves the repository as it was. Its
// error, EROFS here, is returned unchanged and is not turned into a problem.
TEST(CopiarNovo, FalhaAoMarcarEncerraSemMexer) {
  Bancada b;
  b.guardado("u.txt", "anterior");
  auto o = b.origem("u.txt", "novo");
  b.t->antes_de_mudar = []() -> std::expected<void, ErroIo> {
    return std::unexpected(ErroIo::do_sistema(EROFS));
  };
  auto r = copiar_novo(*b.t, "u.txt", o);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().codigo_os, EROFS);
  EXPECT_EQ(ler_arquivo(caminho_atual(b.repo, "u.txt")), "anterior");
}

// Notes, in the order they happen, what each temporary copy goes through:
// writes, flushes (its own or the file system's), cache drops, reads and
// its rename.
class SistemaQueAnota : public SistemaEnvolvido {
 public:
  SistemaQueAnota() : SistemaEnvolvido(sistema_real()) {}
  struct Evento {
    char tipo;  // 'e'scrita, 's'ync, 'f' syncfs, 'd'escarte, 'l'eitura, 'r'ename
    std::string caminho;
  };
  // One list for all threads, guarded by m_: an event's index serves as its time, so comparing
  // indices compares order across files.
  std::vector<Evento> eventos;

  int abrir(const char* c, int f, mode_t m = 0) override {
    const int fd = SistemaEnvolvido::abrir(c, f, m);
    std::lock_guard t(m_);
    // Descriptor numbers are reused after closing, so every successful open overwrites the entry.
    // Files other than temporary copies get an empty path, which anotar ignores.
    if (fd >= 0) caminhos_[fd] = std::string(c).ends_with(".tbk-tmp") ? c : "";
    return fd;
  }
  ssize_t escrever(int fd, const void* b, std::size_t n) override {
    anotar('e', fd);
    return SistemaEnvolvido::escrever(fd, b, n);
  }
  ssize_t escrever_pecas(int fd, const struct iovec* p, int q) override {
    anotar('e', fd);
    return SistemaEnvolvido::escrever_pecas(fd, p, q);
  }
  int sincronizar(int fd) override {
    const int r = SistemaEnvolvido::sincronizar(fd);
    // Flushes and cache drops are noted after the call returns, reads before theirs starts. A read
    // listed after a drop therefore began when that drop was already complete.
    anotar('s', fd);
    return r;
  }
  int sincronizar_sistema(int fd) override {
    const int r = SistemaEnvolvido::sincronizar_sistema(fd);
    std::lock_guard t(m_);
    // A file system flush covers all copies written so far, so it is noted without a path.
    eventos.push_back({'f', ""});
    return r;
  }
  void descartar_cache(int fd) override {
    SistemaEnvolvido::descartar_cache(fd);
    anotar('d', fd);
  }
  ssize_t ler(int fd, void* b, std::size_t n) override {
    anotar('l', fd);
    return SistemaEnvolvido::ler(fd, b, n);
  }
  ssize_t ler_em(int fd, void* b, std::size_t n, off_t p) override {
    anotar('l', fd);
    return SistemaEnvolvido::ler_em(fd, b, n, p);
  }
  int renomear(const char* de, const char* para) override {
    const int r = SistemaEnvolvido::renomear(de, para);
    std::lock_guard t(m_);
    // Filed under the old name, the temporary path, so the rename joins the other events of the
    // same copy.
    eventos.push_back({'r', de});
    return r;
  }

 private:
  // Takes m_ itself, and std::mutex is not recursive, so it must not be called with the lock held.
  // That is why methods that lock for themselves add to eventos directly.
  void anotar(char tipo, int fd) {
    std::lock_guard t(m_);
    auto it = caminhos_.find(fd);
    if (it != caminhos_.end() && !it->second.empty()) eventos.push_back({tipo, it->second});
  }
  std::mutex m_;
  std::map<int, std::string> caminhos_;
};

TEST(Lote, CadaCopiaEReLidaDoDiscoAntesDeIrParaOLugar) {
  // Groups of small files flushed together, one group placed while the next
  // is copied, and a larger file flushed alone: every copy is read back
  // only after its last write was flushed and its cached pages dropped, and
  // renamed into place only after that.
  for (const bool cifrado : {false, true}) {
    SCOPED_TRACE(cifrado ? "cifrado" : "simples");
    Bancada b(cifrado);
    SistemaQueAnota anota;
    b.repo.ctx = Contexto{anota};
    // More than two groups by count, so full groups and a partly filled last one both occur.
    const std::size_t n = ARQUIVOS_LOTE * 2 + 10;
    std::vector<std::pair<std::string, std::string>> chaves;
    for (std::size_t i = 0; i < n; ++i) {
      char nome[32];
      // A hundred files per folder: i = 123 gives "p1/f0123".
      std::snprintf(nome, sizeof nome, "p%zu/f%04zu", i / 100, i);
      // Sizes run from 0 up to at most 699 bytes; i = 0 covers the empty file, and i = 27 gives 27
      // times 'b'.
      chaves.emplace_back(nome, std::string(i % 700, static_cast<char>('a' + i % 26)));
    }
    // Above LIMITE_LOTE, so this file takes the path of a large file that is flushed alone.
    chaves.emplace_back("z/grande", std::string(LIMITE_LOTE + 4096, 'g'));
    {
      Lote lote(*b.t);
      for (const auto& [k, conteudo] : chaves) {
        const std::string o = b.origem(k, conteudo);
        ASSERT_TRUE(lote.iniciar(k, o, conteudo.size()));
        if (lote.cheio()) {
          ASSERT_TRUE(lote.avancar());
        }
      }
      ASSERT_TRUE(lote.concluir());
    }
    ASSERT_TRUE(b.resultado.problemas.empty());
    ASSERT_EQ(b.resultado.copiados, chaves.size());
    for (const auto& [k, conteudo] : chaves) {
      EXPECT_EQ(b.estado.at(k).sha256.texto(), sha_hex(conteudo)) << k;
      EXPECT_EQ(b.conteudo_guardado(caminho_atual(b.repo, k)), conteudo) << k;
    }

    std::map<std::string, std::vector<std::size_t>> por_copia;
    std::vector<std::size_t> syncfs;
    for (std::size_t i = 0; i < anota.eventos.size(); ++i) {
      if (anota.eventos[i].tipo == 'f') syncfs.push_back(i);
      else por_copia[anota.eventos[i].caminho].push_back(i);
    }
    // Every copy must have left events, and no other path may appear; otherwise the checks below
    // would skip a file without notice.
    ASSERT_EQ(por_copia.size(), chaves.size());
    for (const auto& [caminho, indices] : por_copia) {
      SCOPED_TRACE(caminho);
      auto tipo = [&](std::size_t i) { return anota.eventos[i].tipo; };
      // SIZE_MAX means "not found"; escrita stays 0 if the copy had no write at all.
      std::size_t escrita = 0, fluxo = SIZE_MAX, descarte = SIZE_MAX, leitura = SIZE_MAX,
                  renomeado = SIZE_MAX;
      // For a copy with writes at 3 and 5, sync at 9, drop at 10, read at 12 and rename at 15,
      // this gives escrita 5, fluxo 9, descarte 10, leitura 12 and renomeado 15. A file system
      // flush at 8 would make fluxo 8, and a read at 6 would make leitura 6 and fail the test.
      for (std::size_t i : indices)
        if (tipo(i) == 'e') escrita = i;
      for (std::size_t i : indices)
        if (tipo(i) == 's' && i > escrita) fluxo = std::min(fluxo, i);
      for (std::size_t i : syncfs)
        if (i > escrita) fluxo = std::min(fluxo, i);
      for (std::size_t i : indices) {
        // Needs the final fluxo from the loops above, since a drop before the flush does not
        // count. leitura takes the first read whatever came before it, so that an early read is
        // caught.
        if (tipo(i) == 'd' && i > fluxo) descarte = std::min(descarte, i);
        if (tipo(i) == 'l') leitura = std::min(leitura, i);
        if (tipo(i) == 'r') renomeado = i;
      }
      ASSERT_NE(fluxo, SIZE_MAX);
      ASSERT_NE(descarte, SIZE_MAX);
      EXPECT_GT(leitura, descarte);
      // Needed besides the comparison above, because SIZE_MAX is greater than any index and a copy
      // that was never read back would pass it.
      EXPECT_NE(leitura, SIZE_MAX);
      EXPECT_GT(renomeado, leitura);
      EXPECT_NE(renomeado, SIZE_MAX);
      // leitura is only the first read; this makes sure that no later read of the temporary copy
      // comes after its rename.
      for (std::size_t i : indices)
        if (tipo(i) == 'l') {
          EXPECT_LT(i, renomeado);
        }
    }
  }
}

// The temporary copies left under the repository's current copies.
std::vector<std::string> temporarios(const fs::path& repo) {
  std::vector<std::string> r;
  for (const auto& e : fs::recursive_directory_iterator(repo / "atual"))
    if (e.path().filename().string().ends_with(".tbk-tmp")) r.push_back(e.path().string());
  return r;
}

// A task of the group that throws (memory ran out) while copying a source or
// reading a copy back, with the system's threads and with none (run by the
// run's thread): the run's wait rethrows it instead of hanging, the group's
// temporary copies are gone, and a next run over the same keys copies them.
TEST(Lote, TarefaQueLancaChegaAoFimDaCorridaSemTravar) {
  struct Caso {
    const char* nome;
    teste::Chamada chamada;
    std::string padrao;  // below the test's folder
  };
  // Only c, the third of five files, is hit, so others are around it in the group. The second
  // pattern fits both the plain name .c.txt.tbk-tmp and the encrypted .c.txt.tbk.tbk-tmp.
  const Caso casos[] = {
      {"copy", teste::Chamada::Abrir, "*/origem/p/c.txt"},
      {"read back", teste::Chamada::Ler, "*/atual/p/.c.txt*.tbk-tmp"},
  };
  for (const auto& c : casos) {
    for (const bool com_threads : {true, false}) {
      for (const bool cifrado : {false, true}) {
        SCOPED_TRACE(std::string(c.nome) + (com_threads ? ", threads" : ", no threads") +
                     (cifrado ? ", encrypted" : ", plain"));
        struct Saida {
          bool lancou = false, segunda = false;
          int disparos = 0;
          std::vector<std::string> restos;
          std::size_t copiados = 0;
        };
        // Shared and captured by value, so the body would still have valid storage if it were
        // running after termina had given up on it. Results are collected here and checked
        // outside.
        auto saida = std::make_shared<Saida>();
        const bool terminou = teste::termina([=] {
          Bancada b(cifrado);
          b.falhas.sem_threads = !com_threads;
          std::vector<std::pair<std::string, std::string>> chaves;
          for (const char* n : {"a", "b", "c", "d", "e"})
            chaves.emplace_back(std::string("p/") + n + ".txt", std::string(100, n[0]));
          std::vector<std::string> origens;
          for (const auto& [k, conteudo] : chaves) origens.push_back(b.origem(k, conteudo));
          b.falhas.armar({.chamada = c.chamada, .padrao = c.padrao, .vezes = 1,
                          .antes = [](const std::string&) { throw std::bad_alloc(); }});
          // The exception may come out of iniciar or concluir, so both are inside. The group is
          // too, and its destructor has run before the leftovers are listed below.
          try {
            Lote lote(*b.t);
            for (std::size_t i = 0; i < chaves.size(); ++i)
              (void)lote.iniciar(chaves[i].first, origens[i], chaves[i].second.size());
            (void)lote.concluir();
          } catch (const std::bad_alloc&) {
            saida->lancou = true;
          }
          saida->disparos = b.falhas.disparos();
          saida->restos = temporarios(b.repo.caminho);
          b.falhas.desarmar();
          // The second group uses the same t, estado and resultado, so whatever the failed run
          // left in them would affect it.
          Lote lote(*b.t);
          bool ok = true;
          for (std::size_t i = 0; i < chaves.size(); ++i)
            ok = ok && lote.iniciar(chaves[i].first, origens[i], chaves[i].second.size());
          saida->segunda = ok && lote.concluir();
          saida->copiados = b.resultado.copiados;
          for (const auto& [k, conteudo] : chaves)
            if (b.conteudo_guardado(caminho_atual(b.repo, k)) != conteudo) saida->segunda = false;
        });
        // Checked first: if the body has not ended, it may still be writing to saida.
        ASSERT_TRUE(terminou) << "the run's wait hangs";
        EXPECT_EQ(saida->disparos, 1);
        EXPECT_TRUE(saida->lancou);
        EXPECT_EQ(saida->restos, std::vector<std::string>());
        EXPECT_TRUE(saida->segunda);
        // resultado is shared by both runs, so exactly 5 also shows that the failed run counted no
        // file as copied.
        EXPECT_EQ(saida->copiados, 5u);
      }
    }
  }
}

// A run that ends with an error value while a task's exception is still
// uncollected: the group's end neither rethrows it out of ~Lote (which
// would end the process) nor hangs, and leaves no temporary copy.
TEST(Lote, ExcecaoNaoColhidaNaoSaiDoFimDoLote) {
  for (const bool com_threads : {true, false}) {
    SCOPED_TRACE(com_threads ? "threads" : "no threads");
    struct Saida {
      bool erro = false;
      std::vector<std::string> restos;
    };
    auto saida = std::make_shared<Saida>();
    const bool terminou = teste::termina([=] {
      Bancada b;
      b.falhas.sem_threads = !com_threads;
      const std::string o1 = b.origem("p/a.txt", "primeiro");
      const std::string o2 = b.origem("p/b.txt", "segundo");
      b.falhas.armar({.chamada = teste::Chamada::Abrir, .padrao = o1, .vezes = 1,
                      .antes = [](const std::string&) { throw std::bad_alloc(); }});
      // The marker cannot be written for the second key: the run ends.
      b.t->antes_de_mudar = [&b]() -> std::expected<void, ErroIo> {
        // The first call raises mudancas to 1 and is allowed; the second raises it to 2 and is
        // refused, which makes the second iniciar return an error.
        if (++b.mudancas > 1) return std::unexpected(ErroIo::do_sistema(ENOSPC));
        return {};
      };
      {
        Lote lote(*b.t);
        (void)lote.iniciar("p/a.txt", o1, 8);
        // concluir is left out on purpose: the block ends with the first file's exception still
        // held by the group, so only the destructor deals with it.
        saida->erro = !lote.iniciar("p/b.txt", o2, 7);
      }
      // Listed after the block, once the destructor has had its chance to remove the temporary
      // copies.
      saida->restos = temporarios(b.repo.caminho);
    });
    ASSERT_TRUE(terminou) << "the group's end hangs";
    EXPECT_TRUE(saida->erro);
    EXPECT_EQ(saida->restos, std::vector<std::string>());
  }
}

}  // namespace
}  // namespace cofre
