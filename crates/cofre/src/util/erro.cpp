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
        } else if constexpr (std::is_same_v<T, ErroCofre::DestinoInexistente>) {
          return nucleo::frase("erro-destino-inexistente");
        } else if constexpr (std::is_same_v<T, ErroCofre::SemBackupEm>) {
          return nucleo::frase("erro-sem-backup-em", {{"pasta", v.pasta}});
        } else if constexpr (std::is_same_v<T, ErroCofre::DescricaoDanificada>) {
          return nucleo::frase("erro-descricao-danificada",
                               {{"pasta", v.pasta}, {"erro", v.erro.texto()}});
        } else if constexpr (std::is_same_v<T, ErroCofre::VersaoNova>) {
          return nucleo::frase("erro-versao-nova");
        } else if constexpr (std::is_same_v<T, ErroCofre::ListaDanificada>) {
          return nucleo::frase("erro-lista-danificada", {{"erro", v.erro.texto()}});
        } else if constexpr (std::is_same_v<T, ErroCofre::DataSumiu>) {
          return nucleo::frase("erro-data-sumiu", {{"data", v.data}});
        } else if constexpr (std::is_same_v<T, ErroCofre::ListaDataDanificada>) {
          return nucleo::frase("erro-lista-data-danificada", {{"data", v.data}, {"erro", v.detalhe}});
        } else if constexpr (std::is_same_v<T, ErroCofre::ConfigIlegivel>) {
          return nucleo::frase("app-config-ler", {{"erro", v.erro.texto()}});
        } else if constexpr (std::is_same_v<T, ErroCofre::NadaRestaurar>) {
          return nucleo::frase("erro-nada-restaurar");
        } else if constexpr (std::is_same_v<T, ErroCofre::PastaInexistente>) {
          return nucleo::frase("app-pasta-inexistente");
        } else if constexpr (std::is_same_v<T, ErroCofre::RestaurarDentro>) {
          return nucleo::frase("erro-restaurar-dentro");
        } else if constexpr (std::is_same_v<T, ErroCofre::ArgumentoInvalido>) {
          return "invalid args `" + v.chave + "` for command `" + v.comando + "`: " + v.detalhe;
        } else {
          return v.erro.texto();
        }
      },
      erro.valor);
}

}  // namespace cofre
