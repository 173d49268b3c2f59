/*
 * Joins the clipboard source, the stored consent and the shell's question into one service. Two
 * signals stay apart: updated passes on what the source reports after a poll or another change of
 * its own, while changed passes on the system clipboard's announcement and does not itself poll.
 */
#include "services/ClipboardFeed.h"

#include "live/ConsentQuestion.h"
#include "platform/Clipboard.h"
#include "platform/SettingsStore.h"

namespace kestrune::services {

ClipboardFeed::ClipboardFeed(platform::Clipboard& clipboard, const platform::Clock& clock,
                             platform::SettingsStore& settings, QuestionAsker& shell)
    : clipboard_(clipboard), settings_(settings), shell_(shell), source_(clipboard, clock) {
  source_.onUpdate = [this] { updated.notify(); };
  changeListener_ = clipboard_.changed.subscribe([this] { changed.notify(); });
}

ClipboardFeed::~ClipboardFeed() = default;

std::optional<bool> ClipboardFeed::consent() const { return clipboardHistoryConsent(settings_); }

bool ClipboardFeed::askConsent() {
  bool on = shell_.ask(clipboardConsentQuestion, clipboardConsentInfo, consentTurnOnButton, consentNotNowButton);
  // A refusal is stored as well, as false, so both answers overwrite whatever was stored before.
  settings_.set(clipboardHistoryConsentKey, on);
  return on;
}

std::optional<std::string> ClipboardFeed::entryText(const std::string& id) const { return source_.history().text(id); }

void ClipboardFeed::write(const std::string& text) { clipboard_.writeText(text); }

}  // namespace kestrune::services
