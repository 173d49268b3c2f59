/*
 * Tells where a refused permission can be changed: a settings page for a row that has one, else a
 * sentence of advice.
 */
#include "app/PrivacySettings.h"

namespace kestrune::app {

std::optional<SettingsPage> privacySettingsPage(const std::string& row,
                                                const std::function<bool(const std::string&)>& programExists) {
  // An empty programExists counts as "not installed"; calling it would throw.
  if (row == "location" && programExists && programExists("gnome-control-center"))
    return SettingsPage{"gnome-control-center", {"location"}};
  return std::nullopt;
}

std::string refusedHint(const std::string& row) {
  if (row == "accessibility")
    return "On this desktop: keys need an X11 session (a Wayland session cannot receive them), and menu items need "
           "the accessibility bus (at-spi2-core). Log in to an X11 session, then start Kestrune again.";
  if (row == "calendar" || row == "reminders")
    return "On this desktop: install the calendar service (evolution-data-server) and add your calendars to it, "
           "then start Kestrune again.";
  // Location can have a page as well, so the permissions window adds this text only when no page
  // was found.
  if (row == "location")
    return "On this desktop: turn on location services (GeoClue) in your desktop's privacy settings and allow "
           "Kestrune there, then start Kestrune again.";
  // Other rows, such as music, get no hint.
  return {};
}

}  // namespace kestrune::app
