/*
 * Gathers the facts the permission rules need and lets the rules turn them into states and rows.
 * In the background mode the accessibility and calendar answers come from a cache: a question
 * returns it and queues a read, whose result is posted to the main thread, stored, and announced
 * if it differs. The location is looked up at each question instead. An installed player overrides
 * what the book says of its row.
 */
#include "services/SystemPermissions.h"

#include "platform/AccessibilityTrust.h"
#include "platform/CalendarStore.h"
#include "platform/Location.h"
#include "platform/MainThread.h"
#include "services/RememberedLocation.h"

namespace kestrune::services {

namespace {

// The status values the rules know: 0 not determined, 3 full access, 2 refused.
constexpr int kNotDetermined = 0;
constexpr int kRefused = 2;
constexpr int kFullAccess = 3;

// Access other than granted counts as refused; the undetermined status is chosen in facts, while
// no answer has landed.
int calendarStatus(platform::CalendarAccess access) {
  return access == platform::CalendarAccess::granted ? kFullAccess : kRefused;
}

int locationStatus(platform::LocationAccess access) {
  switch (access) {
    case platform::LocationAccess::granted:
      return kFullAccess;
    case platform::LocationAccess::notAsked:
      return kNotDetermined;
    case platform::LocationAccess::denied:
      return kRefused;
  }
  // Reached only by a value outside the enumerators, which counts as refused.
  return kRefused;
}

}  // namespace

SystemPermissions::SystemPermissions(platform::SettingsStore& settings, const platform::AccessibilityTrust& trust,
                                     const platform::CalendarStore& calendar, const platform::Location& location,
                                     PlayerInstalled playerInstalled, Reads reads)
    : trust_(trust),
      calendar_(calendar),
      location_(location),
      settings_(settings),
      playerInstalled_(std::move(playerInstalled)),
      book_(settings),
      reads_(reads) {
  // The first question starts the first read: a run that never asks (the screenshot
  // mode) reaches neither the calendar service nor the accessibility bus.
  if (reads_ == Reads::inPlace) return;
  worker_ = std::make_unique<actions::SerialQueue>("kestrune.perms");
}

SystemPermissions::~SystemPermissions() {
  *alive_ = false;
  // The flag is already false here, so a result posted by a read that is just finishing is dropped
  // on the main thread.
  worker_.reset();
}

SystemPermissions::DesktopFacts SystemPermissions::readDesktop(const platform::AccessibilityTrust& trust,
                                                               const platform::CalendarStore& calendar) {
  return DesktopFacts{.trusted = trust.isTrusted(), .calendar = calendar.access()};
}

void SystemPermissions::requestRead() const {
  // The exchange returns the old value: true means a read is still waiting to start, so five
  // questions before it starts queue one read, not five.
  if (readQueued_->exchange(true)) return;
  std::weak_ptr<bool> alive = alive_;
  const SystemPermissions* self = this;
  worker_->async([&trust = trust_, &calendar = calendar_, queued = readQueued_, alive, self] {
    // A question from now on asks for a read after this one: it may come too late for it.
    queued->store(false);
    const DesktopFacts read = readDesktop(trust, calendar);
    platform::postToMain([alive, self, read] {
      // The worker only carries self along; it is used here, on the main thread, after the flag
      // was checked.
      if (auto a = alive.lock(); a && *a) self->land(read);
    });
  });
}

void SystemPermissions::land(const DesktopFacts& facts) const {
  // An equal answer must end here: a subscriber that asks again on changed queues another read,
  // and announcing equal answers would keep that circle going.
  if (facts == known_) return;
  known_ = facts;
  changed.notify();
}

SystemPermissions::DesktopFacts SystemPermissions::desktopFacts() const {
  if (reads_ == Reads::inPlace) return readDesktop(trust_, calendar_);
  requestRead();
  return known_;
}

Permissions::Facts SystemPermissions::facts() const {
  const DesktopFacts desktop = desktopFacts();
  Permissions::Facts f;
  f.accessibilityTrusted = desktop.trusted;
  // One store serves calendars and to-do lists alike; until the store first answered,
  // nothing is known of it.
  f.calendarStatus = f.remindersStatus = desktop.calendar ? calendarStatus(*desktop.calendar) : kNotDetermined;
  // Not cached like the other two: a change in the location or in the settings shows at the next
  // question.
  f.locationStatus = locationStatus(rememberedLocationAccess(location_, settings_));
  return f;
}

bool SystemPermissions::playerGranted(Permissions::Row row) const {
  // False for a row that belongs to no player, and when no installed check was given.
  auto player = Permissions::playerApp(row);
  return player && playerInstalled_ && playerInstalled_(*player);
}

std::vector<std::string> SystemPermissions::needed(const Layout& deck) const {
  auto rows = Permissions::needed(deck.pages, deck.favorites, [this](Permissions::Row row) {
    auto player = Permissions::playerApp(row);
    return player && playerInstalled_ && playerInstalled_(*player);
  });
  std::vector<std::string> out;
  out.reserve(rows.size());
  for (auto row : rows) out.push_back(Permissions::rawValue(row));
  return out;
}

Permissions::State SystemPermissions::state(const std::string& raw) const {
  auto row = Permissions::rowFromRaw(raw);
  if (!row) return Permissions::State::notAsked;
  // Comes before facts, so a granted player row starts no desktop read.
  if (playerGranted(*row)) return Permissions::State::granted;
  return book_.state(*row, facts());
}

std::vector<PermRow> SystemPermissions::permRows(const std::vector<std::string>& raws) const {
  std::vector<Permissions::Row> rows;
  // Unknown names are dropped, so the result can be shorter than the list asked for.
  for (const auto& raw : raws)
    if (auto row = Permissions::rowFromRaw(raw)) rows.push_back(*row);
  // The loop below relies on the book returning one entry for each row, in the same order. It only
  // raises ok to true and never clears it.
  auto out = book_.permRows(rows, facts());
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (playerGranted(rows[i])) out[i].ok = true;
  return out;
}

}  // namespace kestrune::services
