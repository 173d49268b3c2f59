#pragma once
// Watches the clipboard and records copied texts in the history, skipping copies that
// password managers and other programs mark as secret or passing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "live/ClipboardHistory.h"

namespace kestrune {

namespace platform {
class Clipboard;
class Clock;
class SettingsStore;
}  // namespace platform

inline constexpr const char* clipboardHistoryConsentKey = "clipboardHistoryConsent";

// The types whose presence keeps a copy out of the history.
const std::vector<std::string>& skippedClipboardTypes();
bool hasSkippedType(const std::vector<std::string>& types);
// Whether the types include plain text ("text/plain", with or without a charset).
bool hasPlainTextType(const std::vector<std::string>& types);

// The text shown in place of the history while the system refuses the clipboard.
extern const char* const clipboardBlockedText;

std::optional<bool> clipboardHistoryConsent(const platform::SettingsStore& settings);

// The question that turns the history on (buttons of live/ConsentQuestion.h). The answer
// is stored under clipboardHistoryConsentKey.
extern const char* const clipboardConsentQuestion;
extern const char* const clipboardConsentInfo;

class ClipboardSource {
 public:
  // Whatever is on the clipboard now is never recorded.
  ClipboardSource(const platform::Clipboard& pasteboard, const platform::Clock& clock);

  // Looks at the clipboard once; records only when `record` is true. A copy made while
  // not recording is never picked up later.
  void poll(bool record);

  ClipboardHistory& history() { return history_; }
  const ClipboardHistory& history() const { return history_; }
  const std::optional<std::string>& blocked() const { return blocked_; }
  std::function<void()> onUpdate;

 private:
  void block();
  void update() {
    if (onUpdate) onUpdate();
  }

  const platform::Clipboard& pasteboard_;
  const platform::Clock& clock_;
  ClipboardHistory history_;
  std::optional<std::string> blocked_;
  std::int64_t lastChange_;
};

}  // namespace kestrune
