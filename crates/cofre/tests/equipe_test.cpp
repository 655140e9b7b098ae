// The process's worker threads (Sistema::executar) and a caller's share of
// them (Equipe).
#include "util/equipe.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cofre/sistema.h"
#include "plataforma/fios.h"

namespace cofre {
namespace {

// A gate tasks wait at until the test opens it; counts who is waiting.
class Portao {
 public:
  void passar() {
    std::unique_lock t(m_);
    ++esperando_;
    cv_.notify_all();
    cv_.wait(t, [&] { return aberto_; });
    --esperando_;
  }
  void abrir() {
    std::lock_guard t(m_);
    aberto_ = true;
    cv_.notify_all();
  }
  // Until `n` tasks wait at the gate.
  void aguardar(int n) {
    std::unique_lock t(m_);
    cv_.wait(t, [&] { return esperando_ >= n; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int esperando_ = 0;
  bool aberto_ = false;
};

// The real system, counting the threads asked of it; `recusar` makes every
// request fail as a system out of threads does.
class SistemaContado final : public SistemaEnvolvido {
 public:
  SistemaContado() : SistemaEnvolvido(sistema_real()) {}
  bool executar(std::move_only_function<void()> t) override {
    ++pedidos;
    if (recusar) {
      errno = EAGAIN;
      return false;
    }
    return SistemaEnvolvido::executar(std::move(t));
  }
  std::atomic<int> pedidos{0};
  bool recusar = false;
};

TEST(Equipe, NuncaMaisQueALarguraAoMesmoTempoCadaUmNumaVaga) {
  SistemaContado s;
  Portao portao;
  std::mutex m;
  int ativos = 0, maximo = 0;
  std::vector<int> vagas_em_uso(3, 0);
  bool vaga_repetida = false;
  {
    Equipe e(s, 3);
    ASSERT_EQ(e.tamanho(), 3u);
    for (int i = 0; i < 12; ++i) {
      e.enviar([&](unsigned vaga) {
        {
          std::lock_guard t(m);
          maximo = std::max(maximo, ++ativos);
          if (vaga >= 3 || vagas_em_uso[vaga]++ != 0) vaga_repetida = true;
        }
        portao.passar();
        std::lock_guard t(m);
        --ativos;
        --vagas_em_uso[vaga];
      });
    }
    // Three wait at the gate; the other nine are queued without a thread.
    portao.aguardar(3);
    EXPECT_EQ(s.pedidos.load(), 3);
    portao.abrir();
    e.esperar();
    std::lock_guard t(m);
    EXPECT_EQ(ativos, 0);
  }
  EXPECT_EQ(maximo, 3);
  EXPECT_FALSE(vaga_repetida);
}

TEST(Equipe, LarguraUmRodaEmOrdemEPrimeiroPassaAFrente) {
  Portao portao;
  std::vector<int> ordem;  // only one task at a time touches it
  Equipe e(sistema_real(), 1);
  e.enviar([&](unsigned vaga) {
    EXPECT_EQ(vaga, 0u);
    portao.passar();
    ordem.push_back(0);
  });
  portao.aguardar(1);
  for (int i = 1; i <= 50; ++i) e.enviar([&ordem, i](unsigned) { ordem.push_back(i); });
  e.enviar([&ordem](unsigned) { ordem.push_back(-1); }, true);
  portao.abrir();
  e.esperar();
  std::vector<int> esperado{0, -1};
  for (int i = 1; i <= 50; ++i) esperado.push_back(i);
  EXPECT_EQ(ordem, esperado);
}

TEST(Equipe, EsperarNaoAguardaOutraEquipeNemFicaSemThread) {
  // Share `a` holds every place it has, blocked; share `b`, beside it in
  // the same process, still gets threads and its wait returns.
  Portao portao;
  Equipe a(sistema_real(), 8);
  for (int i = 0; i < 8; ++i) a.enviar([&](unsigned) { portao.passar(); });
  portao.aguardar(8);
  std::atomic<int> feitas{0};
  {
    Equipe b(sistema_real(), 4);
    for (int i = 0; i < 40; ++i) b.enviar([&](unsigned) { ++feitas; });
    b.esperar();
    EXPECT_EQ(feitas.load(), 40);
  }
  portao.abrir();
  a.esperar();
}

TEST(Equipe, TarefasDepoisDeUmaEsperaUsamAsMesmasThreads) {
  // A restore sends its writes in bursts with waits between them: each
  // burst finds the share's threads waiting, the same ones as before,
  // instead of asking the system again.
  SistemaContado s;
  std::mutex m;
  std::set<std::thread::id> threads;
  {
    Equipe e(s, 2);
    for (int vez = 0; vez < 10; ++vez) {
      e.enviar([&](unsigned) {
        std::lock_guard t(m);
        threads.insert(std::this_thread::get_id());
      });
      e.esperar();
    }
  }
  EXPECT_EQ(s.pedidos.load(), 1);
  EXPECT_EQ(threads.size(), 1u);
}

TEST(Equipe, SemThreadsRodaNoChamador) {
  SistemaContado s;
  s.recusar = true;
  const auto eu = std::this_thread::get_id();
  int feitas = 0;
  Equipe e(s, 4);
  for (int i = 0; i < 5; ++i)
    e.enviar([&](unsigned vaga) {
      EXPECT_LT(vaga, 4u);
      EXPECT_EQ(std::this_thread::get_id(), eu);
      ++feitas;
    });
  EXPECT_EQ(feitas, 5);  // each ran before enviar returned
  e.esperar();
}

// A task that throws (out of memory) with the share's threads and with none
// (run by the caller): the other tasks still run, the first exception
// reaches the waiter, once for both, the share takes tasks afterwards, and its end
// neither hangs nor ends the process, with or without a wait first.
TEST(Equipe, TarefaQueLancaChegaAQuemEspera) {
  for (const bool com_threads : {true, false}) {
    for (const bool espera_antes_do_fim : {true, false}) {
      SCOPED_TRACE(std::string(com_threads ? "com threads" : "sem threads") +
                   (espera_antes_do_fim ? ", espera" : ", so o fim"));
      SistemaContado s;
      s.recusar = !com_threads;
      std::atomic<int> feitas{0};
      {
        Equipe e(s, 2);
        e.enviar([](unsigned) { throw std::bad_alloc(); });
        e.enviar([](unsigned) { throw std::bad_alloc(); });
        for (int i = 0; i < 20; ++i) e.enviar([&](unsigned) { ++feitas; });
        if (espera_antes_do_fim) {
          EXPECT_THROW(e.esperar(), std::bad_alloc);
          EXPECT_EQ(feitas.load(), 20);
          EXPECT_NO_THROW(e.esperar());
          for (int i = 0; i < 5; ++i) e.enviar([&](unsigned) { ++feitas; });
          EXPECT_NO_THROW(e.esperar());
          EXPECT_EQ(feitas.load(), 25);
        }
      }
      EXPECT_EQ(feitas.load(), espera_antes_do_fim ? 25 : 20);
    }
  }
}

// An owner whose destructor waits for its share, gone through while another
// exception goes up: the task's exception does not end the process there,
// and the next wait still gets it.
TEST(Equipe, EsperaNumDestrutorDuranteOutraExcecao) {
  struct Dono {
    Equipe& e;
    ~Dono() { e.esperar(); }
  };
  Equipe e(sistema_real(), 2);
  EXPECT_THROW(
      {
        Dono d{e};
        e.enviar([](unsigned) { throw std::bad_alloc(); });
        throw std::runtime_error("outra");
      },
      std::runtime_error);
  EXPECT_THROW(e.esperar(), std::bad_alloc);
}

TEST(Threads, TarefaQueEsperaOutraNaoTrava) {
  // A task that waits for one it started itself: a pool that kept it
  // waiting for a free thread would never finish.
  std::mutex m;
  std::condition_variable cv;
  bool interna = false, externa = false;
  ASSERT_TRUE(sistema_real().executar([&] {
    ASSERT_TRUE(sistema_real().executar([&] {
      std::lock_guard t(m);
      interna = true;
      cv.notify_all();
    }));
    std::unique_lock t(m);
    cv.wait(t, [&] { return interna; });
    externa = true;
    cv.notify_all();
  }));
  std::unique_lock t(m);
  cv.wait(t, [&] { return externa; });
}

TEST(Threads, FilhoDeForkTemSeuProprioConjunto) {
  // The parent's pool has an idle worker when it forks: the child has none
  // of its threads, so a task handed to that worker there would never run.
  {
    Equipe e(sistema_real(), 2);
    e.enviar([](unsigned) {});
  }
  while (plataforma::trabalhadores_ociosos() == 0) std::this_thread::yield();
  const pid_t filho = ::fork();
  ASSERT_GE(filho, 0);
  if (filho == 0) {
    // A task that never runs ends the child by the alarm instead of hanging.
    ::alarm(30);
    int canal[2];
    if (::pipe(canal) != 0) ::_exit(3);
    const int fd = canal[1];
    const bool ok = sistema_real().executar([fd] {
      const char c = 'x';
      (void)!::write(fd, &c, 1);
    });
    if (!ok) ::_exit(2);
    char c = 0;
    ::_exit(::read(canal[0], &c, 1) == 1 ? 0 : 1);
  }
  int estado = 0;
  ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
  ASSERT_TRUE(WIFEXITED(estado)) << "the child's task never ran";
  EXPECT_EQ(WEXITSTATUS(estado), 0);
}

}  // namespace
}  // namespace cofre
