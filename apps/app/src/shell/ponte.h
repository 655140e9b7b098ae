// The bridge between the page and the program: the page's messages (calls,
// window actions, dialogs, its word that it is ready) and the events back.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/shell.h"

namespace app::shell {

// One message of the page waiting for its answer. WebKit objects are touched
// on the main thread only; one never answered (a dispatcher fault) is
// rejected there when the last holder lets go.
struct Chamada {
  WebKitScriptMessageReply* resposta;
  JSCContext* contexto;

  Chamada(WebKitScriptMessageReply* r, JSCContext* c);
  Chamada(const Chamada&) = delete;
  Chamada& operator=(const Chamada&) = delete;
  ~Chamada();

  void responder(const Resposta& r);
};

// Any JSON value as compact text for the page; invalid UTF-8 is replaced,
// never thrown on.
std::string json_compacto(const nlohmann::json& j);
// The text under `chave`, or empty when it is missing or not a text.
std::string campo_texto(const nlohmann::json& j, const char* chave);

// Injects the page's side of the bridge into `conteudo` and takes its messages.
void ligar_ponte(Shell& shell, WebKitUserContentManager* conteudo);
// Follows the view's documents: a new one gets events only once it is ready.
void seguir_documentos(Shell& shell, WebKitWebView* vista);

}  // namespace app::shell
