#pragma once
// The desktop's applications as the server sees them: what is installed, what runs,
// which one is in front, bringing one to the front, and word when that changes. On Linux an application is a desktop
// entry; its bundle identifier is the desktop file id, its name the entry's untranslated name.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Subscribers.h"

namespace kestrune::platform {

struct RunningApp {
  // Absent when the window matched no desktop entry (such a window is not a regular
  // application: it has no name to show and nothing to launch).
  std::optional<std::string> localizedName;
  // The entry's untranslated name: the name the installed list gives, so the one a deck
  // stores for a key or a page; compare deck names with this one.
  std::optional<std::string> name;
  std::optional<std::string> bundleId;  // the desktop file id
  std::optional<std::int64_t> pid;
  std::string windowClass;  // WM_CLASS class of its window, for logs; may be empty

  bool operator==(const RunningApp&) const = default;
};

class Workspace {
 public:
  virtual ~Workspace() = default;

  // The installed application names, without repeats, in localized case-insensitive
  // order. Read afresh on every call.
  virtual std::vector<std::string> installedAppNames() const = 0;
  // The application in front, or none when it cannot be told.
  virtual std::optional<RunningApp> frontApp() const = 0;
  // The running regular applications, one per application.
  virtual std::vector<RunningApp> runningApps() const = 0;
  // The localized names of the running regular applications, without repeats, sorted
  // as installedAppNames.
  std::vector<std::string> runningAppNames() const;

  // Brings a running application to the front (its most recent window); false when it
  // could not. Main thread.
  virtual bool bringToFront(const RunningApp& app) = 0;

  // On the main thread. Another application came to the front (or none is in front any
  // more); an application started; an application ended; the computer woke.
  Subscribers<> activated;
  Subscribers<> launched;
  Subscribers<> terminated;
  Subscribers<> woke;
};

}  // namespace kestrune::platform
