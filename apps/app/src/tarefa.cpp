/*
 * Passes the id on and returns the scheduler's result unchanged.
 */
#include "tarefa.h"

#include "cofre/agenda.h"

namespace app {

std::expected<void, cofre::ErroIo> apagar_tarefa(std::string_view id) {
  return cofre::desagendar(id);
}

}  // namespace app
