// The command dispatcher: the command table, argument reading, the short
// commands on the calling thread and the long ones on worker threads of its
// own, each answering exactly once.
#include "comandos/despacho.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

#include "cofre/agenda.h"
#include "cofre/backup.h"
#include "cofre/chaves.h"
#include "cofre/config.h"
#include "cofre/erro.h"
#include "cofre/historico.h"
#include "cofre/hora.h"
#include "cofre/navegacao.h"
#include "cofre/nome_seguro.h"
#include "cofre/repo.h"
#include "cofre/restauro.h"
#include "cofre/situacao.h"
#include "cofre/validacao.h"
#include "comandos/abridor.h"
#include "comandos/argumentos.h"
#include "comandos/escrita.h"
#include "comandos/estado.h"
#include "comandos/eventos.h"
#include "comandos/repo_do_plano.h"
#include "comandos/sugestoes.h"
#include "idioma_salvo.h"
#include "nucleo/idioma.h"

namespace app {

namespace {

namespace fs = std::filesystem;

Resposta sucesso(std::string json) { return {true, std::move(json)}; }
Resposta falha(std::string texto) { return {false, std::move(texto)}; }
// The one place an engine error becomes the answer's text.
Resposta falha(const cofre::ErroCofre& erro) { return falha(cofre::mostrar_erro(erro)); }
Resposta nulo() { return {true, "null"}; }

template <class T>
Resposta de(const std::expected<std::string, T>& r) {
  if (r) return sucesso(*r);
  if constexpr (std::is_same_v<T, cofre::ErroIo>) return falha(r.error().texto());
  else return falha(r.error());
}

// The work of one long command, run once on a worker thread; what it
// holds (the single-job guard above all) is released before the answer.
using Corpo = std::move_only_function<Resposta()>;

// The worker threads of long commands: one per job, joined when it has
// answered (at the next start) or when the dispatcher goes.
class Trabalhadores {
 public:
  ~Trabalhadores() {
    // An answer may start another job while the earlier ones are joined:
    // join until none is left.
    for (;;) {
      std::list<Fio> todos;
      {
        std::lock_guard t(m_);
        if (fios_.empty()) return;
        todos.swap(fios_);
      }
      for (auto& f : todos) f.fio.join();
    }
  }

  // Starts `corpo` and answers its result through `responder`; a thread
  // that cannot be started answers at once.
  void iniciar(Corpo corpo, Responder responder) {
    colher();
    auto feito = std::make_shared<std::atomic<bool>>(false);
    auto tarefa = std::make_shared<std::pair<Corpo, Responder>>(std::move(corpo), std::move(responder));
    try {
      std::lock_guard t(m_);
      fios_.push_back({std::thread([tarefa, feito] {
                         Resposta r;
                         try {
                           r = tarefa->first();
                         } catch (const std::exception& e) {
                           r = falha(std::string("the command's job failed: ") + e.what());
                         } catch (...) {
                           r = falha("the command's job failed");
                         }
                         tarefa->first = nullptr;  // the guard goes before the answer
                         try {
                           tarefa->second(std::move(r));
                         } catch (...) {
                         }
                         feito->store(true);
                       }),
                       feito});
    } catch (const std::system_error& e) {
      tarefa->first = nullptr;
      tarefa->second(falha(std::string("the command's job could not start: ") + e.what()));
    }
  }

 private:
  struct Fio {
    std::thread fio;
    std::shared_ptr<std::atomic<bool>> feito;
  };

  // Joins the threads that have answered.
  void colher() {
    std::list<Fio> prontos;
    {
      std::lock_guard t(m_);
      for (auto it = fios_.begin(); it != fios_.end();) {
        if (it->feito->load()) prontos.splice(prontos.end(), fios_, it++);
        else ++it;
      }
    }
    for (auto& f : prontos) f.fio.join();
  }

