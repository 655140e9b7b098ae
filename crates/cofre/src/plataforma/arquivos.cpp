/*
 * Passes the file operations of a backup copy straight to the system, through virtual methods that
 * a replacement object can override.
 */
#include "plataforma/arquivos.h"

#include "plataforma/montagem.h"

#include <fcntl.h>
#include <unistd.h>

namespace cofre::plataforma {

int SistemaArquivos::abrir_origem(const char* caminho) {
  return ::open(caminho, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
}

ssize_t SistemaArquivos::ler(int fd, void* buffer, std::size_t n) { return ::read(fd, buffer, n); }

ssize_t SistemaArquivos::escrever(int fd, const void* buffer, std::size_t n) {
  return ::write(fd, buffer, n);
}

int SistemaArquivos::sincronizar(int fd) { return ::syncfs(fd); }

bool SistemaArquivos::ignora_caixa(const char* pasta) { return pasta_ignora_caixa(pasta); }

namespace {
SistemaArquivos do_sistema;
// Neither owned nor guarded by a lock: a replacement must outlive its use, and swapping it while
// another thread calls sistema_arquivos() is a data race.
SistemaArquivos* em_uso = &do_sistema;
}  // namespace

SistemaArquivos& sistema_arquivos() { return *em_uso; }

void usar_sistema_arquivos(SistemaArquivos* outro) { em_uso = outro ? outro : &do_sistema; }

}  // namespace cofre::plataforma
