#include "formatos/percurso_indice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cofre/erro.h"
#include "formatos/indice.h"
#include "backup_util.h"
#include "gzip_util.h"
#include "nucleo/idioma.h"
#include "teste_util.h"

namespace cofre {
namespace {

const std::string DATA = "2024-03-01T10-00-00";

using teste::gzip;

// A member as the index writer lays it out.
std::string membro(int i) {
  char buf[160];
  std::snprintf(buf, sizeof buf,
                R"("casa/fotos/%05d.jpg":{"tamanho":%d,"modificado":%d000000000,"sha256":"%064d"})",
                i, i * 37, 1700000000 + i, i);
  return buf;
}

// An index of `n` members in key order, with `outro` in place of member k.
std::string texto_com(int n, int k, const std::string& outro) {
  std::string t = R"({"carimbo":"x","computador":"PC","plano":"p","origens":["/casa"],"arquivos":{)";
  for (int i = 0; i < n; ++i) {
    if (i) t += ',';
    t += i == k ? outro : membro(i);
  }
  return t + "}}";
}

using Visto = std::pair<std::string, Entrada>;

class Percurso : public ::testing::Test {
 protected:
  void SetUp() override { nucleo::usar_idioma("pt-BR"); }

  void gravar(const std::string& texto) {
    teste::escrever_arquivo(*pasta_ / "indices" / (DATA + ".json.gz"), gzip(texto));
  }

  std::expected<std::vector<Visto>, std::string> percorrer() { return percorrer(ctx_real()); }
  std::expected<std::vector<Visto>, std::string> percorrer(const Contexto& ctx) {
    std::vector<Visto> vistos;
    auto r = percorrer_indice(
        *pasta_, DATA, [&](std::string_view k, const Entrada& e) { vistos.emplace_back(k, e); },
        [&] { vistos.clear(); }, ctx);
    if (!r) return std::unexpected(mostrar_erro(r.error()));
    return vistos;
  }

  // What the whole-file reader makes of the same file.
  std::expected<std::vector<Visto>, std::string> ler_inteiro() {
    auto i = ler_indice(*pasta_, DATA, ctx_real());
    if (!i) return std::unexpected(mostrar_erro(i.error()));
    return std::vector<Visto>(i->arquivos.begin(), i->arquivos.end());
  }