  std::mutex m_;
  std::list<Fio> fios_;
};

fs::path executavel_atual(cofre::Sistema& s) {
  return s.ler_link("/proc/self/exe").value_or(std::string());
}

// Whether `id` would share its folders (repository, key, history, task)
// with the plan id `outro`.
bool mesmo_nome_seguro(std::string_view id, std::string_view outro) {
  return cofre::nome_seguro(id) == cofre::nome_seguro(outro);
}

class DespachanteReal final : public Despachante {
 public:
  DespachanteReal(SaidaEventos& eventos, OpcoesDespacho opcoes)
      : eventos_(eventos), opcoes_(std::move(opcoes)) {
    if (!opcoes_.monotonico) opcoes_.monotonico = relogio_monotonico();
    if (opcoes_.executavel.empty()) opcoes_.executavel = executavel_atual(opcoes_.contexto.sis());
  }

  ~DespachanteReal() override {
    // A backup or restore still running stops at its next file; every job
    // answers before the dispatcher is gone.
    estado_.sinal_cancelar->store(true, std::memory_order_relaxed);
  }

  bool despachar_comando(std::string_view nome, const nlohmann::json& args,
                         Responder responder) override {
    using Curto = Resposta (DespachanteReal::*)(const nlohmann::json&);
    using Longo = std::expected<Corpo, Resposta> (DespachanteReal::*)(const nlohmann::json&);
    struct Curtos {
      std::string_view nome;
      Curto f;
    };
    struct Longos {
      std::string_view nome;
      Longo f;
    };
    static constexpr Curtos CURTOS[] = {
        {"sobre", &DespachanteReal::sobre},
        {"config", &DespachanteReal::config},
        {"validar", &DespachanteReal::validar},
        {"mostrar", &DespachanteReal::mostrar},
        {"abrir", &DespachanteReal::abrir},
        {"cancelar", &DespachanteReal::cancelar},
        {"remover_plano", &DespachanteReal::remover_plano},
        {"definir_idioma", &DespachanteReal::cmd_definir_idioma},
        {"info_pasta", &DespachanteReal::cmd_info_pasta},
        {"pastas_sugeridas", &DespachanteReal::cmd_pastas_sugeridas},
        {"destinos_sugeridos", &DespachanteReal::cmd_destinos_sugeridos},
    };
    static constexpr Longos LONGOS[] = {
        {"salvar_plano", &DespachanteReal::salvar_plano},
        {"informar_senha", &DespachanteReal::informar_senha},
        {"fazer_backup", &DespachanteReal::fazer_backup},
        {"testar", &DespachanteReal::testar},
        {"datas", &DespachanteReal::datas},
        {"listar", &DespachanteReal::listar},
        {"painel", &DespachanteReal::painel},
        {"restaurar", &DespachanteReal::restaurar},
    };
    for (const auto& c : CURTOS) {
      if (c.nome != nome) continue;
      Resposta r;
      try {
        r = (this->*c.f)(args);
      } catch (const std::exception& e) {
        r = falha(std::string("the command failed: ") + e.what());
      }
      responder(std::move(r));
      return true;
    }
    for (const auto& c : LONGOS) {
      if (c.nome != nome) continue;
      std::expected<Corpo, Resposta> corpo = std::unexpected(falha(""));
      try {
        corpo = (this->*c.f)(args);
      } catch (const std::exception& e) {
        corpo = std::unexpected(falha(std::string("the command failed: ") + e.what()));
      }
      if (!corpo) responder(std::move(corpo.error()));
      else trabalhadores_.iniciar(std::move(*corpo), std::move(responder));
      return true;
    }
    return false;
  }

 private:
  // ---------------------------------------------------------------- short

  Resposta sobre(const nlohmann::json&) {
    auto config = cofre::ler_config(opcoes_.contexto);
    if (!config) return falha(config.error());
    return sucesso(json_sobre({TAVORI_VERSAO, config->computador, true, cofre::pasta_config(opcoes_.contexto)}));
  }

  Resposta config(const nlohmann::json&) {
    auto config = cofre::ler_config(opcoes_.contexto);
    if (!config) return falha(config.error());
    return de(json_config(*config));
  }

  Resposta validar(const nlohmann::json& args) {
    auto plano = arg_plano(args, "validar");
    if (!plano) return falha(plano.error());
    auto config = cofre::ler_config(opcoes_.contexto);
    if (!config) return falha(config.error());
    return sucesso(json_textos(cofre::validar_plano(*plano)));
  }

