// Stand-in notification service for the tests. Owns
// org.freedesktop.Notifications on the session bus, records every Notify call
// as one JSON line in a file, and runs one program while it owns the name.
//
//   ouvinte_notificacoes <record file> [--marcacao] [--sem-resposta] [--sem-endereco]
//                        -- program [args...]
//
// --marcacao advertises "body-markup"; --sem-resposta never answers any call
// (a hung notification service); --sem-endereco starts the program without
// DBUS_SESSION_BUS_ADDRESS, so it must find the bus on its own. Ends with the program's exit status (128 +
// signal when killed); 90 and up for its own failures.
#include <gio/gio.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

// Acts as the desktop's notification service for one child program and writes down what that
// program sends. main parses the arguments, asks for the bus name and then blocks in the GLib
// loop, which runs the callbacks. They come in a fixed order: barramento exports the object,
// nome_obtido starts the program, chamada handles its calls, and fim_do_programa stores the exit
// status and stops the loop. A single Ouvinte, living on main's stack and passed as user data,
// carries the options and the result between them.
const char* const INTERFACE_XML = R"(<node>
  <interface name='org.freedesktop.Notifications'>
    <method name='Notify'>
      <arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>
      <arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>
      <arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>
      <arg type='u' direction='out'/>
    </method>
    <method name='CloseNotification'><arg type='u' direction='in'/></method>
    <method name='GetCapabilities'><arg type='as' direction='out'/></method>
    <method name='GetServerInformation'>
      <arg type='s' direction='out'/><arg type='s' direction='out'/>
      <arg type='s' direction='out'/><arg type='s' direction='out'/>
    </method>
  </interface>
</node>)";

struct Ouvinte {
  std::string registro;
  bool marcacao = false;
  bool sem_resposta = false;
  bool sem_endereco = false;
  std::vector<char*> comando;  // null-terminated
  GMainLoop* laco = nullptr;
  GDBusNodeInfo* info = nullptr;
  bool iniciado = false;
  // Stays 90 only until a callback ends the loop, since each one that quits sets its own code
  // first.
  int saida = 90;
  // Id given to the next answered Notify. It starts at 1 because zero is not a valid notification
  // id.
  guint32 proximo = 1;
};

// Turns one hint into JSON. An absent hint becomes null, so a reader can tell it from one sent as
// false. A hint of an unexpected type is recorded as its type string: an int32 gives "i".
nlohmann::json dica(GVariant* dicas, const char* nome) {
  GVariant* v = g_variant_lookup_value(dicas, nome, nullptr);
  if (v == nullptr) return nullptr;
  nlohmann::json j;
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN))
    j = g_variant_get_boolean(v) != 0;
  else if (g_variant_is_of_type(v, G_VARIANT_TYPE_BYTE))
    j = g_variant_get_byte(v);
  else if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING))
    j = g_variant_get_string(v, nullptr);
  else
    j = g_variant_get_type_string(v);
  // The lookup returned a new reference. The string case has already been copied into j, so
  // releasing it here leaves nothing dangling.
  g_variant_unref(v);
  return j;
}

// Serves the methods of the interface for the registered object. Notify is tested before
// sem_resposta, so a hung service still records what it received and merely withholds the answer.
void chamada(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* metodo,
             GVariant* parametros, GDBusMethodInvocation* invocacao, gpointer dados) {
  auto* o = static_cast<Ouvinte*>(dados);
  if (std::strcmp(metodo, "Notify") == 0) {
    const gchar *app, *icone, *titulo, *corpo;
    guint32 substitui;
    const gchar** acoes;
    GVariant* dicas;
    gint32 expira;
    // With & the strings point into parametros and must not be freed. ^a&s allocates just the
    // array, hence g_free below, and @a{sv} hands over a reference that needs an unref.
    g_variant_get(parametros, "(&su&s&s&s^a&s@a{sv}i)", &app, &substitui, &icone, &titulo, &corpo,
                  &acoes, &dicas, &expira);
    nlohmann::json linha = {{"app", app},
                            {"icone", icone},
                            {"titulo", titulo},
                            {"corpo", corpo},
                            {"acoes", nlohmann::json::array()},
                            {"expira", expira},
                            {"transient", dica(dicas, "transient")},
                            {"suppress-sound", dica(dicas, "suppress-sound")},
                            {"urgency", dica(dicas, "urgency")},
                            {"sound-file", dica(dicas, "sound-file")}};
    for (const gchar** a = acoes; a != nullptr && *a != nullptr; ++a) linha["acoes"].push_back(*a);
    g_free(acoes);
    g_variant_unref(dicas);
    // The temporary stream closes at the end of this statement, so the line is in the file before
    // the caller gets its reply. A program that waits for the reply and exits has its record ready
    // to read.
    std::ofstream(o->registro, std::ios::app) << linha.dump() << "\n";
    if (!o->sem_resposta) g_dbus_method_invocation_return_value(invocacao, g_variant_new("(u)", o->proximo++));
  } else if (o->sem_resposta) {
    // Hangs: the invocation is never answered.
  } else if (std::strcmp(metodo, "GetCapabilities") == 0) {
    // The list ends at the first null: without marcacao it is just "body", with it "body" and
    // "body-markup".
    const gchar* recursos[] = {"body", o->marcacao ? "body-markup" : nullptr, nullptr};
    g_dbus_method_invocation_return_value(invocacao, g_variant_new("(^as)", recursos));
  } else if (std::strcmp(metodo, "GetServerInformation") == 0) {
    g_dbus_method_invocation_return_value(
        invocacao, g_variant_new("(ssss)", "ouvinte", "tavori-testes", "1", "1.2"));
  } else {
    // CloseNotification lands here. A null value sends an empty reply, which matches its lack of
    // out arguments.
    g_dbus_method_invocation_return_value(invocacao, nullptr);
  }
}

