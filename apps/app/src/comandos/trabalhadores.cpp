#include "comandos/trabalhadores.h"

#include <exception>
#include <string>
#include <system_error>
#include <utility>

namespace app {

Trabalhadores::~Trabalhadores() {
  // An answer may start another job while the earlier ones are joined:
  // join until none is left.
  for (;;) {
    std::list<Fio> todos;
    {
      std::lock_guard t(m_);
      if (fios_.empty()) return;
      todos.swap(fios_);
    }
    for (auto& f : todos) f.fio.join();
  }
}

void Trabalhadores::iniciar(Corpo corpo, Responder responder) {
  colher();
  auto feito = std::make_shared<std::atomic<bool>>(false);
  auto tarefa = std::make_shared<std::pair<Corpo, Responder>>(std::move(corpo), std::move(responder));
  try {
    std::lock_guard t(m_);
    fios_.push_back({std::thread([tarefa, feito] {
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
                       feito->store(true);
                     }),
                     feito});
  } catch (const std::system_error& e) {
    tarefa->first = nullptr;
    tarefa->second({false, std::string("the command's job could not start: ") + e.what()});
  }
}

void Trabalhadores::colher() {
  std::list<Fio> prontos;
  {
    std::lock_guard t(m_);
    for (auto it = fios_.begin(); it != fios_.end();) {
      if (it->feito->load()) prontos.splice(prontos.end(), fios_, it++);
      else ++it;
    }
  }
  for (auto& f : prontos) f.fio.join();
}

}  // namespace app
