#pragma once
// The permission rows as the desktop answers them: the rules of live/Permissions.h with
// their facts read from the platform services. No permission guards the media players
// here: a player's row is granted whenever it is installed.
//
// Whether the accessibility bus answers and whether the calendar service can be reached
// are D-Bus round trips that a slow or absent service can hold for seconds, and the rows
// are asked for every second while the permissions window is open (every two without a
// tray). Those two are read on a worker of this object's own: each question answers at
// once with the last answer known and asks for a new read, and the new answer takes
// effect on the main thread when it lands. Main thread, except the worker.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "actions/SerialQueue.h"
#include "live/Permissions.h"
#include "platform/AccessibilityTrust.h"
#include "platform/CalendarStore.h"
#include "platform/Location.h"
#include "platform/SettingsStore.h"
#include "platform/Subscribers.h"
#include "services/Interfaces.h"

namespace kestrune::services {

class SystemPermissions : public PermissionsService {
 public:
  // Whether a player ("Music", "Spotify") is installed.
  using PlayerInstalled = std::function<bool(const std::string& player)>;
  // Where the trust and the calendar service are read: on the worker (the program), or
  // right here at each question (stand-ins that answer at once).
  enum class Reads { inBackground, inPlace };

  // The trust and the calendar store outlive this object; its worker is joined when it
  // goes. In the background the first question starts the first read.
  SystemPermissions(platform::SettingsStore& settings, const platform::AccessibilityTrust& trust,
                    const platform::CalendarStore& calendar, const platform::Location& location,
                    PlayerInstalled playerInstalled, Reads reads = Reads::inBackground);
  ~SystemPermissions() override;
  SystemPermissions(const SystemPermissions&) = delete;
  SystemPermissions& operator=(const SystemPermissions&) = delete;

  std::vector<std::string> needed(const Layout& deck) const override;
  // A row of another name is never asked.
  Permissions::State state(const std::string& row) const override;
  std::vector<PermRow> permRows(const std::vector<std::string>& rows) const override;

  Permissions::Book& book() { return book_; }

  // A background read brought an answer other than the last one. Main thread.
  platform::Subscribers<> changed;

 private:
  // What the worker reads; nothing until its first answer landed.
  struct DesktopFacts {
    bool trusted = false;
    std::optional<platform::CalendarAccess> calendar;
    bool operator==(const DesktopFacts&) const = default;
  };
  static DesktopFacts readDesktop(const platform::AccessibilityTrust& trust, const platform::CalendarStore& calendar);
  // The last answer known, after asking for a new read (in place: the answer now).
  DesktopFacts desktopFacts() const;
  void requestRead() const;
  void land(const DesktopFacts& facts) const;
  Permissions::Facts facts() const;
  // A player row whose player is installed.
  bool playerGranted(Permissions::Row row) const;

  const platform::AccessibilityTrust& trust_;
  const platform::CalendarStore& calendar_;
  const platform::Location& location_;
  const platform::SettingsStore& settings_;
  PlayerInstalled playerInstalled_;
  Permissions::Book book_;
  const Reads reads_;
  // The last answer known: a cache that questions, const as they are, keep up to date.
  mutable DesktopFacts known_;
  // A read is queued and has not started: further questions need no other.
  std::shared_ptr<std::atomic<bool>> readQueued_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Last: it goes first, waiting for a read under way, while what it reads is there.
  std::unique_ptr<actions::SerialQueue> worker_;
};

}  // namespace kestrune::services
