/*
 * Keeps a picture of the front window and the open windows of an X desktop, each matched to a
 * desktop entry where one fits, and answers from it. The constructor selects property changes on
 * the root window and reads the first picture. From then on the socket notifier wakes
 * processEvents, which drains the event queue and has update read again what changed and notify.
 * Requests can pull events off the socket themselves, so the code that makes them ends by queueing
 * another drain. Without a display, or once the connection breaks, questions about windows come
 * back empty; wake notices and installed names do not depend on it.
 */
#include "platform/linux/X11Workspace.h"

#include <algorithm>
#include <chrono>
#include <set>

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

// Qt headers come before Xlib's, whose macros (Status, None, Bool) clash with them.
#include "platform/linux/LogindWakeWatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/AppNameOrder.h"
#include "platform/Logging.h"
#include "platform/linux/X11OwnDisplays.h"

namespace kestrune::platform {

namespace {

// More windows than this in _NET_CLIENT_LIST are not looked at.
constexpr long maxClientWindows = 4096;

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// An exact StartupWMClass anywhere in the list beats a matching id: for class "Foo", a later entry
// with StartupWMClass "Foo" wins over an earlier one with id "foo". Only the id comparison ignores
// case. The result points into entries and is valid only as long as that vector is unchanged.
const DesktopEntry* matchWindowClass(const std::vector<DesktopEntry>& entries, const std::string& resClass,
                                     const std::string& resName) {
  if (resClass.empty() && resName.empty()) return nullptr;
  for (const auto& e : entries)
    if (e.visible() && e.startupWMClass &&
        ((!resClass.empty() && *e.startupWMClass == resClass) || (!resName.empty() && *e.startupWMClass == resName)))
      return &e;
  std::string c = lower(resClass), n = lower(resName);
  for (const auto& e : entries) {
    if (!e.visible()) continue;
    std::string id = lower(e.id);
    if ((!c.empty() && id == c) || (!n.empty() && id == n)) return &e;
  }
  return nullptr;
}

struct X11Workspace::Impl {
  X11Workspace* owner = nullptr;
  Display* dpy = nullptr;
  // Set by the I/O error exit handler. From then on dpy must not be used for requests, which is
  // why usable() checks both.
  bool dead = false;
  Window root = 0;
  Atom activeAtom = 0, clientListAtom = 0, pidAtom = 0;
  std::shared_ptr<DesktopEntryIndex> entries;
  std::optional<std::uint64_t> entriesWatch;
  std::unique_ptr<QSocketNotifier> notifier;
  std::unique_ptr<QObject> context;  // queued work dies with the workspace
  std::unique_ptr<LogindWakeWatch> wake;
  Subscription wakeFollowed;
  mutable bool drainQueued = false;

  // What was last read, kept current by the root window's PropertyNotify events: asking
  // for the front or running applications costs no round trip to the X server.
  std::optional<RunningApp> lastFront;
  std::vector<RunningApp> lastClients;
  std::set<std::pair<std::string, std::int64_t>> lastWindows;

  bool usable() const { return dpy && !dead; }

  // Requests can pull events into Xlib's queue, where the socket notifier no longer sees
  // them; such events are handled on the next turn of the event loop.
  void afterRequests() const {
    // QueuedAlready only looks at Xlib's own queue, without touching the socket. The flag lets
    // several requests in a row share one queued drain.
    if (!usable() || drainQueued || XEventsQueued(dpy, QueuedAlready) == 0 || !context) return;
    drainQueued = true;
    QMetaObject::invokeMethod(
        context.get(), [this] { owner->processEvents(); }, Qt::QueuedConnection);
  }

  // Also reads the single number of _NET_WM_PID. A missing property, another type or a window that
  // has closed gives an empty list. The limit counts 32-bit items, not bytes.
  std::vector<unsigned long> windowList(Window w, Atom property, long max) const {
    std::vector<unsigned long> out;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, property, 0, max, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && (type == XA_WINDOW || type == XA_CARDINAL)) {
      // Xlib hands out format 32 data as an array of long, which is 8 bytes per item on 64-bit
      // Linux, so a cast to a 32-bit type would read wrong values.
      auto* values = reinterpret_cast<unsigned long*>(data);
      out.assign(values, values + count);
    }
    if (data) XFree(data);
    return out;
  }