  // The page's path reaches the file manager only when it is an absolute
  // path that exists: a folder for `abrir`, anything for `mostrar`, whose
  // folder is then shown.
  Resposta abrir(const nlohmann::json& args) {
    auto caminho = arg_texto(args, "caminho", "abrir");
    if (!caminho) return falha(caminho.error());
    struct stat st {};
    if (!caminho->starts_with('/') || opcoes_.contexto.sis().estado(caminho->c_str(), &st) != 0 ||
        !S_ISDIR(st.st_mode))
      return falha(nucleo::frase("app-pasta-inexistente"));
    if (auto r = abrir_no_explorer(*caminho, opcoes_.contexto.sis()); !r) return falha(r.error().texto());
    return nulo();
  }

  Resposta mostrar(const nlohmann::json& args) {
    auto caminho = arg_texto(args, "caminho", "mostrar");
    if (!caminho) return falha(caminho.error());
    struct stat st {};
    if (!caminho->starts_with('/') || opcoes_.contexto.sis().estado_link(caminho->c_str(), &st) != 0)
      return falha(nucleo::frase("app-caminho-inexistente"));
    std::string pasta = *caminho;
    while (pasta.size() > 1 && pasta.back() == '/') pasta.pop_back();
    pasta = fs::path(pasta).parent_path().string();
    if (pasta.empty()) pasta = "/";
    if (auto r = abrir_no_explorer(pasta, opcoes_.contexto.sis()); !r) return falha(r.error().texto());
    return nulo();
  }

  Resposta cancelar(const nlohmann::json&) {
    estado_.sinal_cancelar->store(true, std::memory_order_relaxed);
    return nulo();
  }

  Resposta remover_plano(const nlohmann::json& args) {
    auto id = arg_texto(args, "id", "remover_plano");
    if (!id) return falha(id.error());
    bool partilhado = false;
    {
      // Held from the load to the save; a failure to lock is left to the save.
      auto trava = cofre::travar_config(opcoes_.contexto);
      auto config = cofre::ler_config(opcoes_.contexto);
      if (!config) return falha(config.error());
      std::erase_if(config->planos, [&](const cofre::Plano& p) { return p.id == *id; });
      if (auto r = cofre::salvar_config(*config, opcoes_.contexto); !r) return falha(r.error().texto());
      // The task, key and history are named by the id's safe name: another
      // plan whose id has the same one still owns them.
      partilhado = std::ranges::any_of(
          config->planos, [&](const cofre::Plano& p) { return mesmo_nome_seguro(p.id, *id); });
    }
    if (!partilhado) {
      (void)cofre::desagendar(*id, opcoes_.contexto);
      cofre::esquecer_chave(*id, opcoes_.contexto);
      cofre::remover_historico(*id, opcoes_.contexto);
    }
    return nulo();
  }

  Resposta cmd_definir_idioma(const nlohmann::json& args) {
    auto codigo = arg_texto(args, "codigo", "definir_idioma");
    if (!codigo) return falha(codigo.error());
    return sucesso(json_texto(definir_idioma(*codigo, opcoes_.contexto)));
  }

  Resposta cmd_info_pasta(const nlohmann::json& args) {
    auto caminho = arg_texto(args, "caminho", "info_pasta");
    if (!caminho) return falha(caminho.error());
    auto info = info_pasta(*caminho, opcoes_.limite_consulta, opcoes_.contexto);
    if (!info) return falha(info.error());
    return sucesso(json_info_pasta(*info));
  }

  Resposta cmd_pastas_sugeridas(const nlohmann::json&) {
    return sucesso(json_sugestoes(pastas_sugeridas(opcoes_.contexto.sis())));
  }

  Resposta cmd_destinos_sugeridos(const nlohmann::json&) {
    return sucesso(json_sugestoes(destinos_sugeridos(opcoes_.limite_consulta, opcoes_.contexto.sis())));
  }

  // ---------------------------------------------------------------- long