  teste::PastaTemporaria pasta_;
};

// Members of every shape, placed first, in the middle, across the reader's
// 8192-byte pieces and last, give exactly what the whole-file reader gives:
// the same files and values, or the same error text.
TEST_F(Percurso, QualquerFormaDeMembroComoOLeitorInteiro) {
  const std::string h(64, 'f');
  const std::string formas[] = {
      // Taken on the short path.
      R"("casa/fotos/00050.jpg":{"tamanho":0,"modificado":0,"sha256":"h"})",
      R"("casa/fotos/00050.jpg":{"tamanho":9999999999999999999,"modificado":-1,"sha256":""})",
      R"("casa/fotos/00050 ação 😀.jpg":{"tamanho":1,"modificado":99999999999999999999999999999999999999,"sha256":")" + h + R"("})",
      // Left to the full reader.
      R"("casa/fotos/00050.jpg":{"tamanho":18446744073709551615,"modificado":-170141183460469231731687303715884105728,"sha256":"h"})",
      R"("casa/fotos/00050\"x\\.jpg":{"tamanho":1,"modificado":2,"sha256":"h"})",
      R"("casa/fotos/00050\u00e9.jpg":{"tamanho":1,"modificado":2,"sha256":"\u0041é"})",
      R"("casa/fotos/00050.jpg" : { "tamanho" : 1 , "modificado" : 2 , "sha256" : "h" })",
      R"("casa/fotos/00050.jpg":{"sha256":"h","modificado":2,"tamanho":1,"extra":[1,{"a":null}]})",
      R"("casa/fotos/00050.jpg":[1,2,"h"])",
      // Faults: the same text either way.
      R"("casa/fotos/00050.jpg":{"tamanho":18446744073709551616,"modificado":2,"sha256":"h"})",
      R"("casa/fotos/00050.jpg":{"tamanho":01,"modificado":2,"sha256":"h"})",
      R"("casa/fotos/00050.jpg":{"tamanho":1,"modificado":-0,"sha256":"h"})",
      R"("casa/fotos/00050.jpg":{"tamanho":1,"modificado":2.5,"sha256":"h"})",
      R"("casa/fotos/00050.jpg":{"tamanho":1,"modificado":2,"sha256":"h)" "\x01" R"("})",
      R"("casa/fotos/00050.jpg":{"tamanho":1,"modificado":2})",
      R"("casa/fotos/00050.jpg":{"tamanho":1,"modificado":2,"sha256":"h",})",
      R"("casa/fotos/00050)" "\xff" R"(.jpg":{"tamanho":1,"modificado":2,"sha256":"h"})",
      R"("casa/fotos/00050.jpg":{"tamanho":1,"modificado":2,"sha256":"h")",
  };
  for (const auto& forma : formas) {
    for (int k : {0, 50, 399}) {
      SCOPED_TRACE(forma + " at " + std::to_string(k));
      // 400 members of about 130 bytes: several pieces, with members cut
      // at their ends; the odd member is renamed to keep key order.
      std::string outro = forma;
      char nome[16];
      std::snprintf(nome, sizeof nome, "%05d", k);
      outro.replace(outro.find("00050"), 5, nome);
      gravar(texto_com(400, k, outro));
      const auto esperado = ler_inteiro();
      EXPECT_EQ(percorrer(), esperado);
    }
  }
}

// A key not above the one before, met on the short path, sends the walk
// to the whole-file reader, which starts the visits over.
TEST_F(Percurso, ChaveForaDeOrdemNoCaminhoCurto) {
  gravar(texto_com(300, 200, membro(10)));
  const auto esperado = ler_inteiro();
  ASSERT_TRUE(esperado.has_value()) << esperado.error();
  EXPECT_EQ(esperado->size(), 299u);
  EXPECT_EQ(percorrer(), esperado);
}

// The system's threads, each request counted; or none to be had.
class FiosContados : public SistemaEnvolvido {
 public:
  explicit FiosContados(bool ha_fios) : SistemaEnvolvido(sistema_real()), ha_fios_(ha_fios) {}
  bool executar(std::move_only_function<void()> t) override {
    ++pedidos;
    if (ha_fios_) return SistemaEnvolvido::executar(std::move(t));
    errno = EAGAIN;
    return false;
  }
  std::atomic<int> pedidos{0};

