#pragma once
// The items of the tray's status menu, made anew each time it opens from what the server
// says at that moment.
#include <optional>
#include <string>
#include <vector>

namespace kestrune::app {

enum class StatusCommand { none, editDeck, pair, permissions, settings, quit };

struct StatusMenuItem {
  bool separator = false;
  std::string title;
  std::string icon;                             // a freedesktop icon-theme name; empty for none
  std::string shortcut;                         // a key sequence in portable text ("Ctrl+,"), empty for none
  StatusCommand command = StatusCommand::none;  // none: shown disabled
  bool operator==(const StatusMenuItem&) const = default;
};

// The icon-theme names to try for an item's icon, best first: the item's own name, then
// names the common themes (Adwaita, Breeze, Papirus) have for the same idea.
std::vector<std::string> iconNames(const std::string& icon);

std::vector<StatusMenuItem> statusMenuItems(std::size_t clients, const std::optional<std::string>& deckError,
                                            int permsToAllow);

}  // namespace kestrune::app
