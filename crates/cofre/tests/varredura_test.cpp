/*
 * Checks the scan that turns a plan's sources into a sorted list of file keys, from the name
 * patterns up to the flat store holding the result. The pattern, lower-casing and ignored-root
 * helpers are tested alone first. The Varrer fixture then builds real folders, runs the scan
 * through its varrer helper and compares keys, problems, missing sources, diary lines and progress
 * counts. Failures that are hard to produce on disk come from a hook or from sistema_, and
 * cancellation from a flag the progress callback can set. The last test fills a Varredura by hand
 * to check sorting, replacement and path rebuilding.
 */
#include "backup/varredura.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "util/chave.h"
#include "cofre/erro_io.h"
#include "nucleo/idioma.h"
#include "backup_util.h"
#include "teste_util.h"
#include "backup/varredura_interno.h"

namespace cofre {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;
using teste::PastaTemporaria;

// ---- patterns and case ----

struct CasoPadrao {
  const char* padrao;
  const char* nome;
  bool casa;
};

// A pattern has to cover the whole name: "?" takes exactly one byte and "*" takes any number,
// including none. For "*ab" against "aab", letting the star take nothing fails at the second "a",
// so the star has to be widened by one byte.
TEST(CasaPadrao, TabelaDeCuringas) {
  const CasoPadrao casos[] = {
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "abcd", false},
      {"*", "", true},
      {"*", "qualquer.coisa", true},
      {"", "", true},
      {"", "a", false},
      {"*.tmp", "x.tmp", true},
      {"*.tmp", ".tmp", true},
      {"*.tmp", "x.tmp.txt", false},
      {"~$*", "~$relatorio.docx", true},
      {"~$*", "a~$b", false},
      // Backtracking to the last star.
      {"*a*b", "xaxxb", true},
      {"*ab", "aab", true},
      {"a*b*c", "abbbxc", true},
      {"a*b*c", "abbbx", false},
      {"**x", "x", true},
      // Bytes, not characters: é is two bytes in UTF-8.
      {"?t?", "\xC3\xA9t\xC3\xA9", false},
      {"??t??", "\xC3\xA9t\xC3\xA9", true},
      // A name never holds a separator, so such patterns match nothing real.
      {"a/b", "b", false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(casa_padrao(c.padrao, c.nome), c.casa) << c.padrao << " vs " << c.nome;
}

TEST(Minusculas, MapeamentoUnicodeCompleto) {
  EXPECT_EQ(minusculas("THUMBS.DB"), "thumbs.db");
  EXPECT_EQ(minusculas("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");  // ÉTÉ
  // Full mapping: İ becomes i followed by a combining dot (grows by a byte).
  EXPECT_EQ(minusculas("\xC4\xB0"), "i\xCC\x87");
  std::string muitos, esperado;
  // 40 letters of 2 bytes become 40 groups of 3, so 80 bytes grow to 120 and the result can't be
  // assumed to fit in the input's length.
  for (int i = 0; i < 40; ++i) muitos += "\xC4\xB0", esperado += "i\xCC\x87";
  EXPECT_EQ(minusculas(muitos), esperado);
  // Final sigma in context.
  EXPECT_EQ(minusculas("\xCE\xA3\xCE\x91\xCE\xA3"), "\xCF\x83\xCE\xB1\xCF\x82");
  // Invalid bytes become U+FFFD before lower-casing.
  EXPECT_EQ(minusculas("A\xFF"), "a\xEF\xBF\xBD");
}

TEST(PadroesExclusao, PadraoPrimeiroDepoisOsDoPlanoAparadosEMinusculos) {
  auto lista = padroes_exclusao({"  *.ISO  ", "   ", "", "\xE3\x80\x80Rascunho*\xC2\xA0",
                                 "\xC3\x89T\xC3\x89"});
  // 15 built-in patterns come first, then 3 of the plan's 5: the blank and the empty one are
  // dropped instead of becoming patterns.
  ASSERT_EQ(lista.size(), 15u + 3u);
  EXPECT_EQ(lista[0], "thumbs.db");
  EXPECT_EQ(lista[2], ".ds_store");
  EXPECT_EQ(lista[10], "$recycle.bin");
  EXPECT_EQ(lista[11], "system volume information");
  EXPECT_EQ(lista[14], "swapfile.sys");
  EXPECT_EQ(lista[15], "*.iso");
  EXPECT_EQ(lista[16], "rascunho*");  // ideographic space and NBSP trimmed
  EXPECT_EQ(lista[17], "\xC3\xA9t\xC3\xA9");
}

TEST(RaizIgnorada, SegundoAncestralCanonico) {
  PastaTemporaria tmp;
  fs::create_directories(tmp / "dest/Tavori Backup/pc/plano");
  // The repository is reached through this link, yet the result is the real folder, so the answer
  // doesn't depend on how the destination was written.
  fs::create_directory_symlink(*tmp / "dest", tmp / "atalho");
  EXPECT_EQ(raiz_ignorada(tmp / "atalho/Tavori Backup/pc/plano", cofre::sistema_real()),
            fs::canonical(tmp / "dest/Tavori Backup"));
  // Not there: used unchanged.
  EXPECT_EQ(raiz_ignorada("/nao/existe/pc/plano", cofre::sistema_real()), fs::path("/nao/existe"));
  // Fewer than two ancestors: the folder itself.
  EXPECT_EQ(raiz_ignorada("/nao-existe", cofre::sistema_real()), fs::path("/nao-existe"));
}

// ---- the walk ----

class Varrer : public ::testing::Test {
 protected:
  void SetUp() override {
    fonte_ = (tmp_ / "fonte").string();
    fs::create_directories(fonte_);
    // The folder to be skipped is two levels above the repository. It lies beside fonte_, so a
    // test that scans just fonte_ doesn't meet it.
    repo_ = tmp_ / "destino/Tavori Backup/pc/plano";
    fs::create_directories(repo_);
  }

  std::optional<ResultadoVarredura> varrer(const std::vector<std::string>& origens,
                                           const std::vector<std::string>& excluir = {},
                                           const detalhe::GanchoVarredura* gancho = nullptr) {
    // The outputs of the previous scan are emptied so that a test can scan more than once. The
    // cancel flag is not reset: once set, it stays set for later scans of the same test.
    problemas_.clear();
    ausentes_.clear();
    diario_.linhas.clear();
    relatos_.clear();
    // Progress has to carry the destination number passed to the scan below, 3, and be of the
    // Lendo kind. The callback returns void, which ASSERT_NE needs in order to leave it early.
    OuvinteProgresso progresso = [this](std::uint64_t destino, const Andamento& a) {
      EXPECT_EQ(destino, 3u);
      auto* lendo = std::get_if<Andamento::Lendo>(&a.valor);
      ASSERT_NE(lendo, nullptr);
      relatos_.push_back(lendo->arquivos);
      // Setting the flag from inside the callback cancels at a known count, with no second thread
      // and no timing. A cancelar_em_ of 0 turns this off.
      if (cancelar_em_ && lendo->arquivos == cancelar_em_) cancelar_ = true;
    };
    return detalhe::varrer_origens_com(repo_, origens, excluir, diario_, progresso, 3, cancelar_,
                                       problemas_, ausentes_, gancho, sistema_);
  }

  // The stored order is kept, so comparing the result with a vector checks the sorting too; tests
  // concerned with content alone turn it into a set.
  static std::vector<std::string> chaves(const ResultadoVarredura& r) {
    std::vector<std::string> v;
    for (std::size_t i = 0; i < r.varredura.size(); ++i) v.emplace_back(r.varredura.chave(i));
    return v;
  }

  // Works for paths below fonte_; files elsewhere in the temporary folder need chave_relativa on
  // their full path.
  std::string chave(const std::string& relativo) const {
    return chave_relativa(fonte_ + "/" + relativo);
  }

  void arquivo(const std::string& relativo, std::string_view conteudo = "x") {
    escrever_arquivo(fonte_ + "/" + relativo, conteudo);
  }

  // Rebuilds the full problem text, path and system message included, so tests pin the exact
  // wording and not just that some error was noted.
  static std::string texto_erro(const std::string& caminho, int erro) {
    return nucleo::frase("prob-nao-leu", {{"erro", "IO error for operation on " + caminho +
                                                       ": " + ErroIo::do_sistema(erro).texto()}});
  }

  PastaTemporaria tmp_;
  std::string fonte_;
  // A test may point this at another folder before it calls varrer, which reads it at each call.
  fs::path repo_;
  Diario diario_;
  std::atomic<bool> cancelar_{false};
  std::uint64_t cancelar_em_ = 0;
  // Handed to each scan; a test arms it to make a chosen system call fail on a chosen path.
  teste::SistemaComFalhas sistema_;
  ProblemasVarredura problemas_;
  std::vector<std::string> ausentes_;
  std::vector<std::uint64_t> relatos_;
};

TEST_F(Varrer, RegistraArquivosComChaveCaminhoTamanhoEHora) {
  arquivo("a.txt", "12345");
  arquivo("sub/funda/b.bin", "");
  arquivo("sub/\xC3\xA9t\xC3\xA9.txt", "ab");
  // UTIME_OMIT leaves the access time alone. The modification time gets a nanosecond part, so a
  // scan that kept whole seconds would fail below.
  struct timespec tempos[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (fonte_ + "/a.txt").c_str(), tempos, 0), 0);
  // Written the long way round: the key and the path follow the writing.
  std::string origem = fonte_ + "/sub/../";
  auto r = varrer({origem});
  ASSERT_TRUE(r);
  EXPECT_TRUE(problemas_.empty());
  ASSERT_EQ(r->varredura.size(), 3u);
  const std::vector<std::string> v = chaves(*r);
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
  for (std::size_t i = 0; i < r->varredura.size(); ++i) {
    const ArquivoVisto item = r->varredura.arquivo(i);
    // The key comes from the path as written but without its detour: "sub/../a.txt" under fonte_
    // has the same key as "a.txt", while the stored path keeps the "sub/../".
    EXPECT_EQ(r->varredura.chave(i), chave_relativa(item.caminho));
    EXPECT_TRUE(item.caminho.starts_with(origem)) << item.caminho;
  }
  const auto a = procurar_visto(r->varredura, chave("a.txt"));
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->caminho, origem + "a.txt");
  EXPECT_EQ(a->tamanho, 5u);
  EXPECT_EQ(a->modificado, static_cast<__int128>(1700000000) * 1000000000 + 123456789);
  EXPECT_EQ(procurar_visto(r->varredura, chave("sub/funda/b.bin"))->tamanho, 0u);
  EXPECT_TRUE(procurar_visto(r->varredura, chave("sub/\xC3\xA9t\xC3\xA9.txt")).has_value());
  // Folders are walked but get no entry of their own.
  EXPECT_FALSE(procurar_visto(r->varredura, chave("sub")).has_value());

  ASSERT_EQ(diario_.linhas.size(), 1u);
  EXPECT_EQ(diario_.linhas[0].nivel, NivelDiario::Info);
  EXPECT_EQ(diario_.linhas[0].etapa, "ler");
  EXPECT_EQ(diario_.linhas[0].mensagem, nucleo::frase("diario-lendo", {{"n", 1.0}}));
  // Three files are too few for a report on the way, so this is the final one alone.
  EXPECT_EQ(relatos_, std::vector<std::uint64_t>{3});
}

TEST_F(Varrer, AntesDeUmaHoraDe1970OTempoEZero) {
  arquivo("velho.txt");
  // Five seconds before 1970 is stored as 0. The clamp belongs to the scan: Varredura itself can
  // hold negative times, as the last test shows.
  struct timespec tempos[2] = {{0, UTIME_OMIT}, {-5, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (fonte_ + "/velho.txt").c_str(), tempos, 0), 0);
  auto r = varrer({fonte_});
  ASSERT_TRUE(r);
  EXPECT_EQ(procurar_visto(r->varredura, chave("velho.txt"))->modificado, 0);
}

TEST_F(Varrer, PadroesPadraoEDoPlanoIgnoramCaixa) {
  // A pattern that matches a folder removes all that lies below it, so "x.part/dentro.txt" goes
  // although its own name matches nothing.
  const char* excluidos[] = {
      "Thumbs.db",       "THUMBS.DB",          "sub/thumbs.db",       "desktop.ini",
      ".DS_Store",       "~$relatorio.docx",   "x.TMP",               "a.temp",
      "b.crdownload",    "c.part",             "d.partial",           "e.tbk-tmp",
      "$Recycle.Bin/lixo.txt", "$Recycle.Bin/fundo/mais.txt", "x.part/dentro.txt",
      "System Volume Information/y", "hiberfil.sys", "pagefile.sys", "swapfile.sys",
      "filme.iso",       "R\xC3\x89SUM\xC3\x89.TXT",
  };
  // Near misses: "tmp" lacks the dot, "x.tmp2" goes on after the suffix, and "part" is a folder
  // name without a dot.
  const char* mantidos[] = {"Thumbs.db.txt", "relatorio.docx", "tmp", "part/ok.txt",
                            "x.tmp2", "sub/nota.txt"};
  for (const char* n : excluidos) arquivo(n);
  for (const char* n : mantidos) arquivo(n);
  auto r = varrer({fonte_}, {"  *.ISO  ", "   ", "r\xC3\xA9sum\xC3\xA9.txt"});
  ASSERT_TRUE(r);
  std::set<std::string> esperado;
  for (const char* n : mantidos) esperado.insert(chave(n));
  auto v = chaves(*r);
  EXPECT_EQ(std::set<std::string>(v.begin(), v.end()), esperado);
  EXPECT_TRUE(problemas_.empty());
}

TEST_F(Varrer, OrigemCujoNomeCasaUmPadraoNaoEVarrida) {
  arquivo("rascunho.tmp/a.txt");
  arquivo("outro.txt");
  // The patterns apply to a source's own name too. Such a source is left out silently and is not
  // listed as missing.
  auto r = varrer({fonte_ + "/rascunho.tmp", fonte_ + "/outro.txt"});
  ASSERT_TRUE(r);
  EXPECT_EQ(chaves(*r), std::vector<std::string>{chave("outro.txt")});
  EXPECT_TRUE(ausentes_.empty());
}

TEST_F(Varrer, OrigemAusenteEAvisoNaoProblema) {
  arquivo("a.txt");
  std::string sumida = (tmp_ / "sumida").string();
  // The missing source comes first, which shows that the scan goes on to the next one.
  auto r = varrer({sumida, fonte_});
  ASSERT_TRUE(r);
  EXPECT_EQ(chaves(*r), std::vector<std::string>{chave("a.txt")});
  EXPECT_TRUE(problemas_.empty());
  EXPECT_EQ(ausentes_, std::vector<std::string>{sumida});
  // The missing source is recorded twice, as text in ausentes_ and as a key in the result.
  EXPECT_EQ(r->chaves_ausentes, std::vector<std::string>{chave_relativa(sumida)});
  ASSERT_EQ(diario_.linhas.size(), 2u);
  // The count is of the sources asked for, so it is 2 although one of them is missing.
  EXPECT_EQ(diario_.linhas[0].mensagem, nucleo::frase("diario-lendo", {{"n", 2.0}}));
  EXPECT_EQ(diario_.linhas[1].nivel, NivelDiario::Aviso);
  EXPECT_EQ(diario_.linhas[1].etapa, "ler");
  EXPECT_EQ(diario_.linhas[1].mensagem, nucleo::frase("diario-origem-sumiu", {{"pasta", sumida}}));
}

// A missing source whose path is not UTF-8 reaches the texts with U+FFFD in
// place of the bad byte, so every JSON writer can carry them.
TEST_F(Varrer, OrigemAusenteComNomeInvalidoViraTextoValido) {
  // The byte 0xFF can't occur in UTF-8, though Linux accepts it in a file name.
  const std::string sumida = (tmp_ / "fotos\xFF").string();
  const std::string texto = (tmp_ / "fotos\xEF\xBF\xBD").string();
  auto r = varrer({sumida});
  ASSERT_TRUE(r);
  EXPECT_EQ(ausentes_, std::vector<std::string>{texto});
  ASSERT_EQ(diario_.linhas.size(), 2u);
  EXPECT_EQ(diario_.linhas[1].mensagem, nucleo::frase("diario-origem-sumiu", {{"pasta", texto}}));
}

TEST_F(Varrer, DestinoDentroDaOrigemNaoEVarrido) {
  // Source = the whole temporary folder, destination inside it.
  arquivo("a.txt");
  escrever_arquivo(tmp_ / "destino/Tavori Backup/pc/plano/atual/x", "1");
  // The skipped tree is the repository's second ancestor, so another machine's folder in it goes
  // too, while "destino/fora.txt" next to that tree is kept.
  escrever_arquivo(tmp_ / "destino/Tavori Backup/outro-pc/p/estado.json", "{}");
  escrever_arquivo(tmp_ / "destino/fora.txt", "1");
  // This link leads back to the top of the source; following it would walk the same tree again
  // without end.
  fs::create_directory_symlink(*tmp_, tmp_ / "fonte/atalho-raiz");
  std::string origem = (*tmp_).string();
  auto r = varrer({origem});
  ASSERT_TRUE(r);
  auto v = chaves(*r);
  std::set<std::string> esperado{chave("a.txt"), chave_relativa(origem + "/destino/fora.txt")};
  EXPECT_EQ(std::set<std::string>(v.begin(), v.end()), esperado);
  // A source inside the skipped tree gives nothing.
  auto pelo_link = varrer({(tmp_ / "destino/Tavori Backup/pc").string()});
  // The scan succeeds with an empty result: a source within the skipped tree is neither missing
  // nor a problem.
  ASSERT_TRUE(pelo_link);
  EXPECT_TRUE(pelo_link->varredura.empty());
}

TEST_F(Varrer, DestinoAlcancadoPorLinkDaOrigemTambemESaltado) {
  // The source is a link to the folder that holds the destination.
  arquivo("a.txt");
  fs::create_directories(tmp_ / "fonte/destino/Tavori Backup/pc/plano");
  escrever_arquivo(tmp_ / "fonte/destino/Tavori Backup/pc/plano/atual/y", "1");
  // repo_ holds the path without the link and the source goes through it, so the two spellings
  // share no prefix at the link. Comparing them as text would miss the destination and copy the
  // backup into itself.
  repo_ = tmp_ / "fonte/destino/Tavori Backup/pc/plano";
  fs::create_directory_symlink(tmp_ / "fonte", tmp_ / "link-fonte");
  auto r = varrer({(tmp_ / "link-fonte").string()});
  ASSERT_TRUE(r);
  EXPECT_EQ(chaves(*r), std::vector<std::string>{chave_relativa((tmp_ / "link-fonte/a.txt"))});
}

TEST_F(Varrer, OrigensSobrepostasDaoUmaChavePorArquivo) {
  // 997 files directly in the source and 3 photos in a sub-folder.
  for (int i = 0; i < 997; ++i) arquivo("f" + std::to_string(i));
  for (int i = 0; i < 3; ++i) arquivo("Fotos/p" + std::to_string(i) + ".jpg");
  // Reports come when the number of distinct keys is a multiple of 500. The first source brings it
  // to 1000; the second finds the 3 photos again, which leaves it at 1000 and so reports each
  // time.
  auto r = varrer({fonte_, fonte_ + "/Fotos"});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->varredura.size(), 1000u);
  auto v = chaves(*r);
  EXPECT_EQ(std::set<std::string>(v.begin(), v.end()).size(), 1000u);
  // The later source's entry replaces the earlier one.
  EXPECT_EQ(procurar_visto(r->varredura, chave("Fotos/p1.jpg"))->caminho,
            fonte_ + "/Fotos/p1.jpg");
  // 500, 1000, then 1000 again for each photo seen a second time, then the final report.
  std::vector<std::uint64_t> esperado{500, 1000, 1000, 1000, 1000, 1000};
  EXPECT_EQ(relatos_, esperado);

