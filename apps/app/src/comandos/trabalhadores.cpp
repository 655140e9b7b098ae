#include "comandos/trabalhadores.h"

#include <cerrno>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

namespace app {

Trabalhadores::Trabalhadores(cofre::Sistema& sistema)
    : sistema_(sistema), estado_(std::make_shared<Estado>()) {}

Trabalhadores::~Trabalhadores() {
  // An answer may start another job while the earlier ones run: the count
  // covers it, since it goes up before the answering job's goes down.
  std::unique_lock t(estado_->m);
  estado_->terminou.wait(t, [&] { return estado_->em_curso == 0; });
}

void Trabalhadores::iniciar(Corpo corpo, Responder responder) {
  auto tarefa = std::make_shared<std::pair<Corpo, Responder>>(std::move(corpo), std::move(responder));
  {
    std::lock_guard t(estado_->m);
    ++estado_->em_curso;
  }
  const bool iniciado = sistema_.executar([tarefa, estado = estado_] {
    Resposta r;
    try {
      r = tarefa->first();
    } catch (const std::exception& e) {
      r = {false, std::string("the command's job failed: ") + e.what()};
    } catch (...) {
      r = {false, "the command's job failed"};
    }
    tarefa->first = nullptr;  // the guard goes before the answer
    try {
      tarefa->second(std::move(r));
    } catch (...) {
    }
    std::lock_guard t(estado->m);
    if (--estado->em_curso == 0) estado->terminou.notify_all();
  });
  if (iniciado) return;
  const int erro = errno;
  {
    std::lock_guard t(estado_->m);
    if (--estado_->em_curso == 0) estado_->terminou.notify_all();
  }
  tarefa->first = nullptr;
  tarefa->second({false, std::string("the command's job could not start: ") +
                             std::generic_category().message(erro)});
}

}  // namespace app
