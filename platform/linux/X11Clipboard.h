#pragma once
// The clipboard of the X11 display (the xcb platform). A thread of its own, on a
// connection of its own (made with the clipboard), hears every new owner of the CLIPBOARD selection (XFixes),
// asks it for its types and, when asked, for its text, so the main thread never waits
// for another program: each change comes to it counted, with its types, and each text
// read comes as an answer. A read stops as soon as more than its limit arrived, so a
// huge copy costs no more memory than the limit. Writes go through Qt, which then owns
// the selection and serves it; that counts as a change like any other.
// On a Wayland session the compositor tells a program of clipboard changes only while
// one of its windows has focus, so the clipboard counts as refused there. Without a
// display (no QGuiApplication) or on a platform that draws off the screen there is no
// clipboard: it counts as refused for good and never changes.
#include <memory>

#include "platform/Clipboard.h"

namespace kestrune::platform {

class X11Clipboard : public Clipboard {
 public:
  // Main thread only.
  X11Clipboard();
  // Stops and joins the thread, even in the middle of a transfer.
  ~X11Clipboard() override;
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  std::int64_t changeCount() const override;
  std::vector<std::string> types() const override;
  bool accessDenied() const override;
  bool announcesChanges() const override;
  void readText(std::size_t limit, std::function<void(ClipboardText)> done) override;
  void writeText(const std::string& text) override;

  // What a read asks of the thread.
  struct Request {
    std::uint64_t id = 0;
    std::int64_t change = 0;  // the change count it was asked at
    std::size_t limit = 0;
  };
  // What the main thread knows: the changes and the reads waiting for their answers.
  struct Seen;

 private:
  class Reader;
  enum class Kind { none, refused, x11 };

  Kind kind_;
  std::shared_ptr<Seen> seen_;
  std::unique_ptr<Reader> reader_;
};

}  // namespace kestrune::platform
