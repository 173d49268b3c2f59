#include "platform/linux/XTestKeyPoster.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/Logging.h"
#include "platform/linux/X11KeySyms.h"
#include "platform/linux/X11OwnDisplays.h"

namespace kestrune::platform {

namespace {

// How long a borrowed key code keeps its keysym after the release: clients look the
// key up when they read the event, and some refresh their keyboard map only then.
constexpr auto borrowedKeyHold = std::chrono::milliseconds(50);

}  // namespace

struct XTestKeyPoster::Impl {
  std::mutex mutex;
  Display* dpy = nullptr;
  // Set when the connection to the X server broke; nothing is posted after that.
  std::atomic<bool> dead{false};

  // The key code that gives `keysym` without any modifier, else a spare key code that
  // was given the keysym for now (`borrowed` set); 0 when there is neither.
  KeyCode keycodeFor(KeySym keysym, bool& borrowed) {
    borrowed = false;
    KeyCode code = XKeysymToKeycode(dpy, keysym);
    if (code != 0 && XkbKeycodeToKeysym(dpy, code, 0, 0) == keysym) return code;
    // A key code without any keysym is free to borrow.
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(dpy, &minCode, &maxCode);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    if (!map) return 0;
    KeyCode spare = 0;
    for (int c = maxCode; c >= minCode && spare == 0; --c) {
      bool empty = true;
      for (int i = 0; i < perCode; ++i)
        if (map[(c - minCode) * perCode + i] != NoSymbol) empty = false;
      if (empty) spare = static_cast<KeyCode>(c);
    }
    XFree(map);
    if (spare == 0) return 0;
    KeySym syms[2] = {keysym, keysym};
    XChangeKeyboardMapping(dpy, spare, 2, syms, 1);
    XSync(dpy, False);
    drain();
    borrowed = true;
    return spare;
  }

  void giveBack(KeyCode code) {
    KeySym none[1] = {NoSymbol};
    XChangeKeyboardMapping(dpy, code, 1, none, 1);
    XSync(dpy, False);
    drain();
  }

  // Reads what the server sent: the keyboard map's change notices keep Xlib's copy of
  // the map current (a lent key code must not look lent any more), and the end of the
  // connection shows here, before Xlib is asked for anything that needs the server.
  void drain() {
    while (!dead && XPending(dpy) > 0) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type == MappingNotify) XRefreshKeyboardMapping(&ev.xmapping);
    }
  }

  bool alive() {
    if (dead) return false;
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) drain();
    return !dead;
  }

  // Presses the modifiers, then the key; releases them in reverse order. Everything
  // pressed is released, whatever fails on the way.
  bool post(KeySym keysym, EventFlags flags) {
    std::lock_guard lock(mutex);
    if (!dpy || !alive()) return false;
    struct Press {
      KeyCode code;
      bool borrowed;
    };
    std::vector<Press> pressed;
    // Control, Alt, Shift, Super: the order the glyphs are shown in.
    const std::pair<EventFlags, KeySym> modifiers[] = {
        {flagControl, XK_Control_L}, {flagOption, XK_Alt_L}, {flagShift, XK_Shift_L}, {flagCommand, XK_Super_L}};
    bool ok = true;
    for (const auto& [flag, sym] : modifiers) {
      if (!(flags & flag)) continue;
      bool borrowed = false;
      KeyCode code = keycodeFor(sym, borrowed);
      if (code == 0 || !XTestFakeKeyEvent(dpy, code, True, CurrentTime)) {
        if (borrowed) giveBack(code);
        ok = false;
        break;
      }
      pressed.push_back({code, borrowed});
    }
    if (ok) {
      bool borrowed = false;
      KeyCode code = keycodeFor(keysym, borrowed);
      if (code != 0 && XTestFakeKeyEvent(dpy, code, True, CurrentTime)) {
        XTestFakeKeyEvent(dpy, code, False, CurrentTime);
      } else {
        ok = false;
      }
      if (borrowed) {
        XSync(dpy, False);
        std::this_thread::sleep_for(borrowedKeyHold);
        giveBack(code);
      }
    }
    for (auto it = pressed.rbegin(); it != pressed.rend(); ++it) XTestFakeKeyEvent(dpy, it->code, False, CurrentTime);
    bool lent = std::any_of(pressed.begin(), pressed.end(), [](const Press& p) { return p.borrowed; });
    if (!lent) {
      // The events are on their way; waiting for the server to have read them would only
      // hold up the caller. A broken connection shows at the next post.
      XFlush(dpy);
      return ok && !dead;
    }
    XSync(dpy, False);
    for (const auto& p : pressed)
      if (p.borrowed) giveBack(p.code);
    return ok && !dead;
  }
};

XTestKeyPoster::XTestKeyPoster(const std::string& displayName) : d(std::make_unique<Impl>()) {
  Display* dpy = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!dpy) return;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(dpy, &eventBase, &errorBase, &major, &minor)) {
    logWarning(lcPlatform(), "the X server has no XTest extension: keys cannot be posted");
    XCloseDisplay(dpy);
    return;
  }
  ownX11Display(dpy);
  // Xlib would end the process when the server goes; the poster stops posting instead.
  XSetIOErrorExitHandler(
      dpy, [](Display*, void* impl) { static_cast<Impl*>(impl)->dead = true; }, d.get());
  d->dpy = dpy;
}

XTestKeyPoster::~XTestKeyPoster() {
  if (d->dpy) {
    // After an I/O error the connection is gone; Xlib must not be asked to close it.
    if (!d->dead) XCloseDisplay(d->dpy);
    releaseX11Display(d->dpy);
  }
}

bool XTestKeyPoster::canPost() const { return d->dpy != nullptr && !d->dead; }

bool XTestKeyPoster::postHotkey(std::uint16_t keyCode, EventFlags flags) {
  auto keysym = keysymForKeyCode(keyCode);
  if (!keysym) return false;
  return d->post(*keysym, flags);
}

bool XTestKeyPoster::postMediaKey(int code) {
  auto keysym = keysymForMediaCode(code);
  if (!keysym) return false;
  return d->post(*keysym, 0);
}

}  // namespace kestrune::platform
