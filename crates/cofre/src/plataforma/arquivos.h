// The few file operations of a backup copy that tests replace to inject
// faults (a full disk, a refused open, a file that keeps changing, a copy
// that reads back differently). The engine calls them through
// sistema_arquivos(); everything else goes to the system directly.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace cofre::plataforma {

class SistemaArquivos {
 public:
  virtual ~SistemaArquivos() = default;
  // open(2) of a source file for reading: O_RDONLY | O_NONBLOCK | O_NOFOLLOW |
  // O_CLOEXEC. A descriptor, or -1 with errno set.
  virtual int abrir_origem(const char* caminho);
  // read(2) from a source; write(2) of a plain copy's bytes.
  virtual ssize_t ler(int fd, void* buffer, std::size_t n);
  virtual ssize_t escrever(int fd, const void* buffer, std::size_t n);
  // syncfs(2) of the file system that holds `fd`: 0, or -1 with errno set.
  virtual int sincronizar(int fd);
  // Whether the repository folder ignores letter case (pasta_ignora_caixa).
  virtual bool ignora_caixa(const char* pasta);
};

// The operations in use (the system's unless a test put others in place).
SistemaArquivos& sistema_arquivos();

// Puts `outro` in place (nullptr restores the system's); for tests only,
// never while a run is going on.
void usar_sistema_arquivos(SistemaArquivos* outro);

}  // namespace cofre::plataforma