  std::expected<Corpo, Resposta> salvar_plano(const nlohmann::json& args) {
    auto plano = arg_plano(args, "salvar_plano");
    if (!plano) return std::unexpected(falha(plano.error()));
    auto senha = arg_texto_opcional(args, "senha", "salvar_plano");
    if (!senha) return std::unexpected(falha(senha.error()));
    return Corpo([this, plano = std::move(*plano), senha = std::move(*senha)]() mutable {
      return de(gravar_plano(std::move(plano), senha));
    });
  }

  std::expected<std::string, std::string> gravar_plano(cofre::Plano plano,
                                                      const std::optional<std::string>& senha) {
    // The whole load, change and save holds the lock, so a plan saved by
    // another command meanwhile is not lost.
    auto trava = cofre::travar_config(opcoes_.contexto);
    auto config = cofre::ler_config(opcoes_.contexto);
    if (!config) return std::unexpected(cofre::mostrar_erro(config.error()));
    const auto& planos = config->planos;

    const bool novo = plano.id.empty();
    if (novo) {
      // The smallest free "plano-N" whose folders no other plan uses either.
      for (std::uint64_t n = 1;; ++n) {
        const std::string id = "plano-" + std::to_string(n);
        if (std::ranges::none_of(planos, [&](const cofre::Plano& p) {
              return p.id == id || mesmo_nome_seguro(p.id, id);
            })) {
          plano.id = id;
          break;
        }
      }
      plano.criado = cofre::rfc3339_local(opcoes_.contexto.sis().agora());
    }
    // Two ids with one safe name would share a repository folder, key and
    // task, and each plan's runs would drop the other's copies.
    for (const auto& p : planos) {
      if (p.id != plano.id && mesmo_nome_seguro(p.id, plano.id))
        return std::unexpected(nucleo::frase("app-id-repetido", {{"plano", p.nome}}));
    }

    const auto problemas = cofre::validar_plano(plano);
    if (!problemas.empty()) {
      std::string texto;
      for (const auto& t : problemas) texto += (texto.empty() ? "" : " ") + t;
      return std::unexpected(texto);
    }

    // A key left behind by an earlier plan of this id is not this plan's.
    if (novo) cofre::esquecer_chave(plano.id, opcoes_.contexto);
    if (plano.criptografado && !cofre::carregar_chave_guardada(plano.id, opcoes_.contexto)) {
      if (!senha || senha->empty()) return std::unexpected(nucleo::frase("app-crie-senha"));
      std::optional<cofre::ChaveGuardada> chave;
      for (const auto& d : plano.destinos) {
        const auto repo = cofre::caminho_repo(d.caminho, config->computador, plano.id);
        if (!cofre::descricao_existe(repo, opcoes_.contexto.sis())) continue;
        auto aberto = cofre::abrir_repo(repo, cofre::Acesso{cofre::Acesso::Senha{*senha}}, opcoes_.contexto);
        if (!aberto) return std::unexpected(cofre::mostrar_erro(aberto.error()));
        if (!aberto->info.cripto) return std::unexpected(nucleo::frase("app-destino-sem-cripto"));
        chave = cofre::ChaveGuardada{*aberto->info.cripto, *aberto->chave};
        break;
      }
      if (!chave) {
        auto nova = cofre::criar_cripto(*senha, opcoes_.contexto.sis());
        if (!nova) return std::unexpected(nova.error().texto());
        chave = std::move(*nova);
      }
      if (auto r = cofre::salvar_chave(plano.id, chave->info, chave->chave, opcoes_.contexto); !r)
        return std::unexpected(nucleo::frase("app-chave-guardar", {{"erro", r.error().texto()}}));
    }

    auto lugar = std::ranges::find(config->planos, plano.id, &cofre::Plano::id);
    if (lugar != config->planos.end()) *lugar = plano;
    else config->planos.push_back(plano);
    if (auto r = cofre::salvar_config(*config, opcoes_.contexto); !r)
      return std::unexpected(nucleo::frase("app-config-salvar", {{"erro", r.error().texto()}}));

    std::vector<std::string> avisos;
    if (auto r = cofre::agendar(opcoes_.executavel, plano, opcoes_.contexto);
        !r && r.error().tipo != cofre::TipoErroIo::NaoSuportado) {
      avisos.push_back(nucleo::frase("app-agenda-falhou", {{"erro", r.error().texto()}}));
    }
    auto texto = json_plano_salvo(plano, avisos);
    if (!texto) return std::unexpected(texto.error().texto());
    return std::move(*texto);
  }

