/*
 * Looks for the owner of the selection named after the default screen, _NET_SYSTEM_TRAY_S0 for
 * screen 0. Without a Qt application or an X11 display the answer is false.
 */
#include "app/XEmbedTray.h"

#include <QGuiApplication>

#include <string>

// Xlib last: its macros would change Qt's headers.
#include <X11/Xlib.h>

namespace kestrune::app {

bool xembedTrayRuns() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return false;
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
  const Atom selection = XInternAtom(display, name.c_str(), False);
  return selection != 0 && XGetSelectionOwner(display, selection) != 0;
}

}  // namespace kestrune::app
