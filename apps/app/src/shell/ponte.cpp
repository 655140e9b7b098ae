/*
 * Carries JSON messages from the page to the program and answers and events back. The injected
 * script posts a message, `ao_receber` parses it, checks that it comes from the current document
 * and routes it by its `op`; each message is wrapped in a `Chamada`, which holds the WebKit reply
 * until someone answers. Commands go to the dispatcher, and their answers return through `caixa`
 * to the main thread. Events wait in `fila_eventos` until the page reports ready, and are flushed
 * before a command's answer so that the page sees them in order.
 */
#include "shell/ponte.h"

#include <string_view>
#include <utility>

#include "shell/acoes_janela.h"
#include "shell/dialogos.h"

// The bridge script (ponte.js), embedded at build.
extern const std::pair<std::string_view, std::string_view> SHELL_SCRIPTS[];
extern const std::size_t SHELL_SCRIPTS_tamanho;

namespace app::shell {

namespace {

constexpr const char* CANAL = "tavori";

void soltar(WebKitScriptMessageReply* r, JSCContext* c) {
  webkit_script_message_reply_unref(r);
  g_object_unref(c);
}

}  // namespace

// Takes a reference of its own on both objects, because a command may answer long after the WebKit
// callback that delivered them has returned.
Chamada::Chamada(WebKitScriptMessageReply* r, JSCContext* c)
    : resposta(webkit_script_message_reply_ref(r)), contexto(JSC_CONTEXT(g_object_ref(c))) {}

// A null `resposta` marks a call already answered, so a second answer does nothing and the
// destructor has nothing left to reject.
void Chamada::responder(const Resposta& r) {
  if (resposta == nullptr) return;
  if (r.ok) {
    JSCValue* v = jsc_value_new_string(contexto, r.texto.c_str());
    webkit_script_message_reply_return_value(resposta, v);
    g_object_unref(v);
  } else {
    webkit_script_message_reply_return_error_message(resposta, r.texto.c_str());
  }
  soltar(resposta, contexto);
  resposta = nullptr;
  contexto = nullptr;
}

Chamada::~Chamada() {
  if (resposta == nullptr) return;
  // The last holder may let go on a worker thread, so nothing of WebKit is touched here: the two
  // references move to a heap pair, and an idle callback on the main loop rejects the call,
  // releases them and frees the pair.
  auto* par = new std::pair(resposta, contexto);
  g_idle_add_full(G_PRIORITY_DEFAULT,
                  [](gpointer p) -> gboolean {
                    auto* rc = static_cast<std::pair<WebKitScriptMessageReply*, JSCContext*>*>(p);
                    webkit_script_message_reply_return_error_message(rc->first, "sem resposta");
                    soltar(rc->first, rc->second);
                    delete rc;
                    return G_SOURCE_REMOVE;
                  },
                  par, nullptr);
}

std::string json_compacto(const nlohmann::json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string campo_texto(const nlohmann::json& j, const char* chave) {
  const auto it = j.find(chave);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// --- Events to the page -----------------------------------------------------

void Shell::responder(const std::shared_ptr<Chamada>& c, Resposta r) {
  // Events sent before the answer reach the page before it.
  enviar_eventos();
  c->responder(r);
}

// Joins the whole queue into one script, so many events cost one evaluation. Name and payload are
// both written as JSON string literals, so quotes inside them cannot break the script: a payload
// {"n":1} goes out as "{\"n\":1}" and reaches `_emit` as text. While the page is not ready the
// queue is kept as it is.
void Shell::enviar_eventos() {
  if (!pronto || fila_eventos.empty() || vista == nullptr) return;
  std::string script = "if(window.__TAVORI__){const t=window.__TAVORI__;";
  for (const auto& [nome, payload] : fila_eventos) {
    script += "t._emit(";
    script += json_compacto(nome);
    script += ',';
    script += json_compacto(payload);
    script += ");";
  }
  script += '}';
  // Times (wall clock, µs) for measuring the way from the engine to the page.
  g_debug("events sent: %zu at %" G_GINT64_FORMAT ", first emitted at %" G_GINT64_FORMAT,
          fila_eventos.size(), g_get_real_time(), fila_desde);
  fila_eventos.clear();
  webkit_web_view_evaluate_javascript(vista, script.data(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void EventosDaPagina::emitir(std::string_view nome, std::string payload) {
  // The queue belongs to the main thread, so the posted task carries its own copies of name and
  // payload. The time is taken before posting, so that `fila_desde` includes the wait in `caixa`.
  shell_.caixa.postar([&shell = shell_, n = std::string(nome), p = std::move(payload),
                       quando = g_get_real_time()]() mutable {
    if (shell.fila_eventos.empty()) shell.fila_desde = quando;
    shell.fila_eventos.emplace_back(std::move(n), std::move(p));
  });
}

// --- Calls from the page ----------------------------------------------------

namespace {

void invocar(Shell& shell, const nlohmann::json& msg, const std::shared_ptr<Chamada>& chamada) {
  const auto cmd = msg.find("cmd");
  if (cmd == msg.end() || !cmd->is_string()) {
    shell.responder(chamada, {false, "chamada sem nome de comando"});
    return;
  }
  const std::string nome = cmd->get<std::string>();
  // The arguments travel as their own JSON text, which only the command reads.
  const auto a = msg.find("args");
  // Missing or non-text arguments become an empty string; judging them is left to the command.
  const std::string args = a != msg.end() && a->is_string() ? a->get<std::string>() : std::string();
  // The callback may run on a worker, so it only posts the answer back to the main thread. Its
  // copy of `chamada` keeps the call open; if the callback is dropped unused, the destructor
  // rejects the call.
  const bool tratado = shell.despachante->despachar_comando(
      nome, args, [&shell, chamada](Resposta r) {
        shell.caixa.postar([&shell, chamada, r = std::move(r)]() mutable {
          shell.responder(chamada, std::move(r));
        });
      });
  if (!tratado) shell.responder(chamada, {false, "comando desconhecido: " + nome});
}

gboolean ao_receber(WebKitUserContentManager*, JSCValue* valor, WebKitScriptMessageReply* resposta,
                    gpointer dados) {
  Shell& shell = *static_cast<Shell*>(dados);
  nlohmann::json msg;
  if (jsc_value_is_string(valor)) {
    char* texto = jsc_value_to_string(valor);
    // Parsing with exceptions off gives a discarded value for bad JSON. That is not an object, so
    // it is rejected below just like a message that was not a string.
    msg = nlohmann::json::parse(texto, nullptr, false);
    g_free(texto);
  }
  auto chamada = std::make_shared<Chamada>(resposta, jsc_value_get_context(valor));
  if (!msg.is_object()) {
    chamada->responder({false, "mensagem inválida"});
    return TRUE;
  }
  const std::string op = campo_texto(msg, "op");
  const std::string documento = campo_texto(msg, "doc");
  if (op == "ola") {
    // A new document's bridge starts: only its messages count from now on,
    // and it gets events once its page says it is ready.
    shell.documento = documento;
    shell.pronto = false;
    chamada->responder({true, "null"});
    return TRUE;
  }
  // A message still under way from a replaced document carries the old id and is refused. The
  // empty check covers the time before the first "ola", when `shell.documento` is empty too and
  // would match.
  if (documento.empty() || documento != shell.documento) {
    chamada->responder({false, "documento substituído"});
    return TRUE;
  }
  if (op == "invoke") {
    invocar(shell, msg, chamada);
  } else if (op == "pastas") {
    // The call is handed over along with its answer, so this branch sends none, unlike the ones
    // below.
    escolher_pastas(shell, msg, chamada);
  } else {
    if (op == "janela") {
      acao_janela(shell, msg);
    } else if (op == "mensagem") {
      mostrar_mensagem(shell, msg);
    } else if (op == "pronto") {
      g_debug("page ready");
      shell.pronto = true;
      contar_estado(shell);
    }
    // Window actions expect no result and are acknowledged at once; an unknown `op` gets the same
    // "null".
    chamada->responder({true, "null"});
  }
  return TRUE;
}

std::string script_ponte() {
  for (std::size_t i = 0; i < SHELL_SCRIPTS_tamanho; ++i)
    if (SHELL_SCRIPTS[i].first == "ponte") return std::string(SHELL_SCRIPTS[i].second);
  return {};
}

void ao_mudar_carga(WebKitWebView*, WebKitLoadEvent evento, gpointer dados) {
  // The old document is gone; events wait for the new page's word.
  if (evento == WEBKIT_LOAD_COMMITTED) static_cast<Shell*>(dados)->pronto = false;
}

}  // namespace

// The script runs at document start, ahead of the page's own scripts, and in the top frame only.
// `shell` is passed as a bare pointer to the signal, so it must outlive `conteudo`.
void ligar_ponte(Shell& shell, WebKitUserContentManager* conteudo) {
  const std::string ponte = script_ponte();
  WebKitUserScript* script =
      webkit_user_script_new(ponte.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(conteudo, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(conteudo, CANAL, nullptr);
  g_signal_connect(conteudo, (std::string("script-message-with-reply-received::") + CANAL).c_str(),
                   G_CALLBACK(ao_receber), &shell);
}

void seguir_documentos(Shell& shell, WebKitWebView* vista) {
  g_signal_connect(vista, "load-changed", G_CALLBACK(ao_mudar_carga), &shell);
}

}  // namespace app::shell