// The two null entries are the property handlers, which the interface does not need because it
// declares no properties.
const GDBusInterfaceVTable TABELA = {chamada, nullptr, nullptr, {}};

void fim_do_programa(GPid pid, gint status, gpointer dados) {
  auto* o = static_cast<Ouvinte*>(dados);
  // A normal exit with 3 gives 3; death by SIGKILL (9) gives 137.
  o->saida = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  g_spawn_close_pid(pid);
  g_main_loop_quit(o->laco);
}

// Runs once the bus connection exists and before the name is requested, so whoever sees the name
// owned also finds the object behind it.
void barramento(GDBusConnection* conexao, const gchar*, gpointer dados) {
  auto* o = static_cast<Ouvinte*>(dados);
  GError* erro = nullptr;
  if (g_dbus_connection_register_object(conexao, "/org/freedesktop/Notifications",
                                        o->info->interfaces[0], &TABELA, o, nullptr, &erro) == 0) {
    std::fprintf(stderr, "ouvinte: %s\n", erro->message);
    g_error_free(erro);
    o->saida = 91;
    g_main_loop_quit(o->laco);
  }
}

// Starts the program only now that the name is held, so its very first notification already has a
// receiver.
void nome_obtido(GDBusConnection*, const gchar*, gpointer dados) {
  auto* o = static_cast<Ouvinte*>(dados);
  GPid pid;
  GError* erro = nullptr;
  gchar** ambiente = g_get_environ();
  // The call may return a different array, so its result has to replace the old pointer. Only the
  // child's copy of the environment changes.
  if (o->sem_endereco) ambiente = g_environ_unsetenv(ambiente, "DBUS_SESSION_BUS_ADDRESS");
  // Without a search-path flag the program must be given as a path. DO_NOT_REAP_CHILD leaves the
  // exit status for the child watch below to collect.
  const gboolean iniciou = g_spawn_async(nullptr, o->comando.data(), ambiente,
                                         G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, &erro);
  g_strfreev(ambiente);
  if (iniciou == 0) {
    std::fprintf(stderr, "ouvinte: %s\n", erro->message);
    g_error_free(erro);
    o->saida = 92;
    g_main_loop_quit(o->laco);
    return;
  }
  o->iniciado = true;
  g_child_watch_add(pid, fim_do_programa, o);
}

// GLib calls this when the bus cannot be reached as well as when another process owns the name.
// Once the program has started the loss is ignored, so the result remains the program's own
// status.
void nome_perdido(GDBusConnection*, const gchar*, gpointer dados) {
  auto* o = static_cast<Ouvinte*>(dados);
  if (o->iniciado) return;
  std::fprintf(stderr, "ouvinte: the notification name is not ours\n");
  o->saida = 93;
  g_main_loop_quit(o->laco);
}

}  // namespace

int main(int argc, char** argv) {
  Ouvinte o;
  int i = 1;
  if (i < argc) o.registro = argv[i++];
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--marcacao") == 0) o.marcacao = true;
    if (std::strcmp(argv[i], "--sem-resposta") == 0) o.sem_resposta = true;
    if (std::strcmp(argv[i], "--sem-endereco") == 0) o.sem_endereco = true;
  }
  // Steps over the "--". If it was missing, i is already argc, the loop does not run, and the
  // empty command leads to the usage message.
  for (++i; i < argc; ++i) o.comando.push_back(argv[i]);
  if (o.registro.empty() || o.comando.empty()) {
    std::fprintf(stderr, "usage: ouvinte_notificacoes FILE [--marcacao] [--sem-resposta] [--sem-endereco] -- "
                 "PROGRAM...\n");
    return 94;
  }
  // Added after the emptiness check, which the terminator would otherwise defeat.
  o.comando.push_back(nullptr);
  o.info = g_dbus_node_info_new_for_xml(INTERFACE_XML, nullptr);
  o.laco = g_main_loop_new(nullptr, FALSE);
  // DO_NOT_QUEUE makes a name already taken fail at once through nome_perdido instead of waiting
  // for it. The callbacks need the running loop, so none of them fires before o is fully set up.
  const guint dono =
      g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.Notifications",
                     G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, barramento, nome_obtido, nome_perdido, &o,
                     nullptr);
  g_main_loop_run(o.laco);
  g_bus_unown_name(dono);
  g_main_loop_unref(o.laco);
  g_dbus_node_info_unref(o.info);
  return o.saida;
}
