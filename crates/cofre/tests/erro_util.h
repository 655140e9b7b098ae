// Engine errors in test failure messages: `<< r.error()` after an assertion
// prints the text the user would see.
#pragma once

#include <ostream>

#include "cofre/erro.h"

namespace cofre {

inline std::ostream& operator<<(std::ostream& os, const ErroCofre& erro) {
  return os << mostrar_erro(erro);
}

}  // namespace cofre
