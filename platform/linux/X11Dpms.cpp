#include "platform/linux/X11Dpms.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

namespace kestrune::platform {

bool turnDisplayOff(const std::string& displayName) {
  Display* dpy = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!dpy) return false;
  int eventBase = 0, errorBase = 0;
  bool ok = DPMSQueryExtension(dpy, &eventBase, &errorBase) && DPMSCapable(dpy);
  if (ok) {
    // Forcing a level needs DPMS switched on; a desktop that switched it off keeps
    // its timeouts, which DPMSEnable leaves as they were.
    ok = DPMSEnable(dpy) && DPMSForceLevel(dpy, DPMSModeOff);
    XSync(dpy, False);
  }
  XCloseDisplay(dpy);
  return ok;
}

}  // namespace kestrune::platform
