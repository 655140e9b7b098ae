/*
 * Builds the WebKit context and the view that shows the page, and closes the ways out of it.
 * `criar_contexto` comes first, because the view is created on `shell.contexto`, and it needs
 * `shell.recursos` already set for the page's scheme. `criar_vista` then attaches the bridge, the
 * settings and the signal handlers that decide on navigation, new windows and closing. The
 * handlers that need state get the address of `shell`, which must outlive the view.
 */
#include "shell/vista.h"

#include <string_view>

#include "shell/acoes_janela.h"
#include "shell/ponte.h"
#include "shell/recursos.h"
#include "shell/servidor.h"

namespace app::shell {

namespace {

// Each branch settles the decision and returns TRUE, which stops WebKit from applying its own
// default to it.
gboolean decidir(WebKitWebView*, WebKitPolicyDecision* decisao, WebKitPolicyDecisionType tipo, gpointer) {
  switch (tipo) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* acao = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decisao));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(acao));
      if (uri != nullptr && std::string_view(uri).starts_with(ORIGEM))
        webkit_policy_decision_use(decisao);
      else
        webkit_policy_decision_ignore(decisao);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      // Anything the view cannot show would become a download.
      if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decisao)))
        webkit_policy_decision_use(decisao);
      else
        webkit_policy_decision_ignore(decisao);
      return TRUE;
    // What remains is chiefly a request to open a new window, which is refused.
    default:
      webkit_policy_decision_ignore(decisao);
      return TRUE;
  }
}

}  // namespace

WebKitWebContext* criar_contexto(Shell& shell) {
  // Local storage lives under the user's data folder and survives restarts;
  // the page's origin (tavori://app) keys it.
  gchar* dados = g_build_filename(g_get_user_data_dir(), NOME_PROGRAMA, "web", nullptr);
  gchar* cache = g_build_filename(g_get_user_cache_dir(), NOME_PROGRAMA, "web", nullptr);
  // The manager copies both paths, so they can be freed right after; the context in turn keeps its
  // own reference on the manager.
  WebKitWebsiteDataManager* gestor = webkit_website_data_manager_new(
      "base-data-directory", dados, "base-cache-directory", cache, nullptr);
  g_free(dados);
  g_free(cache);
  WebKitWebContext* ctx = webkit_web_context_new_with_website_data_manager(gestor);
  g_object_unref(gestor);
  webkit_web_context_set_sandbox_enabled(ctx, TRUE);
  // This cache model turns off WebKit's caching of resources, which here come from the program's
  // own memory.
  webkit_web_context_set_cache_model(ctx, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  registrar_servidor(ctx, shell.recursos);
  // The unary plus turns the lambda into a plain function pointer, which the G_CALLBACK cast
  // needs.
  g_signal_connect(ctx, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* d, gpointer) { webkit_download_cancel(d); }),
                   nullptr);
  return ctx;
}

WebKitWebView* criar_vista(Shell& shell) {
  WebKitUserContentManager* conteudo = webkit_user_content_manager_new();
  // The bridge is attached before the view exists, so that its script is in place for the first
  // document loaded.
  ligar_ponte(shell, conteudo);

  WebKitSettings* ajustes = webkit_settings_new();
  webkit_settings_set_javascript_can_open_windows_automatically(ajustes, FALSE);
#ifdef NDEBUG
  webkit_settings_set_enable_developer_extras(ajustes, FALSE);
#else
  webkit_settings_set_enable_developer_extras(ajustes, TRUE);
#endif
  webkit_settings_set_enable_write_console_messages_to_stdout(ajustes, shell.automacao);

  // The context, the content manager and the automation flag can be set only at construction,
  // hence `g_object_new` with properties. The view takes its own references, so the local ones are
  // dropped below.
  auto* vista = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.contexto,
                                             "user-content-manager", conteudo, "settings", ajustes,
                                             "is-controlled-by-automation", shell.automacao, nullptr));
  g_object_unref(ajustes);
  g_object_unref(conteudo);

  g_signal_connect(vista, "decide-policy", G_CALLBACK(decidir), nullptr);
  // A null result tells WebKit that no view was made, so `window.open` in the page opens nothing.
  g_signal_connect(vista, "create",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                     return nullptr;
                   }),
                   nullptr);
#ifdef NDEBUG
  // TRUE reports the menu as handled, which keeps the default one from showing.
  g_signal_connect(vista, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                  gpointer) -> gboolean { return TRUE; }),
                   nullptr);
#endif
  seguir_documentos(shell, vista);
  seguir_cliques(shell, vista);
  // The automation session closes its browsing context through the view.
  g_signal_connect(vista, "close", G_CALLBACK(+[](WebKitWebView*, gpointer dados) {
                     gtk_widget_destroy(static_cast<Shell*>(dados)->janela);
                   }),
                   &shell);
  return vista;
}

}  // namespace app::shell
