#pragma once
// The system clipboard. On Linux the CLIPBOARD selection of the X11 display, read by a
// thread of its own; its change count counts the owner changes seen since the program
// started, and each change is announced.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Subscribers.h"

namespace kestrune::platform {

// What a read of the clipboard's plain text found.
struct ClipboardText {
  enum class Outcome {
    text,     // read whole: `text` holds it
    tooLong,  // more bytes than the read's limit: the read stopped there and kept nothing
    refused,  // the system refuses this program the content
    unread,   // nothing read: the content changed meanwhile, its owner went, or gave no text
  };
  Outcome outcome = Outcome::unread;
  std::string text;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Goes up with every change of the clipboard's content.
  virtual std::int64_t changeCount() const = 0;
  // The type names (MIME types) of the content of the last change counted, known
  // without asking its owner again.
  virtual std::vector<std::string> types() const = 0;
  // True when the system refuses this program the clipboard's content for good (a
  // Wayland session without focus); the reason is the caller's text.
  virtual bool accessDenied() const = 0;
  // Reads the content as plain text without waiting for it: `done` gets what was found
  // on the main thread, at once or later, unless the clipboard is gone by then. More than
  // `limit` bytes make it tooLong without more being read. A read asked for before a
  // change that it has not finished by then answers unread. Main thread.
  virtual void readText(std::size_t limit, std::function<void(ClipboardText)> done) = 0;
  // Replaces the content with plain text.
  virtual void writeText(const std::string& text) = 0;
  // Whether `changed` tells of every change; otherwise the change count has to be polled.
  virtual bool announcesChanges() const { return false; }
  // The content changed (where changes are announced). Main thread.
  Subscribers<> changed;
};

}  // namespace kestrune::platform