  // The same in the other order, and a source given twice.
  auto r2 = varrer({fonte_ + "/Fotos", fonte_, fonte_ + "/Fotos"});
  ASSERT_TRUE(r2);
  // The result is sorted by key, so neither the order of the sources nor a repeated one changes
  // it.
  EXPECT_EQ(chaves(*r2), v);
  EXPECT_EQ(relatos_.back(), 1000u);
}

TEST_F(Varrer, LinksEspeciaisNaoSaoSeguidosNemGuardados) {
  arquivo("real/a.txt");
  escrever_arquivo(tmp_ / "fora/segredo.txt", "s");
  fs::create_directory_symlink(tmp_ / "fora", fonte_ + "/link-pasta");
  fs::create_symlink(tmp_ / "fora/segredo.txt", fonte_ + "/link-arquivo");
  fs::create_symlink(tmp_ / "nada", fonte_ + "/link-quebrado");
  // A named pipe is not a regular file, and opening one to read can block until a writer appears.
  // Like the links, it is left out without a problem.
  ASSERT_EQ(::mkfifo((fonte_ + "/fila").c_str(), 0600), 0);
  auto r = varrer({fonte_});
  ASSERT_TRUE(r);
  EXPECT_EQ(chaves(*r), std::vector<std::string>{chave("real/a.txt")});
  EXPECT_TRUE(problemas_.empty());
}

