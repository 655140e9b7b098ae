// The web context and the web view that shows the page, with the view's
// safety rules: no navigation away from the page, no new windows, no
// downloads, no default context menu in release builds.
#pragma once

#include "shell/shell.h"

namespace app::shell {

// The context: persistent local storage, sandboxed web processes and the
// page's own scheme.
WebKitWebContext* criar_contexto(Shell& shell);

// The view on `shell.contexto`, with the bridge in it.
WebKitWebView* criar_vista(Shell& shell);

}  // namespace app::shell
