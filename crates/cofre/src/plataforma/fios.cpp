#include "plataforma/fios.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace cofre::plataforma {

namespace {

using Tarefa = std::move_only_function<void()>;

// How long a worker waits for another task before it leaves.
constexpr std::chrono::seconds OCIOSO_MAXIMO{60};

// The pool of one process. Never freed: workers may still hold it when the
// process ends, and a forked child must not touch its parent's (its mutex
// may have been held by a thread the child does not have).
struct Conjunto {
  Conjunto(pid_t p, Conjunto* a) : pid(p), anterior(a) {}
  const pid_t pid;
  Conjunto* const anterior;  // the parent's, left alone (kept reachable)
  std::mutex m;
  std::condition_variable tem_tarefa;
  std::deque<Tarefa> fila;    // handed to idle workers, never more than them
  std::size_t ociosos = 0;    // workers waiting for a task
};

std::atomic<Conjunto*> g_conjunto{nullptr};

// This process's pool: made on first use, and again in a forked child.
Conjunto& conjunto() {
  const pid_t eu = ::getpid();
  Conjunto* c = g_conjunto.load(std::memory_order_acquire);
  while (!c || c->pid != eu) {
    auto* novo = new Conjunto(eu, c);
    if (g_conjunto.compare_exchange_strong(c, novo, std::memory_order_acq_rel)) return *novo;
    delete novo;  // another thread of this process made it first: `c` is that one
  }
  return *c;
}

// A worker: its first task, then whatever is handed to it until it has been
// idle too long.
void trabalhar(Conjunto& c, Tarefa primeira) {
  primeira();
  primeira = nullptr;  // what it holds goes before the thread waits
  std::unique_lock trava(c.m);
  for (;;) {
    ++c.ociosos;
    const bool tem = c.tem_tarefa.wait_for(trava, OCIOSO_MAXIMO, [&] { return !c.fila.empty(); });
    --c.ociosos;
    if (!tem) return;
    Tarefa t = std::move(c.fila.front());
    c.fila.pop_front();
    trava.unlock();
    t();
    t = nullptr;
    trava.lock();
  }
}

}  // namespace

bool executar_no_conjunto(Tarefa tarefa) {
  Conjunto& c = conjunto();
  {
    std::lock_guard trava(c.m);
    // Every queued task is matched by an idle worker that will take it.
    if (c.ociosos > c.fila.size()) {
      c.fila.push_back(std::move(tarefa));
      c.tem_tarefa.notify_one();
      return true;
    }
  }
  try {
    std::thread([&c, t = std::move(tarefa)]() mutable { trabalhar(c, std::move(t)); }).detach();
    return true;
  } catch (const std::system_error& e) {
    errno = e.code().value() != 0 ? e.code().value() : EAGAIN;
    return false;
  }
}

std::size_t trabalhadores_ociosos() {
  Conjunto& c = conjunto();
  std::lock_guard trava(c.m);
  return c.ociosos;
}

}  // namespace cofre::plataforma
