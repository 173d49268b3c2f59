#pragma once
// Every key press and release that reaches a test's X server, read through XInput 2.
#include <chrono>
#include <string>
#include <vector>

#include <poll.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include "tests/TestSupport.h"

namespace kestrune::test {

struct KeyEvent {
  bool press;
  int keycode;
  KeySym keysym;  // what the key gave when the event was read (the map may change later)
  bool operator==(const KeyEvent&) const = default;
};

// Every key press and release that reaches the X server, whatever window has focus:
// XInput 2 raw events on the root window.
class KeyWatch {
 public:
  explicit KeyWatch(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {
    if (!dpy_) return;
    int event = 0, error = 0;
    if (!XQueryExtension(dpy_, "XInputExtension", &opcode_, &event, &error)) return;
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_RawKeyPress);
    XISetMask(mask, XI_RawKeyRelease);
    XIEventMask em{XIAllMasterDevices, sizeof mask, mask};
    XISelectEvents(dpy_, DefaultRootWindow(dpy_), &em, 1);
    XSync(dpy_, False);
    ready_ = true;
  }
  ~KeyWatch() {
    if (dpy_) XCloseDisplay(dpy_);
  }
  bool ready() const { return ready_; }
  Display* display() const { return dpy_; }

  // Waits until `count` events arrived (or a generous while passed) and hands them over.
  std::vector<KeyEvent> take(std::size_t count) {
    auto deadline = std::chrono::steady_clock::now() + kestrune::testing::scaled(std::chrono::seconds(10));
    while (events_.size() < count && std::chrono::steady_clock::now() < deadline) {
      if (XPending(dpy_) == 0) {
        pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
        ::poll(&p, 1, 50);
        continue;
      }
      XEvent ev;
      XNextEvent(dpy_, &ev);
      if (ev.type == MappingNotify) XRefreshKeyboardMapping(&ev.xmapping);
      if (ev.xcookie.type != GenericEvent || ev.xcookie.extension != opcode_) continue;
      if (!XGetEventData(dpy_, &ev.xcookie)) continue;
      if (ev.xcookie.evtype == XI_RawKeyPress || ev.xcookie.evtype == XI_RawKeyRelease) {
        auto* raw = static_cast<XIRawEvent*>(ev.xcookie.data);
        events_.push_back({ev.xcookie.evtype == XI_RawKeyPress, raw->detail, 0});
      }
      XFreeEventData(dpy_, &ev.xcookie);
    }
    auto out = std::move(events_);
    events_.clear();
    return out;
  }

  KeySym symOf(int keycode) { return XkbKeycodeToKeysym(dpy_, static_cast<KeyCode>(keycode), 0, 0); }
  int codeOf(KeySym sym) { return XKeysymToKeycode(dpy_, sym); }

  bool nothingPressed() {
    char keys[32];
    XQueryKeymap(dpy_, keys);
    for (char k : keys)
      if (k) return false;
    return true;
  }

 private:
  Display* dpy_ = nullptr;
  int opcode_ = 0;
  bool ready_ = false;
  std::vector<KeyEvent> events_;
};

}  // namespace kestrune::test
