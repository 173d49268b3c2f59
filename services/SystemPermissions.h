#pragma once
// The permission rows as the desktop answers them: the rules of live/Permissions.h with
// their facts read from the platform services at the time of asking. No permission
// guards the media players here: a player's row is granted whenever it is installed.
#include <functional>

#include "live/Permissions.h"
#include "platform/AccessibilityTrust.h"
#include "platform/CalendarStore.h"
#include "platform/Location.h"
#include "platform/SettingsStore.h"
#include "services/Interfaces.h"

namespace kestrune::services {

class SystemPermissions : public PermissionsService {
 public:
  // Whether a player ("Music", "Spotify") is installed.
  using PlayerInstalled = std::function<bool(const std::string& player)>;

  SystemPermissions(platform::SettingsStore& settings, const platform::AccessibilityTrust& trust,
                    const platform::CalendarStore& calendar, const platform::Location& location,
                    PlayerInstalled playerInstalled);

  std::vector<std::string> needed(const Layout& deck) const override;
  // A row of another name is never asked.
  Permissions::State state(const std::string& row) const override;
  std::vector<PermRow> permRows(const std::vector<std::string>& rows) const override;

  Permissions::Book& book() { return book_; }

 private:
  Permissions::Facts facts() const;
  // A player row whose player is installed.
  bool playerGranted(Permissions::Row row) const;

  const platform::AccessibilityTrust& trust_;
  const platform::CalendarStore& calendar_;
  const platform::Location& location_;
  const platform::SettingsStore& settings_;
  PlayerInstalled playerInstalled_;
  Permissions::Book book_;
};

}  // namespace kestrune::services
