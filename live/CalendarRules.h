#pragma once
// The rules of the calendar widget that need no calendar store: which events are shown,
// when the shown list changes, and the colour text of a calendar.
#include <optional>
#include <string>
#include <vector>

#include "model/LiveState.h"

namespace kestrune {

inline constexpr std::size_t upcomingEventLimit = 3;
inline constexpr double calendarWindowSeconds = 86400;
inline constexpr double calendarRefreshSeconds = 60;
inline constexpr double calendarRefreshTolerance = 6;

// Timed events that have not ended, by start (ties keep their order), then the all-day
// events in the order given; the first three.
std::vector<EventInfo> upcomingEvents(const std::vector<EventInfo>& events, double now);

// "#RRGGBB" of a colour's sRGB components (0…1): each times 255, truncated; nothing
// without at least three components.
std::optional<std::string> cgColorHex(const std::optional<std::vector<double>>& srgb);

// An event as the widget sees it: an absent title is "Untitled" (an empty one stays).
EventInfo eventInfo(const std::optional<std::string>& title, double start, double end, bool allDay,
                    std::optional<std::string> color);

// One refresh of the shown events. `events` is what the store returned for the next
// 24 hours (unused without access). Returns true when the shown list changed and the
// owner must be told.
bool refreshUpcoming(std::optional<std::vector<EventInfo>>& upcoming, bool active, bool fullAccess,
                     const std::vector<EventInfo>& events, double now);

}  // namespace kestrune
