/*
 * Opens GTK dialogs that return at once and finish in their "response" signal. The folder picker
 * carries the pending call along to that handler, which answers it; the message box has nothing to
 * answer and just closes itself.
 */
#include "shell/dialogos.h"

#include <string>

#include "shell/ponte.h"

namespace app::shell {

namespace {

// Allocated for one picker and freed by its response handler; the shared pointer keeps the call
// alive while the dialog is open.
struct PedidoPastas {
  Shell& shell;
  std::shared_ptr<Chamada> chamada;
};

void ao_escolher_pastas(GtkNativeDialog* dialogo, gint resposta, gpointer p) {
  std::unique_ptr<PedidoPastas> pedido(static_cast<PedidoPastas*>(p));
  nlohmann::json pastas = nlohmann::json::array();
  if (resposta == GTK_RESPONSE_ACCEPT) {
    GSList* arquivos = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialogo));
    for (GSList* a = arquivos; a != nullptr; a = a->next) {
      // g_file_get_path gives null for a file with no local path; such a choice is left out of the
      // list.
      if (char* caminho = g_file_get_path(G_FILE(a->data))) {
        pastas.push_back(caminho);
        g_free(caminho);
      }
    }
    g_slist_free_full(arquivos, g_object_unref);
  }
  // Reached on cancel as well, with the empty array, so the page's call does not stay pending.
  pedido->shell.responder(pedido->chamada, {true, json_compacto(pastas)});
  // A native dialog is not a widget owned by GTK: the reference from its creation is released
  // here, once the files have been read.
  g_object_unref(dialogo);
}

}  // namespace

void escolher_pastas(Shell& shell, const nlohmann::json& msg, const std::shared_ptr<Chamada>& chamada) {
  const std::string titulo = campo_texto(msg, "titulo");
  const auto varias = msg.find("varias");
  GtkFileChooserNative* dialogo = gtk_file_chooser_native_new(
      titulo.c_str(), GTK_WINDOW(shell.janela), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  // Multiple choice needs a JSON true; a missing key or another type means a single folder.
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialogo),
                                       varias != msg.end() && varias->is_boolean() && varias->get<bool>());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialogo), TRUE);
  g_signal_connect(dialogo, "response", G_CALLBACK(ao_escolher_pastas), (new PedidoPastas{shell, chamada}));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialogo));
}

void mostrar_mensagem(Shell& shell, const nlohmann::json& msg) {
  const std::string tipo = campo_texto(msg, "tipo");
  // An unknown or missing type falls back to the information style.
  const GtkMessageType t = tipo == "erro"    ? GTK_MESSAGE_ERROR
                           : tipo == "aviso" ? GTK_MESSAGE_WARNING
                                             : GTK_MESSAGE_INFO;
  // The "%s" format keeps a percent sign in the page's text from being read as a format directive.
  GtkWidget* caixa = gtk_message_dialog_new(GTK_WINDOW(shell.janela), GTK_DIALOG_DESTROY_WITH_PARENT, t,
                                            GTK_BUTTONS_OK, "%s", campo_texto(msg, "texto").c_str());
  if (const std::string titulo = campo_texto(msg, "titulo"); !titulo.empty())
    gtk_window_set_title(GTK_WINDOW(caixa), titulo.c_str());
  g_signal_connect(caixa, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(caixa);
}

}  // namespace app::shell
