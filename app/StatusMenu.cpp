/*
 * Turns a client count, an optional deck error and a count of permissions into a flat list of menu
 * entries, and maps an entry's icon name to the theme names worth trying. Nothing is kept between
 * calls but a constant table, so a caller can build a new list at will and compare it with an
 * earlier one. An entry carries only a command value; acting on it is left to the caller.
 */
#include "app/StatusMenu.h"

#include <map>

namespace kestrune::app {

namespace {
StatusMenuItem item(std::string title, std::string icon, StatusCommand command = StatusCommand::none,
                    std::string shortcut = {}) {
  StatusMenuItem i;
  i.title = std::move(title);
  i.icon = std::move(icon);
  i.command = command;
  i.shortcut = std::move(shortcut);
  return i;
}
StatusMenuItem separator() {
  StatusMenuItem i;
  i.separator = true;
  return i;
}
}  // namespace

// A name outside the table yields just itself, and an empty name an empty list. "security-high"
// gives three names, itself first.
std::vector<std::string> iconNames(const std::string& icon) {
  // Adwaita keeps most of these only as "-symbolic"; Breeze has the plain names.
  static const std::map<std::string, std::vector<std::string>> more = {
      {"input-tablet", {"input-tablet-symbolic"}},
      {"dialog-warning", {"dialog-warning-symbolic"}},
      {"document-edit", {"document-edit-symbolic", "accessories-text-editor"}},
      {"view-barcode-qr", {"view-barcode-qr-symbolic", "list-add", "list-add-symbolic"}},
      {"security-high", {"security-high-symbolic", "channel-secure-symbolic"}},
      {"preferences-system", {"preferences-system-symbolic", "emblem-system-symbolic"}},
      {"application-exit", {"application-exit-symbolic", "system-shutdown-symbolic"}},
  };
  if (icon.empty()) return {};
  std::vector<std::string> names{icon};
  if (auto it = more.find(icon); it != more.end()) names.insert(names.end(), it->second.begin(), it->second.end());
  return names;
}

std::vector<StatusMenuItem> statusMenuItems(std::size_t clients, const std::optional<std::string>& deckError,
                                            int permsToAllow) {
  std::vector<StatusMenuItem> items;
  // Only exactly 1 takes the singular, so 0 reads "0 iPads connected". The entry has no command,
  // which makes it a status line.
  items.push_back(
      item(clients == 1 ? "1 iPad connected" : std::to_string(clients) + " iPads connected", "input-tablet"));
  if (deckError) items.push_back(item("deck.json error: " + *deckError, "dialog-warning"));
  items.push_back(separator());
  items.push_back(item("Edit Deck\u2026", "document-edit", StatusCommand::editDeck));
  items.push_back(item("Pair an iPad\u2026", "view-barcode-qr", StatusCommand::pair));
  items.push_back(separator());
  // A count of 2 reads "Permissions (2 to allow)…" with the warning icon; zero or less gives the
  // plain entry. The command is the same either way.
  if (permsToAllow < 1)
    items.push_back(item("Permissions\u2026", "security-high", StatusCommand::permissions));
  else
    items.push_back(item("Permissions (" + std::to_string(permsToAllow) + " to allow)\u2026", "dialog-warning",
                         StatusCommand::permissions));
  items.push_back(item("Settings\u2026", "preferences-system", StatusCommand::settings, "Ctrl+,"));
  items.push_back(item("Quit Kestrune", "application-exit", StatusCommand::quit, "Ctrl+Q"));
  return items;
}

}  // namespace kestrune::app
