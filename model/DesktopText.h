#pragma once
// Texts that other programs hand the desktop side (a player's track title, a calendar
// event's title, a menu item's name, …) are cut to a sane length where they are read:
// any program on the session bus can publish them, and the iPad keeps no line longer
// than 1 MiB. Pure; may run on any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace kestrune {

// How many user-perceived characters of a desktop text are kept: far more than any
// widget or list on the iPad shows.
inline constexpr std::size_t desktopTextLimit = 200;

// The first `limit` user-perceived characters of the text, whole characters only. Looks
// at no more than a bounded prefix of the text, whatever its length: a text of
// characters longer than 64 bytes each may come back with fewer characters.
std::string cutDesktopText(std::string_view text, std::size_t limit = desktopTextLimit);

}  // namespace kestrune
