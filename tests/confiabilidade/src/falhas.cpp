#include "falhas.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "cofre/erro_io.h"
#include "matar.h"
#include "nucleo/idioma.h"
#include "plataforma/arquivos.h"

namespace confiabilidade {

namespace {

// The seam with one fault armed.
class Injetor final : public cofre::plataforma::SistemaArquivos {
 public:
  Injetor() { cofre::plataforma::usar_sistema_arquivos(this); }
  ~Injetor() override { cofre::plataforma::usar_sistema_arquivos(nullptr); }

  long sem_espaco_apos = -1;  // bytes written before ENOSPC
  int eio_na_escrita = 0;     // the n-th write fails with EIO
  int eio_na_leitura = 0;     // the n-th read fails with EIO
  bool escrita_curta = false;
  bool sincronia_falha = false;
  bool corromper = false;
  std::string some;           // this source is gone when opened
  std::string muda;           // this source's write time moves at each read
  fs::path destino;           // moved away at the n-th read of a source
  int destino_some_na = 0;

  int abrir_origem(const char* c) override {
    if (some == c) {
      errno = ENOENT;
      return -1;
    }
    int fd = SistemaArquivos::abrir_origem(c);
    if (fd >= 0 && muda == c) fd_muda_ = fd;
    return fd;
  }
  ssize_t ler(int fd, void* b, std::size_t n) override {
    if (++leituras_ == destino_some_na) {
      std::error_code ec;
      fs::rename(destino, destino.string() + "-fora", ec);
    }
    if (leituras_ == eio_na_leitura) {
      errno = EIO;
      return -1;
    }
    ssize_t r = SistemaArquivos::ler(fd, b, n);
    if (fd == fd_muda_ && r > 0) {
      struct timespec t[2] = {{0, UTIME_OMIT}, {1000000 + leituras_, 0}};
      ::utimensat(AT_FDCWD, muda.c_str(), t, 0);
    }
    return r;
  }
  ssize_t escrever(int fd, const void* b, std::size_t n) override {
    ++escritas_;
    if (escritas_ == eio_na_escrita || (sem_espaco_apos >= 0 && escritos_ + static_cast<long>(n) > sem_espaco_apos)) {
      errno = escritas_ == eio_na_escrita ? EIO : ENOSPC;
      return -1;
    }
    if (escrita_curta && n > 1) n = n / 2;
    escritos_ += static_cast<long>(n);
    if (corromper && n > 0) {
      std::string c(static_cast<const char*>(b), n);
      c[n / 2] = static_cast<char>(c[n / 2] ^ 0x20);
      return SistemaArquivos::escrever(fd, c.data(), n);
    }
    return SistemaArquivos::escrever(fd, b, n);
  }
  int sincronizar(int fd) override {
    if (sincronia_falha) {
      errno = EIO;
      return -1;
    }
    return SistemaArquivos::sincronizar(fd);
  }

