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
class Clock;
class SettingsStore;
}  // namespace platform

// What the clipboard source reads of the system clipboard.
class PasteboardReader {
 public:
  virtual ~PasteboardReader() = default;
  // Goes up with every change of the clipboard's content.
  virtual std::int64_t changeCount() const = 0;
  // The type names (MIME types) of the current content.
  virtual std::vector<std::string> types() const = 0;
  // True when the system always refuses this program the clipboard's content.
  virtual bool accessDenied() const { return false; }
  // The content as plain text; nothing when there is none or the read is refused.
  virtual std::optional<std::string> plainText() const = 0;
};

inline constexpr const char* clipboardHistoryConsentKey = "clipboardHistoryConsent";

// The types whose presence keeps a copy out of the history.
const std::vector<std::string>& skippedClipboardTypes();
bool hasSkippedType(const std::vector<std::string>& types);
// Whether the types include plain text ("text/plain", with or without a charset).
bool hasPlainTextType(const std::vector<std::string>& types);

// The text shown in place of the history while the system refuses the clipboard.
extern const char* const clipboardBlockedText;

std::optional<bool> clipboardHistoryConsent(const platform::SettingsStore& settings);

class ClipboardSource {
 public:
  // Whatever is on the clipboard now is never recorded.
  ClipboardSource(const PasteboardReader& pasteboard, const platform::Clock& clock);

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

  const PasteboardReader& pasteboard_;
  const platform::Clock& clock_;
  ClipboardHistory history_;
  std::optional<std::string> blocked_;
  std::int64_t lastChange_;
};

}  // namespace kestrune
