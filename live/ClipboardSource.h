#pragma once
// Watches the clipboard and records copied texts in the history, skipping copies that
// password managers and other programs mark as secret or passing.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "live/ClipboardHistory.h"

namespace kestrune {

namespace platform {
class Clipboard;
class Clock;
class SettingsStore;
struct ClipboardText;
}  // namespace platform

inline constexpr const char* clipboardHistoryConsentKey = "clipboardHistoryConsent";

// The most bytes of a copy that are read. A text within the history's character limit
// takes up to 4 bytes a character, and a few times that where letters carry several
// marks or emoji are joined; a copy of more bytes is refused as too long without being
// read further, whatever its character count.
inline constexpr std::size_t clipboardReadLimit = ClipboardHistory::maxCharacters * 16;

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
  ClipboardSource(platform::Clipboard& pasteboard, const platform::Clock& clock);
  ClipboardSource(const ClipboardSource&) = delete;
  ClipboardSource& operator=(const ClipboardSource&) = delete;

  // Looks at the clipboard once; records only when `record` is true. A copy made while
  // not recording is never picked up later. The text of a copy to record is read
  // without waiting, and recorded when it comes unless the clipboard changed meanwhile.
  void poll(bool record);

  ClipboardHistory& history() { return history_; }
  const ClipboardHistory& history() const { return history_; }
  const std::optional<std::string>& blocked() const { return blocked_; }
  std::function<void()> onUpdate;

 private:
  void block();
  void unblock();
  void read(std::int64_t change, platform::ClipboardText text);
  void update() {
    if (onUpdate) onUpdate();
  }

  platform::Clipboard& pasteboard_;
  const platform::Clock& clock_;
  ClipboardHistory history_;
  std::optional<std::string> blocked_;
  std::int64_t lastChange_;
  // The reads under way hold it weakly: an answer after the source went is dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrune
