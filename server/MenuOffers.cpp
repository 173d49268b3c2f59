/*
 * Tells a file manager from other applications by looking up its lowercased bundle identifier,
 * whole, in a fixed set.
 */
#include "server/MenuOffers.h"

#include <algorithm>
#include <cctype>

namespace kestrune {

bool isFileManager(const platform::RunningApp& app) {
  if (!app.bundleId) return false;
  std::string id = *app.bundleId;
  // The unsigned char parameter keeps std::tolower defined for non-ASCII bytes; "Thunar" becomes
  // "thunar" and matches.
  std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::tolower(c); });
  static const std::set<std::string> ids = {
      "org.gnome.nautilus",  "nautilus", "org.kde.dolphin", "dolphin", "thunar",
      "org.xfce.thunar",     "pcmanfm",  "pcmanfm-qt",      "nemo",    "caja",
      "io.elementary.files",
  };
  return ids.count(id) > 0;
}

}  // namespace kestrune
