#pragma once
// The system clipboard. On Linux the Qt clipboard on X11; its change count counts the
// changes seen since the program started, and each change is announced.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Subscribers.h"

namespace kestrune::platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Goes up with every change of the clipboard's content.
  virtual std::int64_t changeCount() const = 0;
  // The type names (MIME types) of the current content.
  virtual std::vector<std::string> types() const = 0;
  // True when the system refuses this program the clipboard's content for good (a
  // Wayland session without focus); the reason is the caller's text.
  virtual bool accessDenied() const = 0;
  // The content as plain text; nothing when there is none or the read is refused.
  virtual std::optional<std::string> plainText() const = 0;
  // Replaces the content with plain text.
  virtual void writeText(const std::string& text) = 0;
  // Whether `changed` tells of every change; otherwise the change count has to be polled.
  virtual bool announcesChanges() const { return false; }
  // The content changed (where changes are announced). Main thread.
  Subscribers<> changed;
};

}  // namespace kestrune::platform