  std::expected<Corpo, Resposta> informar_senha(const nlohmann::json& args) {
    auto id = arg_texto(args, "id", "informar_senha");
    if (!id) return std::unexpected(falha(id.error()));
    auto senha = arg_texto(args, "senha", "informar_senha");
    if (!senha) return std::unexpected(falha(senha.error()));
    return Corpo([this, id = std::move(*id), senha = std::move(*senha)] {
      auto r = conferir_senha(id, senha, opcoes_.contexto);
      return r ? nulo() : falha(r.error());
    });
  }

  static std::expected<void, std::string> conferir_senha(const std::string& id,
                                                         const std::string& senha,
                                                         const cofre::Contexto& ctx) {
    auto config = cofre::ler_config(ctx);
    if (!config) return std::unexpected(cofre::mostrar_erro(config.error()));
    auto plano = achar_plano(*config, id);
    if (!plano) return std::unexpected(plano.error());
    for (const auto& d : plano->destinos) {
      const auto repo = cofre::caminho_repo(d.caminho, config->computador, plano->id);
      if (!cofre::descricao_existe(repo, ctx.sis())) continue;
      auto aberto = cofre::abrir_repo(repo, cofre::Acesso{cofre::Acesso::Senha{senha}}, ctx);
      if (!aberto) return std::unexpected(cofre::mostrar_erro(aberto.error()));
      if (!aberto->info.cripto) return std::unexpected(nucleo::frase("app-nao-cripto"));
      if (auto r = cofre::salvar_chave(plano->id, *aberto->info.cripto, *aberto->chave, ctx); !r)
        return std::unexpected(r.error().texto());
      return {};
    }
    return std::unexpected(nucleo::frase("app-conecte-destino"));
  }

  std::expected<Corpo, Resposta> fazer_backup(const nlohmann::json& args) {
    auto id = arg_texto(args, "id", "fazer_backup");
    if (!id) return std::unexpected(falha(id.error()));
    auto guarda = ocupar(estado_, *id);
    if (!guarda) return std::unexpected(falha(guarda.error()));
    estado_.sinal_cancelar->store(false, std::memory_order_relaxed);
    return Corpo([this, id = std::move(*id), guarda = std::move(*guarda),
                  cancelar = estado_.sinal_cancelar]() -> Resposta {
      auto config = cofre::ler_config(opcoes_.contexto);
      if (!config) return falha(config.error());
      auto plano = achar_plano(*config, id);
      if (!plano) return falha(plano.error());
      auto diario = criar_relator(eventos_);
      auto progresso = emitir_progresso(eventos_, id, opcoes_.monotonico);
      auto resultados =
          cofre::executar_plano(*config, *plano, diario, progresso, *cancelar, opcoes_.contexto);
      if (plano->teste_automatico && std::ranges::any_of(resultados, &cofre::ResultadoDestino::ok) &&
          cofre::teste_devido(plano->id, opcoes_.contexto)) {
        (void)cofre::executar_teste(*config, *plano, diario, opcoes_.contexto);
      }
      return sucesso(json_resultados_backup(resultados));
    });
  }

  std::expected<Corpo, Resposta> testar(const nlohmann::json& args) {
    auto id = arg_texto(args, "id", "testar");
    if (!id) return std::unexpected(falha(id.error()));
    auto guarda = ocupar(estado_, *id);
    if (!guarda) return std::unexpected(falha(guarda.error()));
    return Corpo([this, id = std::move(*id), guarda = std::move(*guarda)]() -> Resposta {
      auto config = cofre::ler_config(opcoes_.contexto);
      if (!config) return falha(config.error());
      auto plano = achar_plano(*config, id);
      if (!plano) return falha(plano.error());
      auto diario = criar_relator(eventos_);
      return sucesso(
          json_resultados_teste(cofre::executar_teste(*config, *plano, diario, opcoes_.contexto)));
    });
  }

