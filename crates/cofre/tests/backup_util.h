// Helpers of the engine tests: SHA-256 of a text, and the fault-injecting
// system handed to the engine in its Contexto.
#pragma once

#include <fcntl.h>
#include <fnmatch.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cofre/sistema.h"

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

// The real system with its clock stopped at one instant; converts to the
// Contexto that hands it to the engine.
class HoraFixa : public SistemaEnvolvido {
 public:
  explicit HoraFixa(Instante hora) : SistemaEnvolvido(sistema_real()), hora_(hora) {}
  Instante agora() const override { return hora_; }
  operator Contexto() { return Contexto{this}; }

 private:
  Instante hora_;
};

// The calls a rule can match.
enum class Chamada {
  Abrir,         // open(2); the path is the one opened
  Ler,           // read(2) of a descriptor; the path it was opened with
  Escrever,      // write(2) and writev(2)
  Sincronizar,   // fsync(2)
  SincronizarFs, // syncfs(2)
  Renomear,      // rename(2) and rename without replacing; the path is the source
  Apagar,        // unlink(2)
  CriarPasta,    // mkdir(2)
  RemoverPasta,  // rmdir(2)
  Estado,        // stat(2) and lstat(2)
};

// One injected fault: calls of one kind on paths matching `padrao` (fnmatch,
// "*" matching "/" too; empty matches every path) fail with `erro`, after
// `depois` matching calls went through, `vezes` times (-1: always).
// `curta` makes a write take half its bytes instead of failing;
// `corromper` flips the first byte of what a read returns; `antes` runs
// before the call (to change or remove the file meanwhile).
struct Regra {
  Chamada chamada;
  std::string padrao = {};
  int erro = 0;
  int depois = 0;
  int vezes = -1;
  bool curta = false;
  bool corromper = false;
  std::function<void(const std::string&)> antes = {};
};

// Forwards to the real system, except for what a test arms. Never installed
// globally: the engine sees it only through the Contexto it is handed.
class SistemaComFalhas : public SistemaEnvolvido {
 public:
  SistemaComFalhas() : SistemaEnvolvido(sistema_real()) {}

  Contexto ctx() { return Contexto{this}; }

  // ---- generic rules
  void armar(Regra r) {
    std::lock_guard t(m_);
    regras_.push_back({std::move(r), 0, 0});
  }
  void desarmar() {
    std::lock_guard t(m_);
    regras_.clear();
  }
  // Calls that were failed (or changed) by the rules.
  int disparos() const {
    std::lock_guard t(m_);
    int n = 0;
    for (const auto& r : regras_) n += r.disparos;
    return n;
  }

  // ---- fixed facts
  std::optional<Instante> hora;               // the clock, when set
  std::function<bool(std::span<std::uint8_t>)> fonte_aleatoria;  // the random source, when set
  std::optional<std::string> dados;           // the data folder, when set
  std::optional<std::string> maquina;         // the machine id, when set
  std::optional<uid_t> uid;                   // the user id, when set
  std::map<std::string, std::optional<std::string>> variaveis;  // environment overrides
  std::optional<std::string> montagens, previstas;  // mount tables, when set

  // ---- the backup engine's usual faults, by source path
  std::map<std::string, int> erro_ao_abrir;  // path -> errno
  std::set<std::string> muda_ao_ler;         // path: its write time moves at each read
  int leituras_que_mudam = 0;  // read once the engine's call returned
  bool caixa = false;           // the destination ignores letter case
  std::string matar_ao_abrir;   // SIGKILL this process when this path is opened
  int matar_na_leitura = 0;     // SIGKILL this process at this read of a source (from 1)
  std::string pasta_origens;    // what counts as a source: paths below this folder

  // ---- Sistema
  Instante agora() const override { return hora ? *hora : SistemaEnvolvido::agora(); }
  bool aleatorio(std::span<std::uint8_t> d) override {
    if (!fonte_aleatoria) return SistemaEnvolvido::aleatorio(d);
    std::lock_guard t(m_aleatorio_);  // the engine copies on several threads
    return fonte_aleatoria(d);
  }
  std::optional<std::string> pasta_dados() override {
    return dados ? dados : SistemaEnvolvido::pasta_dados();
  }
  std::optional<std::string> id_maquina() override {
    return maquina ? maquina : SistemaEnvolvido::id_maquina();
  }
  uid_t usuario() override { return uid ? *uid : SistemaEnvolvido::usuario(); }
  std::optional<std::string> variavel(const char* nome) override {
    if (auto it = variaveis.find(nome); it != variaveis.end()) return it->second;
    return SistemaEnvolvido::variavel(nome);
  }
  std::optional<std::string> tabela_montagens() override {
    return montagens ? montagens : SistemaEnvolvido::tabela_montagens();
  }
  std::optional<std::string> montagens_previstas() override {
    return previstas ? previstas : SistemaEnvolvido::montagens_previstas();
  }

