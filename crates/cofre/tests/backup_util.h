// Helpers of the backup engine tests: SHA-256 of a text, and a file-system
// seam that injects faults into the copy of chosen source files.
#pragma once

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <csignal>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "plataforma/arquivos.h"

namespace cofre::teste {

inline std::string sha_hex(std::string_view dados) {
  unsigned char d[32];
  unsigned int n = 0;
  EVP_Digest(dados.data(), dados.size(), d, &n, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string r;
  for (unsigned i = 0; i < n; ++i) {
    r += hex[d[i] >> 4];
    r += hex[d[i] & 15];
  }
  return r;
}

// Faults by source path (opens, reads) or for every copy written (writes).
class SistemaComFalhas : public plataforma::SistemaArquivos {
 public:
  SistemaComFalhas() { plataforma::usar_sistema_arquivos(this); }
  ~SistemaComFalhas() override { plataforma::usar_sistema_arquivos(nullptr); }

  std::map<std::string, int> erro_ao_abrir;  // path -> errno
  std::set<std::string> muda_ao_ler;         // path: its write time moves at each read
  std::set<std::string> cresce_ao_ler;       // path: 4 KiB appended before each read
  long sem_espaco_apos = -1;                 // bytes written before ENOSPC, -1: never
  bool corromper = false;                    // flip the first byte of every write
  int leituras_que_mudam = 0;
  int crescimentos = 0;
  bool caixa = false;           // the destination ignores letter case
  std::string matar_ao_abrir;   // SIGKILL this process when this source is opened
  int matar_na_leitura = 0;     // SIGKILL this process at this read of a source (from 1)

  int falhas_ao_sincronizar = 0;  // this many syncfs calls fail with EIO
  int sincronizacoes = 0;

  bool ignora_caixa(const char*) override { return caixa; }
  int sincronizar(int fd) override {
    ++sincronizacoes;
    if (falhas_ao_sincronizar > 0) {
      --falhas_ao_sincronizar;
      errno = EIO;
      return -1;
    }
    return SistemaArquivos::sincronizar(fd);
  }
  int abrir_origem(const char* caminho) override {
    if (!matar_ao_abrir.empty() && matar_ao_abrir == caminho) ::raise(SIGKILL);
    if (auto it = erro_ao_abrir.find(caminho); it != erro_ao_abrir.end()) {
      errno = it->second;
      return -1;
    }
    int fd = SistemaArquivos::abrir_origem(caminho);
    if (fd >= 0) abertos_[fd] = caminho;
    return fd;
  }
  ssize_t ler(int fd, void* buffer, std::size_t n) override {
    if (matar_na_leitura > 0 && ++leituras_ == matar_na_leitura) ::raise(SIGKILL);
    if (auto it = abertos_.find(fd); it != abertos_.end() && cresce_ao_ler.contains(it->second)) {
      // A program appends to the file as fast as it is read.
      if (++crescimentos > 100000) ::abort();
      std::ofstream(it->second, std::ios::binary | std::ios::app) << std::string(4096, 'c');
    }
    ssize_t r = SistemaArquivos::ler(fd, buffer, n);
    if (auto it = abertos_.find(fd); r > 0 && it != abertos_.end() && muda_ao_ler.contains(it->second)) {
      // Another program writes to the file while it is read.
      ++leituras_que_mudam;
      struct timespec t[2] = {{0, UTIME_OMIT}, {1000000 + leituras_que_mudam, 0}};
      ::utimensat(AT_FDCWD, it->second.c_str(), t, 0);
    }
    return r;
  }
  ssize_t escrever(int fd, const void* buffer, std::size_t n) override {
    if (sem_espaco_apos >= 0 && escritos_ + static_cast<long>(n) > sem_espaco_apos) {
      errno = ENOSPC;
      return -1;
    }
    escritos_ += static_cast<long>(n);
    if (corromper && n > 0) {
      std::string c(static_cast<const char*>(buffer), n);
      c[0] = static_cast<char>(c[0] ^ 1);
      return SistemaArquivos::escrever(fd, c.data(), n);
    }
    return SistemaArquivos::escrever(fd, buffer, n);
  }

 private:
  std::map<int, std::string> abertos_;
  long escritos_ = 0;
  int leituras_ = 0;
};

}  // namespace cofre::teste
