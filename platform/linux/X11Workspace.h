#pragma once
// The workspace of an X11 session: the front and running applications come from the
// window manager's EWMH properties on the root window (_NET_ACTIVE_WINDOW,
// _NET_CLIENT_LIST) and each window's WM_CLASS and _NET_WM_PID, matched to desktop
// entries. Changes are watched through PropertyNotify on the root window, read by the Qt
// event loop, and what they show is kept: asking for the front or running applications
// does not ask the X server. Waking from sleep is logind's signal on the system bus. Without an X
// display, without a window manager that keeps those properties or without an active
// window there is no front application. The desktop entries come from an index that
// follows the application folders; a change there describes the windows again.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Workspace.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/DesktopEntryIndex.h"

namespace kestrune::platform {

// The desktop entry a window belongs to: the first visible entry whose StartupWMClass
// equals the window's class or instance name, else whose id equals one of them with
// case ignored.
const DesktopEntry* matchWindowClass(const std::vector<DesktopEntry>& entries, const std::string& resClass,
                                     const std::string& resName);

class X11Workspace : public Workspace {
 public:
  // displayName: an X display such as ":1"; empty means $DISPLAY. entries: the index
  // of the desktop entries; by default the shared one of the XDG application folders.
  // The watch on the root window needs a running Qt event loop on this thread.
  explicit X11Workspace(const std::string& displayName = {}, std::shared_ptr<DesktopEntryIndex> entries = nullptr);
  // With an index of its own over those folders.
  X11Workspace(const std::string& displayName, std::vector<std::filesystem::path> folders);
  ~X11Workspace() override;
  X11Workspace(const X11Workspace&) = delete;
  X11Workspace& operator=(const X11Workspace&) = delete;

  // Whether the X display could be opened (and is still there).
  bool connected() const;

  std::vector<std::string> installedAppNames() const override;
  std::optional<RunningApp> frontApp() const override;
  std::vector<RunningApp> runningApps() const override;
  bool bringToFront(const RunningApp& app) override;

  // Reads the X events that have arrived and notifies the subscribers they call for. The
  // event loop does this by itself; tests call it to be sure nothing is left pending.
  void processEvents();

 private:
  // Reads what changed and notifies the subscribers it calls for.
  void update(bool activeChanged, bool listChanged);

  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace kestrune::platform
