#pragma once
// Which applications' launcher badges count for the badge widgets: the mail
// applications for "mail", the chat applications for "messages", the to-do
// applications for "reminders", each known by its desktop file id.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrune::services {

// The desktop file ids (without ".desktop") of each badge kind.
const std::map<std::string, std::vector<std::string>>& badgeDesktopIds();

// The badge kind of an application, by its desktop file id ("thunderbird",
// "org.gnome.Evolution.desktop"); nothing for an application no widget follows.
std::optional<std::string> badgeKindOf(const std::string& desktopId);

// The counts of the wanted kinds from the counts by desktop file id: the applications
// of one kind add up (limited to 1,000,000); a kind without a positive count is left out.
std::map<std::string, std::int64_t> launcherBadges(const std::map<std::string, std::int64_t>& counts,
                                                   const std::set<std::string>& wanted);

// The kind of file or address whose default application stands in for a badge kind
// when no application has sent a count of it: the mailto handler for "mail". Nothing
// for "messages" and "reminders": no desktop standard names a default chat or to-do
// application.
std::optional<std::string> badgeDefaultType(const std::string& kind);

// The applications a press on a badge widget of that kind opens, by desktop file id, to
// be tried in this order: those showing a count of the kind, the latest sender first;
// the others that sent a count of it, latest first; then the user's default for the
// kind. No id twice.
std::vector<std::string> badgeAppChoices(const std::string& kind, const std::vector<std::string>& recentSenders,
                                         const std::map<std::string, std::int64_t>& counts,
                                         const std::optional<std::string>& defaultApp);

}  // namespace kestrune::services
