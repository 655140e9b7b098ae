// The long commands' jobs on the process's worker threads.
#include "comandos/trabalhadores.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>

namespace app {
namespace {

// The real system, out of threads when `recusar` is set.
class SemThreads final : public cofre::SistemaEnvolvido {
 public:
  // Forwards to the real system whatever is not overridden here.
  SemThreads() : SistemaEnvolvido(cofre::sistema_real()) {}
  bool executar(std::move_only_function<void()> t) override {
    if (!recusar) return SistemaEnvolvido::executar(std::move(t));
    // Leaves the error a failed thread creation would, for code that reads errno after the false.
    errno = EAGAIN;
    return false;
  }
  bool recusar = true;
};

// Nothing waits between iniciar and the checks, so the refusal must be delivered inside the call
// itself.
TEST(Trabalhadores, SemThreadRespondeNaHoraSemRodarOCorpo) {
  SemThreads s;
  Trabalhadores t(s);
  bool rodou = false;
  std::optional<Resposta> resposta;
  t.iniciar([&] {
    rodou = true;
    return Resposta{true, "{}"};
  }, [&](Resposta r) { resposta = std::move(r); });
  ASSERT_TRUE(resposta.has_value());
  EXPECT_FALSE(resposta->ok);
  EXPECT_EQ(resposta->texto.rfind("the command's job could not start: ", 0), 0u) << resposta->texto;
  EXPECT_FALSE(rodou);
}

// The first job throws, and its answer starts a second job while the destructor may already be
// waiting. Both answers must have arrived by the time the block ends.
TEST(Trabalhadores, ExcecaoViraFalhaEODestrutorEsperaOTrabalhoQueARespostaIniciou) {
  SemThreads s;
  s.recusar = false;
  std::optional<Resposta> primeira, segunda;
  {
    // Declared inside the block so that its destructor runs before the results are read. The
    // optionals and s sit outside because the jobs still use them during that wait.
    Trabalhadores t(s);
    t.iniciar([]() -> Resposta { throw std::runtime_error("disco sumiu"); },
              [&](Resposta r) {
                primeira = std::move(r);
                t.iniciar([] { return Resposta{true, "{}"}; },
                          [&](Resposta r2) { segunda = std::move(r2); });
              });
  }
  ASSERT_TRUE(primeira.has_value());
  EXPECT_FALSE(primeira->ok);
  EXPECT_EQ(primeira->texto, "the command's job failed: disco sumiu");
  ASSERT_TRUE(segunda.has_value());
  EXPECT_TRUE(segunda->ok);
}

}  // namespace
}  // namespace app
