/*
 * Puts a test dispatcher in front of the real one and lets a WebDriver session drive the existing
 * view. Commands whose names lack the test prefix, or have it but match none handled here, pass
 * through to the real dispatcher. The long command and the release command meet through a
 * generation counter guarded by a mutex, while the long command and the event burst answer from
 * detached threads. Those threads use the dispatcher after the call returns, so it must outlive
 * them.
 */
#include "shell/automacao.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

namespace app::shell {

bool automacao_pedida() {
  const char* v = std::getenv(VARIAVEL_AUTOMACAO);
  // Just the exact value "1" counts; unset, empty or "true" leaves automation off.
  return v != nullptr && std::string_view(v) == "1";
}

namespace {

// A missing key or a value that is not a string gives an empty string.
std::string texto(const nlohmann::json& args, const char* chave) {
  const auto it = args.find(chave);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

class DespachanteDeTeste final : public Despachante {
 public:
  DespachanteDeTeste(std::unique_ptr<Despachante> real, SaidaEventos& eventos)
      : real_(std::move(real)), eventos_(eventos), principal_(std::this_thread::get_id()) {}

  bool despachar_comando(std::string_view nome, std::string_view texto_args,
                         Responder responder) override {
    if (!nome.starts_with("teste_"))
      return real_->despachar_comando(nome, texto_args, std::move(responder));
    // Parsing without exceptions: bad JSON gives a discarded value, in which find meets no key, so
    // the defaults below apply.
    const auto args = nlohmann::json::parse(texto_args.empty() ? "{}" : texto_args, nullptr, false);
    if (nome == "teste_demorado") {
      // Waits on a worker until `teste_liberar` comes, so a test can show
      // that other commands answer meanwhile without relying on timing.
      unsigned vez;
      {
        std::lock_guard trava(mutex_);
        // Read before the thread starts, so a release that comes after this call returns counts
        // even if the worker is not waiting yet.
        vez = geracao_;
      }
      std::thread([this, vez, responder = std::move(responder)] {
        {
          std::unique_lock trava(mutex_);
          // Comparing generations ignores spurious wake-ups. If two commands wait at generation 4,
          // one release moves it to 5 and frees both; a command started afterwards waits for 6.
          liberado_.wait(trava, [&] { return geracao_ != vez; });
        }
        const bool no_principal = std::this_thread::get_id() == principal_;
        responder({true, nlohmann::json{{"no_principal", no_principal}}.dump()});
      }).detach();
      return true;
    }
    if (nome == "teste_liberar") {
      {
        std::lock_guard trava(mutex_);
        ++geracao_;
      }
      liberado_.notify_all();
      responder({true, "null"});
      return true;
    }
    if (nome == "teste_eventos") {
      const std::string evento = texto(args, "evento");
      const auto q = args.find("quantidade");
      // A missing, negative or non-integer count becomes 0, which sends no event but still
      // answers.
      const unsigned quantidade =
          q != args.end() && q->is_number_unsigned() ? q->get<unsigned>() : 0u;
      std::thread([this, evento, quantidade, responder = std::move(responder)] {
        // The events carry n from 0 to quantidade - 1, and the answer follows the last one, so a
        // test can check order and completeness.
        for (unsigned i = 0; i < quantidade; ++i)
          eventos_.emitir(evento, nlohmann::json{{"n", i}}.dump());
        responder({true, std::to_string(quantidade)});
      }).detach();
      return true;
    }
    if (nome == "teste_erro") {
      responder({false, texto(args, "texto")});
      return true;
    }
    return real_->despachar_comando(nome, texto_args, std::move(responder));
  }

 private:
  std::unique_ptr<Despachante> real_;
  SaidaEventos& eventos_;
  const std::thread::id principal_;
  std::mutex mutex_;
  std::condition_variable liberado_;
  unsigned geracao_ = 0;
};

void ao_iniciar_sessao(WebKitWebContext*, WebKitAutomationSession* sessao, gpointer dados) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, NOME_PROGRAMA);
  webkit_application_info_set_version(info, 0, 1, 1);
  webkit_automation_session_set_application_info(sessao, info);
  webkit_application_info_unref(info);
  // The session drives the program's own view, never a new one.
  g_signal_connect(sessao, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) -> WebKitWebView* {
                     // Returns the view as it is when the session asks, which is why automation
                     // can be prepared before the view exists.
                     return static_cast<Shell*>(d)->vista;
                   }),
                   dados);
}

}  // namespace

void preparar_automacao(Shell& shell) {
  shell.automacao = true;
  webkit_web_context_set_automation_allowed(shell.contexto, TRUE);
  g_signal_connect(shell.contexto, "automation-started", G_CALLBACK(ao_iniciar_sessao), &shell);
  // Built here, on the main thread: the long command reports whether it
  // answered from another thread.
  shell.despachante = std::make_unique<DespachanteDeTeste>(std::move(shell.despachante), shell.eventos);
}

}  // namespace app::shell
