#include "notificacao.h"

#include <libnotify/notify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "cofre/arquivo.h"
#include "cofre/sistema.h"

namespace app {

namespace {

// Longest wait for the notification service: a scheduled run must reach its
// exit status even when the bus hangs.
constexpr auto ESPERA_MAXIMA = std::chrono::seconds(3);
// About as long as a short toast stays on screen.
constexpr int DURACAO_MS = 7000;

// Set once a call was abandoned: that call's thread may still be inside
// libnotify, which must not be entered twice at once.
std::atomic<bool> servico_travado{false};

// Is there a session bus to talk to? Without an address GLib would try to
// autolaunch one, which under a bare scheduler can hang or start a daemon.
bool ha_barramento(cofre::Sistema& s) {
  if (auto endereco = s.variavel("DBUS_SESSION_BUS_ADDRESS"); endereco && !endereco->empty())
    return true;
  auto runtime = s.variavel("XDG_RUNTIME_DIR");
  if (!runtime || runtime->empty()) return false;
  const std::string soquete = *runtime + "/bus";
  struct stat st;
  return s.estado(soquete.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The running executable's file name without extension; the product name
// when it cannot be found or is not UTF-8.
std::string nome_aplicativo(cofre::Sistema& s) {
  const auto exe = s.caminho_real("/proc/self/exe");
  std::string nome = exe ? std::filesystem::path(*exe).stem().string() : std::string();
  if (nome.empty() || g_utf8_validate(nome.data(), static_cast<gssize>(nome.size()), nullptr) == 0)
    return "Tavori Backup";
  return nome;
}

bool le_marcacao() {
  GList* recursos = notify_get_server_caps();
  const bool sim =
      g_list_find_custom(recursos, "body-markup", reinterpret_cast<GCompareFunc>(g_strcmp0)) !=
      nullptr;
  g_list_free_full(recursos, g_free);
  return sim;
}

void calar(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// One notification through libnotify; true when the service accepted it.
bool mostrar(const std::string& aplicativo, const std::string& texto) {
  // Its warnings would only repeat that no service answered; the text itself
  // goes to standard error then.
  g_log_set_handler("libnotify",
                    static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                                                G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG),
                    calar, nullptr);
  if (notify_init(aplicativo.c_str()) == 0) return false;
  std::string corpo = texto;
  // A server that reads markup in the body would drop or mangle "&" and "<"
  // of paths and names: escape them there, so the text shows as it is.
  if (le_marcacao()) {
    gchar* escapado = g_markup_escape_text(texto.c_str(), -1);
    corpo = escapado;
    g_free(escapado);
  }
  NotifyNotification* n = notify_notification_new("Tavori Backup", corpo.c_str(), nullptr);
  notify_notification_set_urgency(n, NOTIFY_URGENCY_NORMAL);
  notify_notification_set_timeout(n, DURACAO_MS);
  // Short-lived and silent: it does not stay in the history or make a sound.
  notify_notification_set_hint(n, "transient", g_variant_new_boolean(TRUE));
  notify_notification_set_hint(n, "suppress-sound", g_variant_new_boolean(TRUE));
  GError* erro = nullptr;
  const bool ok = notify_notification_show(n, &erro) != 0;
  if (erro != nullptr) g_error_free(erro);
  g_object_unref(n);
  notify_uninit();
  return ok;
}

void para_saida_de_erro(const std::string& texto, cofre::Sistema& s) {
  const std::string linha = "Tavori Backup: " + texto + "\n";
  (void)cofre::escrever_tudo(s, STDERR_FILENO, linha.data(), linha.size());
}

struct Espera {
  std::mutex trava;
  std::condition_variable pronto;
  bool terminou = false;
  bool mostrada = false;
};

}  // namespace

void notificar(std::string_view texto_recebido, cofre::Sistema& sistema) {
  // D-Bus strings must be UTF-8.
  gchar* valido =
      g_utf8_make_valid(texto_recebido.data(), static_cast<gssize>(texto_recebido.size()));
  const std::string texto = valido;
  g_free(valido);

  if (servico_travado.load() || !ha_barramento(sistema)) {
    para_saida_de_erro(texto, sistema);
    return;
  }

  // libnotify waits for the bus without a limit of ours: it runs on a worker
  // thread, which is left behind when it takes too long (the process ends
  // soon after a scheduled run notifies).
  auto espera = std::make_shared<Espera>();
  const bool iniciado = sistema.executar([espera, aplicativo = nome_aplicativo(sistema), texto] {
    const bool ok = mostrar(aplicativo, texto);
    std::lock_guard l(espera->trava);
    espera->terminou = true;
    espera->mostrada = ok;
    espera->pronto.notify_all();
  });
  if (!iniciado) {
    para_saida_de_erro(texto, sistema);
    return;
  }

  std::unique_lock l(espera->trava);
  if (!espera->pronto.wait_for(l, ESPERA_MAXIMA, [&] { return espera->terminou; }))
    servico_travado.store(true);
  if (!espera->mostrada) para_saida_de_erro(texto, sistema);
}

}  // namespace app