  int abrir(const char* c, int f, mode_t m = 0) override {
    if (!matar_ao_abrir.empty() && matar_ao_abrir == c) ::raise(SIGKILL);
    if (auto it = erro_ao_abrir.find(c); it != erro_ao_abrir.end()) {
      errno = it->second;
      return -1;
    }
    if (int e = falha(Chamada::Abrir, c); e != 0) return menos_um(e);
    const int fd = SistemaEnvolvido::abrir(c, f, m);
    if (fd >= 0) {
      std::lock_guard t(m_);
      abertos_[fd] = c;
    }
    return fd;
  }
  int fechar(int fd) override {
    {
      std::lock_guard t(m_);
      abertos_.erase(fd);
    }
    return SistemaEnvolvido::fechar(fd);
  }
  ssize_t ler(int fd, void* b, std::size_t n) override {
    const std::string caminho = de(fd);
    if (matar_na_leitura > 0 && fonte(caminho)) {
      std::unique_lock t(m_);
      if (++leituras_fonte_ == matar_na_leitura) ::raise(SIGKILL);
    }
    bool corromper = false;
    if (int e = falha(Chamada::Ler, caminho, nullptr, &corromper); e != 0) return menos_um(e);
    ssize_t r = SistemaEnvolvido::ler(fd, b, n);
    if (r > 0 && corromper) static_cast<char*>(b)[0] ^= 1;
    if (r > 0 && muda_ao_ler.contains(caminho)) {
      // Another program writes to the file while it is read.
      int vez;
      {
        std::lock_guard t(m_);
        vez = ++leituras_que_mudam;
      }
      struct timespec t[2] = {{0, UTIME_OMIT}, {1000000 + vez, 0}};
      SistemaEnvolvido::ajustar_tempos_caminho(caminho.c_str(), t, 0);
    }
    return r;
  }
  ssize_t escrever(int fd, const void* b, std::size_t n) override {
    bool curta = false;
    if (int e = falha(Chamada::Escrever, de(fd), &curta); e != 0) return menos_um(e);
    if (curta && n > 1) n /= 2;
    return SistemaEnvolvido::escrever(fd, b, n);
  }
  ssize_t escrever_pecas(int fd, const struct iovec* p, int q) override {
    bool curta = false;
    if (int e = falha(Chamada::Escrever, de(fd), &curta); e != 0) return menos_um(e);
    if (curta && q > 0 && p[0].iov_len > 1) return SistemaEnvolvido::escrever(fd, p[0].iov_base, p[0].iov_len / 2);
    return SistemaEnvolvido::escrever_pecas(fd, p, q);
  }
  int sincronizar(int fd) override {
    if (int e = falha(Chamada::Sincronizar, de(fd)); e != 0) return menos_um(e);
    return SistemaEnvolvido::sincronizar(fd);
  }
  int sincronizar_sistema(int fd) override {
    if (int e = falha(Chamada::SincronizarFs, de(fd)); e != 0) return menos_um(e);
    return SistemaEnvolvido::sincronizar_sistema(fd);
  }
  int renomear(const char* de_, const char* para) override {
    if (int e = falha(Chamada::Renomear, de_); e != 0) return menos_um(e);
    return SistemaEnvolvido::renomear(de_, para);
  }
  int renomear_sem_substituir(const char* de_, const char* para) override {
    if (int e = falha(Chamada::Renomear, de_); e != 0) return menos_um(e);
    return SistemaEnvolvido::renomear_sem_substituir(de_, para);
  }
  int apagar(const char* c) override {
    if (int e = falha(Chamada::Apagar, c); e != 0) return menos_um(e);
    return SistemaEnvolvido::apagar(c);
  }
  int criar_pasta(const char* c, mode_t m) override {
    if (int e = falha(Chamada::CriarPasta, c); e != 0) return menos_um(e);
    return SistemaEnvolvido::criar_pasta(c, m);
  }
  int remover_pasta(const char* c) override {
    if (int e = falha(Chamada::RemoverPasta, c); e != 0) return menos_um(e);
    return SistemaEnvolvido::remover_pasta(c);
  }
  int estado(const char* c, struct stat* st) override {
    if (int e = falha(Chamada::Estado, c); e != 0) return menos_um(e);
    return SistemaEnvolvido::estado(c, st);
  }
  int estado_link(const char* c, struct stat* st) override {
    // The letter-case probe finds its twin on a folder that ignores case.
    if (caixa && std::string_view(c).ends_with("/.SONDA-CAIXA-tB")) {
      *st = {};
      st->st_mode = S_IFREG | 0600;
      return 0;
    }
    if (int e = falha(Chamada::Estado, c); e != 0) return menos_um(e);
    return SistemaEnvolvido::estado_link(c, st);
  }

 private:
  struct Armada {
    Regra regra;
    int vistas;
    int disparos;
  };

  static int menos_um(int e) {
    errno = e;
    return -1;
  }

  bool fonte(const std::string& caminho) const {
    if (pasta_origens.empty()) return false;
    return caminho.starts_with(pasta_origens + "/");
  }

  std::string de(int fd) const {
    std::lock_guard t(m_);
    auto it = abertos_.find(fd);
    return it == abertos_.end() ? std::string() : it->second;
  }

  // The errno to fail with (0: go on). Sets `curta`/`corromper` when a
  // matching rule asks for that instead of an error.
  int falha(Chamada chamada, const std::string& caminho, bool* curta = nullptr,
            bool* corromper = nullptr) {
    std::function<void(const std::string&)> antes = {};
    int erro = 0;
    {
      std::lock_guard t(m_);
      for (auto& a : regras_) {
        const Regra& r = a.regra;
        if (r.chamada != chamada) continue;
        if (!r.padrao.empty() && ::fnmatch(r.padrao.c_str(), caminho.c_str(), 0) != 0) continue;
        if (a.vistas++ < r.depois) continue;
        if (r.vezes >= 0 && a.disparos >= r.vezes) continue;
        ++a.disparos;
        if (r.antes) antes = r.antes;
        if (r.curta && curta) *curta = true;
        if (r.corromper && corromper) *corromper = true;
        if (r.erro != 0) erro = r.erro;
        break;
      }
    }
    if (antes) antes(caminho);
    return erro;
  }

  mutable std::mutex m_;
  std::mutex m_aleatorio_;
  std::vector<Armada> regras_;
  std::map<int, std::string> abertos_;
  int leituras_fonte_ = 0;
};

}  // namespace cofre::teste
