#pragma once
// What the server has offered the iPad of the desktop's applications and menus, and the
// shortcuts list it showed last. Only what was offered may later be added to the deck
// from the iPad or pressed on the shortcuts widget.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/IPadEdits.h"
#include "model/Message.h"
#include "platform/Workspace.h"
#include "server/ShortcutPress.h"

namespace kestrune {

// The text sent instead of a list while the program may not read other applications.
inline constexpr const char* accessibilityNeededText =
    "Allow Kestrune in System Settings \u203A Privacy & Security \u203A Accessibility.";

struct MenuOffers {
  // Installed application names sent in an "apps" reply since the start.
  std::set<std::string> offeredApps;
  // Menu commands sent in a named "menu" reply: application name then menu path →
  // shortcut text ("" when the command has none).
  std::map<std::vector<std::string>, std::string> offeredMenus;
  std::optional<OfferedShortcuts> offeredShortcuts;
  // Counts the shortcuts reads started; only the latest read's result is used.
  std::int64_t shortcutsSeq = 0;
  std::optional<Message> lastShortcuts;
  // Absent: the last list was read with another application than the file manager in
  // front; true: it was the favorites (the desktop alone showed); false: the file
  // manager's own menus.
  std::optional<bool> shownDesktop;
  // A check whether the file manager shows a window is running.
  bool desktopCheckRunning = false;

  // The offers in the form the merge of an iPad layout takes (no displays).
  IPadOffers iPadOffers() const {
    IPadOffers offers;
    offers.apps = offeredApps;
    offers.menus = offeredMenus;
    return offers;
  }
};

// Whether the application is the desktop's file manager, the one that also draws the
// desktop: its shortcuts list shows the deck's favorites while it has no window open.
bool isFileManager(const platform::RunningApp& app);

}  // namespace kestrune
