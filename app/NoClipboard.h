#pragma once
// The clipboard of a program without a display: there is none, so its content is
// refused for good and writes go nowhere. The clipboard widget says so instead of
// showing an empty history.
#include <string>

#include "platform/Clipboard.h"

namespace kestrune::app {

class NoClipboard : public platform::Clipboard {
 public:
  std::int64_t changeCount() const override { return 0; }
  std::vector<std::string> types() const override { return {}; }
  bool accessDenied() const override { return true; }
  std::optional<std::string> plainText() const override { return std::nullopt; }
  void writeText(const std::string&) override {}
  // It never changes, so there is nothing to poll.
  bool announcesChanges() const override { return true; }
};

}  // namespace kestrune::app
