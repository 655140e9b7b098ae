// The dashboard's answer to "are you protected?": for every plan of the
// configuration a level with its reasons, the state of each destination,
// whether a password is needed, and the latest runs; over all plans the
// overall level.
//
// Everything here only reads (configuration, histories, destinations,
// remembered keys) and runs synchronously on the caller's thread, which
// should be a worker: destinations on network mounts are touched.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cofre/erro.h"
#include "cofre/historico.h"
#include "cofre/hora.h"
#include "cofre/json.h"
#include "cofre/plano.h"

namespace cofre {

// Protection level, from best to worst; the worst one wins.
enum class Nivel { Protegido = 0, Atencao = 1, Desprotegido = 2 };

// "protegido", "atencao" or "desprotegido".
std::string_view texto_nivel(Nivel nivel);

// Writes the object member "nivel" with the level's text.
void escrever_nivel(json::Escritor& escritor, Nivel nivel);

// One reason behind a plan's level.
struct Motivo {
  Nivel nivel = Nivel::Protegido;
  std::string chave;  // nunca, muito_antigo, atrasado, falhou, parcial, destino_ausente,
                      // um_destino, teste_antigo, teste_falhou, sem_teste
  std::string texto;  // the reason rendered in the current language
  bool operator==(const Motivo&) const = default;
};

struct Situacao {
  Nivel nivel = Nivel::Protegido;     // worst among motivos; Protegido without any
  std::vector<Motivo> motivos;        // in rule order
  std::optional<std::string> ultimo_backup;  // fim of the last complete backup, as stored
  std::optional<std::string> ultimo_teste;   // fim of the last test when it succeeded
  std::uint64_t arquivos = 0;         // of the last complete backup
  std::uint64_t bytes = 0;
  bool operator==(const Situacao&) const = default;
};

// One destination as it is right now.
struct SituacaoDestino {
  TipoDestino tipo = TipoDestino::Disco;
  std::string caminho;
  std::string rotulo;
  bool ligado = false;                // present now (volume.h: consultar_destino)
  std::optional<std::uint64_t> livre; // free bytes of its volume; none when unknown
  bool operator==(const SituacaoDestino&) const = default;
};

struct ResumoPlano {
  Plano plano;                            // as read from the configuration
  Situacao situacao;
  std::vector<SituacaoDestino> destinos;  // one per destination, plan order
  bool pede_senha = false;                // encrypted and no key remembered here
  std::vector<Execucao> ultimas;          // newest history entries, at most 8, newest first
};

struct Painel {
  std::optional<Nivel> nivel;          // worst among the plans; none without plans
  std::vector<ResumoPlano> planos;     // configuration order
  std::optional<std::string> ocupado;  // the job in progress; filled in by the command
};

// Seconds a plan's schedule lets pass between runs: manual 7 days, every h
// hours max(h, 1) hours, daily 1 day.
std::int64_t intervalo_esperado(const Agenda& agenda);

// Judges one plan from its settings, its destinations' states (same order as
// plano.destinos), its history (oldest first, as ler_historico gives it) and
// the instant `agora`. Pure apart from rendering the texts with frase.
Situacao avaliar_situacao(const Plano& plano, const std::vector<SituacaoDestino>& destinos,
                          const std::vector<Execucao>& historico, Instante agora);

// Reads the configuration (ler_config) and judges every plan against one
// instant taken from the context's clock. Fails only when the configuration cannot be
// read, with ler_config's error. `ocupado` is left empty.
std::expected<Painel, ErroCofre> montar_painel(const Contexto& ctx);

}  // namespace cofre
