#include "shell/janela.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "comandos/despacho.h"
#include "shell/ajustar.h"
#include "shell/automacao.h"
#include "shell/pintura.h"
#include "shell/recursos.h"

// The embedded page (glib-compile-resources) and the bridge script.
extern "C" GResource* tavori_ui_get_resource(void);
extern const std::pair<std::string_view, std::string_view> SHELL_SCRIPTS[];
extern const std::size_t SHELL_SCRIPTS_tamanho;

namespace app::shell {
namespace {

constexpr const char* PREFIXO_RECURSOS = "/tavori/ui";
constexpr const char* CANAL = "tavori";
constexpr const char* NOME_PROGRAMA = "tavori-backup";

std::string json_texto(const nlohmann::json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Work handed from any thread to the main loop, run there in the order it
// was posted: answers and events of one worker keep their order.
class Caixa {
 public:
  explicit Caixa(std::function<void()> depois) : depois_(std::move(depois)) {}

  void postar(std::function<void()> f) {
    std::lock_guard trava(mutex_);
    itens_.push_back(std::move(f));
    if (!agendado_) {
      agendado_ = true;
      // Always through the loop, never run in place: a worker must not
      // become the loop's owner by accident.
      g_idle_add_full(G_PRIORITY_DEFAULT, &Caixa::drenar, this, nullptr);
    }
  }

 private:
  static gboolean drenar(gpointer p) {
    auto* c = static_cast<Caixa*>(p);
    for (;;) {
      std::function<void()> f;
      {
        std::lock_guard trava(c->mutex_);
        if (c->itens_.empty()) {
          c->agendado_ = false;
          break;
        }
        f = std::move(c->itens_.front());
        c->itens_.pop_front();
      }
      f();
    }
    c->depois_();
    return G_SOURCE_REMOVE;
  }

  std::mutex mutex_;
  std::deque<std::function<void()>> itens_;
  bool agendado_ = false;
  std::function<void()> depois_;
};

// One message of the page waiting for its answer. WebKit objects are touched
// on the main thread only; one never answered (a dispatcher fault) is
// rejected there when the last holder lets go.
struct Chamada {
  WebKitScriptMessageReply* resposta;
  JSCContext* contexto;

  Chamada(WebKitScriptMessageReply* r, JSCContext* c)
      : resposta(webkit_script_message_reply_ref(r)),
        contexto(JSC_CONTEXT(g_object_ref(c))) {}
  Chamada(const Chamada&) = delete;
  Chamada& operator=(const Chamada&) = delete;

  void responder(const Resposta& r) {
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

  ~Chamada() {
    if (resposta == nullptr) return;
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

  static void soltar(WebKitScriptMessageReply* r, JSCContext* c) {
    webkit_script_message_reply_unref(r);
    g_object_unref(c);
  }
};

class Shell;
Shell* g_shell = nullptr;

class Eventos final : public SaidaEventos {
 public:
  void emitir(std::string_view nome, std::string payload) override;
};

class Shell {
 public:
  Shell() : caixa([this] { enviar_eventos(); }) {}

  GtkWidget* janela = nullptr;
  WebKitWebView* vista = nullptr;
  WebKitWebContext* contexto = nullptr;
  GResource* recursos = nullptr;
  bool automacao = false;
  Eventos eventos;
  std::unique_ptr<Despachante> despachante;
  Caixa caixa;

  // The document whose messages count, and whether its page has said it is
  // ready for events.
  std::string documento;
  bool pronto = false;
  std::vector<std::pair<std::string, std::string>> fila_eventos;
  gint64 fila_desde = 0;  // when the oldest queued event was emitted (wall clock, µs)
  // The last button press on the page, for a move or resize drag.
  GdkEvent* ultimo_clique = nullptr;

  void responder(const std::shared_ptr<Chamada>& c, Resposta r) {
    // Events sent before the answer reach the page before it.
    enviar_eventos();
    c->responder(r);
  }

  void enviar_eventos() {
    if (!pronto || fila_eventos.empty() || vista == nullptr) return;
    std::string script = "if(window.__TAVORI__){const t=window.__TAVORI__;";
    for (const auto& [nome, payload] : fila_eventos) {
      script += "t._emit(";
      script += json_texto(nome);
      script += ',';
      script += json_texto(payload);
      script += ");";
    }
    script += '}';
    // Times (wall clock, µs) for measuring the way from the engine to the page.
    g_debug("events sent: %zu at %" G_GINT64_FORMAT ", first emitted at %" G_GINT64_FORMAT,
            fila_eventos.size(), g_get_real_time(), fila_desde);
    fila_eventos.clear();
    webkit_web_view_evaluate_javascript(vista, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
};

void Eventos::emitir(std::string_view nome, std::string payload) {
  g_shell->caixa.postar([n = std::string(nome), p = std::move(payload),
                         quando = g_get_real_time()]() mutable {
    if (g_shell->fila_eventos.empty()) g_shell->fila_desde = quando;
    g_shell->fila_eventos.emplace_back(std::move(n), std::move(p));
  });
}

// --- The embedded page ------------------------------------------------------

std::string caminho_recurso(std::string_view caminho) {
  return std::string(PREFIXO_RECURSOS) + std::string(caminho);
}

bool existe_recurso(std::string_view caminho) {
  gsize tamanho = 0;
  guint32 bandeiras = 0;
  return g_resource_get_info(g_shell->recursos, caminho_recurso(caminho).c_str(),
                             G_RESOURCE_LOOKUP_FLAGS_NONE, &tamanho, &bandeiras, nullptr);
}

void terminar_com(WebKitURISchemeRequest* pedido, GBytes* corpo, int status, const char* razao,
                  std::string_view mime, bool html) {
  GInputStream* fluxo = g_memory_input_stream_new_from_bytes(corpo);
  WebKitURISchemeResponse* r =
      webkit_uri_scheme_response_new(fluxo, static_cast<gint64>(g_bytes_get_size(corpo)));
  webkit_uri_scheme_response_set_status(r, static_cast<guint>(status), razao);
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

void servir(WebKitURISchemeRequest* pedido, gpointer) {
  std::optional<std::string> achado;
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(pedido), G_URI_FLAGS_NONE, nullptr);
  // Only the app's own host; the path is decoded before the lookup.
  if (uri != nullptr && g_strcmp0(g_uri_get_host(uri), "app") == 0)
    achado = resolver_caminho(g_uri_get_path(uri), existe_recurso);
  if (uri != nullptr) g_uri_unref(uri);
  GBytes* corpo = nullptr;
  if (achado)
    corpo = g_resource_lookup_data(g_shell->recursos, caminho_recurso(*achado).c_str(),
                                   G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (corpo == nullptr) {
    static constexpr char texto[] = "not found";
    GBytes* vazio = g_bytes_new_static(texto, sizeof texto - 1);
    terminar_com(pedido, vazio, 404, "Not Found", "text/plain", false);
    g_bytes_unref(vazio);
    return;
  }
  const std::string_view mime = tipo_mime(*achado);
  terminar_com(pedido, corpo, 200, "OK", mime, mime == "text/html");
  g_bytes_unref(corpo);
}

// The window icon: the page's logo (assets/logo-*.png).
void definir_icone(GtkWindow* janela) {
  char** nomes = g_resource_enumerate_children(g_shell->recursos, caminho_recurso("/assets/").c_str(),
                                               G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (nomes == nullptr) return;
  for (char** n = nomes; *n != nullptr; ++n) {
    const std::string_view nome(*n);
    if (!nome.starts_with("logo-") || !nome.ends_with(".png")) continue;
    GBytes* dados = g_resource_lookup_data(g_shell->recursos,
                                           caminho_recurso("/assets/" + std::string(nome)).c_str(),
                                           G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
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

// --- Calls from the page ----------------------------------------------------

std::string campo_texto(const nlohmann::json& j, const char* chave) {
  const auto it = j.find(chave);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void invocar(const nlohmann::json& msg, const std::shared_ptr<Chamada>& chamada) {
  const auto cmd = msg.find("cmd");
  if (cmd == msg.end() || !cmd->is_string()) {
    g_shell->responder(chamada, {false, "chamada sem nome de comando"});
    return;
  }
  const std::string nome = cmd->get<std::string>();
  // The arguments travel as their own JSON text, which only the command reads.
  const auto a = msg.find("args");
  const std::string args = a != msg.end() && a->is_string() ? a->get<std::string>() : std::string();
  const bool tratado = g_shell->despachante->despachar_comando(
      nome, args, [chamada](Resposta r) {
        g_shell->caixa.postar([chamada, r = std::move(r)]() mutable {
          g_shell->responder(chamada, std::move(r));
        });
      });
  if (!tratado) g_shell->responder(chamada, {false, "comando desconhecido: " + nome});
}

// A drag starts only while the button of the page's last press is still
// held; otherwise the window would follow a released pointer.
const GdkEventButton* clique_segurado() {
  if (g_shell->ultimo_clique == nullptr) return nullptr;
  const auto* b = &g_shell->ultimo_clique->button;
  GdkWindow* gw = gtk_widget_get_window(g_shell->janela);
  GdkDevice* dispositivo = gdk_event_get_device(g_shell->ultimo_clique);
  if (gw == nullptr || dispositivo == nullptr || b->button < 1 || b->button > 5) return nullptr;
  GdkModifierType estado{};
  gdk_window_get_device_position(gw, dispositivo, nullptr, nullptr, &estado);
  const guint bit = static_cast<guint>(GDK_BUTTON1_MASK) << (b->button - 1);
  return (estado & bit) != 0 ? b : nullptr;
}

std::optional<GdkWindowEdge> borda_de(std::string_view b) {
  static constexpr std::pair<std::string_view, GdkWindowEdge> bordas[] = {
      {"n", GDK_WINDOW_EDGE_NORTH},      {"s", GDK_WINDOW_EDGE_SOUTH},
      {"e", GDK_WINDOW_EDGE_EAST},       {"w", GDK_WINDOW_EDGE_WEST},
      {"ne", GDK_WINDOW_EDGE_NORTH_EAST}, {"nw", GDK_WINDOW_EDGE_NORTH_WEST},
      {"se", GDK_WINDOW_EDGE_SOUTH_EAST}, {"sw", GDK_WINDOW_EDGE_SOUTH_WEST},
  };
  for (const auto& [nome, borda] : bordas)
    if (nome == b) return borda;
  return std::nullopt;
}

void acao_janela(const nlohmann::json& msg) {
  GtkWindow* janela = GTK_WINDOW(g_shell->janela);
  const std::string acao = campo_texto(msg, "acao");
  if (acao == "minimizar") {
    gtk_window_iconify(janela);
  } else if (acao == "alternarMaximizar") {
    if (gtk_window_is_maximized(janela))
      gtk_window_unmaximize(janela);
    else
      gtk_window_maximize(janela);
  } else if (acao == "fechar") {
    // After the answer has left.
    g_idle_add(
        [](gpointer) -> gboolean {
          gtk_widget_destroy(g_shell->janela);
          return G_SOURCE_REMOVE;
        },
        nullptr);
  } else if (acao == "arrastar") {
    if (const auto* b = clique_segurado())
      gtk_window_begin_move_drag(janela, static_cast<gint>(b->button), static_cast<gint>(b->x_root),
                                 static_cast<gint>(b->y_root), b->time);
  } else if (acao == "redimensionar") {
    const auto borda = borda_de(campo_texto(msg, "borda"));
    if (const auto* b = clique_segurado(); b != nullptr && borda)
      gtk_window_begin_resize_drag(janela, *borda, static_cast<gint>(b->button),
                                   static_cast<gint>(b->x_root), static_cast<gint>(b->y_root), b->time);
  }
}

struct PedidoPastas {
  std::shared_ptr<Chamada> chamada;
};

void ao_escolher_pastas(GtkNativeDialog* dialogo, gint resposta, gpointer p) {
  std::unique_ptr<PedidoPastas> pedido(static_cast<PedidoPastas*>(p));
  nlohmann::json pastas = nlohmann::json::array();
  if (resposta == GTK_RESPONSE_ACCEPT) {
    GSList* arquivos = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialogo));
    for (GSList* a = arquivos; a != nullptr; a = a->next) {
      if (char* caminho = g_file_get_path(G_FILE(a->data))) {
        pastas.push_back(caminho);
        g_free(caminho);
      }
    }
    g_slist_free_full(arquivos, g_object_unref);
  }
  g_shell->responder(pedido->chamada, {true, json_texto(pastas)});
  g_object_unref(dialogo);
}

void escolher_pastas(const nlohmann::json& msg, const std::shared_ptr<Chamada>& chamada) {
  const std::string titulo = campo_texto(msg, "titulo");
  const auto varias = msg.find("varias");
  GtkFileChooserNative* dialogo = gtk_file_chooser_native_new(
      titulo.c_str(), GTK_WINDOW(g_shell->janela), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialogo),
                                       varias != msg.end() && varias->is_boolean() && varias->get<bool>());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialogo), TRUE);
  g_signal_connect(dialogo, "response", G_CALLBACK(ao_escolher_pastas), new PedidoPastas{chamada});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialogo));
}

void mostrar_mensagem(const nlohmann::json& msg) {
  const std::string tipo = campo_texto(msg, "tipo");
  const GtkMessageType t = tipo == "erro"    ? GTK_MESSAGE_ERROR
                           : tipo == "aviso" ? GTK_MESSAGE_WARNING
                                             : GTK_MESSAGE_INFO;
  GtkWidget* caixa = gtk_message_dialog_new(GTK_WINDOW(g_shell->janela), GTK_DIALOG_DESTROY_WITH_PARENT, t,
                                            GTK_BUTTONS_OK, "%s", campo_texto(msg, "texto").c_str());
  if (const std::string titulo = campo_texto(msg, "titulo"); !titulo.empty())
    gtk_window_set_title(GTK_WINDOW(caixa), titulo.c_str());
  g_signal_connect(caixa, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(caixa);
}

gboolean ao_receber(WebKitUserContentManager*, JSCValue* valor, WebKitScriptMessageReply* resposta,
                    gpointer) {
  nlohmann::json msg;
  if (jsc_value_is_string(valor)) {
    char* texto = jsc_value_to_string(valor);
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
    g_shell->documento = documento;
    g_shell->pronto = false;
    chamada->responder({true, "null"});
    return TRUE;
  }
  if (documento.empty() || documento != g_shell->documento) {
    chamada->responder({false, "documento substituído"});
    return TRUE;
  }
  if (op == "invoke") {
    invocar(msg, chamada);
  } else if (op == "pastas") {
    escolher_pastas(msg, chamada);
  } else {
    if (op == "janela") {
      acao_janela(msg);
    } else if (op == "mensagem") {
      mostrar_mensagem(msg);
    } else if (op == "pronto") {
      g_debug("page ready");
      g_shell->pronto = true;
      g_shell->enviar_eventos();
    }
    chamada->responder({true, "null"});
  }
  return TRUE;
}

// --- Safety of the view -----------------------------------------------------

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
    default:
      webkit_policy_decision_ignore(decisao);
      return TRUE;
  }
}

void ao_mudar_carga(WebKitWebView*, WebKitLoadEvent evento, gpointer) {
  // The old document is gone; events wait for the new page's word.
  if (evento == WEBKIT_LOAD_COMMITTED) g_shell->pronto = false;
}

gboolean ao_clicar(GtkWidget*, GdkEventButton* evento, gpointer) {
  if (g_shell->ultimo_clique != nullptr) gdk_event_free(g_shell->ultimo_clique);
  g_shell->ultimo_clique = gdk_event_copy(reinterpret_cast<GdkEvent*>(evento));
  return FALSE;
}

// --- Fitting the window -----------------------------------------------------

class JanelaGtk final : public JanelaAjustavel, public JanelasDaAplicacao {
 public:
  explicit JanelaGtk(GtkWindow* j) : janela_(j) {}

  JanelaAjustavel* janela(std::string_view rotulo) override {
    const char* papel = gtk_window_get_role(janela_);
    return papel != nullptr && rotulo == papel ? this : nullptr;
  }

  std::expected<std::optional<Tamanho>, std::string> area_de_trabalho() override {
    GdkMonitor* m = monitor();
    if (m == nullptr) return std::nullopt;
    GdkRectangle r;
    gdk_monitor_get_workarea(m, &r);
    const int escala = gdk_monitor_get_scale_factor(m);
    return Tamanho{r.width * escala, r.height * escala};
  }

  std::expected<Tamanho, std::string> tamanho_externo() override {
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(janela_));
    if (gw == nullptr) return std::unexpected("window not realized");
    GdkRectangle r;
    gdk_window_get_frame_extents(gw, &r);
    const int escala = gdk_window_get_scale_factor(gw);
    return Tamanho{r.width * escala, r.height * escala};
  }

  std::expected<void, std::string> definir_tamanho(Tamanho t) override {
    const int escala = gtk_widget_get_scale_factor(GTK_WIDGET(janela_));
    pedido_ = Tamanho{std::max(1, t.largura / escala), std::max(1, t.altura / escala)};
    gtk_window_resize(janela_, pedido_->largura, pedido_->altura);
    return {};
  }

  std::expected<void, std::string> centralizar() override {
    GdkMonitor* m = monitor();
    if (m == nullptr) return std::unexpected("no monitor");
    GdkRectangle r;
    gdk_monitor_get_workarea(m, &r);
    Tamanho t;
    if (pedido_)
      t = *pedido_;
    else
      gtk_window_get_size(janela_, &t.largura, &t.altura);
    gtk_window_move(janela_, r.x + (r.width - t.largura) / 2, r.y + (r.height - t.altura) / 2);
    return {};
  }

 private:
  GdkMonitor* monitor() {
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(janela_));
    if (gw == nullptr) return nullptr;
    return gdk_display_get_monitor_at_window(gdk_window_get_display(gw), gw);
  }

  GtkWindow* janela_;
  std::optional<Tamanho> pedido_;
};

// --- Building ---------------------------------------------------------------

std::string script_ponte() {
  for (std::size_t i = 0; i < SHELL_SCRIPTS_tamanho; ++i)
    if (SHELL_SCRIPTS[i].first == "ponte") return std::string(SHELL_SCRIPTS[i].second);
  return {};
}

WebKitWebContext* criar_contexto(bool automacao) {
  // Local storage lives under the user's data folder and survives restarts;
  // the page's origin (tavori://app) keys it.
  gchar* dados = g_build_filename(g_get_user_data_dir(), NOME_PROGRAMA, "web", nullptr);
  gchar* cache = g_build_filename(g_get_user_cache_dir(), NOME_PROGRAMA, "web", nullptr);
  WebKitWebsiteDataManager* gestor = webkit_website_data_manager_new(
      "base-data-directory", dados, "base-cache-directory", cache, nullptr);
  g_free(dados);
  g_free(cache);
  WebKitWebContext* ctx = webkit_web_context_new_with_website_data_manager(gestor);
  g_object_unref(gestor);
  webkit_web_context_set_sandbox_enabled(ctx, TRUE);
  webkit_web_context_set_cache_model(ctx, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(ctx, "tavori", servir, nullptr, nullptr);
  WebKitSecurityManager* seguranca = webkit_web_context_get_security_manager(ctx);
  webkit_security_manager_register_uri_scheme_as_secure(seguranca, "tavori");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(seguranca, "tavori");
  g_signal_connect(ctx, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* d, gpointer) { webkit_download_cancel(d); }),
                   nullptr);
  if (automacao) {
    webkit_web_context_set_automation_allowed(ctx, TRUE);
    g_signal_connect(
        ctx, "automation-started",
        G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* sessao, gpointer) {
          WebKitApplicationInfo* info = webkit_application_info_new();
          webkit_application_info_set_name(info, NOME_PROGRAMA);
          webkit_application_info_set_version(info, 0, 1, 1);
          webkit_automation_session_set_application_info(sessao, info);
          webkit_application_info_unref(info);
          g_signal_connect(sessao, "create-web-view",
                           G_CALLBACK(+[](WebKitAutomationSession*, gpointer) -> WebKitWebView* {
                             return g_shell->vista;
                           }),
                           nullptr);
        }),
        nullptr);
  }
  return ctx;
}

