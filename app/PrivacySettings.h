#pragma once
// Where a refused permission is changed on this desktop. macOS has one System Settings
// page per permission; a Linux desktop has one only for some, and only some desktops:
//   Location  GNOME Settings' Location page (gnome-control-center location), when
//             GNOME Settings is installed;
//   Keys      none: posting keys needs an X11 session, reading menus the accessibility
//             bus; the row says so;
//   Calendar, Reminders  none: they need the calendar service installed; the row says so;
//   Music, Spotify       never refused (MPRIS asks nothing).
// A row without a page has no button; its description says what to do instead.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::app {

struct SettingsPage {
  std::string program;
  std::vector<std::string> args;  // the page; empty for the settings program's start page
};

// programExists: whether a program of that name is on PATH.
std::optional<SettingsPage> privacySettingsPage(const std::string& row,
                                                const std::function<bool(const std::string&)>& programExists);

// What a refused row without a page says after its description.
std::string refusedHint(const std::string& row);

}  // namespace kestrune::app