  std::expected<Corpo, Resposta> datas(const nlohmann::json& args) {
    auto id = arg_texto(args, "id", "datas");
    if (!id) return std::unexpected(falha(id.error()));
    auto destino = arg_indice(args, "destino", "datas");
    if (!destino) return std::unexpected(falha(destino.error()));
    return Corpo([this, id = std::move(*id), destino = *destino]() -> Resposta {
      auto repo = abrir_repo_do_plano(id, destino, opcoes_.contexto);
      if (!repo) return falha(repo.error());
      return sucesso(json_datas(cofre::listar_datas(*repo)));
    });
  }

  std::expected<Corpo, Resposta> listar(const nlohmann::json& args) {
    constexpr std::string_view C = "listar";
    auto id = arg_texto(args, "id", C);
    if (!id) return std::unexpected(falha(id.error()));
    auto destino = arg_indice(args, "destino", C);
    if (!destino) return std::unexpected(falha(destino.error()));
    auto carimbo = arg_texto(args, "carimbo", C);
    if (!carimbo) return std::unexpected(falha(carimbo.error()));
    auto pasta = arg_texto(args, "pasta", C);
    if (!pasta) return std::unexpected(falha(pasta.error()));
    auto busca = arg_texto_opcional(args, "busca", C);
    if (!busca) return std::unexpected(falha(busca.error()));
    return Corpo([this, id = std::move(*id), destino = *destino, carimbo = std::move(*carimbo),
                  pasta = std::move(*pasta), busca = std::move(*busca)]() -> Resposta {
      auto repo = abrir_repo_do_plano(id, destino, opcoes_.contexto);
      if (!repo) return falha(repo.error());
      auto itens = cofre::listar_pasta(*repo, carimbo, pasta,
                                       busca ? std::optional<std::string_view>(*busca)
                                             : std::nullopt);
      if (!itens) return falha(itens.error());
      return sucesso(json_itens(*itens));
    });
  }

  std::expected<Corpo, Resposta> painel(const nlohmann::json&) {
    // The job running when the dashboard was asked for, even if it ends
    // while the plans are judged.
    auto ocupado = ler_ocupado(estado_);
    return Corpo([this, ocupado = std::move(ocupado)]() -> Resposta {
      auto painel = cofre::montar_painel(opcoes_.contexto);
      if (!painel) return falha(painel.error());
      painel->ocupado = ocupado;
      return de(json_painel(*painel));
    });
  }

  std::expected<Corpo, Resposta> restaurar(const nlohmann::json& args) {
    auto pedido = arg_pedido(args);
    if (!pedido) return std::unexpected(falha(pedido.error()));
    auto guarda = ocupar(estado_, pedido->id);
    if (!guarda) return std::unexpected(falha(guarda.error()));
    estado_.sinal_cancelar->store(false, std::memory_order_relaxed);
    return Corpo([this, pedido = std::move(*pedido), guarda = std::move(*guarda),
                  cancelar = estado_.sinal_cancelar]() -> Resposta {
      auto repo = abrir_repo_do_plano(pedido.id, pedido.destino, opcoes_.contexto);
      if (!repo) return falha(repo.error());
      auto diario = criar_relator(eventos_);
      auto progresso = emitir_restauro(eventos_, opcoes_.monotonico);
      auto r = cofre::restaurar_selecao(*repo, pedido, diario, progresso, *cancelar);
      if (!r) return falha(r.error());
      return sucesso(json_resultado_restauro(*r));
    });
  }

  SaidaEventos& eventos_;
  OpcoesDespacho opcoes_;
  Estado estado_;
  // Last member: its destruction joins every job while the rest still lives.
  Trabalhadores trabalhadores_;
};

}  // namespace

std::unique_ptr<Despachante> criar_despachante(SaidaEventos& eventos) {
  // The window's dispatcher: the one context of the window's process.
  return std::make_unique<DespachanteReal>(eventos,
                                           OpcoesDespacho{cofre::Contexto{cofre::sistema_real()}});
}

std::unique_ptr<Despachante> criar_despachante(SaidaEventos& eventos, OpcoesDespacho opcoes) {
  return std::make_unique<DespachanteReal>(eventos, std::move(opcoes));
}

}  // namespace app