  RunningApp describe(Window w) const {
    RunningApp app;
    std::string resClass, resName;
    XClassHint hint{};
    if (XGetClassHint(dpy, w, &hint)) {
      if (hint.res_class) resClass = hint.res_class;
      if (hint.res_name) resName = hint.res_name;
      if (hint.res_class) XFree(hint.res_class);
      if (hint.res_name) XFree(hint.res_name);
    }
    app.windowClass = resClass.empty() ? resName : resClass;
    auto pid = windowList(w, pidAtom, 1);
    // Xlib may sign-extend a 32-bit value into the long; the mask keeps the low half, so
    // 0xFFFFFFFF80000001 becomes 0x80000001. A pid of 0 counts as not given.
    if (!pid.empty() && pid.front() > 0) app.pid = static_cast<std::int64_t>(pid.front() & 0xFFFFFFFFul);
    // The snapshot is held in a local because the matched entry points into it.
    const auto known = entries->snapshot();
    if (const auto* e = matchWindowClass(known->entries, resClass, resName)) {
      app.localizedName = e->localizedName;
      app.name = e->name;
      app.bundleId = e->id;
    }
    return app;
  }

  std::optional<RunningApp> readFront() const {
    if (!usable()) return std::nullopt;
    auto active = windowList(root, activeAtom, 1);
    std::optional<RunningApp> out;
    if (!active.empty() && active.front() != 0) out = describe(active.front());
    afterRequests();
    return out;
  }

  std::vector<RunningApp> readClients() const {
    std::vector<RunningApp> out;
    if (!usable()) return out;
    for (auto w : windowList(root, clientListAtom, maxClientWindows)) out.push_back(describe(w));
    afterRequests();
    return out;
  }

  // Windows with the same application and pid share one key, so closing one of two such windows is
  // no termination. A window without an entry gets its class behind \x1F, which keeps class "foo"
  // apart from an entry with id "foo".
  static std::set<std::pair<std::string, std::int64_t>> windowKeys(const std::vector<RunningApp>& apps) {
    std::set<std::pair<std::string, std::int64_t>> keys;
    for (const auto& a : apps) keys.emplace(a.bundleId ? *a.bundleId : "\x1F" + a.windowClass, a.pid.value_or(0));
    return keys;
  }
};

X11Workspace::X11Workspace(const std::string& displayName, std::vector<std::filesystem::path> folders)
    : X11Workspace(displayName, std::make_shared<DesktopEntryIndex>(std::move(folders))) {}

X11Workspace::X11Workspace(const std::string& displayName, std::shared_ptr<DesktopEntryIndex> entries)
    : d(std::make_unique<Impl>()) {
  d->owner = this;
  d->entries = entries ? std::move(entries) : DesktopEntryIndex::shared();
  d->wake = std::make_unique<LogindWakeWatch>();
  // Subscribed before the display is opened, so wake notices arrive even when the constructor
  // returns early below.
  d->wakeFollowed = d->wake->woke.subscribe([this] { woke.notify(); });
  d->dpy = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!d->dpy) {
    logWarning(lcPlatform(), "no X display: there is no front application");
    return;
  }
  ownX11Display(d->dpy);
  XSetIOErrorExitHandler(
      d->dpy, [](Display*, void* impl) { static_cast<Impl*>(impl)->dead = true; }, d.get());
  d->root = DefaultRootWindow(d->dpy);
  d->activeAtom = XInternAtom(d->dpy, "_NET_ACTIVE_WINDOW", False);
  d->clientListAtom = XInternAtom(d->dpy, "_NET_CLIENT_LIST", False);
  d->pidAtom = XInternAtom(d->dpy, "_NET_WM_PID", False);
  // Selected before the first reads: a change that happens between a read and the event loop then
  // still arrives as an event.
  XSelectInput(d->dpy, d->root, PropertyChangeMask);
  XFlush(d->dpy);
  d->context = std::make_unique<QObject>();
  d->notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(d->dpy), QSocketNotifier::Read);
  QObject::connect(d->notifier.get(), &QSocketNotifier::activated, d->context.get(), [this] { processEvents(); });
  d->lastClients = d->readClients();
  d->lastWindows = Impl::windowKeys(d->lastClients);
  d->lastFront = d->readFront();
  // Windows of an application installed meanwhile now belong to it.
  d->entriesWatch = d->entries->subscribe([context = d->context.get(), this] {
    // Queued through the context, so update runs from the event loop, and a call still waiting
    // when the context is destroyed is dropped.
    QMetaObject::invokeMethod(
        context, [this] { update(true, true); }, Qt::QueuedConnection);
  });
}

