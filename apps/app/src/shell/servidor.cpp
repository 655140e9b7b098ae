/*
 * Answers requests for the page's own scheme from the resources compiled into the program, and
 * picks the window icon from the same bundle. A request runs through `servir`, which checks the
 * host, resolves the path to an embedded file and loads its bytes; `terminar_com` then builds the
 * reply for both found and missing files. The resource bundle travels as the callback's bare user
 * data.
 */
#include "shell/servidor.h"

#include <optional>
#include <string>
#include <string_view>

#include "shell/recursos.h"

namespace app::shell {

namespace {

constexpr const char* PREFIXO_RECURSOS = "/tavori/ui";

std::string caminho_recurso(std::string_view caminho) {
  return std::string(PREFIXO_RECURSOS) + std::string(caminho);
}

// Sends one complete reply. The caller keeps its reference on `corpo`, as the stream takes its
// own. `cabecalhos` is not released here because the response takes ownership of it, while `r` and
// `fluxo` are still this function's to release.
void terminar_com(WebKitURISchemeRequest* pedido, GBytes* corpo, int status, const char* razao,
                  std::string_view mime, bool html) {
  GInputStream* fluxo = g_memory_input_stream_new_from_bytes(corpo);
  WebKitURISchemeResponse* r =
      webkit_uri_scheme_response_new(fluxo, static_cast<gint64>(g_bytes_get_size(corpo)));
  webkit_uri_scheme_response_set_status(r, static_cast<guint>(status), razao);
  // Text types get a charset, so "text/html" becomes "text/html; charset=utf-8", while "image/png"
  // stays as it is.
  const std::string tipo = std::string(mime) + (mime.starts_with("text/") ? "; charset=utf-8" : "");
  webkit_uri_scheme_response_set_content_type(r, tipo.c_str());
  SoupMessageHeaders* cabecalhos = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(cabecalhos, "Content-Type", tipo.c_str());
  if (html)
    soup_message_headers_append(cabecalhos, "Content-Security-Policy",
                                std::string(POLITICA_CONTEUDO).c_str());
  webkit_uri_scheme_response_set_http_headers(r, cabecalhos);
  webkit_uri_scheme_request_finish_with_response(pedido, r);
  g_object_unref(r);
  g_object_unref(fluxo);
}

void servir(WebKitURISchemeRequest* pedido, gpointer dados) {
  auto* recursos = static_cast<GResource*>(dados);
  const auto existe = [recursos](std::string_view caminho) {
    gsize tamanho = 0;
    guint32 bandeiras = 0;
    return g_resource_get_info(recursos, caminho_recurso(caminho).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE,
                               &tamanho, &bandeiras, nullptr) != FALSE;
  };
  std::optional<std::string> achado;
  // An address that does not parse gives null, leaves `achado` empty and ends in the 404 below.
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(pedido), G_URI_FLAGS_NONE, nullptr);
  // Only the app's own host; the path is decoded before the lookup.
  if (uri != nullptr && g_strcmp0(g_uri_get_host(uri), "app") == 0)
    achado = resolver_caminho(g_uri_get_path(uri), existe);
  if (uri != nullptr) g_uri_unref(uri);
  GBytes* corpo = nullptr;
  if (achado)
    corpo = g_resource_lookup_data(recursos, caminho_recurso(*achado).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE,
                                   nullptr);
  // Both an unresolved path and a failed load arrive here. The request must still be finished, or
  // the page would wait on it forever.
  if (corpo == nullptr) {
    static constexpr char texto[] = "not found";
    // The size leaves out the terminating zero: the array has 10 bytes and the body 9.
    GBytes* vazio = g_bytes_new_static(texto, sizeof texto - 1);
    terminar_com(pedido, vazio, 404, "Not Found", "text/plain", false);
    g_bytes_unref(vazio);
    return;
  }
  const std::string_view mime = tipo_mime(*achado);
  // The policy header goes out with HTML only, since it governs the document that loads the other
  // files.
  terminar_com(pedido, corpo, 200, "OK", mime, mime == "text/html");
  g_bytes_unref(corpo);
}

}  // namespace

void registrar_servidor(WebKitWebContext* ctx, GResource* recursos) {
  webkit_web_context_register_uri_scheme(ctx, "tavori", servir, recursos, nullptr);
  // Custom schemes have no standing of their own in WebKit: these calls make it treat the page's
  // scheme as secure and let it take part in CORS requests.
  WebKitSecurityManager* seguranca = webkit_web_context_get_security_manager(ctx);
  webkit_security_manager_register_uri_scheme_as_secure(seguranca, "tavori");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(seguranca, "tavori");
}

void definir_icone(GtkWindow* janela, GResource* recursos) {
  // The logo is found by listing the folder, because the middle of its name is not fixed:
  // "logo-x1.png" matches, "logo.png" does not.
  char** nomes = g_resource_enumerate_children(recursos, caminho_recurso("/assets/").c_str(),
                                               G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (nomes == nullptr) return;
  for (char** n = nomes; *n != nullptr; ++n) {
    const std::string_view nome(*n);
    if (!nome.starts_with("logo-") || !nome.ends_with(".png")) continue;
    GBytes* dados = g_resource_lookup_data(recursos, caminho_recurso("/assets/" + std::string(nome)).c_str(),
                                           G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    // The first match ends the search whether or not it loads and decodes; on failure the window's
    // icon is left unchanged.
    if (dados == nullptr) break;
    GInputStream* fluxo = g_memory_input_stream_new_from_bytes(dados);
    if (GdkPixbuf* icone = gdk_pixbuf_new_from_stream(fluxo, nullptr, nullptr)) {
      gtk_window_set_icon(janela, icone);
      g_object_unref(icone);
    }
    g_object_unref(fluxo);
    g_bytes_unref(dados);
    break;
  }
  g_strfreev(nomes);
}

}  // namespace app::shell
