/*
 * Works on plain values: times are compared with the `now` handed in, and nothing is remembered
 * between calls. refreshUpcoming drives a refresh; it has upcomingEvents choose from the store's
 * events and replaces the caller's list only when the choice differs. cgColorHex and eventInfo
 * produce the colour text and the event values.
 */
#include "live/CalendarRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/DesktopText.h"

namespace kestrune {

std::vector<EventInfo> upcomingEvents(const std::vector<EventInfo>& events, double now) {
  std::vector<EventInfo> timed, allDay;
  for (const auto& e : events) {
    if (e.allDay)
      allDay.push_back(e);
    else if (e.end > now)
      timed.push_back(e);
  }
  std::stable_sort(timed.begin(), timed.end(),
                   [](const EventInfo& a, const EventInfo& b) { return a.start < b.start; });
  // Appended after the sort, so all-day events get only the places timed ones leave: two timed and
  // two all-day events show just the first all-day one.
  timed.insert(timed.end(), allDay.begin(), allDay.end());
  if (timed.size() > upcomingEventLimit) timed.resize(upcomingEventLimit);
  return timed;
}

std::optional<std::string> cgColorHex(const std::optional<std::vector<double>>& srgb) {
  if (!srgb || srgb->size() < 3) return std::nullopt;
  int c[3];
  for (int i = 0; i < 3; ++i) {
    double v = (*srgb)[i] * 255;
    // Wide-gamut colours reach past 0…1 in sRGB; they are held to the two-digit range
    // so that the text stays a colour.
    if (std::isnan(v)) v = 0;
    // Clamped before the cast, since converting a double outside int's range is undefined. A
    // component of 0.5 gives 127.5, then 127, written "7F".
    c[i] = static_cast<int>(std::clamp(std::trunc(v), 0.0, 255.0));
  }
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c[0], c[1], c[2]);
  return std::string(text);
}

EventInfo eventInfo(const std::optional<std::string>& title, double start, double end, bool allDay,
                    std::optional<std::string> color) {
  return EventInfo{cutDesktopText(title.value_or("Untitled")), start, end, allDay, std::move(color)};
}

bool refreshUpcoming(std::optional<std::vector<EventInfo>>& upcoming, bool active, bool fullAccess,
                     const std::vector<EventInfo>& events, double now) {
  if (!active || !fullAccess) {
    if (!upcoming) return false;
    upcoming.reset();
    return true;
  }
  auto chosen = upcomingEvents(events, now);
  // An absent list differs from an empty one, so the first refresh with access returns true even
  // without events.
  if (upcoming && *upcoming == chosen) return false;
  upcoming = std::move(chosen);
  return true;
}

}  // namespace kestrune