X11Workspace::~X11Workspace() {
  // The order matters: first no new calls from the index, then no socket events and no queued
  // work, and only then the connection goes. The display is released after closing, so errors
  // raised by the close itself are still ignored.
  if (d->entriesWatch) d->entries->unsubscribe(*d->entriesWatch);
  d->wake.reset();
  d->notifier.reset();
  d->context.reset();
  if (d->dpy) {
    // After an I/O error the connection is gone; Xlib must not be asked to close it.
    if (!d->dead) XCloseDisplay(d->dpy);
    releaseX11Display(d->dpy);
  }
}

bool X11Workspace::connected() const { return d->usable(); }

std::vector<std::string> X11Workspace::installedAppNames() const { return d->entries->snapshot()->names(); }

std::optional<RunningApp> X11Workspace::frontApp() const {
  if (!d->usable()) return std::nullopt;
  return d->lastFront;
}

// One result per application, taken from its first window in the list: windows of a (pid 10), b
// (11) and a (12) give a (10) and b (11). Windows without a desktop entry are left out.
std::vector<RunningApp> X11Workspace::runningApps() const {
  std::vector<RunningApp> out;
  if (!d->usable()) return out;
  std::set<std::string> seen;
  for (const auto& app : d->lastClients)
    if (app.bundleId && seen.insert(*app.bundleId).second) out.push_back(app);
  return out;
}

// True means the request was sent, not that the window manager followed it. With a pid, only a
// window of that process will do; without one, any window of the application.
bool X11Workspace::bringToFront(const RunningApp& app) {
  if (!d->usable() || !app.bundleId) return false;
  // The most recent window of the application: _NET_CLIENT_LIST is in mapping order.
  auto windows = d->windowList(d->root, d->clientListAtom, maxClientWindows);
  std::optional<Window> target;
  for (auto it = windows.rbegin(); it != windows.rend() && !target; ++it) {
    auto described = d->describe(*it);
    if (described.bundleId == app.bundleId && (!app.pid || described.pid == app.pid)) target = *it;
  }
  if (!target) {
    d->afterRequests();
    return false;
  }
  // The EWMH request to activate a window, as a pager sends it (source indication 2).
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = *target;
  ev.xclient.message_type = d->activeAtom;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = 2;
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d->dpy, d->root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  XFlush(d->dpy);
  d->afterRequests();
  return true;
}

void X11Workspace::processEvents() {
  // Cleared first, so events pulled in by the requests below can queue a new drain.
  d->drainQueued = false;
  if (!d->usable()) {
    // A broken socket stays readable, and the notifier would otherwise fire again and again.
    if (d->notifier) d->notifier->setEnabled(false);
    return;
  }
  // A round trip first: every change the server made before now is then in the queue.
  XSync(d->dpy, False);
  bool activeChanged = false, listChanged = false;
  // The connection can break inside these calls, and the exit handler then returns here instead of
  // ending the process, so dead is checked each round. A burst of events ends in one update.
  while (!d->dead && XPending(d->dpy) > 0) {
    XEvent ev;
    XNextEvent(d->dpy, &ev);
    if (ev.type != PropertyNotify || ev.xproperty.window != d->root) continue;
    if (ev.xproperty.atom == d->activeAtom) activeChanged = true;
    if (ev.xproperty.atom == d->clientListAtom) listChanged = true;
  }
  if (d->dead) {
    logWarning(lcPlatform(), "the X display closed: there is no front application any more");
    if (d->notifier) d->notifier->setEnabled(false);
    return;
  }
  update(activeChanged, listChanged);
}

void X11Workspace::update(bool activeChanged, bool listChanged) {
  if (!d->usable()) return;
  // Callbacks run after the state is recorded, so a callback that asks again sees it.
  QPointer<QObject> alive(d->context.get());
  bool launched = false, terminated = false, activated = false;
  if (listChanged) {
    d->lastClients = d->readClients();
    auto keys = Impl::windowKeys(d->lastClients);
    // Keys are compared, not windows. When an entry appears for an open window, its key changes
    // from "\x1FFoo" to the entry's id, which counts as one launch and one termination.
    launched = std::any_of(keys.begin(), keys.end(), [&](const auto& k) { return !d->lastWindows.count(k); });
    terminated =
        std::any_of(d->lastWindows.begin(), d->lastWindows.end(), [&](const auto& k) { return !keys.count(k); });
    d->lastWindows = std::move(keys);
  }
  // The front application is read again after a list change too, since a new desktop entry can
  // change how the same window is described.
  if (activeChanged || listChanged) {
    auto front = d->readFront();
    activated = front != d->lastFront;
    d->lastFront = std::move(front);
  }
  if (launched) this->launched.notify();
  if (!alive) return;
  if (terminated) this->terminated.notify();
  if (!alive) return;
  if (activated) this->activated.notify();
}

}  // namespace kestrune::platform
