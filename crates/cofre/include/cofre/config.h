// The configuration folder and config.json: where the folder is, the name of
// this computer, loading and saving the Config record.
//
// All synchronous, on the caller's thread. Nothing is cached: every load
// reads the file again.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "cofre/descritor.h"
#include "cofre/erro.h"
#include "cofre/erro_io.h"
#include "cofre/json.h"
#include "cofre/plano.h"
#include "cofre/sistema.h"

namespace cofre {

struct Config {
  std::uint32_t formato = 1;
  std::string computador;
  std::vector<Plano> planos;
  std::string idioma;  // carried unchanged; the interface language is in idioma.txt
  bool operator==(const Config&) const = default;
};

// The context's configuration folder (pastas.h has the rules of the real
// one). Touches no file.
std::string pasta_config(const Contexto& ctx);

// COMPUTERNAME, else HOSTNAME (when unset or not UTF-8), untrimmed, when not
// blank; else the file `arquivo_hostname` trimmed, when not empty; else
// "Este computador".
std::string nome_computador(const Contexto& ctx,
                            const std::string& arquivo_hostname = "/etc/hostname");

// formato 1, nome_computador(), no plans, empty idioma.
Config config_padrao(const Contexto& ctx);

// config.json of pasta_config(): the record; the default record when the
// file does not exist; the system's error when it cannot be opened; an
// "invalid data" error with the reader's text and position otherwise.
std::expected<Config, ErroIo> carregar_config(const Contexto& ctx);
// The same, the failure as ConfigIlegivel.
std::expected<Config, ErroCofre> ler_config(const Contexto& ctx);
// Writes the whole record as pretty JSON through config.json.tmp and a
// rename; the folder is created (mode 0700) when missing. Concurrent saves
// (threads or processes) are serialised by a lock on the folder.
std::expected<void, ErroIo> salvar_config(const Config& config,
                                          const Contexto& ctx);

// The lock that one change of config.json holds from its load to its save,
// so two commands (threads or processes) changing different plans at once
// never lose one: an exclusive flock on ".config.trava" in the configuration
// folder (created, mode 0700, when missing), waited for. Released when
// destroyed. A different file from the one salvar_config locks, so a holder
// may save.
class TravaConfig {
 private:
  friend std::expected<TravaConfig, ErroIo> travar_config(const Contexto& ctx);
  explicit TravaConfig(Descritor fd) : fd_(std::move(fd)) {}
  Descritor fd_;  // closing drops the flock
};

std::expected<TravaConfig, ErroIo> travar_config(const Contexto& ctx);

// ---- parts, for tests and tools

// Reads a Config from a reader standing at the top value (without the check
// for trailing text).
json::Resultado<Config> ler_registro_config(json::Leitor& leitor);
// The pretty text of config.json.
std::expected<void, ErroIo> escrever_config(const Config& config, json::Escritor& escritor);

}  // namespace cofre
