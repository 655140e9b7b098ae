// Helpers of the engine tests: SHA-256 of a text, and the fault-injecting
// system handed to the engine in its Contexto.
#pragma once

#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cofre/sistema.h"
#include "teste_util.h"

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
class HoraFixa : public SistemaComPastas {
 public:
  explicit HoraFixa(Instante hora) : hora_(hora) {}
  Instante agora() const override { return hora_; }
  operator Contexto() { return Contexto{static_cast<Sistema&>(*this)}; }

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
inline constexpr int N_CHAMADAS = static_cast<int>(Chamada::Estado) + 1;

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
// Its folders and variables are set as in SistemaComPastas.
class SistemaComFalhas : public SistemaComPastas {
 public:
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
  // When set, the monotonic clock moves this much at each reading.
  std::optional<std::chrono::steady_clock::duration> passo_monotonico;
  std::function<bool(std::span<std::uint8_t>)> fonte_aleatoria;  // the random source, when set
  std::optional<std::string> maquina;         // the machine id, when set
  std::optional<uid_t> uid;                   // the user id, when set
  std::optional<std::string> montagens, previstas;  // mount tables, when set
  bool sem_threads = false;  // no worker thread can be had: executar fails with EAGAIN

  // ---- the backup engine's usual faults, by source path
  std::map<std::string, int> erro_ao_abrir;  // path -> errno
  std::set<std::string> muda_ao_ler;         // path: its write time moves at each read
  std::set<std::string> cresce_ao_ler;       // path: 4 KiB appended before each read
  int crescimentos = 0;        // read once the engine's call returned
  int leituras_que_mudam = 0;  // read once the engine's call returned
  bool caixa = false;           // the destination ignores letter case
  std::string matar_ao_abrir;   // SIGKILL this process when this path is opened
  int matar_na_leitura = 0;     // SIGKILL this process at this read of a source (from 1)
  std::string pasta_origens;    // what counts as a source: paths below this folder

  // ---- kill points
  // SIGKILL this process at the n-th call (from 1) of one kind, counted over
  // every path.
  void matar_em(Chamada c, long n) {
    std::lock_guard t(m_);
    matar_ = {c, n};
  }
  // Calls of one kind made so far.
  long contagem(Chamada c) const {
    std::lock_guard t(m_);
    return contagem_[static_cast<int>(c)];
  }