TEST_F(Varrer, OrigemQueELinkOuArquivo) {
  escrever_arquivo(tmp_ / "alvo/sub/a.txt", "abc");
  fs::create_directory_symlink(tmp_ / "alvo", fonte_ + "/link");
  fs::create_symlink(tmp_ / "alvo/sub/a.txt", fonte_ + "/link-arq");
  arquivo("solto.txt", "12");
  // A link named as a source is followed, unlike one met during the walk. Its entry has the size
  // of the target, 3 bytes, and keeps the link's own path.
  auto r = varrer({fonte_ + "/link", fonte_ + "/solto.txt", fonte_ + "/link-arq"});
  ASSERT_TRUE(r);
  // Byte order: "link-arq" before "link/...", as '-' < '/'.
  std::vector<std::string> esperado{chave("link-arq"), chave("link/sub/a.txt"), chave("solto.txt")};
  EXPECT_EQ(chaves(*r), esperado);
  EXPECT_EQ(procurar_visto(r->varredura, chave("link-arq"))->tamanho, 3u);
  EXPECT_EQ(procurar_visto(r->varredura, chave("link/sub/a.txt"))->caminho,
            fonte_ + "/link/sub/a.txt");
}

TEST_F(Varrer, OutroSistemaDeArquivosNaoEEntrado) {
  arquivo("montado/x.txt");
  arquivo("montado/dentro/y.txt");
  arquivo("aqui.txt");
  detalhe::GanchoVarredura gancho;
  // The hook sees each status as it is read and may change it. A different device number makes the
  // folder look like a mount point without mounting anything; returning 0 reports no error.
  gancho.ao_ler_status = [&](const std::string& caminho, struct stat& st) {
    if (caminho == fonte_ + "/montado") st.st_dev += 1;
    return 0;
  };
  auto r = varrer({fonte_}, {}, &gancho);
  ASSERT_TRUE(r);
  EXPECT_EQ(chaves(*r), std::vector<std::string>{chave("aqui.txt")});
  EXPECT_TRUE(problemas_.empty());
}

