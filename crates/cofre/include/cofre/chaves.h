// Keys remembered on this computer: one file per plan in "chaves" of the
// configuration folder, holding the plan's key description and the key
// protected for the current user on this machine.
//
// Synchronous, no lock, no thread of its own; any thread may call.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cofre/cripto.h"
#include "cofre/erro_io.h"
#include "cofre/sistema.h"

namespace cofre {

// <the context's configuration folder> / "chaves" / (nome_seguro(id) +
// ".json"). Touches no file.
std::filesystem::path caminho_chave(std::string_view id_plano,
                                    const Contexto& ctx);

// Protects (true) or unprotects (false) bytes for the current user on this
// machine. Failures carry the system's error code.
std::expected<std::vector<std::uint8_t>, ErroIo> dpapi(std::span<const std::uint8_t> dados,
                                                       bool proteger,
                                                       const Contexto& ctx);

// Remembers the key (not checked against `info`) by replacing the plan's key
// file through a temporary sibling; on failure an earlier file stays.
std::expected<void, ErroIo> salvar_chave(std::string_view id_plano, const InfoCripto& info,
                                         const Chave& chave,
                                         const Contexto& ctx);

// The plan's remembered key, checked against its own verifier; none on any
// failure, silently. Only reads.
std::optional<ChaveGuardada> carregar_chave_guardada(std::string_view id_plano,
                                                     const Contexto& ctx);

// Deletes the plan's key file; every outcome is ignored.
void esquecer_chave(std::string_view id_plano, const Contexto& ctx);

}  // namespace cofre
