#pragma once
// The services the server, the tray and the editor use, as interfaces: the live-state
// collector, the permissions, the macro and action runners, the clipboard and quote
// sources, the agents' usage and the reminders. The real ones are in this folder, built
// from the rules of actions/ and live/ over the platform interfaces; tests use the same
// services over fake desktop backends.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "live/Permissions.h"
#include "model/Deck.h"
#include "model/LiveState.h"
#include "model/WireRecords.h"
#include "platform/Subscribers.h"

namespace kestrune {

// Asks the user a question with two buttons (the app shell decides how it shows).
class QuestionAsker {
 public:
  virtual ~QuestionAsker() = default;
  // Brings the program to the front and asks; true only for the first button.
  virtual bool ask(const std::string& message, const std::string& info, const std::string& firstButton,
                   const std::string& secondButton) = 0;
};

// The live-state collector. Its events reach every listener (the server, the tray, the
// editor), on the main thread.
class LiveService {
 public:
  virtual ~LiveService() = default;
  // The snapshot changed.
  platform::Subscribers<const LiveState&> changed;
  // The refresh timer fired (only while it runs).
  platform::Subscribers<> ticked;
  // New artwork of the current track: its key and the image as Base64.
  platform::Subscribers<const std::string&, const std::string&> artChanged;

  virtual const LiveState& state() const = 0;
  // The artwork of the current track: its key and the image as Base64.
  virtual std::optional<std::pair<std::string, std::string>> art() const = 0;
  virtual void start() = 0;
  virtual void refresh() = 0;  // never as a tick
  virtual void setTimer(bool on) = 0;
  // An iPad's message woke the program: a reading due about now is taken on this
  // wake-up rather than on one of its own.
  virtual void heard() = 0;
  virtual void setAppPages(const std::map<std::string, std::string>& pages) = 0;
  virtual void setNeeds(const Layout& deck) = 0;  // from the deck's pages
  virtual void applyNeeds() = 0;
  virtual void request(const std::string& row, std::function<void()> done) = 0;
};

// True while the snapshot says the screen is locked; absent counts as unlocked.
inline bool isLocked(const LiveState& s) { return s.locked.value_or(false); }

class PermissionsService {
 public:
  virtual ~PermissionsService() = default;
  // The ordered rows the deck's pages and favorites need.
  virtual std::vector<std::string> needed(const Layout& deck) const = 0;
  virtual Permissions::State state(const std::string& row) const = 0;
  // The rows as they travel in a "perms" message.
  virtual std::vector<PermRow> permRows(const std::vector<std::string>& rows) const = 0;
};

class MacroRunnerService {
 public:
  virtual ~MacroRunnerService() = default;
  std::function<bool()> isLocked;
  // A macro reached a step (keyId, step, total), or stopped on an error. Main thread.
  platform::Subscribers<const std::string&, std::int64_t, std::int64_t, const std::optional<std::string>&> progressed;
  virtual bool run(const std::string& keyId, const std::vector<Action>& steps) = 0;
  // True from a run until its ended report reached the main thread. Main thread.
  virtual bool busy() const = 0;
};

class ActionService {
 public:
  virtual ~ActionService() = default;
  virtual void runAction(const Action& action) = 0;
  virtual std::optional<std::string> runSystemAction(const std::string& value) = 0;
};

class ClipboardService {
 public:
  virtual ~ClipboardService() = default;
  // The history or its readability changed. Main thread.
  platform::Subscribers<> updated;
  // The system clipboard changed, where it says so (then it need not be polled). Main
  // thread.
  platform::Subscribers<> changed;
  virtual bool announcesChanges() const { return false; }
  virtual void poll(bool recording) = 0;
  virtual std::optional<bool> consent() const = 0;
  virtual bool askConsent() = 0;
  // Empties the history's list; its id counter stays, so ids are never reused.
  virtual void clearHistory() = 0;
  // Why the clipboard cannot be read, when it cannot.
  virtual std::optional<std::string> blocked() const = 0;
  // The history, newest first, as the iPad shows it.
  virtual std::vector<ClipItem> clipItems() const = 0;
  // The text of a history entry, by its id.
  virtual std::optional<std::string> entryText(const std::string& id) const = 0;
  // Replaces the clipboard's content with plain text.
  virtual void write(const std::string& text) = 0;
};

// The usage of the AI coding agents.
class AgentUsageService {
 public:
  virtual ~AgentUsageService() = default;
  // True when the connector's usage file gives a Claude usage record.
  virtual bool hasClaudeUsageFile() const = 0;
  // Whether an agent ("claude", "codex") is present in the user's home folder.
  virtual bool isInstalled(const std::string& agent) const = 0;
  // The stored answer to the Claude usage question; none when never answered.
  virtual std::optional<bool> consent() const = 0;
  // Asks the question and stores the answer; true for "Turn On".
  virtual bool askConsent() = 0;
  // Collects the usage anew on its own thread, first dropping the cached Claude reading
  // when dropCached is true.
  virtual void refresh(bool dropCached) = 0;
  // The records of the last collection, Claude then Codex.
  virtual const std::vector<AgentUsage>& current() const = 0;
  // A collection finished (changed: its records differ from the previous ones). Main
  // thread.
  platform::Subscribers<bool> collected;
};

// The user's reminders.
class ReminderService {
 public:
  virtual ~ReminderService() = default;
  // Marks the reminder completed when it is not yet; returns at once.
  virtual void completeReminder(const std::string& id) = 0;
  // A completion was saved (or failed). Main thread.
  platform::Subscribers<> completed;
};

struct StoredQuote {
  std::string text, author, day;
};

class QuoteService {
 public:
  virtual ~QuoteService() = default;
  // The stored quote changed. Main thread.
  platform::Subscribers<> updated;
  virtual void refresh(double now) = 0;
  virtual std::optional<StoredQuote> storedQuote() const = 0;
};

}  // namespace kestrune
