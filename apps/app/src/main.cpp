// Process entry: hands the command line to the mode it asks for.
#include <string>
#include <vector>

#include "entrada.h"
#include "shell/janela.h"

int main(int argc, char** argv) {
  const std::vector<std::string> argumentos(argv, argv + argc);
  return app::executar_entrada(argumentos, app::shell::abrir_janela);
}
