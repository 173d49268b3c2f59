/*
 * Wraps a platform location so that its last definite answer is kept in the settings and stands in
 * while the live one is still notAsked. Answers are stored on two paths: when access changes, and
 * when a position request ends.
 */
#include "services/RememberedLocation.h"

#include "live/Permissions.h"

namespace kestrune::services {

using platform::LocationAccess;

LocationAccess rememberedLocationAccess(const platform::Location& location, const platform::SettingsStore& settings) {
  const auto access = location.access();
  // A live answer wins over the stored one: denied now beats a stored true.
  if (access != LocationAccess::notAsked) return access;
  auto stored = settings.flag(Permissions::locationAllowedKey);
  if (!stored) return LocationAccess::notAsked;
  return *stored ? LocationAccess::granted : LocationAccess::denied;
}

RememberedLocation::RememberedLocation(platform::Location& location, platform::SettingsStore& settings)
    : location_(location), settings_(settings) {
  changes_ = location_.accessChanged.subscribe([this] {
    // Storing notAsked would write false, which reads back as a refusal.
    if (const auto access = location_.access(); access != LocationAccess::notAsked)
      settings_.set(Permissions::locationAllowedKey, access == LocationAccess::granted);
    accessChanged.notify();
  });
}

RememberedLocation::~RememberedLocation() { *alive_ = false; }

void RememberedLocation::requestPosition(std::function<void(std::optional<platform::Position>)> done) {
  std::weak_ptr<bool> alive = alive_;
  location_.requestPosition([this, alive, done = std::move(done)](std::optional<platform::Position> position) {
    // A request that got no answer (no position in time) leaves the stored one.
    if (auto a = alive.lock(); a && *a)
      if (const auto access = location_.access(); access != LocationAccess::notAsked)
        settings_.set(Permissions::locationAllowedKey, access == LocationAccess::granted);
    // Called even when this object is gone, since it needs none of its members.
    if (done) done(position);
  });
}

}  // namespace kestrune::services
