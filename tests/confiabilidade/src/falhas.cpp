#include "falhas.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "cofre/erro_io.h"
#include "matar.h"
#include "nucleo/idioma.h"

namespace confiabilidade {

namespace {

bool contem(const std::string& t, const std::string& parte) { return t.find(parte) != std::string::npos; }

using cofre::teste::Chamada;
using cofre::teste::Regra;

struct Falha {
  const char* nome;
  std::function<void(Falhas&, const Cenario&, const std::string& alvo)> armar;
  std::function<bool(const std::string&)> mensagem_certa;  // none: no message allowed
  bool deve_aparecer;  // the run must not end well
};

// Any path below `pasta`.
std::string abaixo(const fs::path& pasta) { return pasta.string() + "/*"; }

// The temporary copy of the file every case changes (see falhas_injetadas),
// plain or encrypted. The faults on reads and writes aim at it: how many
// other files a draw of the tree changes varies.
constexpr const char* COPIA_DO_ALVO = "*/.alvo.txt*.tbk-tmp";

std::vector<Falha> falhas() {
  const std::string eio = cofre::ErroIo::do_sistema(EIO).texto();
  const std::string enospc = cofre::ErroIo::do_sistema(ENOSPC).texto();
  const auto com_eio = [eio](const std::string& m) { return contem(m, eio); };
  return {
      {"ENOSPC on the copy's write",
       [](Falhas& f, const Cenario&, const std::string&) {
         f.armar({Chamada::Escrever, COPIA_DO_ALVO, ENOSPC});
       },
       [enospc](const std::string& m) { return m == nucleo::frase("prob-sem-espaco") || contem(m, enospc); }, true},
      {"ENOSPC on every write after a few",
       [](Falhas& f, const Cenario& c, const std::string&) {
         f.armar({Chamada::Escrever, abaixo(c.destino), ENOSPC, 3});
       },
       [enospc](const std::string& m) { return m == nucleo::frase("prob-sem-espaco") || contem(m, enospc); }, true},
      {"EIO on write",
       [](Falhas& f, const Cenario&, const std::string&) {
         f.armar({Chamada::Escrever, COPIA_DO_ALVO, EIO, 0, 1});
       },
       com_eio, true},
      {"EIO on read",
       [](Falhas& f, const Cenario&, const std::string& a) {
         f.armar({Chamada::Ler, a, EIO, 0, 1});
       },
       com_eio, true},
      {"short writes",
       [](Falhas& f, const Cenario&, const std::string&) {
         f.armar({.chamada = Chamada::Escrever, .curta = true});
       },
       {}, false},
      {"failing fsync",
       [](Falhas& f, const Cenario&, const std::string&) { f.armar({Chamada::Sincronizar, "", EIO}); },
       com_eio, true},
      {"failing syncfs",
       [](Falhas& f, const Cenario&, const std::string&) { f.armar({Chamada::SincronizarFs, "", EIO}); },
       com_eio, true},
      {"failing rename of a copy",
       [](Falhas& f, const Cenario&, const std::string&) {
         f.armar({Chamada::Renomear, "*.tbk-tmp", EIO, 0, 1});
       },
       com_eio, true},
      {"failing rename of the bookkeeping",
       [](Falhas& f, const Cenario& c, const std::string&) {
         // State, content list or index; the copies go through.
         f.armar({Chamada::Renomear, abaixo(c.destino) + ".json*", EIO});
       },
       com_eio, true},
      {"corrupted read-back",
       [](Falhas& f, const Cenario&, const std::string&) {
         f.armar({.chamada = Chamada::Ler, .padrao = "*.tbk-tmp", .corromper = true});
       },
       // An encrypted copy whose header reads back wrong is no container.
       [](const std::string& m) {
         return m == nucleo::frase("prob-nao-conferiu", {{"erro", nucleo::frase("erro-copia-nao-confere")}}) ||
                m == nucleo::frase("prob-nao-conferiu", {{"erro", nucleo::frase("erro-nao-e-tbk")}});
       },
       true},
      {"source vanishes between scan and copy",
       [](Falhas& f, const Cenario&, const std::string& a) { f.erro_ao_abrir[a] = ENOENT; },
       [](const std::string& m) { return m == nucleo::frase("prob-sumiu"); }, true},
      {"source changes while read",
       [](Falhas& f, const Cenario&, const std::string& a) { f.muda_ao_ler.insert(a); }, {}, false},
      {"destination disappears mid-run",
       [](Falhas& f, const Cenario& c, const std::string& a) {
         const fs::path destino = c.destino;
         // At the read of the one file every draw of the tree changes; the
         // others may be copied beside it.
         f.armar({.chamada = Chamada::Ler,
                  .padrao = a,
                  .vezes = 1,
                  .antes = [destino](const std::string&) {
                    std::error_code ec;
                    fs::rename(destino, destino.string() + "-fora", ec);
                  }});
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
      ++p.tentados;
      const std::string id = "falha-" + std::to_string(n++);
      Cenario c(*base / id, id, cifrado, 30);
      Arvore arvore(c.origem, al);
      arvore.criar(12);
      std::map<std::string, Manifesto> por_data;
      std::vector<std::string> f;
      if (backup_registrado(c, c.proxima_hora(), por_data).codigo != 0) f.push_back("the first backup failed");
      // A changed file the fault will meet, written after the tree's other
      // changes, which could move or delete it.
      arvore.mudar();
      const fs::path alvo = c.origem / "docs" / "alvo.txt";
      escrever(alvo, al.bytes(300000));
      Saida s = backup_registrado(c, c.proxima_hora(), por_data, nullptr,
                                  [&](Falhas& f) { falha.armar(f, c, alvo.string()); });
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
