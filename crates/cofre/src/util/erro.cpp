/*
 * Turns an error into text for people by visiting the alternative it holds: some become phrases
 * from nucleo::frase, others already carry their own text.
 */
#include "cofre/erro.h"

#include <type_traits>

#include "nucleo/idioma.h"

namespace cofre {

std::string mostrar_erro(const ErroCofre& erro) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, ErroCofre::DestinoAusente>) {
          return nucleo::frase("erro-destino-ausente", {{"destino", v.destino}});
        } else if constexpr (std::is_same_v<T, ErroCofre::SenhaNecessaria>) {
          return nucleo::frase("erro-senha-necessaria");
        } else if constexpr (std::is_same_v<T, ErroCofre::SenhaErrada>) {
          return nucleo::frase("erro-senha-errada");
        } else if constexpr (std::is_same_v<T, ErroCofre::EmAndamento>) {
          return nucleo::frase("erro-em-andamento");
        } else if constexpr (std::is_same_v<T, ErroCofre::Mensagem>) {
          return v.texto;
        } else {
          // Every alternative not named above lands here, so it must have an `erro` with texto();
          // a new one without it fails to compile.
          return v.erro.texto();
        }
      },
      erro.valor);
}

}  // namespace cofre
