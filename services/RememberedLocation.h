#pragma once
// The location permission across starts. GeoClue tells whether the location is allowed
// only by answering a request, and each start of the program begins without its answer,
// while the desktop's agent keeps the user's answer for good. So the last answer the
// desktop gave is kept in the settings (true allowed, false refused, absent while none
// came) and stands for the desktop's until the desktop answers again.
#include <memory>

#include "platform/Location.h"
#include "platform/SettingsStore.h"

namespace kestrune::services {

// The desktop's answer of this run; else the stored one; else not asked.
platform::LocationAccess rememberedLocationAccess(const platform::Location& location,
                                                  const platform::SettingsStore& settings);

class RememberedLocation : public platform::Location {
 public:
  // Both outlive this.
  // An answer changed in the desktop's settings is stored as well, and passed on.
  RememberedLocation(platform::Location& location, platform::SettingsStore& settings);
  ~RememberedLocation();
  RememberedLocation(const RememberedLocation&) = delete;
  RememberedLocation& operator=(const RememberedLocation&) = delete;

  platform::LocationAccess access() const override { return rememberedLocationAccess(location_, settings_); }
  // Passes the request on; an answer of the desktop's is stored before `done` runs.
  void requestPosition(std::function<void(std::optional<platform::Position>)> done) override;
  // What the desktop itself has said in this run.
  platform::LocationAccess answered() const { return location_.access(); }

 private:
  platform::Location& location_;
  platform::SettingsStore& settings_;
  platform::Subscription changes_;
  // An answer that comes after this is gone finds this false.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrune::services
