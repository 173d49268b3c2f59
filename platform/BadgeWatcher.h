#pragma once
// Unread counts that applications show on their launcher icons. On Linux the
// com.canonical.Unity.LauncherEntry "Update" signals: there is no query, so the last count
// per application is kept, and an application that quits drops its count.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Subscribers.h"

namespace kestrune::platform {

class BadgeWatcher {
 public:
  virtual ~BadgeWatcher() = default;
  // The visible counts by desktop file id.
  virtual std::map<std::string, std::int64_t> counts() const = 0;
  // The desktop file ids that sent a count, the latest sender first, those whose
  // application has quit since included: the application a badge came from is still
  // the one to open after its count went.
  virtual std::vector<std::string> recentSenders() const = 0;
  // A count changed. Main thread.
  Subscribers<> changed;
};

}  // namespace kestrune::platform