TEST_F(Varrer, PontoDeMontagemRealNaoEEntrado) {
  // The test needs a real mount point it can write to, so it is skipped where /dev/shm is absent,
  // on the same device as /dev, or not writable.
  struct stat dev{}, shm{};
  if (::stat("/dev", &dev) != 0 || ::stat("/dev/shm", &shm) != 0 || dev.st_dev == shm.st_dev ||
      ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "/dev/shm is not a separate writable file system here";
  // The process number keeps two runs at the same time from sharing the file.
  std::string nome = "/dev/shm/tavori-varredura-" + std::to_string(::getpid());
  escrever_arquivo(nome, "x");
  auto r = varrer({"/dev"});
  // Removed before the assertion, which on failure would return and leave the file behind.
  fs::remove(nome);
  ASSERT_TRUE(r);
  for (const std::string& k : chaves(*r)) EXPECT_FALSE(k.starts_with("dev/shm/"));
  // The same folder as a source of its own is walked.
  escrever_arquivo(nome, "x");
  // The device to stay on is that of the source, so a mounted folder named as a source is walked.
  auto proprio = varrer({"/dev/shm"});
  fs::remove(nome);
  ASSERT_TRUE(proprio);
  EXPECT_TRUE(procurar_visto(proprio->varredura, chave_relativa(nome)).has_value());
}

TEST_F(Varrer, NomeQueNaoEUtf8EProblemaEFicaDeFora) {
  arquivo("bom.txt");
  // As text this name becomes the same as the valid one two lines below. Keeping both would give
  // two files one key, so the bad one is refused.
  arquivo("a\xFF.txt");
  arquivo("pasta\xFE/dentro.txt");
  arquivo("a\xEF\xBF\xBD.txt");  // the name the bad one would be confused with
  auto r = varrer({fonte_});
  ASSERT_TRUE(r);
  std::set<std::string> esperado{chave("bom.txt"), chave("a\xEF\xBF\xBD.txt")};
  auto v = chaves(*r);
  EXPECT_EQ(std::set<std::string>(v.begin(), v.end()), esperado);
  EXPECT_EQ(procurar_visto(r->varredura, chave("a\xEF\xBF\xBD.txt"))->caminho,
            fonte_ + "/a\xEF\xBF\xBD.txt");
  // One problem for the file and one for the folder; the file inside the badly named folder gets
  // none of its own.
  ASSERT_EQ(problemas_.size(), 2u);
  // The order in which a folder lists its entries is not fixed, so the problems are sorted before
  // they are compared.
  std::sort(problemas_.begin(), problemas_.end());
  EXPECT_EQ(problemas_[0].first, chave("a\xEF\xBF\xBD.txt"));
  EXPECT_EQ(problemas_[0].second, nucleo::frase("prob-nome-invalido"));
  EXPECT_EQ(problemas_[1].first, chave("pasta\xEF\xBF\xBD"));
  EXPECT_EQ(problemas_[1].second, nucleo::frase("prob-nome-invalido"));
}

TEST_F(Varrer, PastaQueNaoAbreEProblemaSemSeuConteudo) {
  arquivo("fechada/a.txt");
  arquivo("fechada/sub/b.txt");
  arquivo("aberta/c.txt");
  detalhe::GanchoVarredura gancho;
  // A nonzero return is taken as the error number of opening that folder; 0 lets the open go
  // ahead.
  gancho.ao_abrir_pasta = [&](const std::string& caminho) {
    return caminho == fonte_ + "/fechada" ? EACCES : 0;
  };
  auto r = varrer({fonte_}, {}, &gancho);
  ASSERT_TRUE(r);
  EXPECT_EQ(chaves(*r), std::vector<std::string>{chave("aberta/c.txt")});
  // One problem, for the folder: the two files below it are neither listed nor reported.
  ASSERT_EQ(problemas_.size(), 1u);
  EXPECT_EQ(problemas_[0].first, chave("fechada"));
  EXPECT_EQ(problemas_[0].second, texto_erro(fonte_ + "/fechada", EACCES));
}

TEST_F(Varrer, PastaQueOSistemaRecusaAbrir) {
  // The system refuses the folder, whoever runs the test.
  arquivo("fechada/a.txt");
  arquivo("c.txt");
  // Here the failure comes from the open call itself and not from the hook, and must give the same
  // key and text.
  sistema_.armar({teste::Chamada::Abrir, fonte_ + "/fechada", EACCES});
  auto r = varrer({fonte_});
  ASSERT_TRUE(r);
  EXPECT_EQ(chaves(*r), std::vector<std::string>{chave("c.txt")});
  ASSERT_EQ(problemas_.size(), 1u);
  EXPECT_EQ(problemas_[0], std::make_pair(chave("fechada"), texto_erro(fonte_ + "/fechada", EACCES)));
}

TEST_F(Varrer, StatusQueFalhaEProblemaDoArquivo) {
  arquivo("ruim.txt");
  arquivo("bom.txt");
  detalhe::GanchoVarredura gancho;
  gancho.ao_ler_status = [&](const std::string& caminho, struct stat&) {
    // The file whose status can't be read is left out of the result, and the scan carries on with
    // the others.
    return caminho == fonte_ + "/ruim.txt" ? EIO : 0;
  };
  auto r = varrer({fonte_}, {}, &gancho);
  ASSERT_TRUE(r);
  EXPECT_EQ(chaves(*r), std::vector<std::string>{chave("bom.txt")});
  ASSERT_EQ(problemas_.size(), 1u);
  EXPECT_EQ(problemas_[0], std::make_pair(chave("ruim.txt"), texto_erro(fonte_ + "/ruim.txt", EIO)));
}

TEST_F(Varrer, ArvoreMaisFundaQueOLimiteDeDescritores) {
  std::string fundo;
  for (int i = 0; i < 120; ++i) {
    fundo += "d/";
    ASSERT_EQ(::mkdir((fonte_ + "/" + fundo).c_str(), 0700), 0);
  }
  arquivo(fundo + "ultimo.txt");
  struct rlimit antes{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &antes), 0);
  struct rlimit pouco = antes;
  // The tree is 120 folders deep, so a walk that kept one descriptor open per level would run out
  // before the bottom. Just the soft limit is lowered, which lets it be raised again without
  // privileges.
  pouco.rlim_cur = 64;  // well below the depth
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &pouco), 0);
  // The old limit returns straight after the scan, before any assertion can leave the test and
  // make later tests run with 64 descriptors.
  auto r = varrer({fonte_});
  ::setrlimit(RLIMIT_NOFILE, &antes);
  ASSERT_TRUE(r);
  EXPECT_TRUE(problemas_.empty());
  EXPECT_EQ(chaves(*r), std::vector<std::string>{chave(fundo + "ultimo.txt")});
}