 private:
  int leituras_ = 0, escritas_ = 0, fd_muda_ = -1;
  long escritos_ = 0;
};

bool contem(const std::string& t, const std::string& parte) { return t.find(parte) != std::string::npos; }

struct Falha {
  const char* nome;
  std::function<void(Injetor&, const Cenario&, const std::string& alvo)> armar;
  std::function<bool(const std::string&)> mensagem_certa;  // none: no message allowed
  bool deve_aparecer;  // the run must not end well
  // The seam sees the writes of plain copies only; an encrypted copy is
  // written by the container writer itself.
  bool so_simples = false;
};

std::vector<Falha> falhas() {
  const std::string eio = cofre::ErroIo::do_sistema(EIO).texto();
  const std::string enospc = cofre::ErroIo::do_sistema(ENOSPC).texto();
  return {
      {"ENOSPC on write", [](Injetor& i, const Cenario&, const std::string&) { i.sem_espaco_apos = 5000; },
       [enospc](const std::string& m) { return m == nucleo::frase("prob-sem-espaco") || contem(m, enospc); }, true, true},
      {"EIO on write", [](Injetor& i, const Cenario&, const std::string&) { i.eio_na_escrita = 2; },
       [eio](const std::string& m) { return contem(m, eio); }, true, true},
      {"EIO on read", [](Injetor& i, const Cenario&, const std::string&) { i.eio_na_leitura = 2; },
       [eio](const std::string& m) { return contem(m, eio); }, true},
      {"short writes", [](Injetor& i, const Cenario&, const std::string&) { i.escrita_curta = true; }, {}, false, true},
      {"failing syncfs", [](Injetor& i, const Cenario&, const std::string&) { i.sincronia_falha = true; },
       [eio](const std::string& m) { return contem(m, eio); }, true},
      {"corrupted read-back", [](Injetor& i, const Cenario&, const std::string&) { i.corromper = true; },
       [](const std::string& m) {
         return m == nucleo::frase("prob-nao-conferiu", {{"erro", nucleo::frase("erro-copia-nao-confere")}});
       },
       true, true},
      {"source vanishes between scan and copy", [](Injetor& i, const Cenario&, const std::string& a) { i.some = a; },
       [](const std::string& m) { return m == nucleo::frase("prob-sumiu"); }, true},
      {"source changes while read", [](Injetor& i, const Cenario&, const std::string& a) { i.muda = a; }, {}, false},
      {"destination disappears mid-run",
       [](Injetor& i, const Cenario& c, const std::string&) {
         i.destino = c.destino;
         i.destino_some_na = 3;
       },
       // Whatever it says, it must not say a source file vanished.
       [](const std::string& m) { return m != nucleo::frase("prob-sumiu"); }, true},
  };
}

}  // namespace

Placar falhas_injetadas(std::uint64_t semente) {
  Placar p;
  Aleatorio al(semente);
  Pasta base("tavori-falhas");
  int n = 0;
  for (const auto& falha : falhas()) {
    for (bool cifrado : {false, true}) {
      if (cifrado && falha.so_simples) continue;
      ++p.tentados;
      const std::string id = "falha-" + std::to_string(n++);
      Cenario c(*base / id, id, cifrado, 30);
      Arvore arvore(c.origem, al);
      arvore.criar(12);
      std::map<std::string, Manifesto> por_data;
      std::vector<std::string> f;
      if (backup_registrado(c, c.proxima_hora(), por_data).codigo != 0) f.push_back("the first backup failed");
      // A changed file the fault will meet.
      const fs::path alvo = c.origem / "docs" / "alvo.txt";
      escrever(alvo, al.bytes(300000));
      arvore.mudar();
      Saida s = backup_registrado(c, c.proxima_hora(), por_data, nullptr, [&](const std::function<int()>& rodar) {
        Injetor i;
        falha.armar(i, c, alvo.string());
        return rodar();
      });
      std::error_code ec;
      if (fs::exists(c.destino.string() + "-fora", ec)) {
        fs::remove_all(c.destino, ec);
        fs::rename(c.destino.string() + "-fora", c.destino, ec);
      }
      if (s.morto || (s.codigo != 0 && s.codigo != 1)) f.push_back("the run did not end");
      if (falha.deve_aparecer && s.codigo == 0) f.push_back("the fault was not reported");
      for (const auto& m : ultimas_mensagens(c))
        if (!falha.mensagem_certa || !falha.mensagem_certa(m)) f.push_back("message: " + m);
      for (auto& e : conferir(c, por_data))
        if (!e.starts_with("left behind")) f.push_back("after the fault: " + e);
      if (backup_registrado(c, c.proxima_hora(), por_data).codigo != 0) f.push_back("the next run failed");
      for (auto& e : conferir(c, por_data)) f.push_back("after the next run: " + e);
      if (f.empty()) ++p.passados;
      for (auto& e : f) p.falhou(std::string(falha.nome) + (cifrado ? " (encrypted)" : "") + ": " + e);
    }
  }
  return p;
}

}  // namespace confiabilidade
