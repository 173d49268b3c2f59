#pragma once
// Where the computer is, for the weather. On Linux GeoClue2 through Qt Positioning
// (desktop id "kestrune").
#include <functional>
#include <optional>

#include "platform/Subscribers.h"

namespace kestrune::platform {

struct Position {
  double latitude = 0;
  double longitude = 0;
};

enum class LocationAccess { granted, notAsked, denied };

class Location {
 public:
  virtual ~Location() = default;
  virtual LocationAccess access() const = 0;
  // Asks for one position (the desktop's agent may ask the user); `done` runs once on
  // the main thread with the position, or nothing when none could be had.
  virtual void requestPosition(std::function<void(std::optional<Position>)> done) = 0;
  // The access changed without a request of this program's: the user changed it in the
  // desktop's settings. Main thread.
  Subscribers<> accessChanged;
};

}  // namespace kestrune::platform