WebKitWebView* criar_vista(WebKitWebContext* ctx, bool automacao) {
  WebKitUserContentManager* conteudo = webkit_user_content_manager_new();
  const std::string ponte = script_ponte();
  WebKitUserScript* script =
      webkit_user_script_new(ponte.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(conteudo, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(conteudo, CANAL, nullptr);
  g_signal_connect(conteudo, (std::string("script-message-with-reply-received::") + CANAL).c_str(),
                   G_CALLBACK(ao_receber), nullptr);

  WebKitSettings* ajustes = webkit_settings_new();
  webkit_settings_set_javascript_can_open_windows_automatically(ajustes, FALSE);
#ifdef NDEBUG
  webkit_settings_set_enable_developer_extras(ajustes, FALSE);
#else
  webkit_settings_set_enable_developer_extras(ajustes, TRUE);
#endif
  webkit_settings_set_enable_write_console_messages_to_stdout(ajustes, automacao);

  auto* vista = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ctx,
                                             "user-content-manager", conteudo, "settings", ajustes,
                                             "is-controlled-by-automation", automacao, nullptr));
  g_object_unref(ajustes);
  g_object_unref(conteudo);

  g_signal_connect(vista, "decide-policy", G_CALLBACK(decidir), nullptr);
  g_signal_connect(vista, "create",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                     return nullptr;
                   }),
                   nullptr);
