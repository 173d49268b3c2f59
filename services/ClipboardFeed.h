#pragma once
// The clipboard history the iPad shows: the clipboard source's rules over the system
// clipboard, the consent asked through the shell, copies written back.
#include "live/ClipboardSource.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/SettingsStore.h"
#include "services/Interfaces.h"

namespace kestrune::services {

class ClipboardFeed : public ClipboardService {
 public:
  // Whatever is on the clipboard now is never recorded. Main thread only.
  ClipboardFeed(platform::Clipboard& clipboard, const platform::Clock& clock, platform::SettingsStore& settings,
                QuestionAsker& shell);
  ~ClipboardFeed() override;
  ClipboardFeed(const ClipboardFeed&) = delete;
  ClipboardFeed& operator=(const ClipboardFeed&) = delete;

  bool announcesChanges() const override { return clipboard_.announcesChanges(); }
  void poll(bool recording) override { source_.poll(recording); }
  std::optional<bool> consent() const override;
  bool askConsent() override;
  void clearHistory() override { source_.history().clear(); }
  std::optional<std::string> blocked() const override { return source_.blocked(); }
  std::vector<ClipItem> clipItems() const override { return source_.history().clipItems(); }
  std::optional<std::string> entryText(const std::string& id) const override;
  void write(const std::string& text) override;

 private:
  platform::Clipboard& clipboard_;
  platform::SettingsStore& settings_;
  QuestionAsker& shell_;
  ClipboardSource source_;
  platform::Subscription changeListener_;
};

}  // namespace kestrune::services
