// The workflows a user starts, each written once for every way in: the
// page's commands and the scheduled run. Each reads config.json afresh and
// reaches the system only through the context it is handed. Failures are
// one text the user sees unchanged. No GTK, no JSON; synchronous.
#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cofre/backup.h"
#include "cofre/config.h"
#include "cofre/diario.h"
#include "cofre/plano.h"
#include "cofre/restauro.h"
#include "cofre/sistema.h"

namespace app {

// A plan found in the configuration it was read from.
struct PlanoCarregado {
  cofre::Config config;
  cofre::Plano plano;
};

// The first plan of the configuration whose id is `id` byte for byte, or
// the text of "app-plano-sumiu".
std::expected<cofre::Plano, std::string> achar_plano(const cofre::Config& config,
                                                     std::string_view id);

// Whether the plan ids `id` and `outro` would share their folders
// (repository, key, history, task): their safe names are the same.
bool mesmo_nome_seguro(std::string_view id, std::string_view outro);

// Reads config.json and finds the plan `id` (byte for byte). Fails with the
// text of "app-config-ler" or of "app-plano-sumiu".
std::expected<PlanoCarregado, std::string> carregar_plano(std::string_view id,
                                                          const cofre::Contexto& ctx);

// What saving a plan gives: the plan as stored, and the warnings of a
// successful save (a scheduling failure).
struct PlanoGravado {
  cofre::Plano plano;
  std::vector<std::string> avisos;
};

// Saves `plano` under the configuration's lock (a failure to take it is the
// text of "app-config-salvar", and nothing is changed): a new plan (empty id) gets
// the smallest free "plano-N" and the creation time; an id sharing its
// folders with another plan's is refused; the plan is validated; an
// encrypted plan without a remembered key gets one (from a backup already on
// a destination, else new, salted by the context's randomness); then
// config.json is written and the plan's task scheduled for `executavel`.
std::expected<PlanoGravado, std::string> salvar_plano(cofre::Plano plano,
                                                      const std::optional<std::string>& senha,
                                                      const std::filesystem::path& executavel,
                                                      const cofre::Contexto& ctx);

// Removes every plan with the id from config.json; then, unless another plan
// still shares its folders, deletes its task, remembered key and history.
// Fails with the text of "app-config-ler", or the I/O error text of the
// configuration's lock or of the save.
std::expected<void, std::string> remover_plano(std::string_view id, const cofre::Contexto& ctx);

// Checks `senha` against the plan's backup on the first destination that
// holds one and remembers the derived key.
std::expected<void, std::string> conferir_senha(std::string_view id, std::string_view senha,
                                                const cofre::Contexto& ctx);

// One run of a plan: the backup of each destination and, when it was due,
// the automatic restore test that followed it.
struct Rodada {
  std::vector<cofre::ResultadoDestino> resultados;
  std::optional<std::vector<cofre::ResultadoTeste>> teste;  // none: no test ran
};

// Backs the plan up to all its destinations, then runs its restore test with
// the same journal when the plan asks for it, a destination ended ok and the
// weekly test is due (not even asked otherwise).
Rodada rodar_plano(const cofre::Config& config, const cofre::Plano& plano, cofre::Diario& diario,
                   cofre::OuvinteProgresso& progresso, const std::atomic<bool>& cancelar,
                   const cofre::Contexto& ctx);

}  // namespace app