TEST_F(Varrer, CancelarAntesParaNoPrimeiroItem) {
  arquivo("a.txt");
  cancelar_ = true;
  std::string sumida = (tmp_ / "sumida").string();
  auto r = varrer({sumida, fonte_});
  EXPECT_FALSE(r);
  // The flag is looked at on the first item of a walk, so the missing source ahead of it is still
  // recorded. The cancelled scan returns no result.
  EXPECT_EQ(ausentes_, std::vector<std::string>{sumida});
  ASSERT_EQ(diario_.linhas.size(), 2u);  // "diario-lendo" and the missing source
  EXPECT_TRUE(relatos_.empty());
  EXPECT_TRUE(problemas_.empty());
}

TEST_F(Varrer, CancelarNoMeioParaNoProximoItem) {
  // 700 files over 7 folders let the report at 500 fall in the middle of the walk.
  for (int i = 0; i < 700; ++i) arquivo("d" + std::to_string(i % 7) + "/f" + std::to_string(i));
  cancelar_em_ = 500;
  auto r = varrer({fonte_});
  EXPECT_FALSE(r);
  EXPECT_EQ(relatos_, std::vector<std::uint64_t>{500});  // no final report
}

// The flat scan rebuilds each path from its source's path and the part of
// the key below the source's key, whatever form the source was given in; a
// key found again under a later source keeps the later entry, and times
// beyond 64 bits or before 1970 come back whole after the sorts.
TEST(VarreduraPlana, CaminhosRefeitosEChavesRepetidas) {
  // 2^80 doesn't fit in 64 bits, so times built from it come back wrong if they are cut to a
  // narrower type.
  const __int128 grande = static_cast<__int128>(1) << 80;
  Varredura v;
  const auto raiz = v.acrescentar_origem("/", "");
  const auto barra = v.acrescentar_origem("/m/d/", "m/d");
  const auto ponto = v.acrescentar_origem("/m/./e", "m/e");
  // For a source that is a file, the key equals the source's key. Nothing is left to append and
  // the path is the source's own.
  const auto arquivo = v.acrescentar_origem("/m/f.txt", "m/f.txt");
  // A source path that is not UTF-8: its key is longer than its path.
  const std::string ruim = "/q\xFF";
  const auto invalida = v.acrescentar_origem(ruim, chave_relativa(ruim));
  // Keys of other sources that sort between those above by the byte after
  // "m/d" ('-' before '/', '0' after it).
  const auto traco = v.acrescentar_origem("/m/d-x", "m/d-x");
  const auto m = v.acrescentar_origem("/m", "m");
  // The arguments are source, key, size and time, while ArquivoVisto below lists path, time and
  // size.
  v.acrescentar(raiz, "z/y", 1, grande + 7);
  v.acrescentar(raiz, "m/d/a", 9, 9);
  v.acrescentar(raiz, "m/d/b/c", 8, grande);  // replaced below by a narrow time
  v.ordenar_desde(0);
  // The new time is 0, so the wide one stored earlier for this key must not show through.
  v.acrescentar(barra, "m/d/b/c", 3, 0);
  v.acrescentar(barra, "m/d/a", 2, 1);
  v.ordenar_desde(2);
  // Five entries were added, two of them under keys already present, so three remain.
  ASSERT_EQ(v.size(), 3u);
  v.acrescentar(ponto, "m/e/x", 4, -4);
  v.acrescentar(arquivo, "m/f.txt", 5, 5);
  // The source's path has 3 bytes and its key 4, as the bad byte became three. The remainder
  // "/r/s" has to be cut by the key's length; cutting by the path's would split U+FFFD.
  v.acrescentar(invalida, chave_relativa(ruim) + "/r/s", 6, 6);
  v.acrescentar(traco, "m/d-x/b", 7, 7);
  // This key starts with the bytes "m/d" but belongs to the source "/m": no slash follows them, so
  // it is not below "m/d".
  v.acrescentar(m, "m/d0", 8, 8);
  v.ordenar_desde(3);
  // Entries are read after compacting, so the checks below also prove that it keeps keys, paths
  // and times.
  v.compactar();

  const std::vector<std::pair<std::string, ArquivoVisto>> esperado{
      {"m/d-x/b", {"/m/d-x/b", 7, 7}},   {"m/d/a", {"/m/d/a", 1, 2}},
      {"m/d/b/c", {"/m/d/b/c", 0, 3}},   {"m/d0", {"/m/d0", 8, 8}},
      {"m/e/x", {"/m/./e/x", -4, 4}},     {"m/f.txt", {"/m/f.txt", 5, 5}},
      {"q\xEF\xBF\xBD/r/s", {ruim + "/r/s", 6, 6}}, {"z/y", {"/z/y", grande + 7, 1}},
  };
  ASSERT_EQ(v.size(), esperado.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    EXPECT_EQ(v.chave(i), esperado[i].first);
    EXPECT_EQ(v.arquivo(i), esperado[i].second) << esperado[i].first;
    // posicao is the inverse of chave for each stored key.
    EXPECT_EQ(v.posicao(esperado[i].first), i);
  }
  // Source keys, folders, a trailing slash, a path below a file and the empty key are not entries.
  // For a key it doesn't hold, posicao answers size().
  for (std::string_view ausente : {"m/d", "m/d/", "m/d/b", "m/d0/", "m/f.txt/a", ""})
    EXPECT_EQ(v.posicao(ausente), v.size()) << ausente;
  EXPECT_FALSE(procurar_visto(v, "m").has_value());
  EXPECT_EQ(procurar_visto(v, "z/y")->modificado, grande + 7);
}

}  // namespace
}  // namespace cofre