 private:
  bool ha_fios_;
};

// The inflating takes its thread from the system, and an index of many
// inflated pieces (more than wait at once) is walked whole either way,
// also when the system has no thread to give.
TEST_F(Percurso, InflaNumFioDoSistemaOuAquiSemFios) {
  gravar(texto_com(12000, -1, ""));
  const auto esperado = ler_inteiro();
  ASSERT_TRUE(esperado.has_value()) << esperado.error();
  ASSERT_EQ(esperado->size(), 12000u);
  for (bool ha_fios : {true, false}) {
    SCOPED_TRACE(ha_fios ? "with threads" : "without threads");
    FiosContados sis(ha_fios);
    EXPECT_EQ(percorrer(Contexto{sis}), esperado);
    EXPECT_EQ(sis.pedidos.load(), 1);
  }
}

// The inflating task throws (memory ran out) reading the index at its first
// read or once pieces have gone to the parser, on a thread of the system and
// run here for want of one: the walk throws it on the caller's thread
// instead of waiting for pieces for ever, and the same walk without the
// fault then gives the whole index.
TEST_F(Percurso, InflarQueLancaChegaAQuemPercorre) {
  gravar(texto_com(12000, -1, ""));
  const auto esperado = ler_inteiro();
  ASSERT_TRUE(esperado.has_value()) << esperado.error();
  for (const bool com_threads : {true, false}) {
    for (const int depois : {0, 4}) {
      SCOPED_TRACE(std::string(com_threads ? "threads" : "no threads") + ", after " +
                   std::to_string(depois) + " reads");
      struct Saida {
        bool lancou = false;
        int disparos = 0;
        std::expected<std::vector<Visto>, std::string> segunda;
      };
      auto saida = std::make_shared<Saida>();
      const bool terminou = teste::termina([this, saida, com_threads, depois] {
        teste::SistemaComFalhas sis;
        sis.sem_threads = !com_threads;
        sis.armar({.chamada = teste::Chamada::Ler, .padrao = "*/indices/*.json.gz",
                   .depois = depois, .vezes = 1,
                   .antes = [](const std::string&) { throw std::bad_alloc(); }});
        try {
          (void)percorrer(sis.ctx());
        } catch (const std::bad_alloc&) {
          saida->lancou = true;
        }
        saida->disparos = sis.disparos();
        saida->segunda = percorrer(sis.ctx());
      });
      ASSERT_TRUE(terminou) << "the walk waits for pieces for ever";
      EXPECT_EQ(saida->disparos, 1);
      EXPECT_TRUE(saida->lancou);
      EXPECT_EQ(saida->segunda, esperado);
    }
  }
}

// The parser stops at a fault early in the file while the inflating task,
// further on, throws: the source's end waits for it without letting the
// exception out of a destructor (which would end the process), and the walk
// gives the fault it found.
TEST_F(Percurso, InflarQueLancaDepoisDoFimDoParserNaoSaiDoDestrutor) {
  // Random hex compresses to about half: the first inflated piece (256 KiB)
  // is read in well under 8 reads of 32 KiB, and the 8th comes while the
  // parser has the first piece.
  std::mt19937 gerador(7);
  auto hex = [&](int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += "0123456789abcdef"[gerador() % 16];
    return r;
  };
  std::string t = R"({"carimbo":"x","computador":"PC","plano":"p","origens":["/casa"],"arquivos":{)";
  for (int i = 0; i < 8000; ++i) {
    if (i) t += ',';
    char chave[16];
    std::snprintf(chave, sizeof chave, "%05d", i);
    const std::string tamanho = i == 10 ? "01" : std::to_string(i);  // the fault
    t += "\"casa/" + std::string(chave) + "/" + hex(32) + R"(":{"tamanho":)" + tamanho +
         R"(,"modificado":1,"sha256":")" + hex(64) + "\"}";
  }
  gravar(t + "}}");
  const auto esperado = ler_inteiro();
  ASSERT_FALSE(esperado.has_value());

  struct Saida {
    std::mutex m;
    std::condition_variable cv;
    bool na_leitura = false, visto = false;
    bool lancou = false;
    std::expected<std::vector<Visto>, std::string> r;
  };
  auto saida = std::make_shared<Saida>();
  auto encontro = [saida](bool Saida::*meu, bool Saida::*outro) {
    std::unique_lock l(saida->m);
    (*saida).*meu = true;
    saida->cv.notify_all();
    saida->cv.wait_for(l, std::chrono::seconds(20), [&] { return (*saida).*outro; });
  };
  const bool terminou = teste::termina([this, saida, encontro] {
    teste::SistemaComFalhas sis;
    // The 8th read waits until the parser met the member before the fault,
    // which in turn waits until that read is under way: the task throws
    // past the point where it would have seen the parser leave.
    sis.armar({.chamada = teste::Chamada::Ler, .padrao = "*/indices/*.json.gz", .depois = 7,
               .vezes = 1, .antes = [encontro](const std::string&) {
                 encontro(&Saida::na_leitura, &Saida::visto);
                 throw std::bad_alloc();
               }});
    std::vector<Visto> vistos;
    try {
      auto r = percorrer_indice(
          *pasta_, DATA,
          [&](std::string_view k, const Entrada& e) {
            vistos.emplace_back(k, e);
            if (vistos.size() == 10) encontro(&Saida::visto, &Saida::na_leitura);
          },
          [&] { vistos.clear(); }, sis.ctx());
      if (r) saida->r = vistos;
      else saida->r = std::unexpected(mostrar_erro(r.error()));
    } catch (const std::bad_alloc&) {
      saida->lancou = true;
    }
  });
  ASSERT_TRUE(terminou) << "the walk hangs";
  EXPECT_TRUE(saida->na_leitura && saida->visto) << "the read and the parser never met";
  EXPECT_FALSE(saida->lancou);
  EXPECT_EQ(saida->r, esperado);
}

}  // namespace
}  // namespace cofre
