// Desktop notifications of the scheduled run (libnotify over the session
// D-Bus): title "Tavori Backup", the text, urgency normal, short, silent.
#pragma once

#include <string_view>

#include "cofre/sistema.h"

namespace app {

// Shows one notification. Never fails and never waits long: without a
// session bus, or when no notification service answers within a few
// seconds, the text goes to standard error instead. Main thread.
void notificar(std::string_view texto, cofre::Sistema& sistema);

}  // namespace app
