/*
 * A set of connections behind one mutex decides where an Xlib error goes: it is dropped for a
 * display in the set and passed to the previously installed handler otherwise.
 */
#include "platform/linux/X11OwnDisplays.h"

#include <mutex>
#include <set>

namespace kestrune::platform {

namespace {

std::mutex handlerMutex;
std::set<Display*> ownDisplays;
XErrorHandler previousHandler = nullptr;
XIOErrorHandler previousIOHandler = nullptr;

bool isOwn(Display* dpy) {
  std::lock_guard lock(handlerMutex);
  return ownDisplays.count(dpy) > 0;
}

int onXError(Display* dpy, XErrorEvent* ev) {
  if (isOwn(dpy)) return 0;
  return previousHandler ? previousHandler(dpy, ev) : 0;
}

int onXIOError(Display* dpy) {
  if (isOwn(dpy)) return 0;
  return previousIOHandler ? previousIOHandler(dpy) : 0;
}

}  // namespace

void ownX11Display(Display* dpy) {
  std::lock_guard lock(handlerMutex);
  static bool installed = false;
  // A second installation would save these handlers as the previous ones, and an error of a
  // foreign display would then call itself without end.
  if (!installed) {
    previousHandler = XSetErrorHandler(onXError);
    previousIOHandler = XSetIOErrorHandler(onXIOError);
    installed = true;
  }
  ownDisplays.insert(dpy);
}

void releaseX11Display(Display* dpy) {
  std::lock_guard lock(handlerMutex);
  ownDisplays.erase(dpy);
}

}  // namespace kestrune::platform