#ifdef NDEBUG
  g_signal_connect(vista, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                  gpointer) -> gboolean { return TRUE; }),
                   nullptr);
#endif
  g_signal_connect(vista, "load-changed", G_CALLBACK(ao_mudar_carga), nullptr);
  g_signal_connect(vista, "button-press-event", G_CALLBACK(ao_clicar), nullptr);
  // The automation session closes its browsing context through the view.
  g_signal_connect(vista, "close", G_CALLBACK(+[](WebKitWebView*, gpointer) {
                     gtk_widget_destroy(g_shell->janela);
                   }),
                   nullptr);
  return vista;
}

GtkWidget* criar_janela(GtkWidget* vista) {
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(janela);
  gtk_window_set_role(w, "main");
  gtk_window_set_title(w, "Tavori Backup");
  gtk_window_set_decorated(w, FALSE);
  gtk_window_set_default_size(w, 1280, 800);
  GdkGeometry minimo{};
  minimo.min_width = 1024;
  minimo.min_height = 560;
  gtk_window_set_geometry_hints(w, nullptr, &minimo, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  definir_icone(w);
  gtk_container_add(GTK_CONTAINER(janela), vista);
  g_signal_connect(janela, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  return janela;
}

}  // namespace

std::expected<void, std::string> abrir_janela() {
  g_set_prgname(NOME_PROGRAMA);
  g_set_application_name("Tavori Backup");
  GError* erro = nullptr;
  if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &erro)) {
    std::string motivo = erro != nullptr && erro->message != nullptr && *erro->message != '\0'
                             ? erro->message
                             : "GTK could not start (no display?)";
    g_clear_error(&erro);
    return std::unexpected(std::move(motivo));
  }
  // GTK takes the user's locale; numbers in JSON must keep the dot.
  std::setlocale(LC_NUMERIC, "C");

  // Before any web process starts: they read it from the environment.
  escolher_pintura();

  auto* shell = new Shell();  // lives until the process ends
  g_shell = shell;
  shell->recursos = tavori_ui_get_resource();
  shell->automacao = automacao_pedida();
  shell->despachante = criar_despachante(shell->eventos);
  if (shell->automacao) shell->despachante = envolver_para_testes(std::move(shell->despachante), shell->eventos);

  shell->contexto = criar_contexto(shell->automacao);
  shell->vista = criar_vista(shell->contexto, shell->automacao);
  shell->janela = criar_janela(GTK_WIDGET(shell->vista));
  gtk_widget_show_all(shell->janela);

  JanelaGtk ajuste(GTK_WINDOW(shell->janela));
  ajustar_janela(ajuste);

  webkit_web_view_load_uri(shell->vista, std::string(ORIGEM).c_str());
  gtk_main();

  // The window is gone: the process ends now, without waiting for a job
  // still running on a worker.
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace app::shell
