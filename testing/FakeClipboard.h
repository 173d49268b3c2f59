#pragma once
// A clipboard in memory. `copy` changes it as another program's copy would; writes are
// reported to the sink and change it too. Reads answer at once, or when released while
// held. Safe to use from any thread; reads and their answers on the main thread.
#include <atomic>
#include <mutex>
#include <optional>

#include "platform/Clipboard.h"
#include "testing/CallSink.h"

namespace kestrune::platform {

class FakeClipboard : public Clipboard {
 public:
  explicit FakeClipboard(CallSink sink = nullptr) : sink_(std::move(sink)) {}
  std::int64_t changeCount() const override;
  std::vector<std::string> types() const override;
  bool accessDenied() const override;
  // The content as it is then: refused while denied or when plain text is announced but
  // not given (a copy without text), too long past the limit, unread when the clipboard
  // changed since the read was asked for.
  void readText(std::size_t limit, std::function<void(ClipboardText)> done) override;
  void writeText(const std::string& text) override;

  // A copy: new content of the given types (no text: plain text announced but not given).
  void copy(std::optional<std::string> text, std::vector<std::string> types = {"text/plain;charset=utf-8"});
  // Whether the system refuses this program the content from now on.
  void setDenied(bool denied);
  // Whether copies are announced (on the thread that copies), as on X11; by default they
  // are not and the change count has to be polled.
  void setAnnouncing(bool on) { announcing_ = on; }
  bool announcesChanges() const override { return announcing_; }
  // How often the change count was read.
  std::int64_t countReads() const;
  // The text on the clipboard now, as a test looks at it.
  std::optional<std::string> plainText() const;
  // While held, reads wait until `answerReads` answers them, in the order asked.
  void holdReads(bool on);
  void answerReads();
  std::size_t heldReads() const;

 private:
  struct Read {
    std::int64_t change;
    std::size_t limit;
    std::function<void(ClipboardText)> done;
  };
  ClipboardText answer(const Read& read) const;

  CallSink sink_;
  mutable std::mutex mutex_;
  std::int64_t count_ = 0;
  std::vector<std::string> types_;
  std::optional<std::string> text_;
  bool denied_ = false;
  std::atomic<bool> announcing_{false};
  mutable std::int64_t countReads_ = 0;
  bool holding_ = false;
  std::vector<Read> held_;
};

}  // namespace kestrune::platform
