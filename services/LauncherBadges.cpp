/*
 * Sorts launcher counts, which arrive per desktop id, into widget kinds such as mail or messages.
 * A fixed table names the ids of each kind, and badgeKindOf searches it in a normalized form. On
 * top of that lookup, launcherBadges adds up the counts per wanted kind and badgeAppChoices ranks
 * the applications to open for a kind.
 */
#include "services/LauncherBadges.h"

#include <algorithm>
#include <cctype>

namespace kestrune::services {

namespace {

// Upper limit for one count and for the total of a kind.
constexpr std::int64_t kMaxCount = 1'000'000;

// Brings ids to one spelling, so "Slack.desktop" and "slack" both become "slack". The table's ids
// and the id looked up must both pass through here to match.
std::string lowerId(std::string id) {
  constexpr std::string_view suffix = ".desktop";
  // The strict comparison leaves a bare ".desktop" as it is instead of making it empty.
  if (id.size() > suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0)
    id.resize(id.size() - suffix.size());
  // The cast to unsigned char is needed because tolower is undefined for negative char values
  // other than EOF.
  for (auto& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return id;
}

}  // namespace

const std::map<std::string, std::vector<std::string>>& badgeDesktopIds() {
  static const std::map<std::string, std::vector<std::string>> ids{
      {"mail",
       {"org.gnome.Evolution", "evolution", "thunderbird", "org.mozilla.Thunderbird", "net.thunderbird.Thunderbird",
        "mozilla-thunderbird", "org.gnome.Geary", "geary", "org.kde.kmail2", "kmail", "claws-mail", "mailspring",
        "betterbird", "eu.betterbird.Betterbird"}},
      {"messages",
       {"org.telegram.desktop",
        "telegramdesktop",
        "signal-desktop",
        "org.signal.Signal",
        "element-desktop",
        "im.riot.Riot",
        "io.element.Element",
        "discord",
        "com.discordapp.Discord",
        "slack",
        "com.slack.Slack",
        "org.gnome.Fractal",
        "org.gnome.Polari",
        "sm.puri.Chatty",
        "pidgin",
        "im.pidgin.Pidgin",
        "im.dino.Dino",
        "dino",
        "org.kde.neochat",
        "org.kde.konversation",
        "hexchat",
        "io.github.hexchat"}},
      {"reminders",
       {"org.gnome.Todo", "gnome-todo", "org.gnome.Tasks", "io.github.alainm23.planify", "com.github.alainm23.planner",
        "io.github.mrvladus.List", "org.kde.korganizer", "korganizer"}},
  };
  return ids;
}

std::optional<std::string> badgeKindOf(const std::string& desktopId) {
  // Inverts the table once, on the first call. Should two ids become equal when normalized,
  // emplace keeps the first, in the alphabetical order of the kinds.
  static const std::map<std::string, std::string> byId = [] {
    std::map<std::string, std::string> out;
    for (const auto& [kind, list] : badgeDesktopIds())
      for (const auto& id : list) out.emplace(lowerId(id), kind);
    return out;
  }();
  auto it = byId.find(lowerId(desktopId));
  if (it == byId.end()) return std::nullopt;
  return it->second;
}

std::map<std::string, std::int64_t> launcherBadges(const std::map<std::string, std::int64_t>& counts,
                                                   const std::set<std::string>& wanted) {
  std::map<std::string, std::int64_t> out;
  for (const auto& [id, count] : counts) {
    // Skipping zero and negative counts, and the filter below, come before out is touched: a kind
    // with nothing to show gets no entry at all, not a zero.
    if (count <= 0) continue;
    auto kind = badgeKindOf(id);
    if (!kind || !wanted.count(*kind)) continue;
    auto& total = out[*kind];
    // The count is capped before the addition, so the sum stays at or below 2,000,000 and cannot
    // overflow. Counts of 600,000 and 700,000 give 1,000,000.
    total = std::min(kMaxCount, total + std::min(count, kMaxCount));
  }
  return out;
}

// Gives the type whose default application stands in for the kind; kinds other than mail have
// none.
std::optional<std::string> badgeDefaultType(const std::string& kind) {
  if (kind == "mail") return "x-scheme-handler/mailto";
  return std::nullopt;
}

std::vector<std::string> badgeAppChoices(const std::string& kind, const std::vector<std::string>& recentSenders,
                                         const std::map<std::string, std::int64_t>& counts,
                                         const std::optional<std::string>& defaultApp) {
  std::vector<std::string> out;
  auto add = [&out](const std::string& id) {
    if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  };
  auto showing = [&counts](const std::string& id) {
    auto it = counts.find(id);
    return it != counts.end() && it->second > 0;
  };
  // The first pass takes senders with a count above zero, the second the rest, each in the order
  // of recentSenders. With senders A and B of this kind, a count of 3 for B alone and A as
  // default, the result is B, A: the default goes last and add drops the repeat.
  for (bool counted : {true, false})
    for (const auto& id : recentSenders)
      if (badgeKindOf(id) == kind && showing(id) == counted) add(id);
  if (defaultApp && !defaultApp->empty()) add(*defaultApp);
  return out;
}

}  // namespace kestrune::services
