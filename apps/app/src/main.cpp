// Process entry: hands the command line to the mode it asks for.
#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "comandos/despacho.h"
#include "entrada.h"
#include "modulo_memoria.h"

// The window's shared object (GTK, WebKitGTK and the page), carried in this
// file (janela_embutida.S) and loaded only by the window mode, so that the
// scheduled run and the removal mode start without its libraries.
extern "C" const std::byte tavori_janela_so[];
extern "C" const std::byte tavori_janela_so_fim[];

namespace {

// Only the window calls the dispatcher: this reference keeps it in the
// executable, where the window's shared object finds it.
[[gnu::used]] const auto criar_despachante_da_janela = &app::criar_despachante;

std::expected<void, std::string> abrir_janela_embutida(const cofre::Contexto& ctx) {
  const std::span<const std::byte> bytes(tavori_janela_so, tavori_janela_so_fim);
  auto entrada = app::carregar_da_memoria(bytes, "tavori_abrir_janela");
  if (!entrada) return std::unexpected("the window's library did not load: " + entrada.error());
  const auto abrir = reinterpret_cast<const char* (*)(const cofre::Contexto*)>(*entrada);
  if (const char* motivo = abrir(&ctx)) return std::unexpected(std::string(motivo));
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> argumentos(argv, argv + argc);
  // The one context of this process: every mode works on the real system.
  const cofre::Contexto ctx{cofre::sistema_real()};
  return app::executar_entrada(argumentos, abrir_janela_embutida, ctx);
}
