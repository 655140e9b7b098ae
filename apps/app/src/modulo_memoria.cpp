#include "modulo_memoria.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {

namespace {

std::string erro_do_sistema(std::string_view passo, int numero) {
  return std::string(passo) + ": " + std::strerror(numero);
}

// dlerror's text, or a stand-in when it has none.
std::string erro_do_carregador(std::string_view passo) {
  const char* texto = ::dlerror();
  return std::string(passo) + ": " + (texto != nullptr ? texto : "unknown error");
}

}  // namespace

std::expected<void*, std::string> carregar_da_memoria(std::span<const std::byte> bytes, const char* simbolo) {
  // Close-on-exec: the window's child processes must not inherit it.
  const int fd = ::memfd_create("tavori-janela", MFD_CLOEXEC);
  if (fd < 0) return std::unexpected(erro_do_sistema("memfd_create", errno));
  std::size_t escrito = 0;
  while (escrito < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + escrito, bytes.size() - escrito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int numero = n < 0 ? errno : EIO;
      ::close(fd);
      return std::unexpected(erro_do_sistema("write", numero));
    }
    escrito += static_cast<std::size_t>(n);
  }
  const std::string caminho = "/proc/self/fd/" + std::to_string(fd);
  void* modulo = ::dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
  // The mapping keeps the contents alive; the descriptor is not needed.
  ::close(fd);
  if (modulo == nullptr) return std::unexpected(erro_do_carregador("dlopen"));
  ::dlerror();
  void* endereco = ::dlsym(modulo, simbolo);
  if (endereco == nullptr) return std::unexpected(erro_do_carregador("dlsym"));
  return endereco;
}

}  // namespace app