  // ---- power loss
  // Tracks, below `pasta`, what a disk that loses its cache would keep: a
  // file's data up to its last fsync, name changes (files created, linked,
  // renamed or removed, folders made or removed) once their folder was
  // fsynced, everything at a syncfs. The file a rename replaces, and a file
  // removed, is kept as a hard link in `guarda` (a folder of the same file
  // system, outside `pasta`) until the change is durable, so that it can be
  // undone.
  void vigiar_queda(std::string pasta, std::string guarda) {
    std::lock_guard t(m_);
    vigiada_ = normal(pasta);
    guarda_ = std::move(guarda);
  }
  // Drops what was not made durable, as a power cut now would: of the name
  // operations not yet durable, the first `manter` stay (a journal keeps
  // them in order) and the rest are undone, last first (a created file
  // removed, a renamed one moved back and the file it replaced put back, a
  // removed file put back, a made folder gone with all it holds, a removed
  // folder back); then every file is cut to the size it had at its last
  // sync. Ends the tracking; gives the number of name operations undone and
  // of files cut.
  std::pair<int, int> cortar_energia(std::size_t manter) {
    std::lock_guard t(m_);
    std::pair<int, int> feito{0, 0};
    Sistema& s = alvo();
    for (std::size_t i = diario_.size(); i-- > std::min(manter, diario_.size());) {
      const Operacao& o = diario_[i];
      ++feito.first;
      switch (o.tipo) {
        case Operacao::Criado:
          s.apagar(o.para.c_str());
          vigiados_.erase(o.para);
          break;
        case Operacao::Renomeado:
          if (s.renomear(o.para.c_str(), o.de.c_str()) == 0) mover_vigiado(o.para, o.de);
          [[fallthrough]];
        case Operacao::Apagado:
          if (!o.guardado.empty() && s.renomear(o.guardado.c_str(), o.para.c_str()) == 0 && o.duravel >= 0)
            vigiados_[o.para] = o.duravel;
          break;
        case Operacao::PastaCriada: {
          std::error_code ec;
          std::filesystem::remove_all(o.para, ec);
          esquecer_abaixo(o.para);
          break;
        }
        case Operacao::PastaRemovida:
          s.criar_pasta(o.para.c_str(), o.modo);
          break;
      }
    }
    for (std::size_t i = 0; i < std::min(manter, diario_.size()); ++i)
      if (!diario_[i].guardado.empty()) s.apagar(diario_[i].guardado.c_str());
    diario_.clear();
    for (const auto& [caminho, duravel] : vigiados_) {
      struct stat st;
      if (s.estado_link(caminho.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > duravel) {
        if (::truncate(caminho.c_str(), duravel) == 0) ++feito.second;
      }
    }
    vigiados_.clear();
    vigiada_.clear();
    return feito;
  }
  // Cuts the power just before the n-th call (from 1) of one kind, keeping
  // `manter` pending name operations (modulo their number plus one), then
  // SIGKILLs this process.
  void queda_em(Chamada c, long n, std::size_t manter) {
    std::lock_guard t(m_);
    queda_ = {c, n};
    manter_ = manter;
  }
  // Name operations not yet durable.
  std::size_t pendentes() const {
    std::lock_guard t(m_);
    return diario_.size();
  }

  // ---- Sistema
  Instante agora() const override { return hora ? *hora : SistemaEnvolvido::agora(); }
  std::chrono::steady_clock::time_point monotonico() override {
    if (!passo_monotonico) return SistemaEnvolvido::monotonico();
    return std::chrono::steady_clock::time_point{} + ++leituras_monotonico_ * *passo_monotonico;
  }
  bool aleatorio(std::span<std::uint8_t> d) override {
    if (!fonte_aleatoria) return SistemaEnvolvido::aleatorio(d);
    std::lock_guard t(m_aleatorio_);  // the engine copies on several threads
    return fonte_aleatoria(d);
  }
  bool executar(std::move_only_function<void()> t) override {
    if (!sem_threads) return SistemaEnvolvido::executar(std::move(t));
    errno = EAGAIN;
    return false;
  }
  std::optional<std::string> id_maquina() override {
    return maquina ? maquina : SistemaEnvolvido::id_maquina();
  }
  uid_t usuario() override { return uid ? *uid : SistemaEnvolvido::usuario(); }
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
    Portao portao(*this);
    const std::string nome = normal(c);
    const bool escreve = (f & O_ACCMODE) != O_RDONLY && vigiado(nome);
    struct stat antes;
    const bool existia = escreve && SistemaEnvolvido::estado_link(c, &antes) == 0;
    const int fd = SistemaEnvolvido::abrir(c, f, m);
    if (fd >= 0) {
      std::lock_guard t(m_);
      abertos_[fd] = nome;
      if (escreve) {
        // An unsynced truncation may reach the disk before the new data.
        if (!existia) {
          diario_.push_back({Operacao::Criado, "", nome});
          vigiados_[nome] = 0;
        } else if ((f & O_TRUNC) != 0) {
          vigiados_[nome] = 0;
        } else if (!vigiados_.contains(nome)) {
          vigiados_[nome] = antes.st_size;
        }
      }
    }
    return fd;
  }
  // An open relative to a folder this wrapper opened is judged by the whole
  // path it names, as abrir judges it.
  int abrir_em(int p, const char* c, int f, mode_t m = 0) override {
    const std::string pasta = de(p);
    if (pasta.empty() || c[0] == '/') return SistemaEnvolvido::abrir_em(p, c, f, m);
    const std::string caminho = (pasta == "/" ? "" : pasta) + "/" + c;
    if (!matar_ao_abrir.empty() && matar_ao_abrir == caminho) ::raise(SIGKILL);
    if (auto it = erro_ao_abrir.find(caminho); it != erro_ao_abrir.end()) {
      errno = it->second;
      return -1;
    }
    if (int e = falha(Chamada::Abrir, caminho); e != 0) return menos_um(e);
    const int fd = SistemaEnvolvido::abrir_em(p, c, f, m);
    if (fd >= 0) {
      std::lock_guard t(m_);
      abertos_[fd] = normal(caminho);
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
    if (!caminho.empty() && cresce_ao_ler.contains(caminho)) {
      // A program appends to the file as fast as it is read.
      {
        std::lock_guard t(m_);
        if (++crescimentos > 100000) ::abort();
      }
      const std::string mais(4096, 'c');
      const int w = SistemaEnvolvido::abrir(caminho.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      if (w >= 0) {
        (void)SistemaEnvolvido::escrever(w, mais.data(), mais.size());
        SistemaEnvolvido::fechar(w);
      }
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
    Portao portao(*this);
    if (curta && n > 1) n /= 2;
    return SistemaEnvolvido::escrever(fd, b, n);
  }
  ssize_t escrever_pecas(int fd, const struct iovec* p, int q) override {
    bool curta = false;
    if (int e = falha(Chamada::Escrever, de(fd), &curta); e != 0) return menos_um(e);
    Portao portao(*this);
    if (curta && q > 0 && p[0].iov_len > 1) return SistemaEnvolvido::escrever(fd, p[0].iov_base, p[0].iov_len / 2);
    return SistemaEnvolvido::escrever_pecas(fd, p, q);
  }
  int sincronizar(int fd) override {
    const std::string caminho = de(fd);
    if (int e = falha(Chamada::Sincronizar, caminho); e != 0) return menos_um(e);
    Portao portao(*this);
    const int r = SistemaEnvolvido::sincronizar(fd);
    struct stat st;
    if (r == 0 && vigiado(caminho) && SistemaEnvolvido::estado_fd(fd, &st) == 0) {
      std::lock_guard t(m_);
      if (S_ISDIR(st.st_mode)) {
        // The names made in this folder are on disk now.
        std::erase_if(diario_, [&](const Operacao& o) {
          if (pai(o.para) != caminho) return false;
          if (!o.guardado.empty()) SistemaEnvolvido::apagar(o.guardado.c_str());
          return true;
        });
      } else {
        vigiados_[caminho] = st.st_size;
      }
    }
    return r;
  }
  int sincronizar_sistema(int fd) override {
    if (int e = falha(Chamada::SincronizarFs, de(fd)); e != 0) return menos_um(e);
    Portao portao(*this);
    const int r = SistemaEnvolvido::sincronizar_sistema(fd);
    std::lock_guard t(m_);
    if (r == 0 && !vigiada_.empty()) {
      for (auto& [caminho, duravel] : vigiados_) {
        struct stat st;
        if (SistemaEnvolvido::estado_link(caminho.c_str(), &st) == 0) duravel = st.st_size;
      }
      for (const auto& o : diario_)
        if (!o.guardado.empty()) SistemaEnvolvido::apagar(o.guardado.c_str());
      diario_.clear();
    }
    return r;
  }
  int renomear(const char* de_, const char* para) override {
    if (int e = falha(Chamada::Renomear, de_); e != 0) return menos_um(e);
    return renomear_vigiado(de_, para, false);
  }
  int renomear_sem_substituir(const char* de_, const char* para) override {
    if (int e = falha(Chamada::Renomear, de_); e != 0) return menos_um(e);
    return renomear_vigiado(de_, para, true);
  }
  int ligar(const char* e, const char* n) override {
    Portao portao(*this);
    const int r = SistemaEnvolvido::ligar(e, n);
    const std::string nome = normal(n);
    if (r == 0 && vigiado(nome)) {
      std::lock_guard t(m_);
      diario_.push_back({Operacao::Criado, "", nome});
      struct stat st;
      auto it = vigiados_.find(normal(e));
      vigiados_[nome] = it != vigiados_.end() ? it->second
                        : SistemaEnvolvido::estado_link(n, &st) == 0 ? st.st_size : 0;
    }
    return r;
  }
  int apagar(const char* c) override {
    if (int e = falha(Chamada::Apagar, c); e != 0) return menos_um(e);
    Portao portao(*this);
    const std::string nome = normal(c);
    if (!vigiado(nome)) return SistemaEnvolvido::apagar(c);
    // Until the removal is durable, a link in `guarda` keeps the file.
    const std::string guardado = guardar(c);
    const int r = SistemaEnvolvido::apagar(c);
    const int erro = errno;
    std::lock_guard t(m_);
    if (r == 0) {
      off_t duravel = -1;
      if (auto it = vigiados_.find(nome); it != vigiados_.end()) {
        duravel = it->second;
        vigiados_.erase(it);
      }
      diario_.push_back({Operacao::Apagado, "", nome, guardado, duravel});
    } else if (!guardado.empty()) {
      SistemaEnvolvido::apagar(guardado.c_str());
    }
    errno = erro;
    return r;
  }
  int criar_pasta(const char* c, mode_t m) override {
    if (int e = falha(Chamada::CriarPasta, c); e != 0) return menos_um(e);
    Portao portao(*this);
    const int r = SistemaEnvolvido::criar_pasta(c, m);
    const std::string nome = normal(c);
    if (r == 0 && vigiado(nome)) {
      std::lock_guard t(m_);
      diario_.push_back({Operacao::PastaCriada, "", nome});
    }
    return r;
  }
  int remover_pasta(const char* c) override {
    if (int e = falha(Chamada::RemoverPasta, c); e != 0) return menos_um(e);
    Portao portao(*this);
    const std::string nome = normal(c);
    struct stat st;
    const bool vigia = vigiado(nome) && SistemaEnvolvido::estado_link(c, &st) == 0;
    const int r = SistemaEnvolvido::remover_pasta(c);
    if (r == 0 && vigia) {
      std::lock_guard t(m_);
      diario_.push_back({Operacao::PastaRemovida, "", nome, "", -1, st.st_mode & 07777});
    }
    return r;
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
  // A power cut stops every thread at once. Each call that changes the disk
  // holds this gate shared from before the real call until the change is
  // recorded; the cut takes it whole and never lets go. Without it, a
  // thread's rename made but not yet recorded would be missed by the undo
  // (and lost with a folder it removes), and a write landing after the cut
  // would outlive it.
  class Portao {
   public:
    explicit Portao(SistemaComFalhas& s) : s_(s) {
      while (s_.cortando_.load()) ::pause();  // the cut's SIGKILL ends it
      s_.corte_.lock_shared();
    }
    ~Portao() { s_.corte_.unlock_shared(); }
    Portao(const Portao&) = delete;
    Portao& operator=(const Portao&) = delete;

   private:
    SistemaComFalhas& s_;
  };

  struct Armada {
    Regra regra;
    int vistas;
    int disparos;
  };

  // A name operation not yet durable; `para` is the name it made, replaced
  // or removed (durable once its folder is fsynced), `de` a rename's source,
  // `guardado` the hard link that keeps the file replaced or removed, with
  // its size on disk (`duravel`, -1: all of it).
  struct Operacao {
    enum Tipo { Criado, Renomeado, Apagado, PastaCriada, PastaRemovida } tipo;
    std::string de, para, guardado = {};
    off_t duravel = -1;
    mode_t modo = 0700;
  };

  static std::string normal(std::string_view c) {
    std::string r(c);
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    return r;
  }
  static std::string pai(const std::string& c) {
    const auto i = c.rfind('/');
    return i == std::string::npos || i == 0 ? std::string("/") : c.substr(0, i);
  }
  bool vigiado(const std::string& c) const {
    std::lock_guard t(m_);
    return !vigiada_.empty() && (c == vigiada_ || c.starts_with(vigiada_ + "/"));
  }
  // Moves the tracked sizes of `de_` and, for a folder, of all below it.
  void mover_vigiado(const std::string& de_, const std::string& para) {
    std::vector<std::pair<std::string, off_t>> movidos;
    for (auto it = vigiados_.lower_bound(de_); it != vigiados_.end();) {
      if (it->first != de_ && !it->first.starts_with(de_ + "/")) {
        if (it->first > de_ + "/") break;
        ++it;
        continue;
      }
      movidos.emplace_back(para + it->first.substr(de_.size()), it->second);
      it = vigiados_.erase(it);
    }
    for (auto& [c, d] : movidos) vigiados_[c] = d;
  }
  void esquecer_abaixo(const std::string& pasta) {
    std::erase_if(vigiados_, [&](const auto& v) { return v.first.starts_with(pasta + "/"); });
  }
  // A hard link in `guarda` to the regular file `c` (empty when there is none).
  std::string guardar(const char* c) {
    struct stat st;
    if (SistemaEnvolvido::estado_link(c, &st) != 0 || !S_ISREG(st.st_mode)) return {};
    std::string guardado;
    {
      std::lock_guard t(m_);
      guardado = guarda_ + "/" + std::to_string(++guardados_);
    }
    if (SistemaEnvolvido::ligar(c, guardado.c_str()) != 0) return {};
    return guardado;
  }
  int renomear_vigiado(const char* de_, const char* para, bool sem_substituir) {
    Portao portao(*this);
    const std::string a = normal(de_), b = normal(para);
    if (!vigiado(a) || !vigiado(b))
      return sem_substituir ? SistemaEnvolvido::renomear_sem_substituir(de_, para)
                            : SistemaEnvolvido::renomear(de_, para);
    const std::string guardado = sem_substituir ? std::string() : guardar(para);
    const int r = sem_substituir ? SistemaEnvolvido::renomear_sem_substituir(de_, para)
                                 : SistemaEnvolvido::renomear(de_, para);
    const int erro = errno;
    std::lock_guard t(m_);
    if (r == 0) {
      off_t duravel = -1;
      if (auto it = vigiados_.find(b); it != vigiados_.end()) {
        duravel = it->second;
        vigiados_.erase(it);
      }
      mover_vigiado(a, b);
      diario_.push_back({Operacao::Renomeado, a, b, guardado, duravel});
    } else if (!guardado.empty()) {
      SistemaEnvolvido::apagar(guardado.c_str());
    }
    errno = erro;
    return r;
  }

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
    bool cortar = false;
    {
      std::lock_guard t(m_);
      const long n = ++contagem_[static_cast<int>(chamada)];
      if (matar_ && matar_->first == chamada && matar_->second == n) ::raise(SIGKILL);
      cortar = queda_ && queda_->first == chamada && queda_->second == n;
    }
    if (cortar) {
      // Every thread stops here: calls already under way end and are
      // recorded first, and none starts after (see Portao).
      cortando_.store(true);
      corte_.lock();
      cortar_energia(manter_ % (pendentes() + 1));
      ::raise(SIGKILL);
    }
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

  std::atomic<long> leituras_monotonico_{0};
  mutable std::mutex m_;
  std::mutex m_aleatorio_;
  std::shared_mutex corte_;
  std::atomic<bool> cortando_{false};
  std::vector<Armada> regras_;
  std::map<int, std::string> abertos_;
  int leituras_fonte_ = 0;
  std::optional<std::pair<Chamada, long>> matar_, queda_;
  std::size_t manter_ = 0;
  std::string vigiada_, guarda_;
  std::map<std::string, off_t> vigiados_;  // path -> size on disk
  std::vector<Operacao> diario_;
  int guardados_ = 0;
  std::array<long, N_CHAMADAS> contagem_{};
};

}  // namespace cofre::teste
