#pragma once
// A clipboard in memory. `copy` changes it as another program's copy would; writes are
// reported to the sink and change it too. Safe to use from any thread.
#include <atomic>
#include <mutex>

#include "platform/Clipboard.h"
#include "testing/CallSink.h"

namespace kestrune::platform {

class FakeClipboard : public Clipboard {
 public:
  explicit FakeClipboard(CallSink sink = nullptr) : sink_(std::move(sink)) {}
  std::int64_t changeCount() const override;
  std::vector<std::string> types() const override;
  bool accessDenied() const override;
  std::optional<std::string> plainText() const override;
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

 private:
  CallSink sink_;
  mutable std::mutex mutex_;
  std::int64_t count_ = 0;
  std::vector<std::string> types_;
  std::optional<std::string> text_;
  bool denied_ = false;
  std::atomic<bool> announcing_{false};
  mutable std::int64_t countReads_ = 0;
};

}  // namespace kestrune::platform
